/*
 * Makes the family's volume components and features known to the registries by name, each feature
 * with a reader that copies its settings into the feature's fields. Two readers are flat lists of
 * members; the light shafts keep theirs in a nested object, which gets a reader of its own whose
 * errors are handed to the outer one.
 */
#include "render/volumetric/VolumetricFamily.h"

#include "engine/gfx/Material.h"
#include "render/framework/EffectFamily.h"
#include "render/volumetric/MeshVolumetricLightRenderFeature.h"
#include "render/volumetric/VolumetricLightTutorial.h"
#include "render/volumetric/ZoomVolumetricLightRenderFeature.h"

void RegisterVolumetricFamily() {
    engine::VolumeComponentRegistry::Register<MeshVolumetricLightVolume>("MeshVolumetricLightVolume");
    engine::VolumeComponentRegistry::Register<ZoomVolumetricLightVolume>("ZoomVolumetricLightVolume");

    FeatureRegistry::Register<MeshVolumetricLightRenderFeature>(
        "MeshVolumetricLightRenderFeature", [](MeshVolumetricLightRenderFeature& f, FeatureSettings& s) {
            s.Event("_evt", f._evt);
            s.Material("_mat", f._mat);
            s.Text("_cameraName", f._cameraName);
        });
    FeatureRegistry::Register<ZoomVolumetricLightRenderFeature>(
        "ZoomVolumetricLightRenderFeature", [](ZoomVolumetricLightRenderFeature& f, FeatureSettings& s) {
            s.Material("mat", f.mat);
            s.Material("maskMat", f.maskMat);
            s.Event("evt", f.evt);
            s.Text("CameraName", f.CameraName);
        });
    FeatureRegistry::Register<VolumetricLightTutorial>(
        "VolumetricLightTutorial", [](VolumetricLightTutorial& f, FeatureSettings& s) {
            const nlohmann::ordered_json* raw = s.Raw("setting");
            // Without a "setting" object the defaults of the struct stay, such as intensity 0.7
            // and 16 steps.
            if (!raw)
                return;
            if (!raw->is_object()) {
                s.Fail("setting", "expected an object");
                return;
            }
            FeatureSettings nested(*raw, "setting");
            nested.Event("passEvent", f.setting.passEvent);
            // The document names a material, but the setting holds a shader, so the material is
            // read into a local and only its shader is kept.
            std::shared_ptr<engine::Material> shader;
            nested.Material("shader", shader);
            if (shader)
                f.setting.shader = shader->GetShader();
            nested.Float("intensity", f.setting.intensity);
            nested.Float("stepTimes", f.setting.stepTimes);
            nested.Float("blurRange", f.setting.blurRange);
            // Has to run before the errors are copied below, so that complaints about unknown
            // members are among them.
            nested.FinishUnknownMembers();
            for (const std::string& e : nested.Errors())
                s.Fail("setting", e);
        });
}

/*
 * Registers the volumetric light effects: their volume components, three features with settings
 * readers, and two showcases. The readers copy named settings into feature fields, and the
 * tutorial feature takes its values from a nested object with its own error list. The showcases
 * switch an effect on in a profile and build a scene for it, one with two spot lights of its own
 * and one with the shared battle scene.
 */
#include "render/volumetric/VolumetricFamily.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/pipeline/Volume.h"
#include "render/framework/EffectFamily.h"
#include "render/shadows/BattleTestScene.h"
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
            // Without a "setting" member, the feature keeps the values it already has.
            if (!raw)
                return;
            if (!raw->is_object()) {
                s.Fail("setting", "expected an object");
                return;
            }
            // A second reader over the inner object lets the same typed calls read its members.
            FeatureSettings nested(*raw, "setting");
            nested.Event("passEvent", f.setting.passEvent);
            // The settings supply a material, but the feature stores a shader, so the material is
            // read into a local and only its shader is kept. If no material results, the existing
            // shader stays.
            std::shared_ptr<engine::Material> shader;
            nested.Material("shader", shader);
            if (shader)
                f.setting.shader = shader->GetShader();
            nested.Float("intensity", f.setting.intensity);
            nested.Float("stepTimes", f.setting.stepTimes);
            nested.Float("blurRange", f.setting.blurRange);
            // Comes after the reads above, so that the names they asked for count as known.
            nested.FinishUnknownMembers();
            // The nested reader is local and its errors end with it, so they are passed to the
            // outer reader under "setting".
            for (const std::string& e : nested.Errors())
                s.Fail("setting", e);
        });

    EffectShowcases::Add({.name = "MeshVolumetricLight",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* c = p.Add<MeshVolumetricLightVolume>();
                                  c->SetAllOverridesTo(true);
                                  c->Enable->SetValue(true);
                                  // Collects the lights every frame, so the two built below are
                                  // found even if the pass made its first collection before they
                                  // existed.
                                  c->IsUpdate->SetValue(true);
                              },
                          .buildScene =
                              [] {
                                  // Two spot lights pointing down across the picture.
                                  for (int i = 0; i < 2; ++i) {
                                      auto* go = engine::GameObject::Create(i == 0 ? "Spot A" : "Spot B");
                                      // The pass finds lights by this tag and also requires a
                                      // Light component, so both the tag and the component added
                                      // below are needed.
                                      go->SetTag(MeshVolumetricLightPass::k_LightTag);
                                      go->transform()->SetPosition({i == 0 ? -0.5f : 0.5f, 0.8f, 0});
                                      // The pass takes a light's direction from its rotated z
                                      // axis, so this rotation is what aims the cone.
                                      go->transform()->SetLocalEulerAngles({90, 0, 0});
                                      auto* light = go->AddComponent<engine::Light>();
                                      light->color = i == 0 ? engine::Color{1, 0.9f, 0.6f, 1}
                                                            : engine::Color{0.6f, 0.8f, 1, 1};
                                      // From a height of 0.8, a range of 1.5 straight down reaches
                                      // y -0.7.
                                      light->range = 1.5f;
                                      light->spotAngle = 40;
                                  }
                              }});
    EffectShowcases::Add({.name = "ZoomVolumetricLight",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* c = p.Add<ZoomVolumetricLightVolume>();
                                  // Overrides are switched on for the whole component, so the
                                  // focus values below count in the blend along with Enable.
                                  c->SetAllOverridesTo(true);
                                  c->Enable->SetValue(true);
                                  c->focusPower->SetValue(0.6f);
                                  c->focusDetail->SetValue(12);
                                  c->focusScreenPosition->SetValue({0.5f, 0.7f});
                                  // All 32 bits are set, so no layer is left out.
                                  c->layerMask->SetValue(0xFFFFFFFFu);
                              },
                          .buildScene = [] { BattleTestScene::Build(); }});
}

/*
 * Registers the shadow effects by name: volume components first, then the scene component, the two
 * features with their settings functions, and the volume fields that hot-fix code may reach. The
 * registrations only store names, types and functions; features are filled from settings later,
 * when those functions are called.
 */
#include "render/shadows/ShadowsFamily.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/pipeline/Volume.h"
#include "render/framework/EffectFamily.h"
#include "render/shadows/PlaneReflectionRenderFeature.h"
#include "render/shadows/ProjShadow.h"
#include "render/shadows/ProjShadowRenderFeature.h"

void RegisterShadowsFamily() {
    engine::VolumeComponentRegistry::Register<ProjShadowVolume>("ProjShadowVolume");
    engine::VolumeComponentRegistry::Register<PlaneReflectionVolume>("PlaneReflectionVolume");
    if (!engine::ComponentRegistry::IsRegistered("ProjShadow"))
        engine::ComponentRegistry::Register<ProjShadow>("ProjShadow");

    FeatureRegistry::Register<ProjShadowRenderFeature>("ProjShadowRenderFeature",
                                                       [](ProjShadowRenderFeature& f, FeatureSettings& s) {
                                                           s.Event("_renderPassEvent", f._renderPassEvent);
                                                           s.Material("shadowMat", f.shadowMat);
                                                           s.Material("blurMat", f.blurMat);
                                                       });
    FeatureRegistry::Register<PlaneReflectionRenderFeature>(
        "PlaneReflectionRenderFeature", [](PlaneReflectionRenderFeature& f, FeatureSettings& s) {
            s.Event("_evt", f._evt);
            // The mask lives inside a parameter object, so it goes through a local variable.
            // Starting from the current value keeps it if the reader leaves the variable alone,
            // and SetValue must follow for the new mask to reach Create.
            uint32_t mask = f.Mask->Value();
            s.LayerMask("Mask", mask);
            f.Mask->SetValue(mask);
        });

    // These are plain values, not parameters, hence Field instead of Param. Enable and ShadowMask
    // are not listed.
    VolumeMembers::Register<ProjShadowVolume>(
        "ProjShadowVolume", {
                                VolumeMembers::Field("_PlanePoint", &ProjShadowVolume::_PlanePoint),
                                VolumeMembers::Field("_PlaneNormal", &ProjShadowVolume::_PlaneNormal),
                                VolumeMembers::Field("_ProjLightPos", &ProjShadowVolume::_ProjLightPos),
                                VolumeMembers::Field("_ProjShadowCol", &ProjShadowVolume::_ProjShadowCol),
                                VolumeMembers::Field("_ShadowGradient", &ProjShadowVolume::_ShadowGradient),
                            });
}

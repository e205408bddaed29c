/*
 * Ties the names used in data to the mask family's C++ types. Volume components are registered by
 * name alone; each feature also gets a reader that copies its settings into the feature's public
 * fields. The readers build no passes: a feature's Create does that from these fields, so settings
 * have to be read before Create runs.
 */
#include "render/masks/MasksFamily.h"

#include "render/framework/EffectFamily.h"
#include "render/masks/CombatToneMappingRenderFeature.h"
#include "render/masks/DepthNormalsFeature.h"
#include "render/masks/GameMaskRenderFeature.h"
#include "render/masks/GameMaskVolume.h"
#include "render/masks/HairRenderFeature.h"
#include "render/masks/ToneMappingRenderFeature.h"

void RegisterMasksFamily() {
    // Components should be registered before the volume stack is built: a stack built earlier
    // lacks them, and a feature looking one up then gets null.
    engine::VolumeComponentRegistry::Register<ToneMappingVolume>("ToneMappingVolume");
    engine::VolumeComponentRegistry::Register<CombatToneMappingVolume>("CombatToneMappingVolume");
    engine::VolumeComponentRegistry::Register<GameMaskVolume>("GameMaskVolume");

    FeatureRegistry::Register<ToneMappingRenderFeature>(
        "ToneMappingRenderFeature",
        [](ToneMappingRenderFeature& f, FeatureSettings& s) { s.Event("_evt", f._evt); });
    FeatureRegistry::Register<CombatToneMappingRenderFeature>(
        "CombatToneMappingRenderFeature",
        [](CombatToneMappingRenderFeature& f, FeatureSettings& s) { s.Event("_evt", f._evt); });
    // The string is what a settings entry gives as its "type", so renaming it breaks existing data
    // even if the class keeps its name.
    FeatureRegistry::Register<HairRenderFeature>("HairRenderFeature",
                                                 [](HairRenderFeature& f, FeatureSettings& s) {
                                                     s.Event("_evt", f._evt);
                                                     s.LayerMask("_faceLayer", f._faceLayer);
                                                     s.LayerMask("_hairLayer", f._hairLayer);
                                                 });
    FeatureRegistry::Register<GameMaskRenderFeature>("GameMaskRenderFeature",
                                                     [](GameMaskRenderFeature& f, FeatureSettings& s) {
                                                         // Keys match the field names exactly; this feature
                                                         // has "evt" where the three above have "_evt".
                                                         s.Event("evt", f.evt);
                                                         s.Event("scanMaskEvt", f.scanMaskEvt);
                                                         s.Material("maskMat", f.maskMat);
                                                         s.Text("CameraName", f.CameraName);
                                                     });
    FeatureRegistry::Register<DepthNormalsFeature>(
        "DepthNormalsFeature",
        [](DepthNormalsFeature& f, FeatureSettings& s) { s.Text("shader", f.shader); });
}

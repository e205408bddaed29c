/*
 * Makes the framework's types known by name: the pipeline's own components first, then TempVolume,
 * the template feature with its settings reader, and three scene components. Documents refer to
 * these types by name, so this has to run before one that uses them is applied.
 */
#include "render/framework/RenderFrameworkTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/pipeline/Volume.h"
#include "engine/pipeline/VolumeComponent.h"
#include "render/framework/FeatureRegistry.h"
#include "render/framework/MapFinalPostPass.h"
#include "render/framework/RainScreenRenderFeature.h"
#include "render/framework/TempRenderFeature.h"
#include "render/framework/TempVolume.h"
#include "render/framework/TestAddLight.h"

void RegisterRenderFrameworkTypes() {
    engine::RegisterPipelineComponents();
    engine::VolumeComponentRegistry::Register<TempVolume>("TempVolume");
    FeatureRegistry::Register<TempRenderFeature>("TempRenderFeature",
                                                 [](TempRenderFeature& f, FeatureSettings& s) {
                                                     // Runs while a settings document is applied, before
                                                     // Create, which copies evt into the pass.
                                                     s.Event("evt", f.evt);
                                                     s.Material("mat", f.mat);
                                                 });
    // The check leaves an already registered name as it is on a repeated call.
    if (!engine::ComponentRegistry::IsRegistered("TestAddLight"))
        engine::ComponentRegistry::Register<TestAddLight>("TestAddLight");
    if (!engine::ComponentRegistry::IsRegistered("MapFinalPostPass"))
        engine::ComponentRegistry::Register<MapFinalPostPass>("MapFinalPostPass");
    if (!engine::ComponentRegistry::IsRegistered("RainScreenRenderFeature"))
        engine::ComponentRegistry::Register<RainScreenRenderFeature>("RainScreenRenderFeature");
}

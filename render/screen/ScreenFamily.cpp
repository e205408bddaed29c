/*
 * Connects the screen effects to the registries that look them up by name. One entry point runs
 * three steps: volume components, then features with the functions that fill them from settings,
 * then the parameters open to hot-fix code, and finally it adds one scene component. Nothing is
 * drawn or created here; the code only hands over names, types, member pointers and small settings
 * functions.
 */
#include "render/screen/ScreenFamily.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/pipeline/Volume.h"
#include "render/framework/EffectFamily.h"
#include "render/screen/FogRenderFeature.h"
#include "render/screen/GalaxyRenderFeature.h"
#include "render/screen/GlobalVolumeAnim.h"
#include "render/screen/GrabScreenRenderFeature.h"
#include "render/screen/SNNRenderFeature.h"
#include "render/screen/WeatherRenderFeature.h"

namespace {

// The string is the key for code that can't name the type: VolumeComponentRegistry::Find takes
// such a name and gives an entry holding the type, which the stack then accepts. A renamed key
// therefore breaks lookups without a compile error.
void RegisterVolumes() {
    engine::VolumeComponentRegistry::Register<FogVolume>("FogVolume");
    engine::VolumeComponentRegistry::Register<SceneFogVolume>("SceneFogVolume");
    engine::VolumeComponentRegistry::Register<GalaxyVolume>("GalaxyVolume");
    engine::VolumeComponentRegistry::Register<SNNVolume>("SNNVolume");
    engine::VolumeComponentRegistry::Register<RainScreenVolume>("RainScreenVolume");
}

// Each lambda moves settings into the public fields of one feature. Create passes those fields on
// to a pass, as SNNRenderFeature does with evt and mat, so the settings must be read before Create
// runs; a field changed later doesn't reach a pass that is already built.
void RegisterFeatures() {
    FeatureRegistry::Register<FogRenderFeature>("FogRenderFeature",
                                                [](FogRenderFeature& f, FeatureSettings& s) {
                                                    s.Event("evt", f.evt);
                                                    s.Material("mat", f.mat);
                                                });
    FeatureRegistry::Register<SceneFogRenderFeature>("SceneFogRenderFeature",
                                                     [](SceneFogRenderFeature& f, FeatureSettings& s) {
                                                         s.Event("evt", f.evt);
                                                         s.Material("mat", f.mat);
                                                     });
    FeatureRegistry::Register<GalaxyRenderFeature>("GalaxyRenderFeature",
                                                   [](GalaxyRenderFeature& f, FeatureSettings& s) {
                                                       // Galaxy takes a material and a camera name from the
                                                       // settings but no event, unlike the other features
                                                       // registered here.
                                                       s.Material("GalaxyMat", f.GalaxyMat);
                                                       s.Text("CameraName", f.CameraName);
                                                   });
    FeatureRegistry::Register<SNNRenderFeature>("SNNRenderFeature",
                                                [](SNNRenderFeature& f, FeatureSettings& s) {
                                                    s.Event("evt", f.evt);
                                                    s.Material("mat", f.mat);
                                                });
    FeatureRegistry::Register<WeatherRenderFeature>("WeatherRenderFeature",
                                                    [](WeatherRenderFeature& f, FeatureSettings& s) {
                                                        s.Event("evt", f.evt);
                                                        s.Material("rainMat", f.rainMat);
                                                        s.Text("renderCamera", f.renderCamera);
                                                    });
    FeatureRegistry::Register<GrabScreenRenderFeature>(
        "GrabScreenRenderFeature",
        [](GrabScreenRenderFeature& f, FeatureSettings& s) { s.Event("evt", f.evt); });
    // The key follows the field's spelling, so here it is "_evt" with the underscore, while the
    // grab feature above uses "evt".
    FeatureRegistry::Register<ClearGrabScreenRenderFeature>(
        "ClearGrabScreenRenderFeature",
        [](ClearGrabScreenRenderFeature& f, FeatureSettings& s) { s.Event("_evt", f._evt); });
}

// Hot-fix code reaches the parameters through the fields, so a parameter the animator
// replaced is the one it reads and writes.
void RegisterMembers() {
    using VM = VolumeMembers;
    // The first argument repeats the name used in RegisterVolumes. Each entry pairs a lookup name
    // with a pointer to the member, not with the parameter object it holds at this moment.
    VM::Register<FogVolume>("FogVolume", {VM::Param("Enable", &FogVolume::Enable),
                                          VM::Param("PlayPos", &FogVolume::PlayPos),
                                          VM::Param("HeightFogDensity", &FogVolume::HeightFogDensity),
                                          VM::Param("DepthFogDensity", &FogVolume::DepthFogDensity)});
    VM::Register<SceneFogVolume>("SceneFogVolume", {VM::Param("Enable", &SceneFogVolume::Enable)});
    VM::Register<GalaxyVolume>("GalaxyVolume",
                               {VM::Param("Enable", &GalaxyVolume::Enable),
                                VM::Param("_dissolveIntensity", &GalaxyVolume::_dissolveIntensity),
                                VM::Param("_RotateSpeedY", &GalaxyVolume::_RotateSpeedY),
                                VM::Param("_RotateSpeedBGY", &GalaxyVolume::_RotateSpeedBGY),
                                VM::Param("_Alpha", &GalaxyVolume::_Alpha)});
    VM::Register<SNNVolume>("SNNVolume", {VM::Param("Enable", &SNNVolume::Enable)});
    VM::Register<RainScreenVolume>("RainScreenVolume", {VM::Param("Enable", &RainScreenVolume::Enable)});
}

} // namespace

void RegisterScreenFamily() {
    RegisterVolumes();
    RegisterFeatures();
    RegisterMembers();
    // A second call skips this registration because the name is already taken. The three steps
    // above have no such test and run again on each call.
    if (!engine::ComponentRegistry::IsRegistered("GlobalVolumeAnim"))
        engine::ComponentRegistry::Register<GlobalVolumeAnim>("GlobalVolumeAnim");
}

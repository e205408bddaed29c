/*
 * Makes the three blurs known to the engine by name and ties together parts that otherwise meet
 * only at run time. The volume components hold the tunable values, the features decide per camera
 * whether a pass is enqueued, and the settings lambdas bind stored names to the features' public
 * fields. The showcase entries fill a volume profile with values that make each effect visible.
 */
#include "render/blur/BlurFamily.h"

#include "engine/pipeline/Volume.h"
#include "render/blur/BlurGlassRenderFeature.h"
#include "render/blur/BlurRenderFeature.h"
#include "render/blur/ZoomBlurRenderFeature.h"
#include "render/framework/EffectShowcase.h"
#include "render/framework/FeatureRegistry.h"

void RegisterBlurFamily() {
    engine::VolumeComponentRegistry::Register<DualBlur>("DualBlur");
    engine::VolumeComponentRegistry::Register<BlurGlassVolume>("BlurGlassVolume");
    engine::VolumeComponentRegistry::Register<ZoomBlur>("ZoomBlur");

    FeatureRegistry::Register<BlurRenderFeature>("BlurRenderFeature",
                                                 [](BlurRenderFeature& f, FeatureSettings& s) {
                                                     // Create copies the event and the three materials
                                                     // into the pass, so a value bound here after Create
                                                     // has run leaves the existing pass unchanged.
                                                     s.Event("_RenderPassEvent", f._RenderPassEvent);
                                                     s.Material("Mat", f.Mat);
                                                     s.Material("CopyRTMat", f.CopyRTMat);
                                                     s.Material("CombineMat", f.CombineMat);
                                                 });
    FeatureRegistry::Register<BlurGlassRenderFeature>(
        "BlurGlassRenderFeature",
        [](BlurGlassRenderFeature& f, FeatureSettings& s) { s.Event("evt", f.evt); });
    FeatureRegistry::Register<ZoomBlurRenderFeature>("ZoomBlurRenderFeature",
                                                     [](ZoomBlurRenderFeature& f, FeatureSettings& s) {
                                                         // Create copies the material into the pass, whereas
                                                         // CameraName is compared again on every
                                                         // AddRenderPasses call.
                                                         s.Material("mat", f.mat);
                                                         s.Text("CameraName", f.CameraName);
                                                     });

    // The camera has to be one the feature accepts: BlurRenderFeature turns away any name other
    // than EffectCameras::kCombatCamera.
    EffectShowcases::Add(
        {.name = "DualBlur", .camera = "CombatCamera", .switchOn = [](engine::VolumeProfile& p) {
             auto* blur = p.Add<DualBlur>();
             blur->Enable->SetValue(true);
             blur->BlurRadius->SetValue(3);
             blur->_Thresold0->SetValue(0.15f);
             blur->_Smoothness->SetValue(0.3f);
             blur->_ViewDistance->SetValue(0.6f);
         }});
    EffectShowcases::Add(
        {.name = "ZoomBlur", .camera = "CombatCamera", .switchOn = [](engine::VolumeProfile& p) {
             auto* zoom = p.Add<ZoomBlur>();
             zoom->Enable->SetValue(true);
             // focusPower defaults to 0 and ZoomBlur::IsActive wants it above 0, so Enable alone
             // would leave the effect off.
             zoom->focusPower->SetValue(20);
             zoom->focusDetail->SetValue(12);
             // ROffset keeps its default of 1, so the three channels get 1, 1.2 and 1.4.
             zoom->GOffset->SetValue(1.2f);
             zoom->BOffset->SetValue(1.4f);
         }});
    // The glass blur only publishes its texture: the sheet shows that, the reduced image.
    EffectShowcases::Add({.name = "BlurGlass",
                          .camera = "CombatCamera",
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* glass = p.Add<BlurGlassVolume>();
                                  glass->Enable->SetValue(true);
                                  glass->BlurSize->SetValue(4);
                              },
                          .globalTexture = "_BlurGlassTex"});
}

#include "render/blur/BlurFamily.h"

#include "render/blur/BlurGlassRenderFeature.h"
#include "render/blur/BlurRenderFeature.h"
#include "render/blur/ZoomBlurRenderFeature.h"
#include "render/framework/FeatureRegistry.h"

void RegisterBlurFamily() {
    engine::VolumeComponentRegistry::Register<DualBlur>("DualBlur");
    engine::VolumeComponentRegistry::Register<BlurGlassVolume>("BlurGlassVolume");
    engine::VolumeComponentRegistry::Register<ZoomBlur>("ZoomBlur");

    FeatureRegistry::Register<BlurRenderFeature>("BlurRenderFeature",
                                                 [](BlurRenderFeature& f, FeatureSettings& s) {
                                                     s.Event("_RenderPassEvent", f._RenderPassEvent);
                                                     s.Material("Mat", f.Mat);
                                                     s.Material("CopyRTMat", f.CopyRTMat);
                                                     s.Material("CombineMat", f.CombineMat);
                                                 });
    FeatureRegistry::Register<BlurGlassRenderFeature>("BlurGlassRenderFeature",
                                                      [](BlurGlassRenderFeature& f, FeatureSettings& s) {
                                                          s.Event("evt", f.evt);
                                                          s.Material("mat", f.mat);
                                                      });
    FeatureRegistry::Register<ZoomBlurRenderFeature>("ZoomBlurRenderFeature",
                                                     [](ZoomBlurRenderFeature& f, FeatureSettings& s) {
                                                         s.Material("mat", f.mat);
                                                         s.Text("CameraName", f.CameraName);
                                                     });
}

/*
 * Enters the map-light components and render features in their registries by name, and opens part
 * of MapAddLightsVolume to code that reaches members by name. Lights cross that border as flat
 * rows of numbers: reading packs the current list into rows, writing builds new light objects from
 * the rows and replaces the list.
 */
#include "render/lights/LightsFamily.h"

#include "engine/pipeline/Volume.h"
#include "render/framework/FeatureRegistry.h"
#include "render/framework/VolumeMembers.h"
#include "render/lights/EnvironmentLightVolume.h"
#include "render/lights/LightEffectRenderFeature.h"
#include "render/lights/MapAddLightsRenderFeature.h"

namespace {

// A light as one row: Pos xyz, Range, Smoothness, the four flags, colour rgba.
VolumeRecord Pack(const AddLightsData& l) {
    // Unpack reads this row by index, so both must change together: flags sit at 5 to 8, colour at
    // 9 to 12, and three zeros fill it to 16. Pos (10, 20, 0), Range 120, Smoothness 0.5, only
    // UseLight on and colour (1, 0.8, 0.4, 1) give 10, 20, 0, 120, 0.5, 0, 0, 0, 1, 1, 0.8, 0.4,
    // 1, 0, 0, 0.
    return {l.Pos.x,
            l.Pos.y,
            l.Pos.z,
            l.Range,
            l.Smoothness,
            l.UseLightMap ? 1.0f : 0.0f,
            l.UseBGLightMap ? 1.0f : 0.0f,
            l.UseEnvironmentLight ? 1.0f : 0.0f,
            l.UseLight ? 1.0f : 0.0f,
            l.color.r,
            l.color.g,
            l.color.b,
            l.color.a,
            0,
            0,
            0};
}

std::shared_ptr<AddLightsData> Unpack(const VolumeRecord& r) {
    // A fresh object per row, so editing it does not touch the light the row was packed from.
    // Flags count as true for anything but 0; entries 13 to 15 are ignored.
    auto l = std::make_shared<AddLightsData>();
    l->Pos = {r[0], r[1], r[2]};
    l->Range = r[3];
    l->Smoothness = r[4];
    l->UseLightMap = r[5] != 0;
    l->UseBGLightMap = r[6] != 0;
    l->UseEnvironmentLight = r[7] != 0;
    l->UseLight = r[8] != 0;
    l->color = {r[9], r[10], r[11], r[12]};
    return l;
}

} // namespace

void RegisterLightsFamily() {
    engine::VolumeComponentRegistry::Register<MapAddLightsVolume>("MapAddLightsVolume");
    engine::VolumeComponentRegistry::Register<LightEffectVolume>("LightEffectVolume");
    engine::VolumeComponentRegistry::Register<EnvironmentLightVolume>("EnvironmentLightVolume");

    FeatureRegistry::Register<MapAddLightsRenderFeature>(
        "MapAddLightsRenderFeature", [](MapAddLightsRenderFeature& f, FeatureSettings& s) {
            s.Event("evt", f.evt);
            s.Material("mat", f.mat);
            s.Material("lightMat", f.lightMat);
            s.Material("maskMat", f.maskMat);
            s.Text("cameraName", f.cameraName);
        });
    FeatureRegistry::Register<LightEffectRenderFeature>("LightEffectRenderFeature",
                                                        [](LightEffectRenderFeature& f, FeatureSettings& s) {
                                                            s.Material("lightMat", f.lightMat);
                                                            s.Event("evt", f.evt);
                                                        });

    VolumeMembers::Register<MapAddLightsVolume>(
        "MapAddLightsVolume", {
                                  VolumeMembers::Field("MapSize", &MapAddLightsVolume::MapSize),
                                  VolumeMembers::Field("IsChangeMap", &MapAddLightsVolume::IsChangeMap),
                                  VolumeMembers::Records<MapAddLightsVolume>(
                                      "AddLightParams",
                                      [](MapAddLightsVolume& v) {
                                          std::vector<VolumeRecord> rows;
                                          // Null entries get no row, so row numbers can differ
                                          // from list positions: A, null, C gives two rows with C
                                          // as row 1.
                                          for (const auto& l : v.AddLightParams->Value())
                                              if (l)
                                                  rows.push_back(Pack(*l));
                                          return rows;
                                      },
                                      [](MapAddLightsVolume& v, const std::vector<VolumeRecord>& rows) {
                                          // An empty set of rows leaves an empty list, for which
                                          // the pass has no work. IsChangeMap is not raised here;
                                          // the caller sets it as well to have the new lights
                                          // uploaded.
                                          std::vector<std::shared_ptr<AddLightsData>> lights;
                                          for (const auto& r : rows)
                                              lights.push_back(Unpack(r));
                                          v.AddLightParams->SetValue(std::move(lights));
                                      }),
                              });
}

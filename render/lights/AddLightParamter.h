// AddLightParamter: the map's light list as a volume parameter, taken whole when
// blended. The shader arrays hold 50 lights, so a longer list is cut to its first 50
// with one warning each time one is assigned or read.
//
// In a document (a volume profile, the renderer settings' "volume"):
//   "AddLightParams": {"override": true, "value": [
//       {"Pos": [10, 20, 0], "Range": 120, "Smoothness": 0.5, "UseLight": true, "color": [1, 0.8, 0.4, 1]}]}
#pragma once

#include "engine/pipeline/VolumeParameter.h"
#include "render/lights/AddLightsData.h"

#include <memory>
#include <vector>

class AddLightParamter : public engine::VolumeParameterT<std::vector<std::shared_ptr<AddLightsData>>> {
public:
    static constexpr size_t kMaxLights = 50;

    explicit AddLightParamter(std::vector<std::shared_ptr<AddLightsData>> value = {},
                              bool overrideState = false);

    void SetValue(std::vector<std::shared_ptr<AddLightsData>> value) override;
    void ReadJson(const nlohmann::json& value) override;
    nlohmann::json WriteJson() const override;
};

// AddLightsData: one map light, a data record the map-lights component's list refers to.
#pragma once

#include "engine/core/Math.h"

struct AddLightsData {
    engine::Vector3 Pos{0, 0, 0};
    float Range = 0;
    float Smoothness = 0;
    bool UseLightMap = false;
    bool UseBGLightMap = false;
    bool UseEnvironmentLight = false;
    bool UseLight = true;
    engine::Color color{0, 0, 0, 0};
};

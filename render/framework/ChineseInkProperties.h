// ChineseInkProperties: injection point and the three materials of the ink pass.
#pragma once

#include "engine/pipeline/RenderTypes.h"

struct ChineseInkProperties {
    engine::RenderPassEvent _renderPassEvent = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    engine::Material* _snnMat = nullptr;
    engine::Material* _edgeDetectingMat = nullptr;
    engine::Material* _fastSurfaceBlurMat = nullptr;
};

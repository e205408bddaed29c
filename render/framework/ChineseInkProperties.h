// ChineseInkProperties: injection point and the three materials of the ink pass.
#pragma once

#include "engine/pipeline/RenderTypes.h"

#include <memory>

struct ChineseInkProperties {
    engine::RenderPassEvent _renderPassEvent = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    std::shared_ptr<engine::Material> _snnMat;
    std::shared_ptr<engine::Material> _edgeDetectingMat;
    std::shared_ptr<engine::Material> _fastSurfaceBlurMat;
};

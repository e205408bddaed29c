// PostEffectProperties: injection point and material of one final-post pass.
#pragma once

#include "engine/pipeline/RenderTypes.h"

#include <memory>

struct PostEffectProperties {
    engine::RenderPassEvent _renderPassEvent = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    std::shared_ptr<engine::Material> _mat;
};

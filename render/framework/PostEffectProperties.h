// PostEffectProperties: injection point and material of one final-post pass.
#pragma once

#include "engine/pipeline/RenderTypes.h"

struct PostEffectProperties {
    engine::RenderPassEvent _renderPassEvent = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    engine::Material* _mat = nullptr;
};

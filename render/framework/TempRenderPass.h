// TempRenderPass: the template pass. It takes its pooled list, records nothing and
// hands the list back.
#pragma once

#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RenderPass.h"

class TempRenderPass : public engine::RenderPass {
public:
    explicit TempRenderPass(engine::RenderPassEvent evt);

    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

    static constexpr const char* k_RenderTag = "TempRenderPass";
};

/*
 * Wraps one pooled command buffer per execution: taken by tag, passed to Render, executed, and
 * only then released to the pool.
 */
#include "render/framework/TempRenderPass.h"

TempRenderPass::TempRenderPass(engine::RenderPassEvent evt) {
    renderPassEvent = evt;
}

void TempRenderPass::Execute(engine::RenderContext& context, engine::RenderingData& renderingData) {
    engine::CommandBuffer* cmd = engine::CommandBufferPool::Get(k_RenderTag);
    Render(cmd, renderingData);
    context.ExecuteCommandBuffer(*cmd);
    engine::CommandBufferPool::Release(cmd);
}

void TempRenderPass::Render(engine::CommandBuffer*, engine::RenderingData&) {}

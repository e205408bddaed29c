// DualBlurPass: blurs the camera image in place: a quarter-size copy, two blur levels
// down (a quarter and an eighth, never 0 pixels), one up, back to full size as "_BlurTex",
// then the sharp copy through the combine material mixes the two into the camera target.
#pragma once

#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RenderPass.h"
#include "render/framework/DualBlur.h"

#include <memory>
#include <vector>

class DualBlurPass : public engine::RenderPass {
public:
    DualBlurPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat,
                 std::shared_ptr<engine::Material> combineMat, std::shared_ptr<engine::Material> copyRTMat);

    void SetUp(engine::RenderTargetIdentifier source) { m_source = source; }
    void SetParam();
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

    static constexpr const char* k_RenderTag = "Render DualBlur Effects";
    static const int TempTargetId;
    static const int _OffsetId;

    DualBlur* _dualBlur = nullptr;
    std::shared_ptr<engine::Material> _dualBlurMat;
    std::shared_ptr<engine::Material> _combineBlurMat;
    std::shared_ptr<engine::Material> _copyRTMat;
    engine::RenderTargetIdentifier m_source = engine::RenderTargetIdentifier::Camera();
    int sampleCount = 2;
    std::vector<int> downSampleRTs;
    std::vector<int> upSampleRTs;
};

// The five passes of FinalPostRenderFeature. Each one checks its own material(s) and
// component; the feature only chooses the camera.
#pragma once

#include "engine/pipeline/RenderPass.h"
#include "render/finalpost/FinalPostVolumes.h"

#include <memory>

// Declares the five full-screen passes, which share one shape: a constructor takes the injection
// point and the material or materials, a parameter step comes next, the Execute override is the
// pipeline's entry, and Render takes the command buffer to record into. Materials are held by
// shared_ptr, so a pass keeps its own alive. The volume component is a raw pointer that the pass
// does not own and that starts null. Only the scan pass also has a source target that is set from
// outside.
class ScanEffectPass : public engine::RenderPass {
public:
    // The material comes first and the event second here, the reverse of the other four
    // constructors.
    ScanEffectPass(std::shared_ptr<engine::Material> mat, engine::RenderPassEvent evt);
    void SetUp(engine::RenderTargetIdentifier source) { m_source = source; }
    void SetParam(const engine::RenderingData& renderingData);
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

    // Starts as the camera target, so the pass has a source even before SetUp; the feature sets
    // the same value again before each enqueue.
    engine::RenderTargetIdentifier m_source = engine::RenderTargetIdentifier::Camera();
    std::shared_ptr<engine::Material> scanEffectMat;
    ScanEffectVolume* scanEffectVolume = nullptr;
    static constexpr const char* cmdTag = "ScanEffect Render Feature";
};

class TransferStagePass : public engine::RenderPass {
public:
    TransferStagePass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat);
    void SetParams();
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

    // Shared with the feature's properties and handed over as it is, so it is null when the
    // settings gave no material.
    std::shared_ptr<engine::Material> mat;
    TransferStageVolume* _transferStageVolume = nullptr;
    static constexpr const char* cmdTag = "TransferStagePass";
};

class RetroFilterPass : public engine::RenderPass {
public:
    RetroFilterPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat);
    void SetParams();
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

    std::shared_ptr<engine::Material> mat;
    RetroFilterVolume* _retroFilter = nullptr;
    static constexpr const char* cmdTag = "RetroFilterPass";
};

class BattleFlashPass : public engine::RenderPass {
public:
    BattleFlashPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat);
    void SetParams();
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

    std::shared_ptr<engine::Material> mat;
    BattleFlashVolume* _battleFlashVolume = nullptr;
    static constexpr const char* cmdTag = "BattleFlashPass";
};

class ChineseInkPass : public engine::RenderPass {
public:
    // The three materials have the same type, so the compiler does not notice swapped arguments:
    // keep the order snn, edge detecting, fast surface blur.
    ChineseInkPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> snnMat,
                   std::shared_ptr<engine::Material> edgeDetectingMat,
                   std::shared_ptr<engine::Material> fastSurfaceBlurMat);
    // Empty because ChineseInkVolume has no parameter besides its switch, so there are no values
    // to pass on to the materials.
    void SetParams() {}
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    void Render(engine::CommandBuffer* cmd, engine::RenderingData& renderingData);

    std::shared_ptr<engine::Material> _snnMat;
    std::shared_ptr<engine::Material> _edgeDetectingMat;
    std::shared_ptr<engine::Material> _fastSurfaceBlurMat;
    ChineseInkVolume* _chineseInk = nullptr;
    static constexpr const char* cmdTag = "ChineseInkPass";
};

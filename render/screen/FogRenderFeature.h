// The map fog (FogRenderFeature, FogRenderPass) and the battle fog
// (SceneFogRenderFeature, SceneFogRenderPass): the camera image re-drawn through the
// fog material, whose copy target lives to the end of the camera's frame. The two differ
// only in their component, the parameters they hand the material and their camera;
// FogPassBase and FogFeatureBase hold the rest.
#pragma once

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/RenderPass.h"
#include "engine/pipeline/RendererFeature.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/screen/ScreenVolumes.h"

#include <memory>

namespace engine {
class Material;
}

// Re-draws the camera image through fogMat, after SetParams when the component is there.
template <class Volume> class FogPassBase : public engine::RenderPass {
public:
    void Execute(engine::RenderContext& context, engine::RenderingData& renderingData) override;
    virtual void SetParams() = 0;

    std::shared_ptr<engine::Material> fogMat;
    Volume* _fogVolume = nullptr;

protected:
    // cmdTag: the pass's list and tag; tempName: its copy target.
    FogPassBase(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat, const char* cmdTag,
                const char* tempName);
    // The parameters both fogs have.
    void SetSharedParams();

private:
    const char* m_cmdTag;
    const char* m_tempName;
    int m_tempId = 0; // on the first frame that draws, as ids are handed out in order of use
};

// Enqueues the pass for one named camera while the blended component has Enable on.
template <class Volume, class Pass> class FogFeatureBase : public engine::RendererFeature {
public:
    void Create() override {
        _fogVolume = engine::VolumeManager::Instance().Stack().GetComponent<Volume>();
        _fogRenderPass = std::make_unique<Pass>(evt, mat);
    }
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override {
        if (!_fogVolume || !_fogVolume->Enable->Value() || renderingData.cameraData.name != m_camera)
            return;
        renderer.EnqueuePass(_fogRenderPass.get());
    }

    engine::RenderPassEvent evt = engine::RenderPassEvent::BeforeRenderingPostProcessing;
    std::shared_ptr<engine::Material> mat;
    std::unique_ptr<Pass> _fogRenderPass;
    Volume* _fogVolume = nullptr;

protected:
    explicit FogFeatureBase(const char* camera) : m_camera(camera) {}

private:
    const char* m_camera;
};

class FogRenderPass : public FogPassBase<FogVolume> {
public:
    FogRenderPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat);
    void SetParams() override;

    static constexpr const char* cmdTag = "FogRenderPass";
};

class FogRenderFeature : public FogFeatureBase<FogVolume, FogRenderPass> {
public:
    FogRenderFeature();
};

class SceneFogRenderPass : public FogPassBase<SceneFogVolume> {
public:
    SceneFogRenderPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> mat);
    void SetParams() override;

    static constexpr const char* cmdTag = "SceneFogRenderPass";
};

class SceneFogRenderFeature : public FogFeatureBase<SceneFogVolume, SceneFogRenderPass> {
public:
    SceneFogRenderFeature();
};

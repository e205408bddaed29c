// RendererFeature: a setting of the renderer that builds its passes once, in Create,
// and each frame decides per camera which of them to enqueue:
//
//   void Create() override { m_pass = std::make_unique<MyPass>(evt); }
//   void AddRenderPasses(engine::CameraRenderer& r, engine::RenderingData& d) override {
//       if (d.cameraData.name == cameraName) r.EnqueuePass(m_pass.get());
//   }
#pragma once

#include "engine/pipeline/RenderingData.h"

#include <string>

namespace engine {

class CameraRenderer;

class RendererFeature {
public:
    virtual ~RendererFeature() = default;

    virtual void Create() = 0;
    virtual void AddRenderPasses(CameraRenderer& renderer, RenderingData& renderingData) = 0;

    // An inactive feature is skipped for every camera.
    bool isActive = true;
    std::string name;
};

// The camera rule of features with a camera-name setting: exact and case-sensitive;
// an empty setting matches only a camera whose name is empty.
inline bool CameraNameMatches(const std::string& setting, const std::string& cameraName) {
    return setting == cameraName;
}

} // namespace engine

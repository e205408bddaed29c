// GameMaskRenderFeature: the caller of the full-screen mask and the scan effect's mask
// copy. While GameMaskVolume's Enable is on, on the camera named in CameraName, it sets
// up a FullScreenMaskPass (at `evt`, material `maskMat`, every queue) publishing "_MaskRT"
// at the camera's size, and a RenderMaskPass (at `scanMaskEvt`) that copies the camera
// image through the scan mask. Switched off, neither pass is enqueued.
//
//   {"type": "GameMaskRenderFeature", "settings": {"evt": "AfterRenderingOpaques",
//     "maskMat": "resources://Shaders/Effects/FullScreenMask",
//     "scanMaskEvt": "AfterRenderingTransparents", "CameraName": "obj_mapCamera"}}
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/masks/FullScreenMaskPass.h"
#include "render/masks/RenderMaskPass.h"

#include <memory>
#include <string>

class GameMaskRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    engine::RenderPassEvent evt = engine::RenderPassEvent::AfterRenderingOpaques;
    engine::RenderPassEvent scanMaskEvt = engine::RenderPassEvent::AfterRenderingTransparents;
    std::shared_ptr<engine::Material> maskMat;
    std::string CameraName;

    std::unique_ptr<FullScreenMaskPass> _fullScreenMaskPass;
    std::unique_ptr<RenderMaskPass> _renderMaskPass;
    engine::RenderTargetHandle _maskHandle;
    GameMaskVolume* _gameMaskVolume = nullptr;
};

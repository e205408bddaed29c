// ToneMappingPass: draws the "AlphaBuffer" shader pass of the objects on the component's Mask
// layers into a third-size mask cleared to black and publishes it as "_ToneMappingMask" for the
// shaders drawn later in the camera's frame. The mask is released at frame clean-up.
#pragma once

#include "render/masks/LayerMaskPass.h"
#include "render/masks/ToneMappingVolume.h"

class ToneMappingPass : public LayerMaskPass {
public:
    explicit ToneMappingPass(engine::RenderPassEvent evt);

    ToneMappingVolume* volume = nullptr;

    static constexpr const char* k_RenderTag = "ToneMappingPass";
    static constexpr const char* k_ShaderTag = "AlphaBuffer";
    static constexpr const char* k_MaskTexture = "_ToneMappingMask";

protected:
    const engine::LayerMaskParameter* MaskLayers() const override {
        return volume ? volume->Mask.get() : nullptr;
    }
};

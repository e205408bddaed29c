// CombatToneMappingPass: draws the "CombatAlphaBuffer" shader pass of the objects on the component's Mask
// layers into a third-size mask cleared to black and publishes it as "_CombatRoleMask" for the
// shaders drawn later in the camera's frame. The mask is released at frame clean-up.
#pragma once

#include "render/masks/CombatToneMappingVolume.h"
#include "render/masks/LayerMaskPass.h"

class CombatToneMappingPass : public LayerMaskPass {
public:
    explicit CombatToneMappingPass(engine::RenderPassEvent evt);

    CombatToneMappingVolume* CombatVolume = nullptr;

    static constexpr const char* k_RenderTag = "CombatToneMappingPass";
    static constexpr const char* k_ShaderTag = "CombatAlphaBuffer";
    static constexpr const char* k_MaskTexture = "_CombatRoleMask";

protected:
    const engine::LayerMaskParameter* MaskLayers() const override {
        return CombatVolume ? CombatVolume->Mask.get() : nullptr;
    }
};

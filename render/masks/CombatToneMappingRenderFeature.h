// CombatToneMappingRenderFeature: the _CombatRoleMask mask on "CombatCamera" while the component's Enable
// is on.
#pragma once

#include "engine/pipeline/RendererFeature.h"
#include "render/masks/CombatToneMappingPass.h"

#include <memory>

class CombatToneMappingRenderFeature : public engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& renderingData) override;

    // Handed to the pass when Create builds it, so a later change waits for another Create.
    engine::RenderPassEvent _evt = engine::RenderPassEvent::BeforeRenderingOpaques;

    // Owned here while the renderer receives a raw pointer, so it must outlive the frame it is
    // enqueued for.
    std::unique_ptr<CombatToneMappingPass> _combatToneMappingPass;
    engine::RenderTargetHandle _combatToneMappingMaskHandle;
    CombatToneMappingVolume* Combatvolume = nullptr;
};

// MeshRootPos: hands its object's world position to the material of the renderer on
// its object ("_RootPos" = (position, 0)) every frame, so particles can be placed
// relative to their root.
#pragma once

#include "engine/core/Behaviour.h"
#include "render/components/SceneEffectWarning.h"

class MeshRootPos : public engine::Behaviour {
public:
    void Update() override;

private:
    SceneEffectWarning m_warning;
};

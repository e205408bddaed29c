// ProjShadow: the scene component that measures the battle ground and the shadow light
// for the projected shadows. When it starts it writes the ground plane (a point on it,
// raised 0.05 on the world y axis, and its normal), the light's position, the shadow
// colour and gradient into the blended stack's ProjShadowVolume; every frame after it
// writes the light's position again, whether or not the effect is on.
//
// A ground object without a mesh (or an unset plane or light) is logged once and leaves
// the component's values as they were.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

class ProjShadowVolume;

class ProjShadow : public engine::Behaviour {
public:
    // Measures plane and light (again).
    void init();

    void Start() override;
    void Update() override;
    void Fields(engine::FieldArchive& archive) override;

    engine::Ref<engine::Transform> plane;
    engine::Ref<engine::Transform> light;
    engine::Matrix4x4 localToWorldMatrix_light;
    engine::Color c{0, 0, 0, 0.6f};
    float gradient = 0.3f;
    ProjShadowVolume* _projShadowVolume = nullptr;

private:
    void FetchVolume();
    bool m_reportedPlane = false;
    bool m_reportedLight = false;
};

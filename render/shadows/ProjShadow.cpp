/*
 * Measures the ground and the light in the scene and leaves the results on the blended stack's
 * component, from which ProjShadowPass publishes them to shaders. Start runs the full measurement
 * through init; Update then refreshes the light position alone. A ground that moves, or a changed
 * colour or gradient, therefore needs init again.
 */
#include "render/shadows/ProjShadow.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/shadows/ProjShadowVolume.h"

void ProjShadow::FetchVolume() {
    engine::VolumeComponentRegistry::Register<ProjShadowVolume>("ProjShadowVolume");
    _projShadowVolume = engine::VolumeManager::Instance().Stack().GetComponent<ProjShadowVolume>();
}

void ProjShadow::Start() {
    FetchVolume();
    init();
}

void ProjShadow::init() {
    // init is public and can run before Start, as the showcase does, so the component is fetched
    // here as well.
    if (!_projShadowVolume)
        FetchVolume();
    engine::Transform* ground = plane.Get();
    const engine::MeshRenderer* renderer =
        ground ? ground->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
    const engine::Mesh* mesh = renderer ? renderer->GetMesh().get() : nullptr;
    if (!mesh || mesh->VertexCount() == 0) {
        if (!m_reportedPlane)
            engine::Log::Error(
                "ProjShadow on " + gameObject()->Name() +
                ": the ground plane is not set or its object has no mesh; the shadow plane is unchanged");
        // Set on the first failure and not cleared on success, so repeated calls log the problem
        // once.
        m_reportedPlane = true;
        return;
    }
    engine::Transform* shadowLight = light.Get();
    if (!shadowLight) {
        if (!m_reportedLight)
            engine::Log::Error("ProjShadow on " + gameObject()->Name() +
                               ": the shadow light is not set; the shadow plane is unchanged");
        m_reportedLight = true;
        return;
    }
    if (!_projShadowVolume)
        return;
    const engine::MeshVertex& v0 = mesh->Vertices().front();
    const engine::Matrix4x4 p = ground->LocalToWorldMatrix();
    localToWorldMatrix_light = shadowLight->LocalToWorldMatrix();
    // The lift is added after the transform, so it is in world units whatever the ground's scale:
    // a first vertex at world y 0 gives a plane point at y 0.05.
    _projShadowVolume->_PlanePoint = p.MultiplyPoint(v0.position) + engine::Vector3{0, 0.05f, 0};
    _projShadowVolume->_PlaneNormal = p.MultiplyVector(v0.normal);
    _projShadowVolume->_ProjLightPos = shadowLight->Position();
    _projShadowVolume->_ProjShadowCol = c;
    _projShadowVolume->_ShadowGradient = gradient;
}

void ProjShadow::Update() {
    engine::Transform* shadowLight = light.Get();
    if (_projShadowVolume && shadowLight)
        _projShadowVolume->_ProjLightPos = shadowLight->Position();
}

void ProjShadow::Fields(engine::FieldArchive& a) {
    Behaviour::Fields(a);
    a.Reference("plane", plane);
    a.Reference("light", light);
    a.Field("c", c);
    a.Field("gradient", gradient);
}

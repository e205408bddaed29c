#include "apps/kestrel/DemoBindings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/mono/InternalCalls.h"
#include "engine/mono/Strings.h"
#include "engine/ui/UILabel.h"
#include "render/showcase/BattleTestScene.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

engine::GameObject* GameObjectOf(int id) {
    return dynamic_cast<engine::GameObject*>(engine::Object::FindByInstanceId(id));
}

engine::mono::ManagedBool DemoLabel_SetText(int gameObject, engine::mono::ManagedString* text) {
    engine::GameObject* go = GameObjectOf(gameObject);
    auto* label = go ? go->GetComponent<engine::UILabel>() : nullptr;
    if (!label)
        return false;
    label->SetText(engine::mono::ToUtf8(text));
    return true;
}

// What the camera was before the encounter, so that leaving it gives the map its view back.
struct CameraView {
    engine::Vector3 position;
    engine::Quaternion rotation;
    bool orthographic = false;
    float orthographicSize = 0, fieldOfView = 0, nearClipPlane = 0, farClipPlane = 0;
    engine::Color backgroundColor;

    static CameraView Of(const engine::Camera& c) {
        return {c.transform()->Position(),
                c.transform()->Rotation(),
                c.orthographic,
                c.orthographicSize,
                c.fieldOfView,
                c.nearClipPlane,
                c.farClipPlane,
                c.backgroundColor};
    }
    void ApplyTo(engine::Camera& c) const {
        c.transform()->SetPosition(position);
        c.transform()->SetRotation(rotation);
        c.orthographic = orthographic;
        c.orthographicSize = orthographicSize;
        c.fieldOfView = fieldOfView;
        c.nearClipPlane = nearClipPlane;
        c.farClipPlane = farClipPlane;
        c.backgroundColor = backgroundColor;
    }
};

struct Encounter {
    int camera = 0;
    CameraView mapView;
    // By id: whatever else destroys one of them (a scene change) leaves no dangling pointer.
    std::vector<int> objects;
};
std::optional<Encounter> g_encounter;

// The battle scene is framed for a landscape screen. On a portrait one the camera widens
// its view and steps back along its line of sight until the characters fit across.
void FitPortrait(engine::Camera& camera) {
    const float aspect = camera.Aspect();
    if (aspect <= 0 || aspect >= 1)
        return;
    constexpr float kFieldOfView = 55;
    constexpr float kHalfWidth = 2.8f; // the three characters with a margin
    engine::Transform* t = camera.transform();
    const float distance = t->Position().Magnitude();
    const float fit = kHalfWidth / (std::tan(kFieldOfView * 0.5f * engine::Mathf::Deg2Rad) * aspect);
    if (fit > distance)
        t->SetPosition(t->Position() - t->Rotation() * engine::Vector3::Forward() * (fit - distance));
    camera.fieldOfView = kFieldOfView;
}

void DemoBattle_Leave() {
    if (!g_encounter)
        return;
    for (int id : g_encounter->objects)
        if (engine::GameObject* go = GameObjectOf(id))
            engine::Object::DestroyImmediate(go);
    if (engine::GameObject* go = GameObjectOf(g_encounter->camera))
        if (auto* camera = go->GetComponent<engine::Camera>())
            g_encounter->mapView.ApplyTo(*camera);
    g_encounter.reset();
}

engine::mono::ManagedBool DemoBattle_Enter(int cameraObject) {
    engine::GameObject* go = GameObjectOf(cameraObject);
    auto* camera = go ? go->GetComponent<engine::Camera>() : nullptr;
    if (!camera)
        return false;
    if (g_encounter && g_encounter->camera == cameraObject)
        return true;
    DemoBattle_Leave();
    const CameraView mapView = CameraView::Of(*camera);
    // The scene's own camera lends its view and goes: the given camera keeps its overlay
    // stack (the UI), which a second base camera would draw over.
    BattleTestScene scene = BattleTestScene::Build();
    CameraView::Of(*scene.camera).ApplyTo(*camera);
    FitPortrait(*camera);
    std::vector<int> objects;
    for (engine::GameObject* object : scene.objects) {
        if (object == scene.camera->gameObject())
            engine::Object::DestroyImmediate(object);
        else
            objects.push_back(object->GetInstanceID());
    }
    g_encounter = Encounter{cameraObject, mapView, std::move(objects)};
    return true;
}

} // namespace

void RegisterDemoBindings() {
    engine::mono::RegisterInternalCalls({
        {"HotFix_Kestrel.DemoLabel::Internal_SetText", &DemoLabel_SetText},
        {"HotFix_Kestrel.DemoBattle::Internal_Enter", &DemoBattle_Enter},
        {"HotFix_Kestrel.DemoBattle::Internal_Leave", &DemoBattle_Leave},
    });
}

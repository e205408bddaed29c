/*
 * Scales the root object so that a chosen number of UI units spans the screen height, and can
 * build a complete UI hierarchy. ActiveHeightFor() picks that number from the screen and reference
 * shapes, and UpdateScale() turns it into a uniform scale. Awake() applies it once and Update()
 * repeats it, so a changed screen size or setting is picked up on the next frame.
 */
#include "engine/ui/UIRoot.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIPanel.h"

#include <cmath>

namespace engine {

int UIRoot::ActiveHeightFor(int screenWidth, int screenHeight, int manualWidth, int manualHeight,
                            bool fitWidth) {
    // Guards both divisions below; a screen with no size yet falls back to the manual height.
    if (screenWidth <= 0 || screenHeight <= 0 || manualHeight <= 0)
        return manualHeight;
    const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    const float reference = static_cast<float>(manualWidth) / static_cast<float>(manualHeight);
    // A 1080 x 1920 screen matches the 0.5625 reference and keeps 1280; wider screens keep it too
    // and show extra width.
    if (fitWidth && aspect < reference)
        return static_cast<int>(std::lround(static_cast<float>(manualWidth) / aspect));
    return manualHeight;
}

int UIRoot::ActiveHeight() const {
    return ActiveHeightFor(Screen::Width(), Screen::Height(), manualWidth, manualHeight, fitWidth);
}

void UIRoot::UpdateScale() {
    const int h = ActiveHeight();
    if (h <= 0)
        return;
    // At a height of 1280 one unit is 0.0015625 in world space, so 1280 units span 2.
    const float s = 2.0f / static_cast<float>(h);
    const Vector3 scale{s, s, s};
    // Writes the transform only when the scale differs, since this runs each frame.
    if (!(transform()->LocalScale() == scale))
        transform()->SetLocalScale(scale);
}

UIRoot* UIRoot::Find() {
    return FindObjectOfType<UIRoot>();
}

UIRoot::Setup UIRoot::Create(const std::string& name, int layer) {
    Setup s;
    s.root = GameObject::Create(name);
    s.root->SetLayer(layer);
    s.uiRoot = s.root->AddComponent<UIRoot>();
    s.panel = s.root->AddComponent<UIPanel>();
    GameObject* camGo = GameObject::Create("Camera", s.root->transform());
    camGo->SetLayer(layer);
    camGo->transform()->SetLocalPosition({0, 0, -1000}); // in root units: -1000 / (H/2) world
    s.camera = camGo->AddComponent<Camera>();
    s.camera->orthographic = true;
    s.camera->orthographicSize = 1;
    // The planes are in world units. The negative near plane keeps widgets behind the camera's
    // position in range.
    s.camera->nearClipPlane = -10;
    s.camera->farClipPlane = 10;
    // The layer is used as a bit index, so it must be from 0 to 31.
    s.camera->cullingMask = 1u << layer;
    s.camera->clearFlags = CameraClearFlags::Depth;
    s.camera->depth = 10;
    s.uiCamera = camGo->AddComponent<UICamera>();
    return s;
}

void UIRoot::Awake() {
    UpdateScale();
}

void UIRoot::Update() {
    UpdateScale();
}

void UIRoot::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("manualWidth", manualWidth);
    a.Field("manualHeight", manualHeight);
    a.Field("fitWidth", fitWidth);
}

} // namespace engine

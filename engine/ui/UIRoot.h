// UIRoot: the top of a UI hierarchy. Layouts are made for a 720 x 1280 portrait
// reference; the root scales its object so that ActiveHeight() UI units fill the screen
// height (2 / ActiveHeight: the UI camera shows world y from -1 to 1). On a display
// narrower than the reference the active height grows so the reference width still fits.
//
//   auto* root = go->AddComponent<engine::UIRoot>();   // + a UIPanel and a UICamera
//   root->ActiveHeight();                              // 1600 on 1080 x 2400
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <string>

namespace engine {

class Camera;
class GameObject;
class UICamera;
class UIPanel;

class UIRoot : public Behaviour {
public:
    static constexpr int ReferenceWidth = 720;
    static constexpr int ReferenceHeight = 1280;

    int manualWidth = ReferenceWidth;
    int manualHeight = ReferenceHeight;
    // Keep the reference width visible on narrow displays.
    bool fitWidth = true;

    // Height of the virtual canvas in UI units for the current screen size.
    int ActiveHeight() const;
    static int ActiveHeightFor(int screenWidth, int screenHeight, int manualWidth = ReferenceWidth,
                               int manualHeight = ReferenceHeight, bool fitWidth = true);
    // Applies the scale for the current screen size (runs every frame too).
    void UpdateScale();

    // The first root in the loaded scenes, or nullptr.
    static UIRoot* Find();

    // A ready UI: a root object (UIRoot + UIPanel) on the layer, with a child camera
    // (orthographic, size 1, culling only that layer, clearing depth) carrying a UICamera.
    struct Setup {
        GameObject* root = nullptr;
        UIRoot* uiRoot = nullptr;
        UIPanel* panel = nullptr;
        Camera* camera = nullptr;
        UICamera* uiCamera = nullptr;
    };
    static constexpr int DefaultLayer = 5;
    static Setup Create(const std::string& name = "UI Root", int layer = DefaultLayer);

    void Awake() override;
    void Update() override;
    void Fields(FieldArchive& archive) override;
};

} // namespace engine

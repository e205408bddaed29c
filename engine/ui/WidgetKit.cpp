/*
 * Builds controls from the same few steps: Child makes the object, Sprite or Background draws it,
 * TextLine adds any text, and the control's component is then attached and pointed at the sprite
 * or label it drives. Background returns the topmost sprite it made, which Button and Toggle keep
 * for that wiring. The returned pointer lets the caller finish the setup.
 */
#include "engine/ui/WidgetKit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UIToggle.h"

namespace engine::WidgetKit {

GameObject* Child(GameObject* parent, const std::string& name, Vector3 pos) {
    GameObject* go = GameObject::Create(name, parent->transform());
    // Copied once: a later change of the parent's layer does not reach the child through this
    // call.
    go->SetLayer(parent->Layer());
    go->transform()->SetLocalPosition(pos);
    return go;
}

UISprite* Sprite(GameObject* go, int w, int h, Color color, int depth, Vector2 pivot) {
    auto* s = go->AddComponent<UISprite>();
    s->SetPivot(pivot);
    s->SetDimensions(w, h);
    s->SetColor(color);
    s->SetDepth(depth);
    return s;
}

UISprite* Sprite(GameObject* go, const std::shared_ptr<UIAtlas>& atlas, const std::string& spriteName, int w,
                 int h, Color color, int depth, Vector2 pivot, UISprite::Type type) {
    UISprite* s = Sprite(go, w, h, color, depth, pivot);
    s->SetAtlas(atlas);
    s->SetSpriteName(spriteName);
    s->SetType(type);
    return s;
}

UISprite* Sprite(GameObject* go, const Look& look, int w, int h, Vector2 pivot) {
    // Without an atlas the look's sprite name and type are ignored.
    return look.atlas ? Sprite(go, look.atlas, look.sprite, w, h, look.color, look.depth, pivot, look.type)
                      : Sprite(go, w, h, look.color, look.depth, pivot);
}

UISprite* Background(GameObject* go, const Look& look, int w, int h) {
    UISprite* back = Sprite(go, look, w, h);
    if (!look.face)
        return back;
    // Both sprites are centred, so a 140 x 36 control gets a 138 x 34 face, leaving a border of 1
    // on each side.
    return Sprite(Child(go, "Face"), w - 2, h - 2, *look.face, look.depth + 1);
}

UILabel* Label(GameObject* go, const std::string& text, int fontSize, int w, int h, Color color, int depth,
               Vector2 pivot) {
    auto* l = go->AddComponent<UILabel>();
    l->SetPivot(pivot);
    l->SetDimensions(w, h);
    l->SetFontSize(fontSize);
    l->SetColor(color);
    l->SetDepth(depth);
    l->SetText(text);
    return l;
}

UILabel* TextLine(GameObject* parent, const std::string& name, Vector3 pos, const std::string& text,
                  int fontSize, int w, int h, Color color, int depth, Vector2 pivot) {
    UILabel* l = Label(Child(parent, name, pos), text, fontSize, w, h, color, depth, pivot);
    l->SetVerticalAlignment(UILabel::VerticalAlignment::Middle);
    // The pivot is compared exactly: x = 0.5 centres, x = 1 aligns right, and any other value,
    // such as 0.25, aligns left.
    l->SetAlignment(pivot.x == 0.5f ? UILabel::Alignment::Center
                    : pivot.x == 1  ? UILabel::Alignment::Right
                                    : UILabel::Alignment::Left);
    return l;
}

UIButton* Button(GameObject* parent, const std::string& name, Vector3 pos, const std::string& caption, int w,
                 int h, const Look& back, const TextLook& text) {
    GameObject* go = Child(parent, name, pos);
    UISprite* face = Background(go, back, w, h);
    auto* button = go->AddComponent<UIButton>();
    if (back.face)
        button->SetTweenTarget(face);
    // The inset is shared by both sides: a width of 140 and an inset of 8 give a label 132 wide
    // with 4 free at each end.
    TextLine(go, "Label", {}, caption, text.fontSize, w - text.inset, h, text.color, text.depth);
    return button;
}

UIInput* Input(GameObject* parent, const std::string& name, Vector3 pos, int w, int h, const Look& back,
               const TextLook& text, const std::string& defaultText) {
    GameObject* go = Child(parent, name, pos);
    Background(go, back, w, h);
    auto* input = go->AddComponent<UIInput>();
    input->defaultText = defaultText;
    // The label hangs from its left edge: with w = 200 and inset = 8 it starts at x = -96 and,
    // being 192 wide, ends at 96.
    input->SetLabel(TextLine(go, "Label", {-w / 2.0f + text.inset / 2.0f, 0, 0}, "", text.fontSize,
                             w - text.inset, h, text.color, text.depth, UIWidget::Left));
    return input;
}

UIToggle* Toggle(GameObject* parent, const std::string& name, Vector3 pos, int size, const Look& back,
                 const Look& tick, int tickSize) {
    GameObject* go = Child(parent, name, pos);
    Background(go, back, size, size);
    UISprite* mark = Background(Child(go, "Tick"), tick, tickSize, tickSize);
    auto* toggle = go->AddComponent<UIToggle>();
    // SetCheckmark applies the current state at once, so the mark of a toggle that is off turns
    // transparent here.
    toggle->SetCheckmark(mark);
    return toggle;
}

UIScrollBar* ScrollBar(GameObject* parent, const std::string& name, Vector3 pos, int w, int h,
                       const Look& track, const Look& handle, Vector2 handleSize,
                       UIProgressBar::FillDirection fill, Vector2 pivot) {
    GameObject* go = Child(parent, name, pos);
    Sprite(go, track, w, h, pivot);
    // Handle and track share the pivot and the child sits at the origin, so both are anchored at
    // the same point. The casts drop fractions: 12.8 becomes 12.
    UISprite* moved = Sprite(Child(go, "Handle"), handle, static_cast<int>(handleSize.x),
                             static_cast<int>(handleSize.y), pivot);
    auto* bar = go->AddComponent<UIScrollBar>();
    bar->fillDirection = fill;
    bar->SetForeground(moved);
    return bar;
}

UIPanel* ClipPanel(GameObject* go, int depth, Vector4 region, Vector2 softness) {
    auto* panel = go->AddComponent<UIPanel>();
    panel->SetDepth(depth);
    // The clipping mode is SoftClip whatever the softness, including the default of 0.
    panel->SetClipping(UIPanel::Clipping::SoftClip);
    panel->SetClipSoftness(softness);
    panel->SetBaseClipRegion(region);
    return panel;
}

} // namespace engine::WidgetKit

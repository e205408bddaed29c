/*
 * Reads and changes palette rows directly as children of the container, with no list of its own,
 * so an index always means the current child order. Lookups by index go through Row, which gives
 * null when out of range, and the accessors and setters then return null or do nothing. Adding and
 * removing rows both end in Arrange, which updates the layout and the scroll view. Click handlers
 * belong to the row objects, so a row must exist before one is set.
 */
#include "map/editor/PaletteRows.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"

namespace Map {
namespace {

// Only a fully transparent colour is changed; an alpha of 0.5 stays 0.5.
engine::Color Opaque(engine::Color c) {
    if (c.a == 0)
        c.a = 1;
    return c;
}

} // namespace

int PaletteRows::Count() const {
    return container ? container->transform()->ChildCount() : 0;
}

engine::GameObject* PaletteRows::Row(int i) const {
    if (!container || i < 0 || i >= Count())
        return nullptr;
    return container->transform()->GetChild(i)->gameObject();
}

void PaletteRows::AddUntil(int count) {
    if (!container || !makeRow)
        return;
    // The count is read again after each call, so makeRow must put its row under the given
    // container or the loop does not end.
    while (Count() < count)
        makeRow(container->transform());
    Arrange();
}

void PaletteRows::RemoveAll() {
    if (!container)
        return;
    // Rows go from the end, which leaves row 0, the template. Destruction must be immediate
    // because the loop waits for the child count to fall.
    while (Count() > 1)
        engine::Object::DestroyImmediate(Row(Count() - 1));
    Arrange();
}

void PaletteRows::Arrange() {
    if (!container)
        return;
    if (auto* grid = container->GetComponent<engine::UIGrid>())
        grid->Reposition();
    // Rows came or went: the scroll view keeps its rows in sight and its bar in step.
    if (auto* view = container->GetComponentInParent<engine::UIScrollView>()) {
        view->RestrictWithinBounds();
        view->UpdateScrollbars();
    }
}

engine::UIToggle* PaletteRows::Toggle(int i) const {
    engine::GameObject* row = Row(i);
    if (!row || row->transform()->ChildCount() == 0)
        return nullptr;
    return row->transform()->GetChild(0)->gameObject()->GetComponent<engine::UIToggle>();
}

engine::UILabel* PaletteRows::Label(int i) const {
    engine::GameObject* row = Row(i);
    return row ? row->GetComponentInChildren<engine::UILabel>(true) : nullptr;
}

void PaletteRows::SetColor(int i, engine::Color color) {
    engine::GameObject* row = Row(i);
    if (!row)
        return;
    for (engine::UISprite* s : row->GetComponentsInChildren<engine::UISprite>(true))
        if (s->gameObject()->Name() != "mark")
            s->SetColor(Opaque(color));
}

engine::UISprite* PaletteRows::Swatch(int i) const {
    engine::GameObject* row = Row(i);
    if (!row)
        return nullptr;
    auto sprites = row->GetComponentsInChildren<engine::UISprite>(true);
    return sprites.empty() ? nullptr : sprites.back();
}

engine::UILabel* PaletteRows::SwatchLabel(int i) const {
    engine::UISprite* swatch = Swatch(i);
    return swatch ? swatch->gameObject()->GetComponentInChildren<engine::UILabel>(true) : nullptr;
}

void PaletteRows::SetSwatchColor(int i, engine::Color color) {
    if (engine::UISprite* swatch = Swatch(i))
        swatch->SetColor(Opaque(color));
}

// The handler is assigned, not added, so choosing a new one for a row replaces the old.
void PaletteRows::OnChoose(int i, std::function<void()> fn) {
    engine::GameObject* row = Row(i);
    if (!row || row->transform()->ChildCount() == 0)
        return;
    engine::UIEventListener::Get(row->transform()->GetChild(0)->gameObject())->onClick =
        [fn = std::move(fn)](engine::GameObject*) { fn(); };
}

void PaletteRows::OnSwatchClick(int i, std::function<void()> fn) {
    if (engine::UISprite* swatch = Swatch(i))
        engine::UIEventListener::Get(swatch->gameObject())->onClick =
            [fn = std::move(fn)](engine::GameObject*) { fn(); };
}

void ShowLastRowLater(engine::Behaviour& panel, const PaletteRows& rows,
                      engine::Ref<engine::UIScrollView> view, const char* taskName) {
    // The values are passed as arguments because the lambda object is gone once this statement
    // ends, while the task still waits; captures would dangle.
    panel.StartTask(
        [](engine::Ref<engine::Behaviour> owner, const PaletteRows* palette,
           engine::Ref<engine::UIScrollView> scroll) -> engine::Task {
            co_await engine::WaitEndOfFrame();
            // The owner is tested first: the palette is held by plain pointer and must live as
            // long as the panel.
            if (!owner || palette->Count() <= 8 || !scroll)
                co_return;
            if (engine::UIProgressBar* bar = scroll->VerticalScrollBar())
                bar->SetValue(1);
        }(&panel, &rows, view),
        taskName);
}

} // namespace Map

// PaletteRows: the rows of a tool panel's palette. The container (a grid that lays its
// rows out in one column) starts with its template row; further rows are made by the
// row maker the scene hands over. In a row the first child carries the toggle and takes
// the click that chooses the row, the row's sprites show the colour (the toggle's
// checkmark, named "mark", aside), and its first label shows the text. Region rows end
// with a clickable swatch sprite that has a label of its own.
//
//   rows.AddUntil(7);
//   rows.OnChoose(i, [i] { MsgManager::Instance().Send<int>(MsgName::LandChange, i); });
//   rows.SetColor(i, MapDataManager::GetColorByLand(i)); rows.Label(i)->SetText("森林");
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <functional>

namespace engine {
class Behaviour;
class GameObject;
class UIScrollView;
class Transform;
class UILabel;
class UISprite;
class UIToggle;
} // namespace engine

namespace Map {

class PaletteRows {
public:
    using RowMaker = std::function<engine::GameObject*(engine::Transform* container)>;

    engine::Ref<engine::GameObject> container;
    RowMaker makeRow;

    int Count() const;
    engine::GameObject* Row(int i) const;
    // Appends rows until there are count.
    void AddUntil(int count);
    void Add() { AddUntil(Count() + 1); }
    // Removes every row but the template, and the template's listeners stay.
    void RemoveAll();
    // Lays the rows out again.
    void Arrange();

    engine::UIToggle* Toggle(int i) const;
    engine::UILabel* Label(int i) const;
    // Every sprite of the row but the checkmark; alpha 0 shows as alpha 1 (code 0 is white).
    void SetColor(int i, engine::Color color);
    // The last sprite of the row and its label (region rows).
    engine::UISprite* Swatch(int i) const;
    engine::UILabel* SwatchLabel(int i) const;
    void SetSwatchColor(int i, engine::Color color);
    void OnChoose(int i, std::function<void()> fn);
    void OnSwatchClick(int i, std::function<void()> fn);
};

// At the end of this frame, when the palette holds more than eight rows, its scroll view
// shows the last one (a row was just added). Nothing happens if the panel went first.
void ShowLastRowLater(engine::Behaviour& panel, const PaletteRows& rows,
                      engine::Ref<engine::UIScrollView> view, const char* taskName);

} // namespace Map

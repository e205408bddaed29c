// UITable: lays its active children out in rows of `columns` (0 = one row), each cell
// as wide and high as the widgets of its child need, with padding between; rows go
// down from the table's origin. Reposition() now, or repositionNow for the next Update.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/UICallbacks.h"

#include <vector>

namespace engine {

class Transform;

class UITable : public Behaviour {
public:
    int columns = 0;
    Vector2 padding{0, 0};
    bool hideInactive = true;
    bool repositionNow = false;
    UICallbacks<> onReposition;

    void Reposition();
    std::vector<Transform*> GetChildList() const;

    void Start() override;
    void Update() override;
    void Fields(FieldArchive& archive) override;
};

} // namespace engine

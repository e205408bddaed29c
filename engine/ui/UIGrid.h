// UIGrid: lays its active children out in cells of cellWidth x cellHeight, maxPerLine to
// a row (horizontal) or column (vertical), the first child's centre at the grid's
// origin, rows going down. Reposition() arranges now; repositionNow arranges in the
// next Update (after this frame's additions).
//
//   grid->cellWidth = 120; grid->maxPerLine = 4; grid->Reposition();
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/UICallbacks.h"

#include <vector>

namespace engine {

class Transform;

class UIGrid : public Behaviour {
public:
    enum class Arrangement { Horizontal, Vertical };
    enum class Sorting { None, Alphabetic };

    Arrangement arrangement = Arrangement::Horizontal;
    Sorting sorting = Sorting::None;
    float cellWidth = 200, cellHeight = 200;
    int maxPerLine = 0; // 0 = one line
    bool hideInactive = true;
    bool repositionNow = false;
    UICallbacks<> onReposition;

    void Reposition();
    // The children Reposition places, in order.
    std::vector<Transform*> GetChildList() const;

    void Start() override;
    void Update() override;
    void Fields(FieldArchive& archive) override;
};

} // namespace engine

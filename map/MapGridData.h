// MapGridData: a cell's position with walking flags. Kept as part of the editor's
// vocabulary; nothing in the editor reads or writes it.
#pragma once

namespace Map {

class MapGridData {
public:
    int X() const { return m_x; }
    void SetX(int value) { m_x = value; }
    int Y() const { return m_y; }
    void SetY(int value) { m_y = value; }
    bool IsFly() const { return m_isFly; }
    void SetIsFly(bool value) { m_isFly = value; }
    bool IsWalk() const { return m_isWalk; }
    void SetIsWalk(bool value) { m_isWalk = value; }
    int WalkType() const { return m_walkType; }
    void SetWalkType(int value) { m_walkType = value; }

private:
    int m_x = 0;
    int m_y = 0;
    bool m_isFly = false;
    bool m_isWalk = false;
    int m_walkType = 0;
};

} // namespace Map

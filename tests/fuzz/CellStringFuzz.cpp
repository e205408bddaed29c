// One cell string of a map file: a cell, or MapFormatError. A cell that was read writes
// back as a cell string that reads as the same cell.
#include "map/GridData.h"
#include "map/MapFormatError.h"
#include "tests/fuzz/FuzzTarget.h"

KESTREL_FUZZ_TARGET(cell_string) {
    const std::string text = kestrel::fuzz::AsText(data, size);
    Map::GridData cell;
    try {
        cell = Map::GridData(text);
    } catch (const Map::MapFormatError&) {
        return 0;
    }
    if (Map::GridData(cell.ToString()) != cell)
        __builtin_trap();
    Map::GridData fields;
    try {
        fields.Str2AR(text);
    } catch (const Map::MapFormatError&) {
    }
    return 0;
}

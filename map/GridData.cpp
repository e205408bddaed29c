/*
 * Turns a map cell into its one-line text and back. The constructor cuts the string at "_", passes
 * the first piece to Str2AR, reads the next five as numbers and keeps whatever follows as Extra.
 * ToString writes the same fields in the same order, with AR2Str for the first, so its result
 * reads back as an equal cell. A number that fails to parse ends in a MapFormatError carrying both
 * an English and a user text.
 */
#include "map/GridData.h"

#include "map/Decimal.h"
#include "map/MapFormatError.h"

#include <fmt/format.h>

#include <iterator>
#include <vector>

namespace Map {
namespace {

// n separators give n + 1 pieces, so "" gives one empty piece and the last push needs no check.
// The pieces are views into text, which must outlive them.
std::vector<std::string_view> SplitKeepingEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// what names the text being read, whole is all of it.
constexpr std::string_view kCellString = "cell string";
constexpr std::string_view kARField = "area/region/treasure field";

int ParseNumber(std::string_view piece, std::string_view what, std::string_view whole) {
    if (auto value = Decimal::Parse(piece))
        return *value;
    throw MapFormatError(fmt::format("{} \"{}\": \"{}\" is not a decimal integer", what, whole, piece),
                         fmt::format("{} \"{}\" 里的 \"{}\" 不是十进制整数",
                                     what == kCellString ? "格子" : "区域/面积/宝藏段", whole, piece));
}

// An empty piece stands for 0.
int ParseOptionalNumber(std::string_view piece, std::string_view whole) {
    return piece.empty() ? 0 : ParseNumber(piece, kCellString, whole);
}

void AppendNonZero(std::string& out, int value) {
    if (value != 0)
        fmt::format_to(std::back_inserter(out), "{}", value);
}

} // namespace

GridData::GridData(std::string_view cellString) {
    const std::vector<std::string_view> pieces = SplitKeepingEmpty(cellString, '_');
    if (pieces.size() < 6)
        throw MapFormatError(
            fmt::format("{} \"{}\": {} pieces separated by \"_\", at least 6 expected", kCellString,
                        cellString, pieces.size()),
            fmt::format("格子 \"{}\" 只有 {} 段（以“_”分隔），至少要 6 段", cellString, pieces.size()));
    // Str2AR's message quotes the first field alone; wrapping it adds the whole cell string, so
    // the cell can be found.
    try {
        Str2AR(pieces[0]);
    } catch (const MapFormatError& e) {
        throw MapFormatError(fmt::format("{} \"{}\": {}", kCellString, cellString, e.what()),
                             fmt::format("格子 \"{}\"：{}", cellString, e.UserText()));
    }
    Land = ParseOptionalNumber(pieces[1], cellString);
    Touch = ParseOptionalNumber(pieces[2], cellString);
    TouchId = ParseOptionalNumber(pieces[3], cellString);
    // Positions go through ParseNumber, which refuses an empty piece: unlike the three fields
    // before them, they have no default.
    WordPosX = ParseNumber(pieces[4], kCellString, cellString);
    WordPosY = ParseNumber(pieces[5], kCellString, cellString);
    // Pieces 6 to the last joined again by "_": the rest of the text after the sixth "_".
    if (pieces.size() > 6)
        Extra = std::string(cellString.substr(static_cast<size_t>(pieces[6].data() - cellString.data())));
}

std::string GridData::ToString() const {
    std::string out = AR2Str();
    for (int value : {Land, Touch, TouchId}) {
        // The separator is written for zeros too: Land 3 with no Touch and TouchId gives "_3__",
        // which keeps the positions at pieces 4 and 5.
        out += '_';
        AppendNonZero(out, value);
    }
    fmt::format_to(std::back_inserter(out), "_{}_{}", WordPosX, WordPosY);
    if (!Extra.empty()) {
        out += '_';
        out += Extra;
    }
    return out;
}

std::string GridData::AR2Str() const {
    std::string out;
    const auto append = [&out](std::string_view prefix, int value) {
        if (value == 0)
            return;
        if (!out.empty())
            out += '|';
        fmt::format_to(std::back_inserter(out), "{}{}", prefix, value);
    };
    append("a", Area);
    append("", Region);
    append("t", Treasure);
    return out;
}

void GridData::Str2AR(std::string_view text) {
    for (std::string_view piece : SplitKeepingEmpty(text, '|')) {
        if (piece.empty())
            continue;
        // A bare "a" or "t" leaves an empty piece for ParseNumber, which throws; fields set by
        // earlier pieces then keep their new values.
        if (piece.front() == 'a')
            Area = ParseNumber(piece.substr(1), kARField, text);
        else if (piece.front() == 't')
            Treasure = ParseNumber(piece.substr(1), kARField, text);
        else
            Region = ParseNumber(piece, kARField, text);
    }
}

} // namespace Map

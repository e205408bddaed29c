// Decimal text of a 32-bit integer as the map files hold it: an optional "-" and
// digits, nothing else (no "+", no spaces, no grouping).
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace Map {

struct Decimal {
    // The value, or nothing when the text is empty, holds anything else or leaves the
    // 32-bit range.
    static std::optional<int> Parse(std::string_view text) {
        if (text.empty())
            return std::nullopt;
        int value = 0;
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (ec != std::errc() || ptr != end)
            return std::nullopt;
        return value;
    }
};

} // namespace Map

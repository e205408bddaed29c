// UTF-8 <-> code points for the text widgets (through fontconfig's converters).
#pragma once

#include <string>

namespace engine::utf8 {

// Invalid bytes become U+FFFD.
std::u32string Decode(const std::string& text);
std::string Encode(const std::u32string& text);

} // namespace engine::utf8

/*
 * Converts text between UTF-8 and code points one character at a time with fontconfig, replacing
 * undecodable bytes on the way in.
 */
#include "engine/ui/Utf8.h"

#include <fontconfig/fontconfig.h>

namespace engine::utf8 {

std::u32string Decode(const std::string& text) {
    std::u32string out;
    const auto* p = reinterpret_cast<const FcChar8*>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        FcChar32 cp = 0;
        const int n = FcUtf8ToUcs4(p, &cp, left);
        // Skipping a single byte guarantees progress and lets decoding resume at the next valid
        // character: 'a', 0xFF, 'b' yields 'a', U+FFFD, 'b'.
        if (n <= 0) {
            out.push_back(U'\uFFFD');
            ++p;
            --left;
            continue;
        }
        out.push_back(static_cast<char32_t>(cp));
        p += n;
        left -= n;
    }
    return out;
}

std::string Encode(const std::u32string& text) {
    std::string out;
    FcChar8 buf[FC_UTF8_MAX_LEN];
    for (char32_t c : text) {
        const int n = FcUcs4ToUtf8(static_cast<FcChar32>(c), buf);
        out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
    }
    return out;
}

} // namespace engine::utf8

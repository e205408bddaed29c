/*
 * Takes one command-line argument at a time and stores what it asks for in a DisplayFlags. Flags
 * without a value are settled first, unknown arguments are then handed back with false, and only
 * after that is the next argument consumed as a value. A bad value still returns true, so callers
 * must look at error as well as at the result.
 */
#include "apps/desktop/DisplayFlags.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool ParseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    // The whole text must be a number: "60" passes, while "" and "60fps" fail.
    return end != text && *end == 0;
}

} // namespace

bool TakeDisplayFlag(int argc, const char* const* argv, int& i, DisplayFlags& flags, std::string& error) {
    const std::string flag = argv[i];
    if (flag == "--headless") {
        flags.display = DisplayFlags::Display::Headless;
        return true;
    }
    if (flag == "--window") {
        flags.display = DisplayFlags::Display::Window;
        return true;
    }
    if (flag == "--help" || flag == "-h") {
        flags.help = true;
        return true;
    }
    if (flag != "--screenshot" && flag != "--frames" && flag != "--fps" && flag != "--screen")
        return false;
    if (i + 1 >= argc) {
        error = flag + " needs a value";
        return true;
    }
    const char* value = argv[++i];
    if (flag == "--screenshot") {
        if (!*value)
            error = flag + " needs a non-empty value";
        else
            flags.screenshot = value;
        return true;
    }
    if (flag == "--frames" || flag == "--fps") {
        double n = 0;
        // 2.5 differs from its truncated 2, so --frames refuses it while --fps accepts it.
        if (!ParseNumber(value, n) || n <= 0 || (flag == "--frames" && n != static_cast<int64_t>(n))) {
            error = fmt::format("{} takes a positive {}, not \"{}\"", flag,
                                flag == "--frames" ? "whole number" : "number", value);
            return true;
        }
        if (flag == "--frames")
            flags.frames = static_cast<int64_t>(n);
        else
            flags.fps = n;
        return true;
    }
    int w = 0, h = 0;
    char tail = 0;
    // The extra %c catches trailing text: "720x1280" converts two fields, "720x1280p" three and
    // "720" one.
    if (std::sscanf(value, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        error = fmt::format("--screen takes WIDTHxHEIGHT, not \"{}\"", value);
        return true;
    }
    flags.width = w;
    flags.height = h;
    return true;
}

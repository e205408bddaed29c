// DisplayFlags: the command-line flags every desktop program of the tree takes for its
// window — where it draws, how long it runs and what it leaves behind:
//
//   --headless | --window   draw off-screen (EGL) or into a window; default: a
//                           window when a display is reachable
//   --frames N              stop after N frames
//   --fps F                 target frame rate
//   --screen WxH            window or back-buffer size
//   --screenshot FILE.png   the last frame as a picture
//   --help | -h             print the program's usage and stop
//
//   for (int i = 1; i < argc; ++i)
//       if (!TakeDisplayFlag(argc, argv, i, flags, error)) { ... the program's own flags ... }
#pragma once

#include <cstdint>
#include <string>

struct DisplayFlags {
    enum class Display { Auto, Headless, Window };

    Display display = Display::Auto;
    int64_t frames = -1; // < 0: until the window closes or a signal
    double fps = 60;
    int width = 720, height = 1280;
    std::string screenshot; // empty: none
    bool help = false;      // the usage was asked for
};

// When argv[i] is a display flag, reads it (and its value, advancing i) into flags and
// returns true; error is then set when its value is wrong. Returns false, changing
// nothing, for any other argument.
bool TakeDisplayFlag(int argc, const char* const* argv, int& i, DisplayFlags& flags, std::string& error);

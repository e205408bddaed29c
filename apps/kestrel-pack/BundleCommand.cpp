#include "apps/kestrel-pack/PackCommands.h"

#include <cstdio>

int RunBundleCommand(int, char**) {
    std::fprintf(stderr, "kestrel-pack bundle: not available in this build\n");
    return 1;
}

#include "apps/kestrel-pack/PackCommands.h"

#include <cstdio>

int RunPatchCommand(int, char**) {
    std::fprintf(stderr, "kestrel-pack patch: not available in this build\n");
    return 1;
}

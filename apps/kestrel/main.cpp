// kestrel: the game client. It copies the packaged resources, fetches and applies the
// patches the patch server lists, enters the hot-fix assembly and serves it, drawing
// into a window (or headless when there is no display). See ClientOptions.h for flags.
#include "apps/kestrel/Client.h"
#include "apps/kestrel/ClientOptions.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string error;
    const std::optional<ClientOptions> options = ParseClientOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "kestrel: %s\n%s", error.c_str(), ClientUsage());
        return 2;
    }
    if (options->help) {
        std::fputs(ClientUsage(), stdout);
        return 0;
    }
    return RunClient(*options);
}

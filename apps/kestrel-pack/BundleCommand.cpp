// kestrel-pack bundle <content.json> <out-dir>: builds every bundle of the content
// description and the manifest bundle, one progress line per bundle.
#include "apps/kestrel-pack/PackCommands.h"

#include "engine/content/BundleBuilder.h"
#include "engine/content/BundleFile.h"

#include <cstdio>
#include <exception>

int RunBundleCommand(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrel-pack bundle <content.json> <out-dir>\n");
        return 2;
    }
    try {
        engine::BundleBuilder::Build(argv[1], argv[2], [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrel-pack bundle: %s\n", e.what());
        return 1;
    }
    return 0;
}

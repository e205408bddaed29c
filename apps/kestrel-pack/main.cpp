// kestrel-pack <command> ...: "bundle" builds asset bundles and their manifest from a
// content description; "patch" makes a patch archive from a folder, signed on request;
// "delta" makes the patch between two versions' folders as binary deltas; "publish"
// writes a releases folder as a static patch tree; "keygen" makes the publisher's
// signing key pair.
#include "apps/kestrel-pack/PackCommands.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "bundle") == 0)
        return RunBundleCommand(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "patch") == 0)
        return RunPatchCommand(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "delta") == 0)
        return RunDeltaCommand(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "publish") == 0)
        return RunPublishCommand(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "keygen") == 0)
        return RunKeygenCommand(argc - 1, argv + 1);
    std::fprintf(stderr, "usage: kestrel-pack bundle <content.json> <out-dir>\n"
                         "       kestrel-pack patch <folder> <archive.zip> [--sign <private key>]\n"
                         "       kestrel-pack delta <old-folder> <new-folder> <archive.zip> "
                         "[--sign <private key>]\n"
                         "       kestrel-pack publish <releases-dir> <out-dir> --public-url <url>\n"
                         "       kestrel-pack keygen <private key> <public key>\n");
    return 2;
}

// kestrel-pack keygen <private key> <public key>: makes the publisher's Ed25519 key pair
// for signing patches. The private file is readable by its owner only and is never
// written over; the public file holds the Base64 line the client's `patchPublicKey`
// setting takes.
#include "apps/kestrel-pack/PackCommands.h"
#include "launcher/update/PatchSignature.h"

#include <cstdio>

int RunKeygenCommand(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrel-pack keygen <private key> <public key>\n");
        return 2;
    }
    try {
        const auto pair = CoolFramework::PatchSignature::WriteKeyPair(argv[1], argv[2]);
        std::printf("%s: private key (owner only); %s: public key %s\n", argv[1], argv[2],
                    pair.publicKey.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrel-pack keygen: %s\n", e.what());
        return 1;
    }
    return 0;
}

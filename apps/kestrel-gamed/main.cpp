// kestrel-gamed: the game server for demos and tests (see GameServer.h for the push
// script and the report endpoint).
//
//   kestrel-gamed --port 9000 --reports reports.jsonl   (tokens stored masked) [--script
//   frag:300000:3,delay:500]
//                 [--cert cert.pem --key key.pem] [--address 127.0.0.1] [--threads 1]
#include "apps/kestrel-gamed/GameServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

namespace {

// The one kind of plain variable a signal handler may portably write. The handler does no more
// than set it; the loop in main sees the change and does the real work.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

// Being noreturn, it lets the checks below go on without a return of their own. It exits with 2,
// while failures of the server itself exit with 1.
[[noreturn]] void Usage(const char* message) {
    std::fprintf(stderr,
                 "kestrel-gamed: %s\n"
                 "usage: kestrel-gamed [--port N] [--address A] [--script S] [--reports FILE]\n"
                 "                     [--cert PEM --key PEM] [--threads N]\n",
                 message);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    kestrel::gamed::GameServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        // Advances the loop's i, so the value is not parsed as a flag afterwards.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage("a flag lacks its value");
            return argv[++i];
        };
        if (flag == "--port") {
            const std::string text = value();
            char* end = nullptr;
            const long port = std::strtol(text.c_str(), &end, 10);
            // The range is tested on the long, before narrowing: 65536 cast to uint16_t would
            // become 0 and ask for any free port. Trailing characters, as in "80x", are refused
            // through end.
            if (*end || port < 0 || port > 65535)
                Usage("--port takes a number from 0 to 65535");
            options.port = static_cast<uint16_t>(port);
        } else if (flag == "--address") {
            options.address = value();
        } else if (flag == "--script") {
            options.script = value();
        } else if (flag == "--reports") {
            options.reportsFile = value();
        } else if (flag == "--cert") {
            options.certFile = value();
        } else if (flag == "--key") {
            options.keyFile = value();
        } else if (flag == "--threads") {
            const std::string text = value();
            char* end = nullptr;
            const long threads = std::strtol(text.c_str(), &end, 10);
            if (*end || threads < 1 || threads > 64)
                Usage("--threads takes a number from 1 to 64");
            options.threads = static_cast<int>(threads);
        } else {
            Usage("unknown flag");
        }
    }
    // A bad script throws from the constructor, and an unreadable certificate, an unwritable
    // reports file or a busy port from Start; all end here with their message.
    try {
        kestrel::gamed::GameServer server(options);
        server.Start();
        std::printf("kestrel-gamed listening on %s\n", server.Url().c_str());
        // Output to a pipe is buffered in blocks, so without the flush a program waiting for this
        // line to learn the port might not see it.
        std::fflush(stdout);
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        // Stop joins threads, which a signal handler must not do, so the flag is polled here and
        // shutdown begins within about 100 ms.
        while (!g_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrel-gamed: %s\n", e.what());
        return 1;
    }
    return 0;
}

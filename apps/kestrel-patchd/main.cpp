// kestrel-patchd: serves a directory of patch archives to the launcher.
//
//   kestrel-patchd --root DIR [--port N] [--address A] [--reports FILE] [--public-url URL]
//                  [--stall-after N] [--drop-after N] [--ignore-range] [--rate BYTES_PER_S]
//                  [--fault-times K] [--code N --desc TEXT]
//                  [--max-report-bytes N] [--max-reports-bytes N]
//
// Prints "kestrel-patchd listening on <url>" once it accepts connections.
#include "apps/kestrel-patchd/PatchServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The signal handlers do nothing but set this flag, and the loop at the end of main polls it. A
// volatile sig_atomic_t is a type that a handler may write portably.
volatile std::sig_atomic_t g_stop = 0;

// Returns 2 so that main can end with "return Usage()"; a server that cannot start ends with 1
// instead.
int Usage() {
    std::fprintf(stderr, "usage: kestrel-patchd --root DIR [--port N] [--address A] [--reports FILE]\n"
                         "         [--public-url URL] [--stall-after N] [--drop-after N] [--ignore-range]\n"
                         "         [--rate BYTES_PER_S] [--fault-times K] [--code N --desc TEXT]\n"
                         "         [--max-report-bytes N] [--max-reports-bytes N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    kestrel::patchd::PatchServerOptions options;
    kestrel::patchd::PatchFaults faults;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i onto the flag's value, so the loop's own ++i then lands on the next flag. Null
        // when the flag is the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        // The value must be decimal to its end: "12k" stops at the k and gives false. The flag's
        // branch then fails, no later branch matches the same name, and the chain ends in Usage().
        auto number = [&](uint64_t& out) {
            const char* v = value();
            if (!v)
                return false;
            char* end = nullptr;
            out = std::strtoull(v, &end, 10);
            return end && *end == 0;
        };
        uint64_t n = 0;
        // One assignment serves all the text flags, because the conditional below picks the target
        // string by reference. Its last arm catches whatever is left, so a flag added to this
        // condition needs an arm of its own or it would overwrite faults.desc.
        if (arg == "--root" || arg == "--address" || arg == "--reports" || arg == "--public-url" ||
            arg == "--desc") {
            const char* v = value();
            if (!v)
                return Usage();
            (arg == "--root"         ? options.root
             : arg == "--address"    ? options.address
             : arg == "--reports"    ? options.reportsFile
             : arg == "--public-url" ? options.publicUrl
                                     : faults.desc) = v;
        } else if (arg == "--port" && number(n) && n < 65536) {
            // The range test comes before this cast: 65536 ends in the usage text instead of
            // wrapping to port 0.
            options.port = static_cast<uint16_t>(n);
        } else if (arg == "--stall-after" && number(n)) {
            faults.stallAfter = n;
        } else if (arg == "--drop-after" && number(n)) {
            faults.dropAfter = n;
        } else if (arg == "--max-report-bytes" && number(n)) {
            options.maxReportBytes = n;
        } else if (arg == "--max-reports-bytes" && number(n)) {
            options.maxReportsBytes = n;
        } else if (arg == "--rate" && number(n)) {
            faults.rateLimit = n;
        } else if (arg == "--fault-times" && number(n)) {
            faults.times = static_cast<int>(n);
        } else if (arg == "--code") {
            const char* v = value();
            if (!v)
                return Usage();
            faults.code = std::atoi(v);
        } else if (arg == "--ignore-range") {
            faults.ignoreRange = true;
        } else {
            return Usage();
        }
    }
    if (options.root.empty())
        return Usage();
    // The handlers are in place before the server starts, so a signal during startup is remembered
    // and the loop below ends at once, through Stop().
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    // Writing to a connection that the client has closed raises SIGPIPE, which by default ends the
    // process. Ignored, it leaves the write to fail with an error.
    std::signal(SIGPIPE, SIG_IGN);

    kestrel::patchd::PatchServer server(options);
    // Set before Start(), so the faults already hold for the first request.
    server.SetFaults(faults);
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrel-patchd: cannot listen on %s:%u: %s\n", options.address.c_str(),
                     options.port, e.what());
        return 1;
    }
    std::printf("kestrel-patchd listening on %s\n", server.BaseUrl().c_str());
    // Output to a pipe or file is buffered in blocks; without the flush, a program waiting for
    // this line might not see it while the server runs.
    std::fflush(stdout);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}

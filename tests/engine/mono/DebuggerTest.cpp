// The debugger agent, in a process of its own: the runtime starts once per process and
// the agent only when the setting asks for it.
#include "engine/core/Log.h"
#include "engine/mono/Runtime.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace engine::mono::testing {
namespace {

// The port in the zeroed address is 0, which makes the kernel pick an unused one on bind;
// getsockname then reads it back. The socket is closed before returning so that the agent can bind
// the port.
int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// Local address of the listening socket on port, as /proc/net/tcp gives it ("0100007F").
std::string ListenAddress(int port) {
    std::ifstream in("/proc/net/tcp");
    std::string line;
    char portHex[8];
    // The table prints ports as four upper-case hex digits, so 5005 is searched for as ":138D".
    std::snprintf(portHex, sizeof portHex, ":%04X", port);
    while (std::getline(in, line)) {
        // State 0A is LISTEN, so connections that merely use the port are passed over.
        if (line.find(portHex) == std::string::npos || line.find(" 0A ") == std::string::npos)
            continue;
        const auto colon = line.find(':');
        return line.substr(colon + 2, 8);
    }
    return "";
}

TEST(DebuggerTest, AgentListensOnLoopbackAndReportsAnAttachedClient) {
    Log::SetStderrEnabled(false);
    const int port = FreePort();
    const char* bin = std::getenv("KESTREL_BINARY_DIR");
    ASSERT_TRUE(
        Runtime::Initialize({.hostAssemblyPath = std::string(bin ? bin : ".") + "/managed/KestrelHost.dll",
                             .debuggerAgent = true,
                             .debuggerPort = port}));
    EXPECT_TRUE(Runtime::Settings().debuggerAgent);
    EXPECT_EQ(ListenAddress(port), "0100007F");
    EXPECT_FALSE(Runtime::DebuggerAttached());

    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The debugger wire protocol opens with these 13 bytes, and the agent answers with the same
    // ones.
    const std::string hello = "DWP-Handshake";
    ASSERT_EQ(send(s, hello.data(), hello.size(), 0), static_cast<ssize_t>(hello.size()));
    char reply[13] = {};
    // MSG_WAITALL waits for the whole reply, as TCP may deliver it in pieces.
    ASSERT_EQ(recv(s, reply, sizeof reply, MSG_WAITALL), 13);
    EXPECT_EQ(std::string(reply, 13), hello);
    bool attached = false;
    // The flag can lag behind the reply, so it is polled for about a second (200 x 5 ms), stopping
    // as soon as it is set.
    for (int i = 0; i < 200 && !attached; ++i) {
        attached = Runtime::DebuggerAttached();
        if (!attached)
            std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the agent's own thread
    }
    EXPECT_TRUE(attached);
    close(s);
}

} // namespace
} // namespace engine::mono::testing

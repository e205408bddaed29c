// The game server against requests any client could send: scripts that ask for too much
// or lack their argument are answered with HTTP 400 naming the step, the reports are
// listed to this machine only, and a stopped server no longer accepts connections.
#include "apps/kestrel-gamed/GameServer.h"
#include "engine/net/WebRequest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using kestrel::gamed::GameServer;
using ::testing::HasSubstr;

// A WebSocket handshake by plain HTTP, so the refusal's body can be read.
std::shared_ptr<engine::WebRequest> Handshake(const GameServer& server, const std::string& script) {
    auto request =
        engine::WebRequest::Get("http://127.0.0.1:" + std::to_string(server.Port()) + "/?script=" + script);
    request->SetRequestHeader("Upgrade", "websocket");
    request->SetRequestHeader("Connection", "Upgrade");
    request->SetRequestHeader("Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ==");
    request->SetRequestHeader("Sec-WebSocket-Version", "13");
    request->Perform();
    return request;
}

bool Accepts(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

TEST(GameServer, ScriptsThatAskTooMuchOrLackTheirArgumentAreRefusedByName) {
    GameServer server({});
    server.Start();
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"text", "script step 'text' lacks an argument"},
        {"msg:5,text", "script step 'text' lacks an argument"},
        {"msg:99999999999", "script step 'msg:99999999999' asks for more than 16777216 bytes a message"},
        {"frag:10:1000000", "asks for more than 100000 frames"},
        {"burst:1000000:1", "asks for more than 100000 messages"},
        {"burst:100:1048576", "script step 'burst:100:1048576' takes the script past 67108864 bytes"},
        {"delay:99999999", "asks for more than 60000 milliseconds"},
        {"msg:99999999999999999999999", "bad number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto answer = Handshake(server, c.script);
        EXPECT_EQ(answer->ResponseCode(), 400);
        EXPECT_THAT(answer->Text(), HasSubstr(c.message));
    }
    // (Scripts within the bounds, such as a 40 MiB burst, are played by the WebSocket suites.)
    // A bad default script stops the server from being made at all.
    try {
        GameServer bad({.script = "text"});
        ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "script step 'text' lacks an argument");
    }
}

TEST(GameServer, ReportsAreListedToThisMachineOnly) {
    for (const char* local : {"127.0.0.1", "127.3.4.5", "::1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(kestrel::gamed::IsLocalPeer(local)) << local;
    for (const char* remote : {"10.0.0.7", "192.168.1.2", "::ffff:10.0.0.7", "2001:db8::1", "not an address"})
        EXPECT_FALSE(kestrel::gamed::IsLocalPeer(remote)) << remote;
    GameServer server({});
    server.Start();
    auto list = engine::WebRequest::Get("http://127.0.0.1:" + std::to_string(server.Port()) + "/reports");
    list->Perform();
    EXPECT_EQ(list->ResponseCode(), 200);
}

TEST(GameServer, AStoppedServerAcceptsNoMore) {
    for (int round = 0; round < 20; ++round) {
        GameServer server({});
        server.Start();
        const uint16_t port = server.Port();
        ASSERT_TRUE(Accepts(port));
        server.Stop();
        EXPECT_FALSE(Accepts(port)) << "round " << round;
    }
}

} // namespace

// The WebSocket client against kestrel-gamed's server and an independent node `ws`
// server, all on 127.0.0.1.
#include "engine/net/WebSocket.h"

#include "apps/kestrel-gamed/GameServer.h"
#include "engine/core/Engine.h"
#include "engine/core/ErrorText.h"
#include "tests/engine/net/WebSocketTestSupport.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include <numeric>

namespace {

using engine::ErrorText;
using engine::WebSocket;
using engine::WebSocketMessageType;
using engine::WebSocketState;
using kestrel::gamed::GameServer;
using kestrel::test::StepUntil;
using kestrel::test::TestCoroutine;

// Port 0 lets the system pick a free port. The acceptor closes when the function returns, so
// nothing listens on the returned number and a connect to it is refused.
uint16_t ClosedPort() {
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

struct Message {
    std::vector<uint8_t> bytes;
    // The byte count of each receive, in order. The counts add up to bytes.size(), and their
    // number shows how many receives the message took.
    std::vector<size_t> pieces;
    WebSocketMessageType type;
};

// Appends whole messages to out until it holds count of them. A close frame counts as a message
// too. The coroutine keeps its own share of the socket but only a reference to out, so the
// caller's vector must outlive it. If a receive throws, the messages already completed stay in out
// and the error waits for Check().
TestCoroutine ReceiveMessages(std::shared_ptr<WebSocket> ws, size_t count, std::vector<Message>& out) {
    std::vector<uint8_t> buffer(1 << 20);
    Message current;
    while (out.size() < count) {
        auto r = co_await ws->ReceiveFrame(buffer);
        current.bytes.insert(current.bytes.end(), buffer.begin(), buffer.begin() + r.count);
        current.pieces.push_back(r.count);
        current.type = r.messageType;
        // std::exchange moves the finished message out and leaves an empty one behind, so the next
        // message starts without old bytes or pieces.
        if (r.endOfMessage)
            out.push_back(std::exchange(current, {}));
    }
}

// The address is taken by value because the coroutine outlives the call expression: a reference to
// a temporary such as server.Url(...) would dangle once the connect suspends.
TestCoroutine Connect(std::shared_ptr<WebSocket> ws, std::string url) {
    co_await ws->ConnectAsync(url);
}

// 1000 is the protocol's status code for a normal closure.
TestCoroutine CloseSocket(std::shared_ptr<WebSocket> ws) {
    co_await ws->CloseAsync(1000, "bye");
}

class WebSocketTest : public ::testing::Test {
protected:
    void SetUp() override { server.Start(); }
    // Runs while the engine and the server still exist, and steps two more frames after disposing
    // the sockets. A test may already have disposed its own socket, so Dispose can be called here
    // a second time.
    void TearDown() override {
        for (auto& ws : sockets)
            ws->Dispose();
        engine.StepFrames(2);
    }

    // Every socket is also kept in sockets, so TearDown disposes it even when a failed ASSERT
    // leaves the test early.
    std::shared_ptr<WebSocket> NewSocket() {
        sockets.push_back(WebSocket::Create());
        return sockets.back();
    }
    // Connects, failing the test on error.
    std::shared_ptr<WebSocket> Open(const std::string& url) {
        auto ws = NewSocket();
        auto c = Connect(ws, url);
        EXPECT_TRUE(StepUntil(engine, [&] { return c.Done(); }));
        // A failed connect is rethrown here, which ends the test body before it can use a socket
        // that never opened.
        c.Check();
        EXPECT_EQ(ws->State(), WebSocketState::Open);
        return ws;
    }
    // Returns the exception the connect ended with, or null when it succeeded, so callers must
    // check for null before reading the error text.
    std::exception_ptr ConnectError(std::shared_ptr<WebSocket> ws, const std::string& url) {
        auto c = Connect(ws, url);
        EXPECT_TRUE(StepUntil(engine, [&] { return c.Done(); }));
        try {
            c.Check();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
    // Drives the engine itself until count messages are in, so a test can call it like a blocking
    // read. A receive error is rethrown to the test, and the messages gathered before it are then
    // lost; tests that need them call ReceiveMessages directly.
    std::vector<Message> Receive(std::shared_ptr<WebSocket> ws, size_t count) {
        std::vector<Message> messages;
        auto r = ReceiveMessages(ws, count, messages);
        EXPECT_TRUE(StepUntil(engine, [&] { return r.Done(); }));
        r.Check();
        return messages;
    }

    // Declared before engine because members are initialised in declaration order and the engine's
    // initialiser reads clock.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{{.clock = clock}};
    GameServer server{{}};
    // Declared last, so these references are dropped before the server and the engine are
    // destroyed.
    std::vector<std::shared_ptr<WebSocket>> sockets;
};

// Compares each byte with the pattern for its offset and stops at the first mismatch. An empty
// vector passes, so callers check the size separately. FAIL() leaves only this helper, not the
// calling test.
void ExpectPattern(const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != GameServer::PatternByte(i))
            FAIL() << "byte " << i << " is " << int(bytes[i]);
}

// The same client behaviour against both servers.
class WebSocketPeerTest : public WebSocketTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The node process starts on the first request for its address, so the "gamed" runs do not
    // need node. The fixture owns it, which keeps it running until the test ends.
    std::string PeerUrl(const std::string& query) {
        if (GetParam() == "gamed")
            return server.Url("/?" + query);
        if (!node)
            node = std::make_unique<kestrel::test::NodeWsServer>();
        return node->Url("/?" + query);
    }
    std::unique_ptr<kestrel::test::NodeWsServer> node;
};

TEST_P(WebSocketPeerTest, ThreeFramesMakeOneMessageAndEchoesKeepCallOrder) {
    auto ws = Open(PeerUrl("script=frag:300000:3"));
    auto messages = Receive(ws, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].bytes.size(), 300000u);
    EXPECT_EQ(messages[0].type, WebSocketMessageType::Binary);
    // At least three, not exactly three: a piece never spans two frames, but one frame may be
    // delivered in several pieces.
    EXPECT_GE(messages[0].pieces.size(), 3u);
    ExpectPattern(messages[0].bytes);

    constexpr size_t kCount = 50;
    // Each message has its own length and fill byte: number 50 is 49850 bytes of value 50. A
    // swapped, merged or cut echo therefore cannot compare equal. The sends are issued without
    // waiting for one another, so the order depends on the socket's queue.
    for (size_t n = 1; n <= kCount; ++n)
        ws->Send(std::vector<uint8_t>(n * 997, static_cast<uint8_t>(n)));
    auto echoes = Receive(ws, kCount);
    ASSERT_EQ(echoes.size(), kCount);
    for (size_t n = 1; n <= kCount; ++n) {
        EXPECT_EQ(echoes[n - 1].bytes, std::vector<uint8_t>(n * 997, static_cast<uint8_t>(n)))
            << "message " << n;
        EXPECT_EQ(echoes[n - 1].type, WebSocketMessageType::Binary);
    }
}

TEST_P(WebSocketPeerTest, CloseFrameEndsReceivingAfterTheMessagesBeforeIt) {
    auto ws = Open(PeerUrl("script=msg:3,msg:4,close"));
    // The script sends two messages, but three are requested because the close frame is delivered
    // as a last item of type Close.
    auto messages = Receive(ws, 3);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].bytes.size(), 3u);
    EXPECT_EQ(messages[1].bytes.size(), 4u);
    EXPECT_EQ(messages[2].type, WebSocketMessageType::Close);
    EXPECT_EQ(ws->State(), WebSocketState::Closed);

    std::vector<Message> more;
    // Once the close has been delivered, another receive must end with an error; otherwise the
    // coroutine would wait for data that cannot come.
    auto r = ReceiveMessages(ws, 1, more);
    ASSERT_TRUE(StepUntil(engine, [&] { return r.Done(); }));
    EXPECT_THROW(r.Check(), engine::WebSocketError);
}

TEST_P(WebSocketPeerTest, AbruptResetFailsTheReceive) {
    auto ws = Open(PeerUrl("script=msg:5,delay:50,reset"));
    std::vector<Message> messages;
    // Two messages are requested but only one is sent, so the second receive is the one that meets
    // the reset. ReceiveMessages is used directly because the first message must still be readable
    // after the failure.
    auto r = ReceiveMessages(ws, 2, messages);
    ASSERT_TRUE(StepUntil(engine, [&] { return r.Done(); }));
    ASSERT_EQ(messages.size(), 1u);
    try {
        r.Check();
        FAIL() << "the receive after a reset succeeded";
    } catch (const engine::WebSocketError& e) {
        EXPECT_STREQ(e.what(), "receive failed");
        // A broken connection ends as Aborted, unlike the Closed state that follows a close frame.
        EXPECT_EQ(ws->State(), WebSocketState::Aborted);
    }
}

TEST_P(WebSocketPeerTest, CloseLeavesAfterTheQueuedSendsAndEndsReceiving) {
    auto ws = Open(PeerUrl("script=msg:6"));
    ASSERT_EQ(Receive(ws, 1)[0].bytes.size(), 6u);
    std::exception_ptr sends[3];
    int sendsDone = 0;
    // Builds the completion handler for send i. The index is copied because the parameter is gone
    // once record returns, while the results are written by reference into the test's locals. A
    // null exception means the send succeeded.
    auto record = [&](int i) {
        return [&, i](std::exception_ptr e) {
            sends[i] = e;
            ++sendsDone;
        };
    };
    ws->Send({1}, WebSocketMessageType::Binary, record(0));
    ws->Send({2, 2}, WebSocketMessageType::Binary, record(1));
    // The coroutine runs at once up to its first suspension, so the state is already CloseSent on
    // the next line, before the engine has taken a step.
    auto closing = CloseSocket(ws);
    EXPECT_EQ(ws->State(), WebSocketState::CloseSent);
    // Queued after the close, so it must fail. The error arrives through the handler rather than
    // as an exception, which is why sendsDone still reaches 3.
    ws->Send({3}, WebSocketMessageType::Binary, record(2));

    ASSERT_TRUE(StepUntil(engine, [&] { return closing.Done() && sendsDone == 3; }));
    closing.Check();
    EXPECT_EQ(ws->State(), WebSocketState::Closed);
    EXPECT_FALSE(sends[0]);
    EXPECT_FALSE(sends[1]);
    ASSERT_TRUE(sends[2]);
    EXPECT_EQ(ErrorText::Of(sends[2]).message, "cannot send: the WebSocket is CloseSent");
    // Echoes that arrived before our close frame left are delivered, in order; those
    // that crossed it were dropped. Then the close.
    const std::vector<std::vector<uint8_t>> echoes = {{1}, {2, 2}};
    // The state is already Closed, yet messages received earlier are still handed out before the
    // close. Depending on timing the loop sees no echo, {1}, or {1} then {2, 2}; a third message
    // fails the ASSERT_LT.
    for (size_t i = 0;; ++i) {
        const Message m = Receive(ws, 1).at(0);
        if (m.type == WebSocketMessageType::Close)
            break;
        ASSERT_LT(i, echoes.size());
        EXPECT_EQ(m.bytes, echoes[i]);
    }

    auto again = CloseSocket(ws);
    ASSERT_TRUE(StepUntil(engine, [&] { return again.Done(); }));
    try {
        again.Check();
        FAIL() << "a second close succeeded";
    } catch (const engine::WebSocketError& e) {
        EXPECT_STREQ(e.what(), "cannot close: the WebSocket is Closed");
    }
}

// Runs each WebSocketPeerTest once per name. PeerUrl tests only for "gamed"; the other value
// selects the node server.
INSTANTIATE_TEST_SUITE_P(Peers, WebSocketPeerTest, ::testing::Values("gamed", "node"));

TEST_F(WebSocketTest, RequestHeadersReachTheServer) {
    auto ws = NewSocket();
    // Set before connecting because the header travels in the handshake request. The script then
    // makes the server send the value back as a text message.
    ws->SetRequestHeader("Cli-Ver", "App 1.0.3 Res v1.0.9");
    auto c = Connect(ws, server.Url("/?script=header:Cli-Ver"));
    ASSERT_TRUE(StepUntil(engine, [&] { return c.Done(); }));
    c.Check();
    auto messages = Receive(ws, 1);
    EXPECT_EQ(std::string(messages[0].bytes.begin(), messages[0].bytes.end()), "App 1.0.3 Res v1.0.9");
    EXPECT_EQ(messages[0].type, WebSocketMessageType::Text);
}

TEST_F(WebSocketTest, ConnectFailuresNameTheirCause) {
    const std::string closed = "ws://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    // Each row pairs an address with the exact outer message and the start of the inner one. Port
    // 99999 is above the limit of 65535, so it counts as an invalid address, not as a failed
    // connect. The wss row drops "ws" from the plain server's address with substr(2) and puts
    // "wss" in front, so a TLS handshake meets a server that does not speak TLS.
    struct Case {
        std::string url;
        std::string message;
        std::string innerStart;
    } cases[] = {
        {closed, "cannot connect to " + closed, "Connection refused"},
        {"http://127.0.0.1/", "invalid WebSocket address 'http://127.0.0.1/'", ""},
        {"ws://127.0.0.1:99999/", "invalid WebSocket address 'ws://127.0.0.1:99999/'", ""},
        {server.Url("/?script=http"), "cannot connect to " + server.Url("/?script=http"),
         "the server answered the handshake with HTTP 200 OK instead of 101"},
        {server.Url("/?script=bogus"), "cannot connect to " + server.Url("/?script=bogus"),
         "the server answered the handshake with HTTP 400 Bad Request instead of 101"},
        {"wss" + server.Url("/").substr(2), "cannot connect to " + ("wss" + server.Url("/").substr(2)),
         "TLS handshake failed"},
    };
    for (const Case& c : cases) {
        auto ws = NewSocket();
        const auto error = ConnectError(ws, c.url);
        ASSERT_TRUE(error) << c.url;
        const ErrorText f = ErrorText::Of(error);
        EXPECT_EQ(f.message, c.message);
        EXPECT_TRUE(f.inner.starts_with(c.innerStart)) << c.url << ": " << f.inner;
        // A connect that fails leaves the socket Closed, not Aborted.
        EXPECT_EQ(ws->State(), WebSocketState::Closed);
    }
}

TEST_F(WebSocketTest, SecureConnectionVerifiesTheServerCertificate) {
    kestrel::test::TempDir dir;
    const auto cert = kestrel::test::MakeSelfSignedCertificate(dir.path());
    GameServer secure({.certFile = cert.certFile.string(), .keyFile = cert.keyFile.string()});
    secure.Start();
    ASSERT_TRUE(secure.Url().starts_with("wss://"));

    auto untrusting = NewSocket();
    const ErrorText f = ErrorText::Of(ConnectError(untrusting, secure.Url()));
    EXPECT_EQ(f.message, "cannot connect to " + secure.Url());
    EXPECT_TRUE(f.inner.starts_with("TLS handshake failed: certificate verify failed")) << f.inner;

    auto trusting = NewSocket();
    // A self-signed certificate is its own issuer, so the server's certificate file also serves as
    // the trust file.
    trusting->SetTrustFile(cert.certFile.string());
    auto c = Connect(trusting, secure.Url("/?script=frag:70000:3"));
    ASSERT_TRUE(StepUntil(engine, [&] { return c.Done(); }));
    c.Check();
    auto messages = Receive(trusting, 1);
    EXPECT_EQ(messages[0].bytes.size(), 70000u);
    ExpectPattern(messages[0].bytes);
    trusting->Send({1, 2, 3});
    EXPECT_EQ(Receive(trusting, 1)[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
    // secure is a local and is destroyed before TearDown runs, so its client is disposed here
    // while the server still exists.
    trusting->Dispose();
    engine.StepFrames(2);
}

TEST_F(WebSocketTest, DisposeResumesAPendingReceiveWithAnError) {
    auto ws = Open(server.Url("/"));
    std::vector<Message> messages;
    auto r = ReceiveMessages(ws, 1, messages);
    // This address carries no script, so the server sends nothing. A few frames confirm that the
    // receive is really waiting before Dispose interrupts it.
    engine.StepFrames(3);
    ASSERT_FALSE(r.Done());
    ws->Dispose();
    ASSERT_TRUE(StepUntil(engine, [&] { return r.Done(); }));
    try {
        r.Check();
        FAIL() << "receive after Dispose succeeded";
    } catch (const engine::WebSocketError& e) {
        EXPECT_STREQ(e.what(), "the WebSocket client was disposed");
    }
    EXPECT_EQ(ws->State(), WebSocketState::Closed);
}

// The server writes a burst's frames itself, many to a write: every length encoding of
// the frame header (7-bit, 16-bit, 64-bit) must reach the client as whole messages.
TEST_F(WebSocketTest, BurstsOfEveryFrameLengthArriveWhole) {
    // The values sit on the edges of the encodings: 125 is the last 7-bit length, 126 the first
    // 16-bit one, 65535 the last 16-bit one and 65536 the first that needs 64 bits. Zero checks
    // that an empty message still counts as a message.
    for (const size_t size : {0u, 1u, 125u, 126u, 65535u, 65536u, 300000u}) {
        SCOPED_TRACE(size);
        auto ws = Open(server.Url("/?script=burst:5:" + std::to_string(size)));
        auto messages = Receive(ws, 5);
        ASSERT_EQ(messages.size(), 5u);
        for (const auto& m : messages) {
            ASSERT_EQ(m.bytes.size(), size);
            EXPECT_EQ(m.type, WebSocketMessageType::Binary);
            ExpectPattern(m.bytes);
        }
        ws->Send({4, 5, 6});
        EXPECT_EQ(Receive(ws, 1)[0].bytes, (std::vector<uint8_t>{4, 5, 6})); // the connection goes on
    }
}

// Small messages come many to a read and go to the main thread in batches: 60 MB of
// them (past the read-ahead limit) arrive whole, none lost or doubled, and the
// connection goes on.
TEST_F(WebSocketTest, ManySmallMessagesArriveWholeAndTheConnectionGoesOn) {
    auto ws = Open(server.Url("/?script=burst:100000:600"));
    auto messages = Receive(ws, 100000);
    ASSERT_EQ(messages.size(), 100000u);
    for (const auto& m : messages)
        ASSERT_EQ(m.bytes.size(), 600u);
    // Sizes are checked on every message, but the bytes only on the first and the last.
    ExpectPattern(messages.front().bytes);
    ExpectPattern(messages.back().bytes);
    ws->Send({7, 8});
    EXPECT_EQ(Receive(ws, 1)[0].bytes, (std::vector<uint8_t>{7, 8}));
}

// Short pieces are copied into a shared batch, long ones travel in their own buffer:
// mixed in one read-ahead, they keep their order and their bytes.
TEST_F(WebSocketTest, ShortAndLongMessagesMixedInOneReadKeepTheirOrder) {
    auto ws = Open(server.Url("/?script=burst:30:10,msg:40000,burst:30:10,msg:20000,msg:3"));
    // 30 + 1 + 30 + 1 + 1 = 63 messages. The long ones land at index 30 (40000 bytes) and 61
    // (20000), and the final 3-byte one at 62.
    auto messages = Receive(ws, 63);
    ASSERT_EQ(messages.size(), 63u);
    for (size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        const size_t expected = i == 30 ? 40000 : i == 61 ? 20000 : i == 62 ? 3 : 10;
        ASSERT_EQ(messages[i].bytes.size(), expected);
        ExpectPattern(messages[i].bytes);
    }
}

TEST_F(WebSocketTest, LargeBurstArrivesWhole) {
    // More than the read-ahead limit, so reading pauses and resumes.
    auto ws = Open(server.Url("/?script=burst:40:1048576"));
    // Forty messages of 1 MiB make 41943040 bytes. Each message is exactly as long as the buffer
    // in ReceiveMessages.
    auto messages = Receive(ws, 40);
    ASSERT_EQ(messages.size(), 40u);
    for (const auto& m : messages)
        ASSERT_EQ(m.bytes.size(), 1048576u);
    ExpectPattern(messages.back().bytes);
}

} // namespace

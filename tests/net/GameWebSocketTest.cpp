// GameWebSocket and PostThrowRequest against real servers on 127.0.0.1: kestrel-gamed
// (WebSocket pushes and the report endpoint) and the node `ws` peer.
#include "net/GameWebSocket.h"

#include "apps/kestrel-gamed/GameServer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "launcher/Main.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "tests/engine/net/WebSocketTestSupport.h"

#include <fstream>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using kestrel::gamed::GameServer;
using kestrel::test::StepUntil;

// Start of the error line that the failure path writes. FailureLines counts by this exact text, so
// the spaces and the full-width colon are part of the match.
constexpr const char* kFailurePrefix = " ------ Message：";

// Binds to port 0 so the system picks a free port, reads the number, and lets the acceptor close
// on return. A connection to that port is then refused, because nothing listens on it any more.
uint16_t ClosedPort() {
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

// A started Main on temporary folders, the development server set pointed at
// kestrel-gamed (reports to its /dev/exception) and a GameWebSocket as the hot-fix
// entry creates it.
class GameWebSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server has to be running before its port is read for testHost1 below, since the
        // system may choose the port at start.
        server.Start();
        engine::Paths::Configure({(dir.path() / "persistent").string(), (dir.path() / "packaged").string(),
                                  (dir.path() / "data").string()});
        // The reset comes before the assignments that follow; run after them, it would wipe the
        // connection type, host and version the tests depend on. The same holds for
        // HotLoadManager::Reset and LocalVersion.
        DataManager::ResetToDefaults();
        DataManager::CurConnectType = DataManager::ConnectType::Develop;
        DataManager::endpoints().testHost1 = "127.0.0.1:" + std::to_string(server.Port());
        DataManager::endpoints().appVersion = "1.2.3";
        // Main's start skips the copy and patch check and loads no hot-fix code.
        DataManager::UseLocalRes = true;
        CoolFramework::HotLoadManager::Reset();
        CoolFramework::HotLoadManager::LocalVersion.version = "1.0.7";
        root = engine::GameObject::Create("Main")->AddComponent<Main>();
        // Set before the first StepFrames, so that Main's start finds the override. The coroutine
        // finishes at once and stands for a hot-fix load that has nothing to do.
        root->hotFixLoadOverride = [](Main&) -> engine::Task { co_return; };
        engine.StepFrames(1);
        ASSERT_EQ(Main::Instance(), root);
        log->Clear(); // the start's own lines
        // Answers for one type and two methods and gives nullopt for the rest. The token holds a
        // space on purpose: the reports must still show "tok en" after the form has been encoded
        // and decoded.
        callHotFix = [](std::string_view type, std::string_view method) -> std::optional<std::string> {
            if (type != "HotFix_Kestrel.HotFix_Main")
                return std::nullopt;
            if (method == "GetUid")
                return "42";
            if (method == "GetToken")
                return "tok en";
            return std::nullopt;
        };
        // As Main makes it at the hot-fix entry, with the test's receive handler and the
        // stand-in for hot-fix code.
        root->CreateGameWebSocket();
        // Takes over the links of the object Main just made, so the report address, version text
        // and console are Main's own; only the receive handler and the hot-fix call differ.
        socket = std::make_shared<GameWebSocket>(GameWebSocket::Links{
            .recMsgHandler = [this](std::vector<uint8_t> bytes) { received.push_back(std::move(bytes)); },
            .runReport = root->gameWebSocket->links().runReport,
            .reportUrl = root->gameWebSocket->links().reportUrl,
            .cliVersion = root->gameWebSocket->links().cliVersion,
            .console = root->gameWebSocket->links().console,
            .callHotFix = callHotFix,
        });
        // Main's facade and the tests now share one object, so what initWebSocket opens can also
        // be observed through socket.
        root->gameWebSocket = socket;
    }
    void TearDown() override {
        // Both owners let go first, then two frames run while the engine and the server still
        // exist, which gives loops of the released object a chance to end before the members are
        // destroyed.
        socket.reset();
        root->gameWebSocket.reset();
        engine.StepFrames(2);
        DataManager::ResetToDefaults();
        CoolFramework::HotLoadManager::Reset();
    }

    // Each callback bumps a counter, so a test can tell a callback that ran twice from one that
    // ran once.
    void Init(const std::string& url) {
        socket->WebSocketInit(
            url, [this] { ++connected; }, [this] { ++cut; });
    }
    size_t FailureLines() const {
        size_t n = 0;
        for (const auto& e : log->Entries())
            if (e.level == engine::LogLevel::Error && e.text.starts_with(kFailurePrefix))
                ++n;
        return n;
    }
    // Waits for the failure path and its report, then a little longer to see nothing follows.
    void WaitForFailure() {
        // Both conditions are needed, as the log line and the arrival of the report at the server
        // are separate events. If the wait fails, ASSERT_TRUE leaves only this helper and the
        // calling test goes on.
        ASSERT_TRUE(StepUntil(engine, [&] { return FailureLines() > 0 && server.Reports().size() > 0; }));
        engine.StepFrames(20);
    }
    std::string Url(const std::string& script) { return server.Url("/?script=" + script); }

    kestrel::test::TempDir dir;
    // Declared ahead of engine, because members are initialised in declaration order and the
    // engine's options take this clock.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{{.clock = clock}};
    std::shared_ptr<engine::LogCapture> log = engine::LogCapture::Install();
    GameServer server{{}};
    Main* root = nullptr;
    GameWebSocket::HotFixCall callHotFix;
    std::shared_ptr<GameWebSocket> socket;
    std::vector<std::vector<uint8_t>> received;
    int connected = 0, cut = 0;
};

// Compares each byte with the server's pattern for its index. FAIL returns at the first mismatch,
// so a damaged 4 MB message gives one line of output instead of millions; an empty message passes.
void ExpectPattern(const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != GameServer::PatternByte(i))
            FAIL() << "byte " << i << " is " << int(bytes[i]);
}

TEST_F(GameWebSocketTest, ConstructionTakesTheReportAddressAndStartsDisconnected) {
    EXPECT_EQ(socket->URL, "http://127.0.0.1:" + std::to_string(server.Port()) + "/dev/exception");
    EXPECT_FALSE(socket->isConnect);
    EXPECT_FLOAT_EQ(socket->netCutTime, 60);
    EXPECT_EQ(socket->ws, nullptr);
}

// One script and the message sizes it must produce, in order. The name becomes the test's suffix,
// and node picks the `ws` peer instead of kestrel-gamed.
struct DeliveryCase {
    const char* name;
    std::string script;
    bool node;
    std::vector<size_t> sizes;
};

class GameWebSocketDeliveryTest : public GameWebSocketTest,
                                  public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(GameWebSocketDeliveryTest, DeliversEachWholeMessageOnce) {
    const DeliveryCase& c = GetParam();
    // Declared outside the branch so that the peer lives until the test ends; inside it, the
    // server would be gone before the client connects.
    std::unique_ptr<kestrel::test::NodeWsServer> node;
    if (c.node)
        node = std::make_unique<kestrel::test::NodeWsServer>();
    // Moved away from its initial 60, so that the check for 60 at the end proves the connection
    // set it back.
    socket->netCutTime = 1;
    Init(c.node ? node->Url("/?script=" + c.script) : Url(c.script));
    // Waits for at least the expected count, then runs ten more frames before comparing exactly. A
    // message delivered twice, or a fragment delivered as its own message, would turn up in those
    // frames.
    ASSERT_TRUE(StepUntil(engine, [&] { return received.size() >= c.sizes.size(); }));
    engine.StepFrames(10);
    ASSERT_EQ(received.size(), c.sizes.size());
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        EXPECT_EQ(received[i].size(), c.sizes[i]) << "message " << i;
        ExpectPattern(received[i]);
    }
    EXPECT_TRUE(socket->isConnect);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(cut, 0);
    EXPECT_FLOAT_EQ(socket->netCutTime, 60);
    EXPECT_TRUE(log->Texts(engine::LogLevel::Error).empty());
}

// The sizes cover the edges: 4194304 bytes is 4 * 1024 * 1024 and must still pass, whether framed
// in pieces or not, while the failure suite sends 4194305. "msg:0,msg:7" must call the handler
// twice, first with an empty vector.
INSTANTIATE_TEST_SUITE_P(
    Scripts, GameWebSocketDeliveryTest,
    ::testing::Values(DeliveryCase{"ThreeFrames", "frag:300000:3", false, {300000}},
                      DeliveryCase{"ThreeFramesFromNode", "frag:300000:3", true, {300000}},
                      DeliveryCase{"BackToBack", "msg:10,msg:20", false, {10, 20}},
                      DeliveryCase{"EmptyThenSmall", "msg:0,msg:7", false, {0, 7}},
                      DeliveryCase{"ExactlyTheBufferInFrames", "frag:4194304:5", false, {4194304}},
                      DeliveryCase{"ExactlyTheBufferFromNode", "msg:4194304", true, {4194304}}),
    [](const auto& info) { return std::string(info.param.name); });

// One way for a connection to fail and what must be seen of it. The three flags choose the peer
// and are tested in the order closedPort, tls, node; with none set, the script runs on
// kestrel-gamed.
struct FailureCase {
    const char* name;
    std::string script; // "" with closedPort / tls
    // Messages that arrive before the failure and must not be lost by it: "msg:5,oversize"
    // delivers the 5-byte message, then fails, so the count is 1.
    size_t delivered;
    bool reachesConnected;
    std::string message; // start of the error message
    // Names the stage that failed, not a real call stack, so it can be compared in full.
    std::string stack;
    bool closedPort = false;
    bool tls = false;
    bool node = false;
};

class GameWebSocketFailureTest : public GameWebSocketTest,
                                 public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GameWebSocketFailureTest, RunsTheFailurePathOnceWithOneReport) {
    const FailureCase& c = GetParam();
    // The certificate folder and both optional servers are declared here so that they outlive the
    // branches below. The folder comes first and is therefore removed last, after the secure
    // server has stopped.
    kestrel::test::TempDir certDir;
    std::unique_ptr<GameServer> secure;
    std::unique_ptr<kestrel::test::NodeWsServer> node;
    std::string url = Url(c.script);
    if (c.closedPort) {
        url = "ws://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    } else if (c.tls) {
        // The certificate is self-signed, so the client rejects it during the handshake and the
        // failure counts as a connect failure. The report still reaches the plain server, whose
        // address was taken in SetUp.
        const auto cert = kestrel::test::MakeSelfSignedCertificate(certDir.path());
        secure = std::make_unique<GameServer>(kestrel::gamed::GameServerOptions{
            .certFile = cert.certFile.string(), .keyFile = cert.keyFile.string()});
        secure->Start();
        url = secure->Url("/");
    } else if (c.node) {
        node = std::make_unique<kestrel::test::NodeWsServer>();
        url = node->Url("/?script=" + c.script);
    }
    Init(url);
    WaitForFailure();

    EXPECT_EQ(received.size(), c.delivered);
    EXPECT_FALSE(socket->isConnect);
    EXPECT_EQ(connected, c.reachesConnected ? 1 : 0);
    // The failure path does not run the cut callback, whether or not the connection had been
    // established.
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(FailureLines(), 1u);
    const auto reports = server.Reports();
    ASSERT_EQ(reports.size(), 1u);
    // The ordered variant keeps the keys as they were sent. The default json type sorts them and
    // would give msg, stack, token, uid, so the order check below would fail.
    const auto report = nlohmann::ordered_json::parse(reports[0]);
    std::vector<std::string> names;
    for (auto& [name, value] : report.items())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"uid", "token", "msg", "stack"}));
    EXPECT_EQ(report["uid"], "42");
    EXPECT_EQ(report["token"], "tok en");
    // Only the start is compared, since connect messages go on with a port and details that vary
    // from run to run.
    EXPECT_TRUE(report["msg"].get<std::string>().starts_with(c.message)) << report["msg"];
    EXPECT_EQ(report["stack"], c.stack);

    // The log line carries the same message and stack; the raised error follows it.
    const std::string msg = report["msg"];
    bool lineFound = false;
    // The line is matched at both ends because the InnerException text between them depends on the
    // failure.
    for (const auto& text : log->Texts(engine::LogLevel::Error))
        if (text.starts_with(kFailurePrefix + msg + "，InnerException：") &&
            text.ends_with("StackTrace:" + c.stack + " "))
            lineFound = true;
    EXPECT_TRUE(lineFound);
    EXPECT_EQ(log->Count("GameWebSocket.WebSocketInit failed: " + msg), 1u);
}

// The two stages a failure in the table can come from. Cases with the connect stack have
// reachesConnected false, and cases with the receive stack have it true, as receiving starts after
// the connected callback.
const std::string kConnectStack = "   at GameWebSocket.WebSocketInit (connect)";
const std::string kReceiveStack = "   at GameWebSocket.WebSocketInit (receive)";

// The trailing booleans are closedPort, tls and node in that order, so "false, false, true"
// selects the node peer. Both size cases go exactly one byte past the limit, one of them after a
// small message that must still arrive.
INSTANTIATE_TEST_SUITE_P(
    BadInput, GameWebSocketFailureTest,
    ::testing::Values(
        FailureCase{"NothingListening", "", 0, false, "cannot connect to ws://127.0.0.1:", kConnectStack,
                    true},
        FailureCase{"PlainHttpAnswer", "http", 0, false, "cannot connect to ws://127.0.0.1:", kConnectStack},
        FailureCase{"TlsFailure", "", 0, false, "cannot connect to wss://127.0.0.1:", kConnectStack, false,
                    true},
        FailureCase{"OneByteOverTheBuffer", "msg:5,oversize", 1, true,
                    "server message longer than the 4194304-byte message buffer", kReceiveStack},
        FailureCase{"OverTheBufferFromNode", "msg:4194305", 0, true,
                    "server message longer than the 4194304-byte message buffer", kReceiveStack, false, false,
                    true},
        FailureCase{"AbruptReset", "msg:5,delay:30,reset", 1, true, "receive failed", kReceiveStack},
        FailureCase{"CloseFrame", "msg:5,close", 1, true, "cannot receive: the WebSocket is Closed",
                    kReceiveStack}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameWebSocketTest, CloseFrameLogsTheStateLineBeforeFailing) {
    Init(Url("msg:5,close"));
    WaitForFailure();
    // The state line is separate from the failure line, which carries its own wording for the same
    // closed state.
    EXPECT_EQ(log->Count("---------- 网络异常：ws.State:Closed ------------"), 1u);
}

TEST_F(GameWebSocketTest, FailingMessageHandlerEndsTheConnection) {
    // The handler throws on the first of two messages. A single failure line afterwards shows that
    // the second one was not handed to it.
    socket->recMsgHandler = [](std::vector<uint8_t>) { throw std::runtime_error("hot-fix handler broke"); };
    Init(Url("msg:5,msg:6"));
    WaitForFailure();
    EXPECT_EQ(FailureLines(), 1u);
    EXPECT_TRUE(log->Contains(std::string(kFailurePrefix) +
                              "hot-fix handler broke，InnerException：，StackTrace:   at "
                              "GameWebSocket.WebSocketInit (recMsgHandler) "));
    EXPECT_FALSE(socket->isConnect);
}

TEST_F(GameWebSocketTest, AHandlerThatReplacesItselfFinishesAndTheNextMessageGoesToTheNewOne) {
    std::vector<std::string> seen;
    // The 4096 characters are too long to be stored inside the string object, so they lie on the
    // heap and belong to this closure. If assigning the new handler destroyed the running one,
    // big.size() would read freed memory; the caller must keep the function alive for the length
    // of the call.
    socket->recMsgHandler = [this, &seen, big = std::string(4096, 'x')](std::vector<uint8_t> bytes) {
        socket->recMsgHandler = [&seen](std::vector<uint8_t> b) {
            seen.push_back("second " + std::to_string(b.size()));
        };
        // Still running on what it captured after its own function was replaced.
        seen.push_back("first " + std::to_string(bytes.size()) + " " + std::to_string(big.size()));
    };
    Init(Url("msg:5,msg:6"));
    ASSERT_TRUE(StepUntil(engine, [&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"first 5 4096", "second 6"}));
}

TEST_F(GameWebSocketTest, FailingConnectedCallbackEndsTheConnection) {
    // The callback throws before receiving begins, so the 5-byte message the server sends is never
    // delivered. The cut callback is null here and the failure path must cope with that.
    socket->WebSocketInit(
        Url("msg:5"), [] { throw std::runtime_error("hot-fix connect handler broke"); }, nullptr);
    WaitForFailure();
    EXPECT_EQ(FailureLines(), 1u);
    EXPECT_TRUE(log->Contains(std::string(kFailurePrefix) +
                              "hot-fix connect handler broke，InnerException：，StackTrace:   at "
                              "GameWebSocket.WebSocketInit (connected callback) "));
    EXPECT_FALSE(socket->isConnect);
    EXPECT_TRUE(received.empty());
}

TEST_F(GameWebSocketTest, SendsTheCliVerHeader) {
    Init(Url("header:Cli-Ver"));
    ASSERT_TRUE(StepUntil(engine, [&] { return received.size() == 1; }));
    // Both numbers come from SetUp: 1.2.3 is the endpoints' appVersion and 1.0.7 the
    // HotLoadManager's LocalVersion. The script makes the server send the header's value back as a
    // message.
    EXPECT_EQ(std::string(received[0].begin(), received[0].end()), "App v1.2.3D Res v1.0.7");
}

// Through Main's facade, as hot-fix code opens and uses the connection.
TEST_F(GameWebSocketTest, MainOpensTheServerSetsAddressAndSendsLeaveInCallOrder) {
    root->initWebSocket(
        DataManager::WebSocketUrl() + "?script=msg:3", [this] { ++connected; }, [this] { ++cut; });
    ASSERT_TRUE(StepUntil(engine, [&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].size(), 3u);
    EXPECT_EQ(connected, 1);
    // Thirty sends are started without a frame between them, so they overlap. Size and fill byte
    // both depend on n (message 7 is 7000 bytes of value 7), so a swapped, merged or cut message
    // fails the comparison.
    for (uint8_t n = 1; n <= 30; ++n)
        root->sendMsg(std::vector<uint8_t>(n * 1000u, n));
    ASSERT_TRUE(StepUntil(engine, [&] { return received.size() == 31; }));
    // The script's own message sits at index 0, which is why the echo of message n is found at
    // received[n].
    for (uint8_t n = 1; n <= 30; ++n)
        EXPECT_EQ(received[n], std::vector<uint8_t>(n * 1000u, n));
    EXPECT_EQ(cut, 0);
}

TEST_F(GameWebSocketTest, MainBeforeTheHotFixEntryLogsAndDoesNothing) {
    // Drops Main's reference only; the fixture's socket stays alive but Main can no longer reach
    // it.
    root->gameWebSocket.reset();
    root->initWebSocket(
        Url("msg:3"), [this] { ++connected; }, nullptr);
    root->sendMsg({1});
    engine.StepFrames(5);
    EXPECT_EQ(
        log->Texts(engine::LogLevel::Error),
        (std::vector<std::string>{"Main.initWebSocket: no game-server connection before the hot-fix entry; " +
                                      Url("msg:3") + " not opened",
                                  "Main.sendMsg: no game-server connection before the hot-fix entry; "
                                  "message dropped"}));
    EXPECT_EQ(server.ConnectionCount(), 0u);
    EXPECT_EQ(connected, 0);
}

TEST_F(GameWebSocketTest, SendWithoutConnectionFailsThatTaskOnly) {
    // Without an earlier WebSocketInit there is no client to send on. The exception ends the
    // coroutine, and the engine logs it under the name given to StartTask.
    root->StartTask(socket->sendMsgToServe({1}), "sendMsgToServe");
    engine.StepFrames(2);
    EXPECT_TRUE(log->Contains("Task sendMsgToServe failed: GameWebSocket.sendMsgToServe: no connection; "
                              "WebSocketInit has not run"));
}

TEST_F(GameWebSocketTest, SecondInitConnectsAFreshClientAndTheOldLoopStaysQuiet) {
    Init(Url(""));
    ASSERT_TRUE(StepUntil(engine, [&] { return socket->isConnect; }));
    // Kept so that the replaced client can still be compared and asked for its state after ws
    // points to the new one.
    const auto first = socket->ws;

    Init(Url("msg:9"));
    EXPECT_NE(socket->ws, first);
    // No frame has run since the second Init, so the old client must be closed within that call
    // and not by a later step.
    EXPECT_EQ(first->State(), engine::WebSocketState::Closed);
    ASSERT_TRUE(StepUntil(engine, [&] { return connected == 2 && received.size() == 1; }));
    EXPECT_EQ(received[0].size(), 9u);

    // A replacement while the old client is still connecting: its failure is not reported.
    Init("ws://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
    // Called with no frame in between, so the attempt on the closed port is replaced before its
    // result can be handled.
    Init(Url("msg:4"));
    ASSERT_TRUE(StepUntil(engine, [&] { return received.size() == 2; }));
    engine.StepFrames(20);
    // Three connects: the empty script, "msg:9" and "msg:4". The closed-port attempt adds neither
    // a callback nor a server connection.
    EXPECT_EQ(connected, 3);
    EXPECT_TRUE(socket->isConnect);
    EXPECT_EQ(FailureLines(), 0u);
    EXPECT_TRUE(server.Reports().empty());
    EXPECT_EQ(server.ConnectionCount(), 3u);
}

TEST_F(GameWebSocketTest, DestroyedWhileConnectedEndsQuietly) {
    Init(Url(""));
    ASSERT_TRUE(StepUntil(engine, [&] { return socket->isConnect; }));
    socket.reset();
    engine.StepFrames(20);
    EXPECT_EQ(FailureLines(), 0u);
}

TEST_F(GameWebSocketTest, ReportPostsTheFormInOrderAndLogsTheReply) {
    // The text holds a space and the characters &, = and +, which all have a meaning in a form
    // body. It must come back unchanged, or one field would spill into the next.
    root->StartTask(GameWebSocket::PostThrowRequest(socket->URL, "错误 a&b=c+d", "", callHotFix),
                    "PostThrowRequest");
    ASSERT_TRUE(StepUntil(engine, [&] { return log->Contains(R"({"code":0,"msg":"ok"})"); }));
    EXPECT_EQ(server.Reports(),
              std::vector<std::string>{R"({"uid":"42","token":"tok en","msg":"错误 a&b=c+d","stack":""})"});
    // A space is written as %20, not as +, and an empty stack still gets its key.
    EXPECT_EQ(GameWebSocket::ThrowRequestForm(7, "t", "a b", ""), "uid=7&token=t&msg=a%20b&stack=");
}

TEST_F(GameWebSocketTest, GameServerStoresReportsWithTheTokenMasked) {
    const auto file = dir.path() / "reports.jsonl";
    GameServer keeper({.reportsFile = file.string()});
    keeper.Start();
    const std::string url = "http://127.0.0.1:" + std::to_string(keeper.Port()) + "/exception";
    auto task =
        root->StartTask(GameWebSocket::PostThrowRequest(url, "m", "s", callHotFix), "PostThrowRequest");
    // Waits for the task and not just for the request, so the server has replied before the file
    // is opened.
    ASSERT_TRUE(StepUntil(engine, [&] { return task.IsDone(); }));
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The file holds "***" where the in-memory Reports() of the other tests show the real token.
    EXPECT_EQ(line, R"({"uid":"42","token":"***","msg":"m","stack":"s"})");
}

TEST_F(GameWebSocketTest, ReportWithoutHotFixCodeSendsUidZeroAndNoToken) {
    // With a null callback there is no one to ask, so uid falls back to "0" and the token to an
    // empty text; the report is still sent.
    root->StartTask(GameWebSocket::PostThrowRequest(socket->URL, "m", "at X", nullptr), "PostThrowRequest");
    ASSERT_TRUE(StepUntil(engine, [&] { return server.Reports().size() == 1; }));
    EXPECT_EQ(server.Reports()[0], R"({"uid":"0","token":"","msg":"m","stack":"at X"})");
}

TEST_F(GameWebSocketTest, UnreachableReportEndpointWritesOneErrorLine) {
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/exception";
    auto task =
        root->StartTask(GameWebSocket::PostThrowRequest(url, "m", "", callHotFix), "PostThrowRequest");
    ASSERT_TRUE(StepUntil(engine, [&] { return task.IsDone(); }));
    // Extra frames catch a second line that would come late. The exact count works because SetUp
    // cleared the log after Main's start.
    engine.StepFrames(5);
    EXPECT_EQ(log->Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log->Texts(engine::LogLevel::Info).empty());
}

} // namespace

// Helpers for the WebSocket suites: the node `ws` peer as a child process, a
// self-signed certificate for wss:// tests, stepping the engine until a condition
// holds, and a coroutine the tests start and watch.
#pragma once

#include "engine/core/Engine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <coroutine>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::test {

// Steps the engine (a frame, then a short pause) until done() or the deadline passes;
// returns done(). The deadline only guards against a hang; no assertion is timed.
bool StepUntil(engine::Engine& engine, const std::function<bool()>& done, double seconds = 20);

// The node `ws` server of tests/peers/ws-server.js on a free port of 127.0.0.1.
class NodeWsServer {
public:
    NodeWsServer(); // throws when node or the peer package is missing
    uint16_t Port() const { return m_port; }
    std::string Url(const std::string& pathAndQuery = "/") const;

private:
    std::unique_ptr<ChildProcess> m_process;
    uint16_t m_port = 0;
};

std::filesystem::path SourceDir(); // KESTREL_SOURCE_DIR, or the compiled-in fallback
std::filesystem::path PeersDir();

// Writes key.pem and cert.pem for 127.0.0.1 / localhost into dir.
struct TestCertificate {
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};
TestCertificate MakeSelfSignedCertificate(const std::filesystem::path& dir);

// A coroutine started at once; the test watches Done() and rethrows with Check().
class TestCoroutine {
public:
    struct State {
        bool done = false;
        std::exception_ptr error;
    };
    struct promise_type {
        std::shared_ptr<State> state = std::make_shared<State>();
        TestCoroutine get_return_object() { return TestCoroutine(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() { state->done = true; }
        void unhandled_exception() {
            state->error = std::current_exception();
            state->done = true;
        }
    };
    explicit TestCoroutine(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    bool Done() const { return m_state->done; }
    void Check() const {
        if (m_state->error)
            std::rethrow_exception(m_state->error);
    }

private:
    std::shared_ptr<State> m_state;
};

} // namespace kestrel::test

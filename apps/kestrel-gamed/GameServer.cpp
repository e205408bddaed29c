/*
 * Runs the listening side of the server: one io_context, driven by threads that Start launches and
 * Stop joins. Start prepares TLS, the reports file and the acceptor before it spawns Accept, which
 * hands each new socket to a detached coroutine of its own. Those coroutines share one ServerState
 * by reference, and the getters for reports and connections read it under its mutex.
 */
#include <utility> // asio's coroutine support uses std::exchange without including it

#include "apps/kestrel-gamed/GameServer.h"

#include "apps/kestrel-gamed/GameServerScript.h"
#include "apps/kestrel-gamed/GameServerSessions.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl/context.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <thread>

namespace kestrel::gamed {

namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

// The order of the members matters. The acceptor is built from context, so context comes first;
// state comes before both and is therefore destroyed after them, outliving the coroutine frames
// that the context destroys with itself.
struct GameServer::Impl {
    ServerState state;
    net::io_context context;
    std::unique_ptr<net::ssl::context> tls;
    tcp::acceptor acceptor{context};
    std::vector<std::thread> threads;
    uint16_t port = 0;
    bool running = false;

    net::awaitable<void> Accept() {
        for (;;) {
            boost::system::error_code ec;
            // redirect_error puts a failure into ec instead of throwing, so one failed accept does
            // not end the loop. Only a closed acceptor does.
            tcp::socket socket = co_await acceptor.async_accept(net::redirect_error(net::use_awaitable, ec));
            if (ec) {
                if (!acceptor.is_open())
                    co_return;
                continue;
            }
            if (tls)
                net::co_spawn(context, sessions::ServeTls(state, *tls, std::move(socket)), net::detached);
            else
                net::co_spawn(context, sessions::ServePlain(state, std::move(socket)), net::detached);
        }
    }
};

bool IsLocalPeer(const std::string& address) {
    boost::system::error_code ec;
    const auto a = net::ip::make_address(address, ec);
    if (ec)
        return false;
    return a.is_loopback() || (a.is_v6() && a.to_v6().is_v4_mapped() && a.to_v6().to_v4().is_loopback());
}

GameServer::GameServer(GameServerOptions options) : m_impl(std::make_unique<Impl>()) {
    m_impl->state.options = std::move(options);
    ParseScript(m_impl->state.options.script); // reject a bad default script at once
}

GameServer::~GameServer() {
    Stop();
}

void GameServer::Start() {
    Impl& impl = *m_impl;
    if (impl.running)
        return;
    if (!impl.state.options.certFile.empty() || !impl.state.options.keyFile.empty()) {
        impl.tls = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
        impl.tls->use_certificate_chain_file(impl.state.options.certFile);
        impl.tls->use_private_key_file(impl.state.options.keyFile, net::ssl::context::pem);
    }
    if (!impl.state.options.reportsFile.empty()) {
        impl.state.reportsOut.open(impl.state.options.reportsFile, std::ios::app | std::ios::binary);
        if (!impl.state.reportsOut)
            throw std::runtime_error("cannot open the reports file " + impl.state.options.reportsFile);
    }
    const tcp::endpoint endpoint(net::ip::make_address(impl.state.options.address), impl.state.options.port);
    impl.acceptor.open(endpoint.protocol());
    impl.acceptor.set_option(net::socket_base::reuse_address(true));
    impl.acceptor.bind(endpoint);
    impl.acceptor.listen();
    // With port 0 the system picks the port during bind, so the real number is read back for
    // Port() and Url().
    impl.port = impl.acceptor.local_endpoint().port();
    // The accept loop is queued before any thread runs the context; run() returns at once when it
    // finds no work.
    net::co_spawn(impl.context, impl.Accept(), net::detached);
    impl.running = true;
    // A threads option of 0 or less still gives one thread.
    for (int i = 0; i < std::max(1, impl.state.options.threads); ++i)
        impl.threads.emplace_back([&impl] { impl.context.run(); });
}

// Does nothing unless the server is running, so the destructor can follow an explicit Stop. Call
// it from outside the server's own threads, since it waits for one of them and joins them all.
void GameServer::Stop() {
    Impl& impl = *m_impl;
    if (!impl.running)
        return;
    impl.running = false;
    // The acceptor closes on the server's own threads, and before they stop.
    std::promise<void> closed;
    net::post(impl.context, [&impl, &closed] {
        boost::system::error_code ignored;
        impl.acceptor.close(ignored);
        closed.set_value();
    });
    // Waiting here keeps closed alive for the posted handler. The wait must also come before
    // context.stop(), since a stopped context would leave the handler unrun and the wait would not
    // end.
    closed.get_future().wait();
    impl.context.stop();
    for (auto& t : impl.threads)
        t.join();
    impl.threads.clear();
}

uint16_t GameServer::Port() const {
    return m_impl->port;
}

std::string GameServer::Url(const std::string& pathAndQuery) const {
    return fmt::format("{}://127.0.0.1:{}{}", m_impl->tls ? "wss" : "ws", m_impl->port, pathAndQuery);
}

std::vector<std::string> GameServer::Reports() const {
    std::lock_guard lock(m_impl->state.mutex);
    return m_impl->state.reports;
}

size_t GameServer::ConnectionCount() const {
    std::lock_guard lock(m_impl->state.mutex);
    return m_impl->state.connections;
}

} // namespace kestrel::gamed

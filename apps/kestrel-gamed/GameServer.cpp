/*
 * Accepts connections on one port and serves each in its own coroutine on a shared io_context, run
 * by one or more threads. Start binds the port and launches Accept, which spawns a Connection per
 * socket; that adds TLS if configured, and Serve reads the first request to choose between
 * ServeWebSocket and ServeHttp. A WebSocket connection has its script turned into Steps before the
 * handshake, plays them in order and then echoes. Reports and the connection count are shared
 * between connections under one mutex. Stop closes the acceptor on the context before it stops the
 * context and joins the threads.
 */
#include <utility> // asio's coroutine support uses std::exchange without including it

#include "apps/kestrel-gamed/GameServer.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <curl/curl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace kestrel::gamed {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {

// One byte past 4 MiB, and still below kMaxMessage, so the step passes the bounds check.
constexpr size_t kOversize = 4 * 1024 * 1024 + 1;
// Bounds of a script, so that no client can make the server allocate or send without end.
constexpr size_t kMaxMessage = 16 * 1024 * 1024;
constexpr size_t kMaxCount = 100000; // messages of a burst, frames of a message
// Limits the sum over all steps of a script, where a burst counts its size times its count.
constexpr size_t kMaxScriptBytes = 64 * 1024 * 1024;
constexpr size_t kMaxDelayMs = 60000;
constexpr size_t kBurstWrite = 256 * 1024; // bytes of frames a burst writes at once

// The kind decides what the fields mean. The size is the whole message for Msg and Frag, one
// message for Burst and milliseconds for Delay; the count is frames for Frag and messages for
// Burst; the text is the message for Text and the header name for Header.
struct Step {
    enum class Kind { Msg, Frag, Burst, Text, Header, Delay, Close, Reset, Http };
    Kind kind;
    size_t size = 0;
    size_t count = 1;
    std::string text;
};

// from_chars takes no leading space or plus sign and reports overflow and empty text as errors.
// The check on end refuses trailing characters, as in "12x". The step is passed only for the error
// text.
size_t ParseNumber(std::string_view text, std::string_view step) {
    size_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(fmt::format("bad number '{}' in script step '{}'", text, step));
    return value;
}

// The parts are views into the given text, which must outlive them. Empty parts are kept, so
// "a,,b" gives three and empty text gives one; callers can rely on parts[0].
std::vector<std::string_view> Split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(by, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// Throws invalid_argument at the first bad step. Empty items are skipped, so a trailing comma does
// no harm. Commas split first, so a text step cannot hold one: "text:a,b" becomes "text:a" and
// then the unknown step "b".
std::vector<Step> ParseScript(std::string_view script) {
    std::vector<Step> steps;
    if (script.empty())
        return steps;
    for (std::string_view item : Split(script, ',')) {
        if (item.empty())
            continue;
        const auto parts = Split(item, ':');
        const std::string_view name = parts[0];
        auto arg = [&](size_t i) {
            if (parts.size() <= i)
                throw std::invalid_argument(fmt::format("script step '{}' lacks an argument", item));
            return parts[i];
        };
        Step step{};
        if (name == "msg") {
            step = {Step::Kind::Msg, ParseNumber(arg(1), item)};
        } else if (name == "frag") {
            step = {Step::Kind::Frag, ParseNumber(arg(1), item), ParseNumber(arg(2), item)};
            if (step.count == 0)
                throw std::invalid_argument(fmt::format("script step '{}' needs at least one frame", item));
        } else if (name == "burst") {
            // The script names the count first but Step stores the size first, hence the swapped
            // arguments: "burst:100:64" becomes size 64, count 100.
            step = {Step::Kind::Burst, ParseNumber(arg(2), item), ParseNumber(arg(1), item)};
        } else if (name == "text") {
            // The text is everything after "text:", colons included.
            if (parts.size() < 2)
                throw std::invalid_argument(fmt::format("script step '{}' lacks an argument", item));
            // Cuts the five characters of "text:" from the whole item and not from the split
            // parts, so "text:a:b" sends "a:b".
            step = {Step::Kind::Text, 0, 1, std::string(item.substr(5))};
        } else if (name == "header") {
            step = {Step::Kind::Header, 0, 1, std::string(arg(1))};
        } else if (name == "oversize") {
            step = {Step::Kind::Msg, kOversize};
        } else if (name == "delay") {
            step = {Step::Kind::Delay, ParseNumber(arg(1), item)};
        } else if (name == "close") {
            step = {Step::Kind::Close};
        } else if (name == "reset") {
            step = {Step::Kind::Reset};
        } else if (name == "http") {
            step = {Step::Kind::Http};
        } else {
            throw std::invalid_argument(fmt::format("unknown script step '{}'", item));
        }
        auto bound = [&](size_t value, size_t most, const char* what) {
            if (value > most)
                throw std::invalid_argument(
                    fmt::format("script step '{}' asks for more than {} {}", item, most, what));
        };
        // These limits come before the sum below and keep it from overflowing: the largest burst
        // is 16 MiB times 100,000, about 1.7e12 bytes, which fits a 64-bit size_t.
        if (step.kind == Step::Kind::Msg || step.kind == Step::Kind::Frag || step.kind == Step::Kind::Burst)
            bound(step.size, kMaxMessage, "bytes a message");
        if (step.kind == Step::Kind::Frag || step.kind == Step::Kind::Burst)
            bound(step.count, kMaxCount, step.kind == Step::Kind::Frag ? "frames" : "messages");
        if (step.kind == Step::Kind::Delay)
            bound(step.size, kMaxDelayMs, "milliseconds");
        steps.push_back(std::move(step));
        // The sum is taken after each added step, so the error names the step that crosses the
        // limit. Four steps of msg:16777216 make exactly 64 MiB and pass; one more msg:1 throws.
        // Text and header steps are not counted.
        size_t total = 0;
        for (const Step& s : steps)
            if (s.kind == Step::Kind::Msg || s.kind == Step::Kind::Frag)
                total += s.size;
            else if (s.kind == Step::Kind::Burst)
                total += s.size * s.count;
        if (total > kMaxScriptBytes)
            throw std::invalid_argument(
                fmt::format("script step '{}' takes the script past {} bytes", item, kMaxScriptBytes));
    }
    return steps;
}

// Plus signs become spaces before the percent decoding, so that an encoded plus survives:
// "a+b%2Bc" gives "a b+c". In the other order it would turn into a space as well.
std::string Unescape(std::string_view text) {
    std::string plus(text);
    for (char& c : plus)
        if (c == '+')
            c = ' ';
    int length = 0;
    char* out = curl_easy_unescape(nullptr, plus.data(), static_cast<int>(plus.size()), &length);
    if (!out)
        throw std::runtime_error("cannot decode form text");
    // Built with the reported length, so a decoded zero byte does not cut the text short. The
    // buffer belongs to curl and has to go back through curl_free.
    std::string result(out, static_cast<size_t>(length));
    curl_free(out);
    return result;
}

// The first parameter with the name wins, and names are compared without decoding. A bare "script"
// without '=' yields empty text, not nullopt, so the connection gets an empty script and not the
// server's default.
std::optional<std::string> QueryParam(std::string_view target, std::string_view name) {
    const size_t q = target.find('?');
    if (q == std::string_view::npos)
        return std::nullopt;
    for (std::string_view pair : Split(target.substr(q + 1), '&')) {
        const size_t eq = pair.find('=');
        if (pair.substr(0, eq) == name)
            return Unescape(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    }
    return std::nullopt;
}

// One unmasked binary frame holding a whole message, as a server sends it.
void AppendBinaryFrame(std::vector<uint8_t>& out, const std::vector<uint8_t>& payload) {
    const uint64_t size = payload.size();
    out.push_back(0x82); // last frame of the message, binary
    // The second byte holds the length itself up to 125. The values 126 and 127 announce a length
    // of 2 or 8 bytes, highest byte first: a payload of 300 bytes is written as 126, 1, 44. The
    // mask bit stays clear in all three forms.
    if (size < 126) {
        out.push_back(static_cast<uint8_t>(size));
    } else if (size <= 0xffff) {
        out.push_back(126);
        out.push_back(static_cast<uint8_t>(size >> 8));
        out.push_back(static_cast<uint8_t>(size));
    } else {
        out.push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(size >> shift));
    }
    out.insert(out.end(), payload.begin(), payload.end());
}

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = GameServer::PatternByte(i);
    return bytes;
}

} // namespace

// A pair without '=' becomes a field with an empty value, and repeated names are kept as separate
// entries. The empty body is handled first because Split would return one empty part, and so a
// field without a name.
std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    if (body.empty())
        return fields;
    for (std::string_view pair : Split(body, '&')) {
        const size_t eq = pair.find('=');
        fields.emplace_back(Unescape(pair.substr(0, eq)),
                            eq == std::string_view::npos ? std::string() : Unescape(pair.substr(eq + 1)));
    }
    return fields;
}

// The members' order matters: the acceptor is built from the context, so the context has to be
// declared before it and is destroyed after it.
struct GameServer::Impl {
    GameServerOptions options;
    net::io_context context;
    std::unique_ptr<net::ssl::context> tls;
    tcp::acceptor acceptor{context};
    std::vector<std::thread> threads;
    uint16_t port = 0;
    bool running = false;

    // Guards both report lists, the writes to the reports file and the connection count, which
    // connections on several threads may touch. It is mutable so that the const getters can lock
    // it.
    mutable std::mutex mutex;
    std::vector<std::string> reports;
    std::vector<std::string> maskedReports;
    std::ofstream reportsOut;
    size_t connections = 0;

    // A repeated field keeps its first place but takes the last value: "a=1&b=2&a=3" is stored as
    // {"a":"3","b":"2"}. Parsing and dumping happen before the lock is taken, so it is held only
    // for storing and writing.
    void AddReport(const std::string& body) {
        nlohmann::ordered_json report = nlohmann::ordered_json::object();
        for (auto& [name, value] : ParseForm(body))
            report[name] = value;
        const auto dump = [](const nlohmann::ordered_json& j) {
            // Form values may hold bytes that are not valid UTF-8, on which dump throws by
            // default; here they are replaced. The indent of -1 keeps the report on one line.
            return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        };
        const std::string line = dump(report);
        // The login token never leaves the process in the clear.
        if (report.contains("token"))
            report["token"] = "***";
        // Dumped a second time after the token is replaced; the line above was made before that
        // and keeps the real value.
        const std::string masked = dump(report);
        std::lock_guard lock(mutex);
        reports.push_back(line);
        maskedReports.push_back(masked);
        if (reportsOut.is_open()) {
            reportsOut << masked << '\n';
            reportsOut.flush();
        }
    }

    // If the peer's address cannot be read, for example because it has already gone, the answer is
    // no and the listing is refused. The lowest layer is the TCP stream with and without TLS.
    template <class Stream> static bool FromThisMachine(Stream& stream) {
        boost::system::error_code ec;
        const auto peer = beast::get_lowest_layer(stream).socket().remote_endpoint(ec);
        return !ec && IsLocalPeer(peer.address().to_string());
    }

    // Answers the request that Serve has read, then reads further ones itself while the client
    // keeps the connection alive. The buffer is shared with Serve because it may already hold the
    // start of the next request.
    template <class Stream>
    net::awaitable<void> ServeHttp(Stream& stream, beast::flat_buffer& buffer,
                                   http::request<http::string_body> req) {
        for (;;) {
            http::response<http::string_body> res;
            res.version(req.version());
            res.keep_alive(req.keep_alive());
            res.set(http::field::server, "kestrel-gamed");
            const std::string_view target(req.target().data(), req.target().size());
            const std::string_view path = target.substr(0, target.find('?'));
            // Only the path is tested, so a query string does not matter. Any method other than
            // POST falls through to the 404 answer.
            if (path.ends_with("/exception") && req.method() == http::verb::post) {
                AddReport(req.body());
                res.result(http::status::ok);
                res.set(http::field::content_type, "application/json");
                res.body() = R"({"code":0,"msg":"ok"})";
            } else if (path == "/reports" && req.method() == http::verb::get && !FromThisMachine(stream)) {
                // The reports carry players' data: only this machine may list them.
                res.result(http::status::forbidden);
                res.set(http::field::content_type, "text/plain");
                res.body() = "kestrel-gamed: reports are listed to this machine only\n";
            } else if (path == "/reports" && req.method() == http::verb::get) {
                // The lock ends with this branch, before the co_await below. It must not be held
                // across one, since the coroutine may resume on another thread.
                std::lock_guard lock(mutex);
                res.result(http::status::ok);
                res.set(http::field::content_type, "application/x-ndjson");
                for (const auto& line : maskedReports)
                    res.body() += line + "\n";
            } else {
                res.result(http::status::not_found);
                res.set(http::field::content_type, "text/plain");
                res.body() = "not found\n";
            }
            // Sets the content length from the body, so it has to follow the last change to it.
            res.prepare_payload();
            co_await http::async_write(stream, res, net::use_awaitable);
            if (!req.keep_alive())
                co_return;
            // A parser serves one message, hence a new one each time round. A body over 1 MiB or a
            // closed connection makes the read throw, which ends the coroutine and is caught in
            // Connection.
            http::request_parser<http::string_body> parser;
            parser.body_limit(1024 * 1024);
            co_await http::async_read(stream, buffer, parser, net::use_awaitable);
            req = parser.release();
        }
    }

    template <class Stream>
    net::awaitable<void> ServeWebSocket(Stream stream, http::request<http::string_body> req) {
        std::vector<Step> steps;
        std::string scriptError;
        try {
            steps =
                ParseScript(QueryParam(std::string_view(req.target().data(), req.target().size()), "script")
                                .value_or(options.script));
        } catch (const std::invalid_argument& e) {
            // Only stored here, because co_await is not allowed inside a catch handler; the answer
            // is sent below.
            scriptError = e.what();
        }
        if (!scriptError.empty()) {
            // The client learns why its handshake was refused.
            http::response<http::string_body> res{http::status::bad_request, req.version()};
            res.set(http::field::content_type, "text/plain");
            res.keep_alive(false);
            res.body() = "kestrel-gamed: " + scriptError + "\n";
            res.prepare_payload();
            co_await http::async_write(stream, res, net::use_awaitable);
            co_return;
        }
        // Has to be settled before the upgrade, while a plain HTTP answer is still possible. In
        // any later place the step does nothing.
        if (!steps.empty() && steps.front().kind == Step::Kind::Http) {
            http::response<http::string_body> res{http::status::ok, req.version()};
            res.set(http::field::content_type, "text/html");
            res.keep_alive(false);
            res.body() = "<html><body>kestrel-gamed: not a WebSocket endpoint</body></html>\n";
            res.prepare_payload();
            co_await http::async_write(stream, res, net::use_awaitable);
            co_return;
        }
        websocket::stream<Stream> ws(std::move(stream));
        // Without this Beast may split a message into several frames, and the msg step promises a
        // single one.
        ws.auto_fragment(false);
        // Applies to what the client sends for the echo; a larger message makes the read fail and
        // ends the connection.
        ws.read_message_max(64ull * 1024 * 1024);
        ws.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "kestrel-gamed"); }));
        // A client sends nothing before the upgrade answer, so the read buffer is empty here.
        co_await ws.async_accept(req, net::use_awaitable);
        {
            // Counts finished handshakes only, so refused scripts and the http step are left out.
            // The inner block frees the lock before the next co_await.
            std::lock_guard lock(mutex);
            ++connections;
        }
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::Kind::Msg:
                ws.binary(true);
                // The temporary pattern lives until the whole co_await expression is done, so the
                // buffer stays valid during the write.
                co_await ws.async_write(net::buffer(Pattern(step.size)), net::use_awaitable);
                break;
            case Step::Kind::Burst: {
                // The frames go out in large writes, as a busy server's would: nothing else
                // writes on this connection while the script runs, and a write per small
                // message would make this server, not the client, the limit of a burst.
                const auto bytes = Pattern(step.size);
                std::vector<uint8_t> batch;
                // Frames collect until the batch reaches 256 KiB, and the last message flushes the
                // rest. For burst:1000:1000 each frame takes 1004 bytes, so three writes carry 262
                // frames each and a fourth the remaining 214.
                for (size_t i = 0; i < step.count; ++i) {
                    AppendBinaryFrame(batch, bytes);
                    if (batch.size() >= kBurstWrite || i + 1 == step.count) {
                        // Goes to the stream below the WebSocket layer, so the bytes must already
                        // be complete frames. Under TLS they are still encrypted.
                        co_await net::async_write(ws.next_layer(), net::buffer(batch), net::use_awaitable);
                        batch.clear();
                    }
                }
                break;
            }
            case Step::Kind::Frag: {
                ws.binary(true);
                const auto bytes = Pattern(step.size);
                for (size_t k = 0; k < step.count; ++k) {
                    // Computing both ends from the total leaves no gap and spreads the remainder:
                    // frag:10:3 sends bytes 0-3, 3-6 and 6-10, so frames of 3, 3 and 4. With more
                    // frames than bytes some are empty. Only the last one carries the final flag.
                    const size_t from = step.size * k / step.count, to = step.size * (k + 1) / step.count;
                    co_await ws.async_write_some(
                        k + 1 == step.count, net::buffer(bytes.data() + from, to - from), net::use_awaitable);
                }
                break;
            }
            case Step::Kind::Text:
                ws.text(true);
                co_await ws.async_write(net::buffer(step.text), net::use_awaitable);
                break;
            case Step::Kind::Header: {
                ws.text(true);
                // A header the request does not have reads as empty, so the client then gets an
                // empty text message.
                const auto field = req[step.text];
                const std::string value(field.data(), field.size());
                co_await ws.async_write(net::buffer(value), net::use_awaitable);
                break;
            }
            case Step::Kind::Delay: {
                // Suspends only this coroutine, so other connections go on even when the server
                // has a single thread.
                net::steady_timer timer(co_await net::this_coro::executor);
                timer.expires_after(std::chrono::milliseconds(step.size));
                co_await timer.async_wait(net::use_awaitable);
                break;
            }
            case Step::Kind::Close: {
                co_await ws.async_close(websocket::close_code::normal, net::use_awaitable);
                beast::flat_buffer drain;
                boost::system::error_code ec;
                // Reads until one fails. The error lands in ec and is not thrown, so the loop ends
                // normally however the peer finishes.
                while (!ec)
                    co_await ws.async_read(drain, net::redirect_error(net::use_awaitable, ec));
                co_return;
            }
            case Step::Kind::Reset: {
                auto& socket = beast::get_lowest_layer(ws).socket();
                // Lingering with a timeout of zero makes close drop unsent data and send a reset
                // in place of the orderly shutdown. It acts on the bare socket, so neither a close
                // frame nor a TLS shutdown goes out first.
                socket.set_option(net::socket_base::linger(true, 0));
                socket.close();
                co_return;
            }
            case Step::Kind::Http:
                break;
            }
        }
        beast::flat_buffer message;
        // The echo runs until a read or write throws, which is also how a normal close by the
        // client ends it. The type is set after each read because it belongs to the message just
        // received. Without the consume, the next echo would repeat the earlier messages in front
        // of the new one.
        for (;;) {
            co_await ws.async_read(message, net::use_awaitable);
            ws.text(ws.got_text());
            co_await ws.async_write(message.data(), net::use_awaitable);
            message.consume(message.size());
        }
    }

    // The first request decides what the connection is for its whole life. The WebSocket path
    // takes over the stream, while the HTTP path borrows it along with the buffer.
    template <class Stream> net::awaitable<void> Serve(Stream stream) {
        beast::flat_buffer buffer;
        http::request_parser<http::string_body> parser;
        parser.body_limit(1024 * 1024);
        co_await http::async_read(stream, buffer, parser, net::use_awaitable);
        http::request<http::string_body> req = parser.release();
        if (websocket::is_upgrade(req))
            co_await ServeWebSocket(std::move(stream), std::move(req));
        else
            co_await ServeHttp(stream, buffer, std::move(req));
    }

    net::awaitable<void> Connection(tcp::socket socket) {
        try {
            // Small frames leave at once and do not wait to be merged with later ones.
            socket.set_option(tcp::no_delay(true));
            if (tls) {
                beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), *tls);
                co_await stream.async_handshake(net::ssl::stream_base::server, net::use_awaitable);
                co_await Serve(std::move(stream));
            } else {
                co_await Serve(beast::tcp_stream(std::move(socket)));
            }
        } catch (const std::exception&) {
            // A peer that leaves, resets or speaks nonsense only ends its own connection.
        }
    }

    net::awaitable<void> Accept() {
        for (;;) {
            boost::system::error_code ec;
            // The error goes to ec so that a failed accept does not end the loop. It ends only
            // when the acceptor has been closed, as Stop does; after other errors it tries again.
            tcp::socket socket = co_await acceptor.async_accept(net::redirect_error(net::use_awaitable, ec));
            if (ec) {
                if (!acceptor.is_open())
                    co_return;
                continue;
            }
            net::co_spawn(context, Connection(std::move(socket)), net::detached);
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
    m_impl->options = std::move(options);
    // The steps are thrown away; only the invalid_argument matters here. Each connection parses
    // its script again.
    ParseScript(m_impl->options.script); // reject a bad default script at once
}

GameServer::~GameServer() {
    Stop();
}

// Does nothing while the server runs. The accept coroutine is queued before the threads start,
// because run() returns at once when the context has no work.
void GameServer::Start() {
    Impl& impl = *m_impl;
    if (impl.running)
        return;
    // Either file name alone turns TLS on, so a missing partner fails in the loading below and the
    // server does not fall back to plain connections.
    if (!impl.options.certFile.empty() || !impl.options.keyFile.empty()) {
        impl.tls = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
        impl.tls->use_certificate_chain_file(impl.options.certFile);
        impl.tls->use_private_key_file(impl.options.keyFile, net::ssl::context::pem);
    }
    if (!impl.options.reportsFile.empty()) {
        impl.reportsOut.open(impl.options.reportsFile, std::ios::app | std::ios::binary);
        if (!impl.reportsOut)
            throw std::runtime_error("cannot open the reports file " + impl.options.reportsFile);
    }
    const tcp::endpoint endpoint(net::ip::make_address(impl.options.address), impl.options.port);
    impl.acceptor.open(endpoint.protocol());
    impl.acceptor.set_option(net::socket_base::reuse_address(true));
    impl.acceptor.bind(endpoint);
    impl.acceptor.listen();
    // With port 0 the system picks the port, so the real one is read back for Port() and Url().
    impl.port = impl.acceptor.local_endpoint().port();
    net::co_spawn(impl.context, impl.Accept(), net::detached);
    impl.running = true;
    for (int i = 0; i < std::max(1, impl.options.threads); ++i)
        impl.threads.emplace_back([&impl] { impl.context.run(); });
}

// Must not be called from one of the server's own threads, since it waits for them and joins them.
// A second call returns at once, so the destructor may follow an explicit Stop.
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
    // The wait has to come before stop(): a stopped context would not run the posted handler, and
    // the wait would never end. It also keeps the promise alive while the handler uses it.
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
    // Both the scheme and the port are set by Start, so the result is useful only after it.
    return fmt::format("{}://127.0.0.1:{}{}", m_impl->tls ? "wss" : "ws", m_impl->port, pathAndQuery);
}

std::vector<std::string> GameServer::Reports() const {
    // The list is copied under the lock, so the caller's copy does not change when more reports
    // arrive.
    std::lock_guard lock(m_impl->mutex);
    return m_impl->reports;
}

size_t GameServer::ConnectionCount() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->connections;
}

} // namespace kestrel::gamed

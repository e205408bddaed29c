/*
 * Runs a small HTTP server with blocking sockets: one thread accepts, and each connection gets a
 * thread that answers its requests in turn. Start opens the listening socket and launches
 * AcceptLoop, which hands each accepted socket to Serve; Serve routes a request to the patch list,
 * the report store or ServeFile. The faults, reports, request log and connection list are shared
 * by these threads and the caller, under m_mutex, while m_stopping is an atomic flag that the
 * loops poll. Stop wakes the blocked threads by shutting their sockets down and then joins them.
 */
#include <utility>

#include "apps/kestrel-patchd/PatchReleases.h"
#include "apps/kestrel-patchd/PatchServer.h"
#include "engine/core/JsonReader.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>

namespace kestrel::patchd {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
namespace fs = std::filesystem;

// io is declared before socket because the socket is built on it and must be destroyed first. The
// context is never run, since the calls on the socket are blocking. done tells AcceptLoop that the
// thread can be joined without a long wait.
struct PatchServer::Connection {
    net::io_context io;
    tcp::socket socket{io};
    std::thread thread;
    std::atomic<bool> done{false};
};

namespace {

// Takes the first pair whose key matches and returns the value as it stands, without
// percent-decoding: "/patches?version=1.0.4&apkver=1.0.0" gives "1.0.4" for "version". A missing
// key and an empty value both come back empty.
std::string QueryValue(const std::string& target, const std::string& key) {
    const auto q = target.find('?');
    if (q == std::string::npos)
        return {};
    std::istringstream in(target.substr(q + 1));
    std::string pair;
    while (std::getline(in, pair, '&')) {
        const auto eq = pair.find('=');
        if (pair.substr(0, eq) == key)
            return eq == std::string::npos ? std::string() : pair.substr(eq + 1);
    }
    return {};
}

std::string PathOf(const std::string& target) {
    return target.substr(0, target.find('?'));
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Waits until the peer goes away or the server stops, sending nothing.
void Stall(tcp::socket& socket, const std::atomic<bool>& stopping) {
    pollfd p{socket.native_handle(), POLLIN, 0};
    while (!stopping) {
        // The 50 ms timeout lets the loop notice stopping while the peer is quiet. MSG_PEEK leaves
        // the peer's bytes unread; a result of 0 means it closed the connection.
        if (::poll(&p, 1, 50) > 0) {
            char c;
            if (::recv(p.fd, &c, 1, MSG_PEEK) <= 0)
                return;
        }
    }
}

// After an early answer: stops sending and reads what the peer still sends (bounded), so
// closing with unread bytes does not reset the connection before the answer is read.
void DrainAndClose(tcp::socket& socket) {
    ::shutdown(socket.native_handle(), SHUT_WR);
    pollfd p{socket.native_handle(), POLLIN, 0};
    std::array<char, 16 * 1024> sink;
    // Ends after about 16 MiB, after one second without data, or when the peer closes.
    for (uint64_t drained = 0; drained < (16u << 20) && ::poll(&p, 1, 1000) > 0;) {
        const ssize_t n = ::recv(p.fd, sink.data(), sink.size(), 0);
        if (n <= 0)
            return;
        drained += static_cast<uint64_t>(n);
    }
}

} // namespace

PatchServer::PatchServer(PatchServerOptions options) : m_options(std::move(options)) {}

PatchServer::~PatchServer() {
    Stop();
}

std::string PatchServer::BaseUrl() const {
    if (!m_options.publicUrl.empty())
        return m_options.publicUrl;
    // m_port is the port actually bound, so with port 0 this address is right only after Start.
    return fmt::format("http://{}:{}", m_options.address, m_port);
}

void PatchServer::Log(const std::string& line) const {
    if (m_options.log)
        m_options.log(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

bool PatchServer::StoreReport(const std::string& line) {
    std::lock_guard lock(m_mutex);
    uint64_t stored = m_reportBytes;
    if (!m_options.reportsFile.empty()) {
        std::error_code ec;
        // The file's size on disk is what counts, so reports left by an earlier run use up the cap
        // too.
        stored = fs::exists(m_options.reportsFile, ec) ? fs::file_size(m_options.reportsFile, ec) : 0;
        if (ec)
            stored = 0;
    }
    // The 1 is for the newline. With a cap of 100 and 90 bytes stored, a 9-byte line fits exactly
    // and a 10-byte line is refused. The lock is held from this check to the append, so two
    // connections cannot both take the last space.
    if (stored + line.size() + 1 > m_options.maxReportsBytes)
        return false;
    m_reports.push_back(line);
    m_reportBytes += line.size() + 1;
    if (!m_options.reportsFile.empty())
        std::ofstream(m_options.reportsFile, std::ios::app) << line << '\n';
    return true;
}

void PatchServer::SetFaults(PatchFaults faults) {
    std::lock_guard lock(m_mutex);
    // Replaces the whole set, remaining counts included. A download already running keeps the copy
    // it took at its start.
    m_faults = std::move(faults);
}

std::vector<std::string> PatchServer::Reports() const {
    std::lock_guard lock(m_mutex);
    return m_reports;
}

std::vector<PatchServerRequest> PatchServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void PatchServer::ClearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

std::string PatchServer::PatchListJson(const std::string& version) const {
    PatchFaults faults;
    {
        // Copying under the lock and then releasing it keeps the folder scan below from blocking
        // the other threads.
        std::lock_guard lock(m_mutex);
        faults = m_faults;
    }
    if (!faults.listBody.empty())
        return faults.listBody;
    if (faults.code != 0) {
        nlohmann::ordered_json reply;
        reply["code"] = faults.code;
        reply["desc"] = faults.desc;
        reply["data"] = nlohmann::ordered_json::array();
        return reply.dump();
    }
    return kestrel::patchd::PatchListJson(ScanReleases(m_options.root), version, BaseUrl());
}

void PatchServer::Start() {
    net::io_context io;
    tcp::acceptor acceptor(io);
    const tcp::endpoint endpoint(net::ip::make_address(m_options.address), m_options.port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(net::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    m_port = acceptor.local_endpoint().port();
    // release gives up ownership, so the acceptor's destructor does not close the descriptor; from
    // here on Stop closes it.
    m_listenFd = acceptor.release();
    m_stopping = false;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

void PatchServer::Stop() {
    if (!m_acceptThread.joinable())
        return;
    // The flag goes first so that AcceptLoop, woken from accept4 by the shutdown, sees it and
    // returns. The descriptor is closed only after the join, because its number could otherwise be
    // reused while the loop still holds it.
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    m_acceptThread.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard lock(m_mutex);
        // The list is taken out under the lock but joined without it: Serve locks m_mutex too, so
        // joining while holding it could deadlock. No connection can be added any more, as the
        // accept thread has ended.
        connections.swap(m_connections);
    }
    for (auto& c : connections)
        ::shutdown(c->socket.native_handle(), SHUT_RDWR);
    for (auto& c : connections)
        c->thread.join();
}

void PatchServer::AcceptLoop() {
    while (!m_stopping) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stopping)
                return;
            continue;
        }
        auto c = std::make_shared<Connection>();
        c->socket.assign(tcp::v4(), fd);
        std::lock_guard lock(m_mutex);
        // Reap finished connections so a long run does not pile them up.
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->done) {
                (*it)->thread.join();
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
        m_connections.push_back(c);
        c->thread = std::thread([this, c] { Serve(c); });
    }
}

void PatchServer::Serve(std::shared_ptr<Connection> c) {
    // Kept across requests, because a read may already have taken in bytes of the next one.
    beast::flat_buffer buffer;
    beast::error_code ec;
    while (!m_stopping) {
        http::request_parser<http::string_body> parser;
        // Only reports carry a body: one over the limit is answered before it is read,
        // from its Content-Length or, when chunked, once its chunks pass the limit.
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        http::read_header(c->socket, buffer, parser, ec);
        if (!ec) {
            const auto length = parser.content_length();
            if (length && *length > m_options.maxReportBytes)
                ec = http::error::body_limit;
            else {
                parser.body_limit(m_options.maxReportBytes);
                http::read(c->socket, buffer, parser, ec);
            }
        }
        if (ec == http::error::body_limit) {
            const std::string target(parser.get().target());
            Log(fmt::format("kestrel-patchd: refused {} {}: body over {} bytes",
                            std::string(parser.get().method_string()), target, m_options.maxReportBytes));
            http::response<http::string_body> res{http::status::payload_too_large, parser.get().version()};
            res.set(http::field::server, "kestrel-patchd");
            res.set(http::field::content_type, "application/json");
            res.keep_alive(false);
            res.body() = R"({"code":413,"desc":"report too large"})";
            res.prepare_payload();
            http::write(c->socket, res, ec);
            DrainAndClose(c->socket);
            break;
        }
        if (ec)
            break;
        auto& req = parser.get();
        const std::string target(req.target());
        const std::string path = PathOf(target);
        const std::string range(req[http::field::range]);
        const bool keepAlive = req.keep_alive();
        bool silent = false, unavailable = false;
        {
            std::lock_guard lock(m_mutex);
            // Recorded before a fault is applied, so requests left unanswered or refused with 503
            // show up in Requests() as well.
            m_requests.push_back({std::string(req.method_string()), target, range});
            const std::string line = std::string(req.method_string()) + " " + target;
            if (!m_faults.silentOn.empty() && m_faults.silentTimes != 0 &&
                line.find(m_faults.silentOn) != std::string::npos) {
                silent = true;
                // A positive count runs down to 0, which switches the fault off; a negative one
                // stays and means no limit.
                if (m_faults.silentTimes > 0)
                    --m_faults.silentTimes;
            }
            unavailable =
                !m_faults.unavailableOn.empty() && line.find(m_faults.unavailableOn) != std::string::npos;
        }
        if (silent)
            continue; // waits for a next request that does not come, until the client goes

        // Writes into the loop's ec, which the check after the routing uses to end a connection
        // whose send failed.
        auto sendSmall = [&](http::status status, std::string body, const std::string& type) {
            http::response<http::string_body> res{status, req.version()};
            res.set(http::field::server, "kestrel-patchd");
            res.set(http::field::content_type, type);
            res.keep_alive(keepAlive);
            res.body() = std::move(body);
            res.prepare_payload();
            http::write(c->socket, res, ec);
        };

        if (unavailable) {
            sendSmall(http::status::service_unavailable, "busy", "text/plain");
        } else if (EndsWith(path, "/patches") && req.method() == http::verb::get) {
            sendSmall(http::status::ok, PatchListJson(QueryValue(target, "version")), "application/json");
        } else if (EndsWith(path, "/patches") && req.method() == http::verb::post) {
            std::string line;
            try {
                // Parsing and dumping again checks the JSON and puts it on a single line, which
                // the one-report-per-line file depends on.
                line = engine::ReadOrderedJson(req.body()).dump();
            } catch (const std::exception& e) {
                sendSmall(http::status::bad_request,
                          fmt::format("{{\"code\":400,\"desc\":\"{}\"}}", "bad json"), "application/json");
                continue;
            }
            if (StoreReport(line)) {
                sendSmall(http::status::ok, R"({"code":0,"desc":""})", "application/json");
            } else {
                Log(fmt::format("kestrel-patchd: refused a report: the stored reports{} reached {} bytes",
                                m_options.reportsFile.empty() ? "" : " (" + m_options.reportsFile + ")",
                                m_options.maxReportsBytes));
                sendSmall(http::status::insufficient_storage, R"({"code":507,"desc":"reports full"})",
                          "application/json");
            }
        } else if (path.rfind("/files/", 0) == 0 &&
                   (req.method() == http::verb::get || req.method() == http::verb::head)) {
            const std::string name = path.substr(7);
            std::string outside;
            fs::path file;
            // Only a plain name in the root gets as far as the file system; with a slash or ".."
            // in it, file stays empty and the answer is 404.
            if (!name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos)
                file = ResolveInside(m_options.root, fs::path(m_options.root) / name, outside);
            if (!outside.empty())
                Log(fmt::format("kestrel-patchd: refused {}: it resolves to {}, outside the root {}", path,
                                outside, m_options.root));
            if (file.empty()) {
                sendSmall(http::status::not_found, "not found", "text/plain");
            } else {
                // False means the connection failed or the body was cut short, so the client could
                // not tell where a next answer begins.
                if (!ServeFile(*c, req.version(), req.method() == http::verb::head, keepAlive, file.string(),
                               range))
                    break;
            }
        } else {
            sendSmall(http::status::not_found, "not found", "text/plain");
        }
        if (ec || !keepAlive || c->done)
            break;
    }
    ::shutdown(c->socket.native_handle(), SHUT_RDWR);
    // Set last, since AcceptLoop joins this thread while holding m_mutex once it sees the flag.
    // The shutdown before it is needed because the socket object lives on in m_connections until
    // then.
    c->done = true;
}

bool PatchServer::ServeFile(Connection& c, unsigned httpVersion, bool head, bool keepAlive,
                            const std::string& file, const std::string& range) {
    beast::error_code ec;
    std::error_code fec;
    const uint64_t size = fs::file_size(file, fec);
    PatchFaults faults;
    bool affected = false;
    {
        std::lock_guard lock(m_mutex);
        faults = m_faults;
        // HEAD requests do not use up the count. With times = 1 the first GET is affected and the
        // retry runs normally.
        if (!head && m_faults.times != 0) {
            affected = true;
            if (m_faults.times > 0)
                --m_faults.times;
        }
    }

    uint64_t first = 0, last = size ? size - 1 : 0;
    bool partial = false;
    unsigned long long s = 0, e = 0;
    if (!range.empty() && !faults.ignoreRange) {
        // For a 1000-byte file, "bytes=200-" matches one number and gives 200 to 999, length 800;
        // "bytes=200-299" matches two and gives length 100. An end past the file falls back to its
        // last byte, and a header that does not match is ignored.
        const int n = std::sscanf(range.c_str(), "bytes=%llu-%llu", &s, &e);
        if (n >= 1) {
            if (s >= size) {
                http::response<http::empty_body> res{http::status::range_not_satisfiable, httpVersion};
                res.set(http::field::content_range, fmt::format("bytes */{}", size));
                res.content_length(0);
                res.keep_alive(keepAlive);
                http::write(c.socket, res, ec);
                return !ec;
            }
            partial = true;
            first = s;
            if (n == 2 && e < size && e >= s)
                last = e;
        }
    }
    const uint64_t length = size == 0 ? 0 : last - first + 1;

    http::response<http::empty_body> res{partial ? http::status::partial_content : http::status::ok,
                                         httpVersion};
    res.set(http::field::server, "kestrel-patchd");
    res.set(http::field::content_type,
            fs::path(file).extension() == ".zip" ? "application/zip" : "application/octet-stream");
    res.set(http::field::accept_ranges, "bytes");
    if (partial)
        res.set(http::field::content_range, fmt::format("bytes {}-{}/{}", first, last, size));
    if (!(head && faults.noContentLength))
        res.set(http::field::content_length, std::to_string(head ? size : length));
    res.keep_alive(keepAlive);
    http::response_serializer<http::empty_body> sr{res};
    http::write_header(c.socket, sr, ec);
    if (ec)
        return false;
    if (head)
        return true;

    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(first));
    const uint64_t stallAt = affected ? faults.stallAfter : 0;
    const uint64_t dropAt = affected ? faults.dropAfter : 0;
    const uint64_t rate = affected ? faults.rateLimit : 0;
    const auto started = std::chrono::steady_clock::now();
    std::vector<char> chunk(256 * 1024);
    uint64_t sent = 0;
    while (sent < length && !m_stopping) {
        uint64_t want = std::min<uint64_t>(chunk.size(), length - sent);
        // Sends about a twentieth of a second's bytes at a time, 5000 at a rate of 100000, for an
        // even flow; the minimum of 1 keeps rates under 20 moving.
        if (rate)
            want = std::min<uint64_t>(want, std::max<uint64_t>(rate / 20, 1));
        bool stall = false, drop = false;
        // The chunk is trimmed to end exactly on the limit: stallAfter = 4096 cuts a first chunk
        // of 262144 bytes to 4096.
        if (stallAt && sent + want >= stallAt) {
            want = stallAt - sent;
            stall = true;
        }
        // Tested against the already trimmed chunk, so whichever limit comes first wins, and a
        // drop wins a tie.
        if (dropAt && sent + want >= dropAt) {
            want = dropAt - sent;
            drop = true;
            stall = false;
        }
        in.read(chunk.data(), static_cast<std::streamsize>(want));
        if (static_cast<uint64_t>(in.gcount()) != want)
            return false;
        net::write(c.socket, net::buffer(chunk.data(), want), ec);
        if (ec)
            return false;
        sent += want;
        if (stall) {
            Stall(c.socket, m_stopping);
            return false;
        }
        if (drop)
            return false;
        if (rate) {
            // Due times are counted from the start, so delays do not add up: 50000 bytes at 100000
            // per second are due at 0.5 s.
            const auto due = started + std::chrono::duration<double>(static_cast<double>(sent) / rate);
            std::this_thread::sleep_until(due);
        }
    }
    return sent == length;
}

} // namespace kestrel::patchd

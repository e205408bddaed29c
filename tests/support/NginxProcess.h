// NginxProcess: nginx in its own process on a free loopback port, for tests and benchmarks
// that want a stock static-file server as the other side. It runs in the foreground with
// one worker, keeps its pid file, error log and temporary files in its own folder, logs no
// accesses and serves application/octet-stream unless the site says otherwise; the site
// gives the rest: directives for the http block and for the one server. It is stopped
// with SIGTERM when its object goes.
//
//   NginxProcess nginx(dir, {.http = "sendfile on;",
//                            .server = "location /files/ { alias " + files + "/; }"});
//   if (!nginx.Ready()) throw std::runtime_error(nginx.Error());
//   const std::string url = nginx.BaseUrl() + "/files/p105.zip";
#pragma once

#include "tests/support/ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kestrel::test {

struct NginxSite {
    std::string http;   // directives of the http block (types, map, sendfile ...)
    std::string server; // directives of the server (root, locations ...)
};

class NginxProcess {
public:
    // Writes dir/nginx.conf, starts nginx on it and waits (up to five seconds) until the
    // port takes connections.
    NginxProcess(const std::filesystem::path& dir, const NginxSite& site);

    // Whether it started and takes connections; if not, Error() says why.
    bool Ready() const { return m_ready; }
    // Why it is not ready (nginx missing, or its error log); empty once ready.
    std::string Error() const;
    int Port() const { return m_port; }
    // "127.0.0.1:<port>"
    std::string Host() const;
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const { return "http://" + Host(); }

private:
    bool WaitUntilOpen();

    std::filesystem::path m_dir;
    int m_port;
    std::unique_ptr<ChildProcess> m_process; // stopped with SIGTERM when it goes
    bool m_ready = false;
};

} // namespace kestrel::test

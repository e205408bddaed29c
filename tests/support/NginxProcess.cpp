/*
 * Writes a configuration into the given folder, runs nginx on it and tries the port until it
 * answers. The constructor goes through these steps in order and keeps the outcome in m_ready. An
 * nginx that does not start raises no exception, so callers check Ready first and then ask Error.
 */
#include "tests/support/NginxProcess.h"

#include "tests/support/LoopbackPort.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace kestrel::test {

namespace fs = std::filesystem;

NginxProcess::NginxProcess(const fs::path& dir, const NginxSite& site)
    : m_dir(dir), m_port(FreeLoopbackPort()) {
    fs::create_directories(dir / "temp");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // nginx reads it. Doubled braces come out as single ones.
    std::ofstream(dir / "nginx.conf") << fmt::format(R"(daemon off;
master_process off;
worker_processes 1;
pid {0}/nginx.pid;
error_log {0}/error.log;
events {{ worker_connections 64; }}
http {{
  access_log off;
  client_body_temp_path {0}/temp;
  default_type application/octet-stream;
{1}
  server {{
    listen {2};
{3}
  }}
}}
)",
                                                     dir.string(), site.http, Host(), site.server);
    m_process = std::make_unique<ChildProcess>(std::vector<std::string>{"nginx", "-p", dir.string(), "-e",
                                                                        (dir / "error.log").string(), "-c",
                                                                        (dir / "nginx.conf").string()},
                                               ChildStreams{.out = Output::Null, .err = Output::Null});
    m_ready = m_process->Started() && WaitUntilOpen();
}

std::string NginxProcess::Error() const {
    if (m_ready)
        return {};
    // When the spawn itself failed nginx never ran, so its reason comes before the log.
    if (!m_process->Error().empty())
        return m_process->Error();
    std::ifstream in(m_dir / "error.log");
    std::ostringstream log;
    log << in.rdbuf();
    return "nginx did not start on " + Host() + ": " + log.str();
}

std::string NginxProcess::Host() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

bool NginxProcess::WaitUntilOpen() {
    // 200 tries with 25 ms between them make about five seconds.
    for (int i = 0; i < 200; ++i) {
        if (LoopbackPortOpen(m_port))
            return true;
        // An nginx that has already exited, for instance over a bad directive, ends the wait
        // early.
        if (m_process->TryWait())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

} // namespace kestrel::test

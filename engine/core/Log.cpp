/*
 * Sends log messages to stderr and to registered sinks, and offers a sink that records them for
 * later inspection. One process-wide state holds the sink list under a mutex and the stderr switch
 * as an atomic. A capture registers itself with that list and guards its entries with its own
 * mutex, so threads may log while another reads.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::shared_ptr<StderrLogSink> stderrSink = std::make_shared<StderrLogSink>();
    std::atomic<bool> stderrEnabled{true};
};

LogState& State() {
    static LogState state;
    return state;
}

} // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        // Copied so that sinks run without the lock: a sink may itself log or change the list
        // without deadlock. A sink removed meanwhile can still get this message, and the copy
        // keeps it alive.
        sinks = s.sinks;
    }
    if (s.stderrEnabled)
        s.stderrSink->Write(level, text);
    for (auto& sink : sinks)
        sink->Write(level, text);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    // Drops every registration of the sink; one that is not listed changes nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetStderrEnabled(bool enabled) {
    State().stderrEnabled = enabled;
}

void StderrLogSink::Write(LogLevel level, std::string_view text) {
    const char tag = level == LogLevel::Info ? 'I' : level == LogLevel::Warning ? 'W' : 'E';
    // Built whole first, so each message reaches stderr in a single write call.
    std::string line = fmt::format("[{}] {}\n", tag, text);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The sink list shares ownership, so dropping the returned pointer does not stop the capture;
// Uninstall does.
std::shared_ptr<LogCapture> LogCapture::Install() {
    auto capture = std::make_shared<LogCapture>();
    Log::AddSink(capture);
    return capture;
}

void LogCapture::Uninstall() {
    Log::RemoveSink(shared_from_this());
}

void LogCapture::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back({level, std::string(text)});
}

std::vector<LogCapture::Entry> LogCapture::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<std::string> LogCapture::Texts() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (auto& e : m_entries)
        out.push_back(e.text);
    return out;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (auto& e : m_entries)
        if (e.level == level)
            out.push_back(e.text);
    return out;
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

// Compares whole texts, not substrings: "load" does not match an entry "load failed".
size_t LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.text == text; });
}

void LogCapture::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace engine

// The engine log: three levels and any number of sinks (stderr, an in-memory capture
// for tests, the on-screen console). Texts are UTF-8 and reach every sink
// unchanged, so tests can assert on exact lines.
//
//   engine::Log::Info("资源拷贝完成");
//   engine::Log::Error(fmt::format("download failed: {}", url));
#pragma once

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // The stderr sink is installed at start-up; headless tests may silence it.
    static void SetStderrEnabled(bool enabled);
};

// "[I] text" lines on stderr.
class StderrLogSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view text) override;
};

// Keeps every line in memory; installs itself for its lifetime.
class LogCapture : public LogSink, public std::enable_shared_from_this<LogCapture> {
public:
    struct Entry {
        LogLevel level;
        std::string text;
        bool operator==(const Entry&) const = default;
    };

    static std::shared_ptr<LogCapture> Install();
    ~LogCapture() override = default;
    void Uninstall();

    void Write(LogLevel level, std::string_view text) override;
    std::vector<Entry> Entries() const;
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// A sink that forwards to a callback (the on-screen console uses it).
class CallbackLogSink : public LogSink {
public:
    explicit CallbackLogSink(std::function<void(LogLevel, std::string_view)> fn) : m_fn(std::move(fn)) {}
    void Write(LogLevel level, std::string_view text) override { m_fn(level, text); }

private:
    std::function<void(LogLevel, std::string_view)> m_fn;
};

} // namespace engine

// Clocks: every time the engine reads (frame time, real time since start-up, Unix time)
// comes from one Clock. Tests use ManualClock and move time by hand, so a 30-second
// wait takes no real time.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds since the clock was made.
    virtual double Now() const = 0;
    // Milliseconds since 1970-01-01 UTC.
    virtual int64_t UnixTimeMs() const = 0;
    // A manual clock may jump far ahead; the frame loop does not cap its steps.
    virtual bool IsManual() const { return false; }
};

class SystemClock final : public Clock {
public:
    SystemClock() : m_start(std::chrono::steady_clock::now()) {}
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    int64_t UnixTimeMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t unixStartMs = 1'700'000'000'000) : m_unixStartMs(unixStartMs) {}
    double Now() const override {
        std::lock_guard lock(m_mutex);
        return m_now;
    }
    int64_t UnixTimeMs() const override {
        std::lock_guard lock(m_mutex);
        return m_unixStartMs + static_cast<int64_t>(m_now * 1000.0);
    }
    bool IsManual() const override { return true; }
    void Advance(double seconds) {
        std::lock_guard lock(m_mutex);
        m_now += seconds;
    }
    void Set(double seconds) {
        std::lock_guard lock(m_mutex);
        m_now = seconds;
    }

private:
    mutable std::mutex m_mutex;
    double m_now = 0;
    int64_t m_unixStartMs;
};

} // namespace engine

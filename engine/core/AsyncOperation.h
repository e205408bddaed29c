// AsyncOperation: anything that finishes later (scene loads, bundle reads, web
// requests). Frame-stepped tasks wait on it with `co_await WaitFor(op)`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const { return m_done; }
    virtual float Progress() const { return m_done ? 1.0f : m_progress; }
    const std::string& Error() const { return m_error; }

    // Runs when the operation completes (at once when it already has).
    void OnCompleted(std::function<void()> callback);

    // Producers call these on the main thread.
    void SetProgress(float p) { m_progress = p; }
    void Complete(std::string error = {});

private:
    bool m_done = false;
    float m_progress = 0;
    std::string m_error;
    std::vector<std::function<void()>> m_callbacks;
};

} // namespace engine

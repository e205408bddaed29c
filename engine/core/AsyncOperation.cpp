/*
 * Finishes an operation once: the first Complete fixes the error text and runs the stored
 * callbacks, while a callback added after that runs at once.
 */
#include "engine/core/AsyncOperation.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void()> callback) {
    if (m_done) {
        callback();
        return;
    }
    m_callbacks.push_back(std::move(callback));
}

void AsyncOperation::Complete(std::string error) {
    if (m_done)
        return;
    m_done = true;
    m_progress = 1;
    m_error = std::move(error);
    auto callbacks = std::move(m_callbacks);
    m_callbacks.clear();
    for (auto& cb : callbacks)
        cb();
}

} // namespace engine

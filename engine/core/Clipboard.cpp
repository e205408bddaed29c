/*
 * Forwards clipboard text to one shared, replaceable backend, created in memory on first use.
 */
#include "engine/core/Clipboard.h"

#include <mutex>

namespace engine {
namespace {

class MemoryClipboard final : public ClipboardBackend {
public:
    std::string GetText() override { return m_text; }
    void SetText(const std::string& text) override { m_text = text; }

private:
    std::string m_text;
};

// Guards both the backend pointer and the calls into the backend. It isn't recursive, so a backend
// must not call Clipboard from its own GetText or SetText.
std::mutex g_mutex;
std::shared_ptr<ClipboardBackend>& Backend() {
    static std::shared_ptr<ClipboardBackend> backend = std::make_shared<MemoryClipboard>();
    return backend;
}

} // namespace

std::string Clipboard::GetText() {
    std::lock_guard lock(g_mutex);
    return Backend()->GetText();
}

void Clipboard::SetText(const std::string& text) {
    std::lock_guard lock(g_mutex);
    Backend()->SetText(text);
}

void Clipboard::SetBackend(std::shared_ptr<ClipboardBackend> backend) {
    std::lock_guard lock(g_mutex);
    Backend() = backend ? std::move(backend) : std::make_shared<MemoryClipboard>();
}

} // namespace engine

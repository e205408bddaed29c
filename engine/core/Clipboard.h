// The clipboard. The backend is in memory until a window installs the system one.
#pragma once

#include <memory>
#include <string>

namespace engine {

class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    virtual std::string GetText() = 0;
    virtual void SetText(const std::string& text) = 0;
};

class Clipboard {
public:
    static std::string GetText();
    static void SetText(const std::string& text);
    // nullptr restores the in-memory backend.
    static void SetBackend(std::shared_ptr<ClipboardBackend> backend);
};

} // namespace engine

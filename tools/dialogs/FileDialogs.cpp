/*
 * Keeps the one chooser shared by the whole process, created on first use and replaced through
 * Install.
 */
#include "tools/dialogs/FileDialogs.h"

#include "tools/dialogs/ZenityDialogs.h"

namespace CoolFramework {
namespace {

std::shared_ptr<FileDialogs>& Installed() {
    static std::shared_ptr<FileDialogs> dialogs = std::make_shared<ZenityDialogs>();
    return dialogs;
}

} // namespace

SaveChoice FileDialogs::AskSave(const std::string&, const std::string&) {
    return SaveChoice::Unavailable;
}

FileDialogs& FileDialogs::Current() {
    return *Installed();
}

void FileDialogs::Install(std::shared_ptr<FileDialogs> dialogs) {
    // A null pointer brings back the zenity default, so Current can dereference without a check.
    Installed() = dialogs ? std::move(dialogs) : std::make_shared<ZenityDialogs>();
}

} // namespace CoolFramework

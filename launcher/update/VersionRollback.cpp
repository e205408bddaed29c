#include "launcher/update/VersionRollback.h"

#include "engine/core/JsonReader.h"
#include "launcher/update/CoolTool.h"
#include "launcher/update/PatchSignature.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace CoolFramework {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrevious = ".kpatch-previous";
constexpr const char* kRecord = "previous.json";
constexpr const char* kStarts = "starts";
constexpr const char* kRolling = "rolling";
constexpr const char* kSkip = ".kpatch-skip.json";
// A copy on its way out: renamed here first, so a kill part way through the removal
// never leaves a record whose files are half gone.
constexpr const char* kGone = ".kpatch-previous-gone";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Written whole and synced, then renamed over the old file: a kill leaves one or the other.
bool WriteDurably(const fs::path& path, const std::string& text) {
    const std::string temp = path.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void Discard(const fs::path& root) {
    std::error_code ec;
    fs::remove_all(root / kGone, ec);
    if (std::rename((root / kPrevious).c_str(), (root / kGone).c_str()) == 0)
        fs::remove_all(root / kGone, ec);
}

bool Present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// A relative name of plain components, as the unpack's journal holds them.
bool PlainName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return false;
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}

std::optional<VersionRollback::Record> ReadRecord(const fs::path& folder, std::string& why) {
    try {
        const auto json = engine::ReadJson(ReadText(folder / kRecord));
        VersionRollback::Record r;
        r.version = json.at("version").get<std::string>();
        r.previous = json.at("previous").get<std::string>();
        r.replaced = json.at("replaced").get<std::vector<std::string>>();
        r.added = json.at("added").get<std::vector<std::string>>();
        r.removed = json.value("removed", std::vector<std::string>());
        r.folders = json.at("folders").get<std::vector<std::string>>();
        r.assemblyName = json.value("assemblyName", "");
        r.assemblyDigest = json.value("assemblyDigest", "");
        for (const auto* names : {&r.replaced, &r.added, &r.removed, &r.folders})
            for (const auto& name : *names)
                if (!PlainName(name))
                    throw std::runtime_error("\"" + name + "\" is not a name inside the root");
        return r;
    } catch (const std::exception& e) {
        why = fmt::format("{}: unreadable ({})", (folder / kRecord).string(), e.what());
        return std::nullopt;
    }
}

} // namespace

void VersionRollback::Keep(const std::string& root, const std::string& staging, const Record& record) {
    std::error_code ec;
    const fs::path kept = fs::path(root) / kPrevious;
    if (!fs::exists(staging, ec))
        return; // kept already, by a run cut short after the rename
    const fs::path recordFile = fs::path(staging) / kRecord;
    if (!fs::exists(recordFile, ec)) {
        const std::string text =
            nlohmann::json{{"version", record.version},           {"previous", record.previous},
                           {"replaced", record.replaced},         {"added", record.added},
                           {"removed", record.removed},           {"folders", record.folders},
                           {"assemblyName", record.assemblyName}, {"assemblyDigest", record.assemblyDigest}}
                .dump();
        if (!WriteDurably(recordFile, text)) {
            fs::remove_all(staging, ec);
            return;
        }
    }
    Discard(root);
    if (std::rename(staging.c_str(), kept.c_str()) != 0)
        fs::remove_all(staging, ec);
}

std::optional<VersionRollback::Pending> VersionRollback::Find(const std::string& root) {
    const fs::path kept = fs::path(root) / kPrevious;
    std::string why;
    std::error_code ec;
    fs::remove_all(fs::path(root) / kGone, ec);
    if (!fs::exists(kept / kRecord, ec))
        return std::nullopt;
    const auto record = ReadRecord(kept, why);
    if (!record)
        return std::nullopt;
    Pending p{.version = record->version, .previous = record->previous, .starts = 0, .rolling = {}};
    try {
        const std::string starts = ReadText(kept / kStarts);
        p.starts = starts.empty() ? 0 : std::stoi(starts);
    } catch (const std::exception&) {
        p.starts = kStartsBeforeRollback; // an unreadable count cannot vouch for any start
    }
    if (fs::exists(kept / kRolling, ec))
        p.rolling = ReadText(kept / kRolling);
    return p;
}

std::string VersionRollback::BeginStart(const std::string& root) {
    const auto pending = Find(root);
    if (!pending)
        return "";
    const fs::path file = fs::path(root) / kPrevious / kStarts;
    if (!WriteDurably(file, std::to_string(pending->starts + 1)))
        return fmt::format("{}: cannot be written: {}", file.string(), std::strerror(errno));
    return "";
}

void VersionRollback::Confirm(const std::string& root) {
    Discard(root);
}

void VersionRollback::Forget(const std::string& root) {
    Discard(root);
}

std::string VersionRollback::RollBack(const std::string& root, const std::string& why) {
    const fs::path base = root;
    const fs::path kept = base / kPrevious;
    std::string problem;
    const auto record = ReadRecord(kept, problem);
    if (!record)
        return problem;
    // Marked first, so a kill part way is finished by the next start rather than taken
    // for a start of the new version.
    std::error_code ec;
    if (!fs::exists(kept / kRolling, ec) && !WriteDurably(kept / kRolling, why))
        return fmt::format("{}: cannot be written: {}", (kept / kRolling).string(), std::strerror(errno));
    // Each step can be made again: a kept file not there any more was put back already.
    for (auto it = record->replaced.rbegin(); it != record->replaced.rend(); ++it) {
        const fs::path from = kept / "old" / *it;
        const fs::path to = base / *it;
        if (!Present(from))
            continue;
        if (fs::is_directory(fs::symlink_status(to, ec)))
            return fmt::format("cannot put back {}: a folder stands there", to.string());
        fs::create_directories(to.parent_path(), ec);
        if (std::rename(from.c_str(), to.c_str()) != 0)
            return fmt::format("cannot move {} to {}: {}", from.string(), to.string(), std::strerror(errno));
    }
    for (const auto& name : record->added) {
        const fs::path path = base / name;
        if (Present(path) && !fs::is_directory(fs::symlink_status(path, ec))) {
            fs::remove(path, ec);
            if (ec)
                return fmt::format("cannot remove {}: {}", path.string(), ec.message());
        }
    }
    for (auto it = record->folders.rbegin(); it != record->folders.rend(); ++it)
        fs::remove(base / *it, ec); // only when empty: nothing else is taken with it
    // Last: a removed file may stand where the patch added a folder.
    for (const auto& name : record->removed) {
        const fs::path from = kept / "old" / name;
        const fs::path to = base / name;
        if (!Present(from))
            continue;
        if (fs::is_directory(fs::symlink_status(to, ec)))
            return fmt::format("cannot put back {}: a folder stands there", to.string());
        fs::create_directories(to.parent_path(), ec);
        if (std::rename(from.c_str(), to.c_str()) != 0)
            return fmt::format("cannot move {} to {}: {}", from.string(), to.string(), std::strerror(errno));
    }
    // Unless the version put back has the very same assembly.
    const fs::path assembly = base / record->assemblyName;
    if (!record->assemblyDigest.empty() &&
        (!Present(assembly) || CoolTool::FileDigest(assembly.string(), "SHA256") != record->assemblyDigest)) {
        try {
            PatchSignature::DistrustAssembly(root.back() == '/' ? root : root + "/", record->assemblyName,
                                             record->assemblyDigest);
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    if (!WriteDurably(base / kSkip, nlohmann::json{{"version", record->version}}.dump()))
        return fmt::format("{}: cannot be written: {}", (base / kSkip).string(), std::strerror(errno));
    Discard(base);
    return "";
}

std::string VersionRollback::Skipped(const std::string& root) {
    std::error_code ec;
    const fs::path file = fs::path(root) / kSkip;
    if (!fs::exists(file, ec))
        return "";
    try {
        return engine::ReadJson(ReadText(file)).at("version").get<std::string>();
    } catch (const std::exception&) {
        return "";
    }
}

void VersionRollback::Unskip(const std::string& root) {
    std::error_code ec;
    fs::remove(fs::path(root) / kSkip, ec);
}

} // namespace CoolFramework

// Main's packaged-resource copy: the first start copies the packaged resources into the
// resource root (from the package archive on Android, as a tree elsewhere), and the
// first-start copy of the packaged manifest's entries.
#include "launcher/Main.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/net/WebRequest.h"
#include "launcher/update/CoolTool.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "launcher/update/PatchSignature.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace stdfs = std::filesystem;
using CoolFramework::CoolTool;
using CoolFramework::HotLoadManager;
namespace PatchSignature = CoolFramework::PatchSignature;

namespace {

// Once the packaged copy is in place: its hot-fix assembly is one the client may load.
// false (logged) when the record cannot be written; the copy then counts as unfinished.
bool TrustPackagedAssembly(const std::string& root) {
    std::string folder = root;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string assembly = folder + HotLoadManager::dllName;
    std::error_code ec;
    if (!stdfs::is_regular_file(assembly, ec))
        return true;
    try {
        PatchSignature::TrustAssembly(folder, HotLoadManager::dllName,
                                      PatchSignature::ArchiveDigest(assembly));
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return false;
    }
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// A manifest key: "/" followed by a relative path of plain components.
bool ManifestKeyPath(const std::string& key, std::string& relative) {
    if (key.size() < 2 || key[0] != '/')
        return false;
    relative = key.substr(1);
    if (relative[0] == '/' || relative.find('\\') != std::string::npos)
        return false;
    for (const auto& part : stdfs::path(relative))
        if (part == "..")
            return false;
    return true;
}

// Writes beside the target and renames, so a failed write never leaves a cut file.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const stdfs::path target(path);
    if (target.has_parent_path())
        stdfs::create_directories(target.parent_path());
    const std::string temp = path + ".copy-tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            stdfs::remove(temp);
            throw std::runtime_error("cannot write " + path);
        }
    }
    stdfs::rename(temp, target);
}

} // namespace

engine::Task Main::CopyFile(std::string folder) {
    if (DataManager::UseLocalRes) {
        StartHotFixLoad();
        co_return;
    }
    if (usePackageArchive) {
        m_copyTotal = -1;
        co_await CopyFile_Android("jar:file://" + engine::Paths::DataPath() + "!/assets/" + folder,
                                  HotLoadManager::localPath);
        if (m_copyTotal < 0) {
            engine::Log::Error("CopyFile_Android: the packaged manifest could not be read; start stopped");
            co_return;
        }
    } else if (!CopyAllFile(engine::Paths::PackagedPath() + "/" + folder, HotLoadManager::localPath)) {
        co_return;
    }
    StartHotFixLoad();
}

engine::Task Main::CopyFile_Android(std::string sources, std::string dest) {
    std::error_code ec;
    if (stdfs::exists(Join(dest, "CopyResEndFile.json"), ec)) {
        engine::Log::Error("CopyFile_Android:终止文件存在");
        m_copyTotal = 0;
        co_return;
    }
    stdfs::create_directories(dest, ec);
    const std::string manifestTarget = Join(dest, "manifest.json");
    co_await CopyFileWww(Join(sources, "manifest.json"), manifestTarget, nullptr);
    engine::Log::Info("CopyFile_Android清单目标路径:" + manifestTarget);
    CoolFramework::Manifest manifest;
    std::string text;
    try {
        text = CoolTool::ReadFile(manifestTarget, CoolFramework::TextEncoding::UTF8);
        manifest = CoolFramework::Manifest::FromJson(text);
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("{}: {}", manifestTarget, e.what()));
        co_return;
    }
    engine::Log::Info("CopyFile_Android清单文件:" + text);
    m_copied = 0;
    m_copyTotal = static_cast<int>(manifest.Assets.size());
    for (const auto& [key, data] : manifest.Assets) {
        std::string relative;
        if (!ManifestKeyPath(key, relative)) {
            engine::Log::Error(
                fmt::format("manifest.json: entry \"{}\" is not a path below the folder; skipped", key));
            continue;
        }
        co_await CopyFileWww(Join(sources, relative), Join(dest, relative), [this] { OnCopyProgress(); });
    }
    engine::Log::Info(fmt::format("CopyFile_Android文件数量{}", m_copyTotal));
    if (!TrustPackagedAssembly(dest))
        co_return;
    engine::Log::Info("CopyFile_Android复制终止文件" + Join(sources, "CopyResEndFile.json"));
    co_await CopyFileWww(Join(sources, "CopyResEndFile.json"), Join(dest, "CopyResEndFile.json"), nullptr);
    engine::Log::Info("CopyFile_Android:复制终止文件结束");
}

void Main::OnCopyProgress() {
    ++m_copied;
    const float fraction = static_cast<float>(m_copied) / static_cast<float>(m_copyTotal);
    const int percent = static_cast<int>(fraction * 100);
    ShowProgressBar(true, fmt::format("资源预加载中,过程不消耗流量{}{}%", std::string(23, ' '), percent),
                    fraction);
}

bool Main::CopyAllFile(const std::string& sources, const std::string& dest) {
    std::error_code ec;
    if (stdfs::exists(Join(dest, "CopyResEndFile.json"), ec)) {
        engine::Log::Error("CopyFile_Editor:终止文件存在");
        return true;
    }
    try {
        stdfs::create_directories(dest);
        std::optional<stdfs::path> marker;
        for (const auto& entry : stdfs::directory_iterator(sources)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory()) {
                if (!CopyAllFile(entry.path().string(), Join(dest, name)))
                    return false;
            } else if (name == "CopyResEndFile.json") {
                marker = entry.path(); // last, so an interrupted copy is not taken as complete
            } else {
                stdfs::copy_file(entry.path(), Join(dest, name), stdfs::copy_options::overwrite_existing);
            }
        }
        if (marker) {
            if (!TrustPackagedAssembly(dest))
                return false;
            stdfs::copy_file(*marker, Join(dest, "CopyResEndFile.json"),
                             stdfs::copy_options::overwrite_existing);
        }
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return false;
    }
}

engine::Task Main::CopyFileFirst(std::string sources, std::string dest) {
    std::error_code ec;
    if (stdfs::exists(dest + "EndFile", ec))
        co_return;
    stdfs::create_directories(dest, ec);
    const std::string manifestSource = Join(sources, HotLoadManager::manifestName);
    if (!stdfs::is_regular_file(manifestSource, ec))
        co_return;
    const std::string manifestTarget = Join(dest, HotLoadManager::manifestName);
    co_await CopyFileWww(manifestSource, manifestTarget, nullptr);
    try {
        HotLoadManager::localManifest = CoolFramework::Manifest::FromJson(
            CoolTool::ReadFile(manifestTarget, CoolFramework::TextEncoding::UTF8));
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("{}: {}", manifestTarget, e.what()));
        co_return;
    }
    int copied = 0;
    // The loop waits between files: walk a copy, not the shared record.
    const auto assets = HotLoadManager::localManifest.Assets;
    for (const auto& [key, data] : assets) {
        std::string relative;
        if (!ManifestKeyPath(key, relative)) {
            engine::Log::Error(
                fmt::format("manifest.json: entry \"{}\" is not a path below the folder; skipped", key));
            continue;
        }
        const std::string source = Join(sources, relative);
        engine::Log::Info("sourceFileName:" + source);
        co_await CopyFileWww(source, Join(dest, relative), [&copied] { ++copied; });
    }
    co_await CopyFileWww(Join(sources, "EndFile"), dest + "EndFile", nullptr);
}

engine::Task Main::CopyFileWww(std::string filePath, std::string destPath, std::function<void()> endAction) {
    auto request = engine::WebRequest::Get(filePath)->Send();
    co_await engine::WaitFor(request);
    try {
        // A failed read must not put an empty or error body over the target.
        if (request->Result() != engine::WebRequestResult::Success)
            throw std::runtime_error(fmt::format("{}: {}", filePath, request->Error()));
        WriteBytes(destPath, request->Data());
        engine::Log::Info("复制成功:" + destPath);
        if (endAction)
            endAction();
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
    }
    request.reset();
}

/*
 * Reads, replaces, hashes, copies and downloads files. Failures surface in different ways: text
 * reads and writes throw, digests and the blocking GET return an empty optional, and the
 * frame-stepped transfers hand a failed flag to their callback. The two coroutines take their
 * strings and callbacks by value because they suspend between frames and outlive the caller's
 * arguments. FileDigest does the hashing and HexOf the formatting, with GetLocalFileMD5 as the
 * wrapper that turns a failure into a log line and an empty string.
 */
#include "launcher/update/CoolTool.h"

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace CoolFramework {

// The encoding argument has no effect: the bytes come back as stored, less a leading byte-order
// mark, and binary mode leaves line endings alone.
std::string CoolTool::ReadFile(const std::string& path, TextEncoding) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // This overload returns false rather than throwing when the path cannot be queried, so
        // that case is reported as a missing file too.
        if (!fs::exists(path, ec))
            throw FileNotFoundError("Could not find file \"" + path + "\"");
        throw std::runtime_error("Cannot open file \"" + path + "\": " + std::strerror(errno));
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // A byte-order mark is not part of the text.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

std::string CoolTool::ReadFile(const std::string& path) {
    return ReadFile(path, TextEncoding::Default);
}

std::string CoolTool::ReadFileUTF8(const std::string& path, TextEncoding encoding) {
    return ReadFile(path, encoding);
}

void CoolTool::WriteFile(const std::string& value, const std::string& path) {
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path() && !fs::is_directory(target.parent_path(), ec))
        throw std::runtime_error("Could not find a part of the path \"" + path + "\"");
    // The temporary file sits beside the target, so the final rename stays within one directory
    // and replaces the old content in a single step.
    const std::string temp = path + ".tmp";
    {
        // The inner scope destroys the stream, and so closes the file, before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw std::runtime_error("Cannot write file \"" + path + "\": " + std::strerror(errno));
        out << value;
        // Flushing brings write errors such as a full disk into the stream state while the old
        // target is still untouched.
        out.flush();
        if (!out) {
            // Closed first because some platforms refuse to delete an open file.
            out.close();
            fs::remove(temp, ec);
            throw std::runtime_error("Cannot write file \"" + path + "\": " + std::strerror(errno));
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw std::runtime_error("Cannot replace file \"" + path + "\": " + ec.message());
    }
}

// Hashes the file in chunks of 1 MiB, so memory use does not grow with its size. An algorithm name
// unknown to OpenSSL gives a null md and ends as nullopt, like an unreadable file.
std::optional<std::string> CoolTool::FileDigest(const std::string& path, const char* algorithm) {
    std::ifstream in(path, std::ios::binary);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const EVP_MD* md = EVP_get_digestbyname(algorithm);
    if (!in || !ctx || !md || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1)
        return std::nullopt;
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short and fails, yet gcount still tells how much arrived:
        // a file of 1.5 MiB yields 1048576 bytes, then 524288.
        if (in.gcount() > 0)
            EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(in.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Tests bad() and not fail(), since reaching the end of the file normally sets the fail bit as
    // well.
    if (in.bad() || EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        return std::nullopt;
    return HexOf(digest, length);
}

std::string CoolTool::HexOf(const unsigned char* bytes, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High half first, so the byte 0xAF becomes "af" and leading zeros are kept.
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

std::string CoolTool::GetLocalFileMD5(const std::string& path) {
    const auto md5 = FileDigest(path, "MD5");
    if (!md5) {
        engine::Log::Info("文件：" + path + "的md5生成失败");
        return "";
    }
    return *md5;
}

engine::Task CoolTool::GetUrlFile(std::string address,
                                  std::function<void(const std::vector<uint8_t>&, bool)> callback) {
    auto request = engine::WebRequest::Get(address);
    request->SetTimeout(5000);
    request->Send();
    co_await engine::WaitFor(request);
    if (request->Result() != engine::WebRequestResult::Success) {
        engine::Log::Info(request->Error() + " ,无法获取的文件路径：" + address);
        if (callback)
            callback({}, true);
        co_return;
    }
    if (callback)
        callback(request->Data(), false);
}

std::optional<std::vector<uint8_t>> CoolTool::GetUrlFile(const std::string& address) {
    try {
        engine::WebRequest request("GET", address);
        request.Perform();
        if (request.Result() != engine::WebRequestResult::Success)
            return std::nullopt;
        return request.Data();
    } catch (const std::exception&) {
        // An exception and an unsuccessful result look the same to the caller.
        return std::nullopt;
    }
}

engine::Task CoolTool::DownLoadFile(std::string address, std::string target,
                                    std::function<void(bool)> endCallback,
                                    std::function<void(float)> progressCallback) {
    auto request = engine::WebRequest::Get(address);
    request->SetTimeout(2000);
    request->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(target, false));
    request->Send();
    // Polls once per frame. A request that is already done at the first check reports no progress
    // at all.
    while (!request->IsDone()) {
        // Clamped so that progressCallback never receives a negative value.
        const float progress = std::max(0.0f, request->DownloadProgress());
        engine::Log::Info(fmt::format("下载进度：{}", progress));
        if (progressCallback)
            progressCallback(progress);
        co_await engine::NextFrame();
    }
    if (request->Result() != engine::WebRequestResult::Success) {
        engine::Log::Info(request->Error() + " ,无法下载远程文件路径：" + address);
        if (endCallback)
            endCallback(true);
        co_return;
    }
    if (endCallback)
        endCallback(false);
}

namespace {

// false after the first failure, which is logged.
bool CopyTree(const fs::path& sources, const fs::path& dest) {
    // Each recursion level catches its own exceptions, so a failure deep in the tree is logged
    // once, then travels up as false and stops the levels above. Files copied before it stay in
    // place.
    try {
        fs::create_directories(dest);
        for (const auto& entry : fs::directory_iterator(sources)) {
            engine::Log::Info(entry.path().string());
            const fs::path target = dest / entry.path().filename();
            if (entry.is_directory()) {
                if (!CopyTree(entry.path(), target))
                    return false;
                continue;
            }
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
            engine::Log::Info("拷贝" + entry.path().string());
        }
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return false;
    }
}

} // namespace

void CoolTool::CopyAllFile(const std::string& sources, const std::string& dest) {
    engine::Log::Info(sources);
    engine::Log::Info(dest);
    CopyTree(sources, dest);
}

} // namespace CoolFramework

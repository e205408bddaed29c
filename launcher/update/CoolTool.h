// CoolTool: small file and transfer operations shared by the launcher, the account
// bridge and the map editor's file flows.
//
//   auto text = CoolFramework::CoolTool::ReadFile(path, CoolFramework::TextEncoding::UTF8);
//   CoolFramework::CoolTool::WriteFile(record.ToJson(), path);
#pragma once

#include "engine/core/Task.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace CoolFramework {

// Text files are UTF-8 on every platform this host runs on; Default is the same.
enum class TextEncoding { UTF8, Default };

// A missing file for ReadFile.
class FileNotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CoolTool {
public:
    // Throws FileNotFoundError for a missing file, std::runtime_error for other failures.
    static std::string ReadFile(const std::string& path, TextEncoding encoding);
    static std::string ReadFile(const std::string& path);
    static std::string ReadFileUTF8(const std::string& path, TextEncoding encoding);
    // Creates or replaces the file with value (UTF-8, no byte-order mark); the
    // directory must exist. The old content stays whole until the new one is written.
    static void WriteFile(const std::string& value, const std::string& path);
    // 32 lower-case hexadecimal digits, or "" (logged) on any failure.
    static std::string GetLocalFileMD5(const std::string& path);
    // Lowercase hex digest of a file with an OpenSSL digest name ("MD5", "SHA256");
    // nothing when the file cannot be read.
    static std::optional<std::string> FileDigest(const std::string& path, const char* algorithm);
    // Lowercase hex of bytes.
    static std::string HexOf(const unsigned char* bytes, size_t size);

    // Frame-stepped GET (time-out 5000 s): callback(body, false), or (empty, true) on failure.
    static engine::Task GetUrlFile(std::string address,
                                   std::function<void(const std::vector<uint8_t>&, bool)> callback);
    // Blocking GET on the calling thread; nothing on any failure.
    static std::optional<std::vector<uint8_t>> GetUrlFile(const std::string& address);
    // Frame-stepped GET (time-out 2000 s) streamed into target; the target is replaced
    // only by a complete body. endCallback(failed) runs exactly once.
    static engine::Task DownLoadFile(std::string address, std::string target,
                                     std::function<void(bool)> endCallback,
                                     std::function<void(float)> progressCallback);
    // Copies a directory tree; the first failure is logged and ends the copy.
    static void CopyAllFile(const std::string& sources, const std::string& dest);
};

} // namespace CoolFramework

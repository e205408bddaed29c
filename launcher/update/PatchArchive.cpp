#include "launcher/update/PatchArchive.h"

#include <fmt/format.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace CoolFramework {

namespace {

// A relative name of plain components only.
bool SafeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || (name.size() > 1 && name[1] == ':'))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t slash = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, slash - start);
        if (part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

bool Within(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty())
            continue; // trailing separator
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

std::string PatchArchive::Extract(const std::string& zipFile, const std::string& targetDirectory) {
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::string message = fmt::format("{}: cannot open archive: {}", zipFile, zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return message;
    }
    std::error_code ec;
    fs::create_directories(targetDirectory, ec);
    const fs::path root = fs::weakly_canonical(targetDirectory, ec);
    if (ec)
        return fmt::format("{}: {}", targetDirectory, ec.message());

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<zip_uint64_t> order;
    zip_int64_t versionIndex = -1;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        const std::string name = raw ? raw : "";
        if (!SafeName(name))
            return fmt::format("{}: entry \"{}\" leads outside {}", zipFile, name, targetDirectory);
        if (name == "version.json")
            versionIndex = i;
        else
            order.push_back(static_cast<zip_uint64_t>(i));
    }
    if (versionIndex >= 0)
        order.push_back(static_cast<zip_uint64_t>(versionIndex));

    std::set<fs::path> checkedDirs;
    std::vector<char> buffer(1 << 18);
    for (const zip_uint64_t index : order) {
        const std::string name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        const fs::path target = root / fs::path(name).lexically_normal();
        const bool isDir = name.back() == '/';
        const fs::path dir = isDir ? target : target.parent_path();
        if (!checkedDirs.count(dir)) {
            fs::create_directories(dir, ec);
            if (ec)
                return fmt::format("{}: cannot create {}: {}", zipFile, dir.string(), ec.message());
            // A link already in the target must not carry the entry elsewhere.
            if (!Within(fs::canonical(dir, ec), root) || ec)
                return fmt::format("{}: entry \"{}\" leads outside {}", zipFile, name, targetDirectory);
            checkedDirs.insert(dir);
        }
        if (isDir)
            continue;

        zip_file_t* in = zip_fopen_index(archive.get(), index, 0);
        if (!in)
            return fmt::format("{}: cannot read entry \"{}\": {}", zipFile, name,
                               zip_strerror(archive.get()));
        const std::string temp = target.string() + ".kpatch-tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            zip_fclose(in);
            return fmt::format("{}: cannot write {}: {}", zipFile, temp, std::strerror(errno));
        }
        std::string failure;
        for (;;) {
            const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
            if (n < 0) {
                failure =
                    fmt::format("{}: entry \"{}\" is damaged: {}", zipFile, name, zip_file_strerror(in));
                break;
            }
            if (n == 0)
                break;
            const char* data = buffer.data();
            size_t left = static_cast<size_t>(n);
            while (left > 0) {
                const ssize_t w = ::write(fd, data, left);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0) {
                    failure = fmt::format("{}: cannot write {}: {}", zipFile, target.string(),
                                          std::strerror(errno));
                    break;
                }
                data += w;
                left -= static_cast<size_t>(w);
            }
            if (!failure.empty())
                break;
        }
        zip_fclose(in);
        if (::close(fd) != 0 && failure.empty())
            failure = fmt::format("{}: cannot write {}: {}", zipFile, target.string(), std::strerror(errno));
        if (failure.empty() && std::rename(temp.c_str(), target.c_str()) != 0)
            failure =
                fmt::format("{}: cannot replace {}: {}", zipFile, target.string(), std::strerror(errno));
        if (!failure.empty()) {
            ::unlink(temp.c_str());
            return failure;
        }
    }
    return "";
}

} // namespace CoolFramework

/*
 * Unpacks a zip archive over a directory in two phases that meet at a journal file. Extract first
 * settles what an earlier run left, checks the names, writes the files to a staging folder and
 * then records their names in the journal. FinishMoves renames them into place from that record
 * alone, so Recover can call it later without the archive. Before the journal exists a failure
 * discards the staging folder; afterwards staging and journal stay for the next Recover. Errors
 * come back as text, with "" for success.
 */
#include "launcher/update/PatchArchive.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace CoolFramework {

namespace {

// A relative name of plain components only.
bool SafeName(const std::string& name) {
    // Beyond absolute names, this refuses backslashes, embedded NULs and a colon in second place,
    // as in "c:x".
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || (name.size() > 1 && name[1] == ':'))
        return false;
    size_t start = 0;
    // The bound includes size() so that the part after the last slash is looked at too: "a/.."
    // gives "a", then "..", and is refused. A name such as "..a" passes, since only a whole
    // component counts.
    while (start <= name.size()) {
        const size_t slash = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, slash - start);
        if (part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

// Compares whole components, so "/data/res2" is not within "/data/res", although its text begins
// the same way. Links are not resolved here; the caller passes canonical paths.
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

// Discarding closes the archive without writing anything back, which suits one opened only for
// reading.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

namespace {

constexpr const char* kStaging = ".kpatch-staging";
constexpr const char* kJournal = ".kpatch-journal";

// A failed zip_open leaves no archive to ask, so the message is built from the bare code. It is
// copied into the string before zip_error_fini releases what ze holds.
std::string OpenError(const std::string& zipFile, int err) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    std::string message = fmt::format("{}: cannot open archive: {}", zipFile, zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return message;
}

// Writes one entry to path; "" or what went wrong. Reading an entry to its end checks
// its size and CRC.
std::string WriteEntry(zip_t* archive, zip_uint64_t index, const std::string& zipFile,
                       const std::string& name, const fs::path& path, std::vector<char>& buffer) {
    zip_file_t* in = zip_fopen_index(archive, index, 0);
    if (!in)
        return fmt::format("{}: cannot read entry \"{}\": {}", zipFile, name, zip_strerror(archive));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        zip_fclose(in);
        return fmt::format("{}: cannot write {}: {}", zipFile, path.string(), std::strerror(errno));
    }
    std::string failure;
    for (;;) {
        // Positive is a byte count, 0 the end of the entry, negative a read error; libzip reports
        // a CRC mismatch here, once the data has been read through.
        const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            failure = fmt::format("{}: entry \"{}\" is damaged: {}", zipFile, name, zip_file_strerror(in));
            break;
        }
        if (n == 0)
            break;
        const char* data = buffer.data();
        size_t left = static_cast<size_t>(n);
        // write may take fewer bytes than it was given, so data and left advance by what was taken
        // and the rest is tried again.
        while (left > 0 && failure.empty()) {
            const ssize_t w = ::write(fd, data, left);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                failure =
                    fmt::format("{}: cannot write {}: {}", zipFile, path.string(), std::strerror(errno));
            else {
                data += w;
                left -= static_cast<size_t>(w);
            }
        }
        if (!failure.empty())
            break;
    }
    zip_fclose(in);
    // Some file systems report a failed write only at close. An earlier failure is kept, as it is
    // nearer the cause.
    if (::close(fd) != 0 && failure.empty())
        failure = fmt::format("{}: cannot write {}: {}", zipFile, path.string(), std::strerror(errno));
    return failure;
}

// Moves the staged files named by the journal into place, in its order (version.json
// last); a name whose staged file is gone was moved already. Then the journal and the
// staging folder go. "" or what went wrong.
std::string FinishMoves(const fs::path& root) {
    // Can be run again after stopping at any move: with moves "a", "b", "version.json" and a stop
    // after "a", the next run skips "a" and renames the other two.
    const fs::path journal = root / kJournal;
    const fs::path staging = root / kStaging;
    std::vector<std::string> moves;
    try {
        std::ifstream in(journal, std::ios::binary);
        moves = nlohmann::json::parse(in).at("moves").get<std::vector<std::string>>();
    } catch (const std::exception& e) {
        // The journal stays in place on this path, and Extract stops on it as well, because it
        // calls Recover first.
        return fmt::format("{}: unreadable ({})", journal.string(), e.what());
    }
    std::error_code ec;
    for (const std::string& name : moves) {
        // The names come from a file on disk, so they pass the same test as archive entries before
        // being joined to root.
        if (!SafeName(name))
            return fmt::format("{}: entry \"{}\" leads outside {}", journal.string(), name, root.string());
        const fs::path from = staging / name;
        // symlink_status looks at the staged name itself and does not follow a link.
        if (!fs::exists(fs::symlink_status(from, ec)))
            continue;
        const fs::path to = root / name;
        // An error here is not tested, because the rename below then fails and reports it.
        fs::create_directories(to.parent_path(), ec);
        if (std::rename(from.c_str(), to.c_str()) != 0)
            return fmt::format("cannot replace {}: {}", to.string(), std::strerror(errno));
    }
    // The journal goes first: if the run ends between these two lines, Recover finds staging
    // without a journal and simply removes it.
    fs::remove(journal, ec);
    fs::remove_all(staging, ec);
    return "";
}

} // namespace

// completed becomes true only when a journal was found and its moves all finished; it stays false
// after an error or when just a staging folder was dropped.
std::string PatchArchive::Recover(const std::string& targetDirectory, bool* completed) {
    if (completed)
        *completed = false;
    std::error_code ec;
    const fs::path root = targetDirectory;
    if (fs::exists(root / kJournal, ec)) {
        const std::string error = FinishMoves(root);
        if (error.empty() && completed)
            *completed = true;
        return error;
    }
    // Staging that never reached its journal: the root was not touched.
    fs::remove_all(root / kStaging, ec);
    return "";
}

std::string PatchArchive::Extract(const std::string& zipFile, const std::string& targetDirectory) {
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!archive)
        return OpenError(zipFile, err);
    std::error_code ec;
    fs::create_directories(targetDirectory, ec);
    // Resolves links in the target path, so that the canonical directories compared with it in
    // Within share the same prefix.
    const fs::path root = fs::weakly_canonical(targetDirectory, ec);
    if (ec)
        return fmt::format("{}: {}", targetDirectory, ec.message());
    // Must come before staging is filled: files from an earlier run would otherwise mix with the
    // new ones or be left unmoved.
    if (std::string error = Recover(root.string()); !error.empty())
        return error;

    // Every name is checked before anything is written.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<zip_uint64_t> order;
    // Keeps "version.json" out of order until the end: entries "version.json", "a", "b" give 1, 2,
    // 0. Only that exact name counts; "sub/version.json" keeps its place.
    zip_int64_t versionIndex = -1;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        const std::string name = raw ? raw : "";
        if (!SafeName(name))
            return fmt::format("{}: entry \"{}\" leads outside {}", zipFile, name, targetDirectory);
        // Such names could collide with the staging folder or the journal, which live in the same
        // root.
        if (name.rfind(".kpatch-", 0) == 0)
            return fmt::format("{}: entry \"{}\" uses a name the unpack keeps for itself", zipFile, name);
        if (name == "version.json")
            versionIndex = i;
        else
            order.push_back(static_cast<zip_uint64_t>(i));
    }
    if (versionIndex >= 0)
        order.push_back(static_cast<zip_uint64_t>(versionIndex));

    // Every entry is written and checked (sizes, CRC) in a staging folder on the same
    // file system; a damaged entry or a full disk ends here, with the root untouched.
    const fs::path staging = root / kStaging;
    // remove_all overwrites ec, so callers format ec.message() into the argument before the call.
    auto failStaging = [&](std::string message) {
        fs::remove_all(staging, ec);
        return message;
    };
    fs::create_directories(staging, ec);
    if (ec)
        return failStaging(fmt::format("{}: cannot create {}: {}", zipFile, staging.string(), ec.message()));
    std::set<fs::path> checkedDirs;
    std::vector<std::string> moves;
    // 256 KiB, allocated once and reused by WriteEntry for each file.
    std::vector<char> buffer(1 << 18);
    for (const zip_uint64_t index : order) {
        const std::string name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        // Brings names to one form, so "a//./b" is staged and journaled as "a/b".
        const std::string relative = fs::path(name).lexically_normal().string();
        const bool isDir = name.back() == '/';
        const fs::path target = root / relative;
        const fs::path dir = isDir ? target : target.parent_path();
        // Files sharing a directory have it created and resolved just once.
        if (!checkedDirs.count(dir)) {
            fs::create_directories(dir, ec);
            if (ec)
                return failStaging(
                    fmt::format("{}: cannot create {}: {}", zipFile, dir.string(), ec.message()));
            // A link already in the target must not carry the entry elsewhere.
            if (!Within(fs::canonical(dir, ec), root) || ec)
                return failStaging(
                    fmt::format("{}: entry \"{}\" leads outside {}", zipFile, name, targetDirectory));
            checkedDirs.insert(dir);
        }
        // A directory entry has been created in the target by now and has no content to stage, so
        // it never enters moves.
        if (isDir)
            continue;
        const fs::path staged = staging / relative;
        fs::create_directories(staged.parent_path(), ec);
        if (ec)
            return failStaging(fmt::format("{}: cannot create {}: {}", zipFile, staged.parent_path().string(),
                                           ec.message()));
        if (std::string failure = WriteEntry(archive.get(), index, zipFile, name, staged, buffer);
            !failure.empty())
            return failStaging(failure);
        moves.push_back(relative);
    }

    // The journal makes the moves complete on the next start if this run is cut short.
    const fs::path journal = root / kJournal;
    {
        const int dirFd = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::syncfs(dirFd); // the staged files are on disk before the journal names them
            ::close(dirFd);
        }
        // Recover looks for the final name only, so a half-written journal under the temporary
        // name does not count as one. The fsync before the rename puts the text on disk first.
        const std::string temp = journal.string() + ".tmp";
        // FinishMoves reads "moves" alone; "archive" just records where the files came from.
        const std::string text = nlohmann::json{{"archive", zipFile}, {"moves", moves}}.dump();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 &&
                             ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                             ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!written || std::rename(temp.c_str(), journal.c_str()) != 0) {
            // Built before unlink, which may change errno.
            const std::string message =
                fmt::format("{}: cannot write {}: {}", zipFile, journal.string(), std::strerror(errno));
            ::unlink(temp.c_str());
            return failStaging(message);
        }
    }
    // No failStaging from here on: if a move fails, the staged files are still needed to finish
    // the job.
    return FinishMoves(root);
}

} // namespace CoolFramework

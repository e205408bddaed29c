/*
 * Applies a patch to a target folder so that an interrupted run can be finished or taken back
 * later. Extract checks an archive's names, file list, conflicts and sizes, then unpacks it into a
 * staging folder inside the target; Install takes files a caller has staged there already. Both
 * then write a journal naming the moves, and from that point SettleJournal either completes the
 * moves or undoes them. Recover runs the same settling on a journal left by an earlier run, or
 * drops staging that has no journal. The journal and staging folder on disk are the shared state,
 * so the order in which they are written and deleted matters. Most helpers return an empty string
 * for success and a message for failure.
 */
#include "launcher/update/PatchArchive.h"

#include "engine/core/JsonReader.h"
#include "launcher/update/CoolTool.h"
#include "launcher/update/PatchFileList.h"
#include "launcher/update/PatchSignature.h"
#include "launcher/update/VersionRollback.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace CoolFramework {

namespace {

// A relative name of plain components only.
bool SafeName(const std::string& name) {
    // An empty name, an absolute one, and one with a backslash, an embedded NUL or a colon as its
    // second character ("C:x") are refused before the components are looked at.
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || (name.size() > 1 && name[1] == ':'))
        return false;
    // Walks the parts between slashes and refuses only a part that is exactly "..": "a/../b" fails
    // at its second part, while "a..b/c" passes. Empty and "." parts also pass, so callers
    // normalise the name before comparing it.
    size_t start = 0;
    while (start <= name.size()) {
        const size_t slash = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, slash - start);
        if (part == "..")
            return false;
        // With no further slash, slash equals name.size(), so start becomes size + 1 and the loop
        // ends. A name ending in "/" gets one more pass with an empty part.
        start = slash + 1;
    }
    return true;
}

// Compares whole components, so "/data/app2" is not within "/data/app" although the text begins
// the same. It resolves neither links nor "..", so both paths must be canonical already.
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

// Lets a unique_ptr own the archive handle. zip_discard closes without writing anything back,
// which suits an archive opened read-only and has no failure to report.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

namespace {

// The staging folder lies inside the target so that moving a file out of it is a rename on one
// file system and not a copy. Extract and Install refuse entries whose names begin with
// ".kpatch-", which keeps patch content off both of these paths.
constexpr const char* kStaging = ".kpatch-staging";
constexpr const char* kJournal = ".kpatch-journal";

// A failed zip_open leaves no archive handle to ask, only an error code, so a zip_error_t is built
// from it. The message is copied before zip_error_fini because the text belongs to that object.
std::string OpenError(const std::string& zipFile, int err) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    std::string message = fmt::format("{}: cannot open archive: {}", zipFile, zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return message;
}

// Writes one entry to path; "" or what went wrong. Reading an entry to its end checks
// its size and CRC. With digest, its SHA-256 is taken on the way.
std::string WriteEntry(zip_t* archive, zip_uint64_t index, const std::string& zipFile,
                       const std::string& name, const fs::path& path, std::vector<char>& buffer,
                       std::string* digest = nullptr) {
    // The context exists only when a digest is asked for, so below a null sha simply means that no
    // digest is taken.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> sha(digest ? EVP_MD_CTX_new() : nullptr,
                                                                EVP_MD_CTX_free);
    if (digest && (!sha || EVP_DigestInit_ex(sha.get(), EVP_sha256(), nullptr) != 1))
        return "SHA-256 is not available";
    zip_file_t* in = zip_fopen_index(archive, index, 0);
    if (!in)
        return fmt::format("{}: cannot read entry \"{}\": {}", zipFile, name, zip_strerror(archive));
    // O_TRUNC makes a second entry with the same normalised name replace the one staged before it;
    // Extract relies on this when it lists such a name once.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        zip_fclose(in);
        return fmt::format("{}: cannot write {}: {}", zipFile, path.string(), std::strerror(errno));
    }
    std::string failure;
    // Runs until zip_fread returns 0 and not merely until the declared size is reached, because
    // libzip reports a CRC mismatch as an error at the end of the data.
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            failure = fmt::format("{}: entry \"{}\" is damaged: {}", zipFile, name, zip_file_strerror(in));
            break;
        }
        if (n == 0)
            break;
        if (sha)
            EVP_DigestUpdate(sha.get(), buffer.data(), static_cast<size_t>(n));
        const char* data = buffer.data();
        size_t left = static_cast<size_t>(n);
        // write may take fewer bytes than offered: if it takes 100000 of 262144, data moves on by
        // 100000 and 162144 are left for the next pass. An interrupted call is repeated with
        // nothing lost.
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
    // Some file systems report a failed write only at close, so its result counts too, but it does
    // not hide an earlier failure.
    if (::close(fd) != 0 && failure.empty())
        failure = fmt::format("{}: cannot write {}: {}", zipFile, path.string(), std::strerror(errno));
    // The digest is set only when the whole entry was read and written, so after a failure the
    // caller's string is unchanged.
    if (sha && failure.empty()) {
        unsigned char bytes[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(sha.get(), bytes, &length);
        *digest = CoolTool::HexOf(bytes, length);
    }
    return failure;
}

// A small entry read whole into text; "" or what went wrong.
std::string ReadEntryText(zip_t* archive, zip_uint64_t index, const std::string& zipFile, size_t limit,
                          std::string& text) {
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    zip_stat_t st;
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return fmt::format("{}: cannot read entry \"{}\": {}", zipFile, name, zip_strerror(archive));
    // The declared size is compared with the limit before the buffer is allocated, so an entry
    // claiming a huge size costs no memory.
    if (st.size > limit)
        return fmt::format("{}: entry \"{}\" is longer than {} bytes", zipFile, name, limit);
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in(zip_fopen_index(archive, index, 0), zip_fclose);
    if (!in)
        return fmt::format("{}: cannot read entry \"{}\": {}", zipFile, name, zip_strerror(archive));
    text.assign(static_cast<size_t>(st.size), '\0');
    // A failed read gives -1 and a truncated entry gives fewer bytes than declared; the one
    // comparison catches both.
    const zip_int64_t n = zip_fread(in.get(), text.data(), text.size());
    if (n != static_cast<zip_int64_t>(text.size()))
        return fmt::format("{}: entry \"{}\" is damaged", zipFile, name);
    return "";
}

// Writes bytes to a new file; "" or what went wrong.
std::string WriteBytes(const fs::path& path, const std::string& bytes) {
    // Meant for small texts such as the file list: it makes a single write call and treats a
    // partial write as a failure instead of continuing it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fmt::format("cannot write {}: {}", path.string(), std::strerror(errno));
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close may overwrite errno, so the value left by write is saved first. The message uses the
    // saved value if write failed and the current one if only close did.
    const int saved = errno;
    if (::close(fd) != 0 || !written)
        return fmt::format("cannot write {}: {}", path.string(), std::strerror(written ? errno : saved));
    return "";
}

// The journal as read back from disk. Names are relative to the target, and the same name is used
// under fresh, under aside and in the target itself, so where a file currently lies shows how far
// its move got.
struct Journal {
    std::vector<std::string> moves;   // files, in the order they are moved
    std::vector<std::string> folders; // folders the patch adds, parents first
    std::vector<std::string> removed; // files the patch removes (they go aside)
    std::string assemblyName, assemblyDigest;
    std::string version, previous; // after and before the patch, as version.json says
    bool keptAside = false;        // the replaced files were moved aside and can be put back
    fs::path fresh, aside;         // staged new files; the files they replace
};

// Fills j from the journal file. Only "moves" must be present; the other keys fall back to empty
// or false. An error leaves the journal where it is, since nothing can be finished or undone
// without knowing its content.
std::string ReadJournal(const fs::path& root, Journal& j) {
    const fs::path journal = root / kJournal;
    try {
        std::ifstream in(journal, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto json = engine::ReadJson(text);
        j.moves = json.at("moves").get<std::vector<std::string>>();
        j.folders = json.value("folders", std::vector<std::string>());
        j.removed = json.value("removed", std::vector<std::string>());
        j.assemblyName = json.value("assemblyName", "");
        j.assemblyDigest = json.value("assemblyDigest", "");
        j.version = json.value("version", "");
        j.previous = json.value("previous", "");
        // A journal without "aside" staged its files at the top of the staging folder and
        // replaced nothing it could put back.
        j.keptAside = json.value("aside", false);
        j.fresh = j.keptAside ? root / kStaging / "new" : root / kStaging;
        j.aside = root / kStaging / "old";
    } catch (const std::exception& e) {
        return fmt::format("{}: unreadable ({})", journal.string(), e.what());
    }
    // The names are checked again here, not only when the journal was written, because they come
    // from a file on disk and are joined to root for renames and deletions.
    for (const auto& name : j.moves)
        if (!SafeName(name))
            return fmt::format("{}: entry \"{}\" leads outside {}", journal.string(), name, root.string());
    for (const auto& name : j.folders)
        if (!SafeName(name))
            return fmt::format("{}: folder \"{}\" leads outside {}", journal.string(), name, root.string());
    // A removal is accepted only from a journal that keeps files aside; otherwise UndoMoves would
    // drop the staging folder and the removed file with it.
    for (const auto& name : j.removed)
        if (!SafeName(name) || !j.keptAside)
            return fmt::format("{}: removal \"{}\" cannot be kept aside", journal.string(), name);
    return "";
}

// Looks at the path itself without following a link, so a dangling link counts as present and gets
// moved aside like a file. A path whose status cannot be read counts as absent.
bool Present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Reads errno, so it has to be called directly after the failing rename, before another call can
// change it.
std::string RenameError(const fs::path& from, const fs::path& to) {
    return fmt::format("cannot move {} to {}: {}", from.string(), to.string(), std::strerror(errno));
}

// The journal goes first. If the run stops between the two lines, Recover finds staging without a
// journal and just deletes it; the other way round it would find a journal whose staged and
// replaced files are gone.
void DropJournal(const fs::path& root) {
    std::error_code ec;
    fs::remove(root / kJournal, ec);
    fs::remove_all(root / kStaging, ec);
}

// Makes the journal's moves, in its order (version.json last); a file already moved is
// passed over. The file a move replaces goes aside first. Once all are in place the new
// assembly is trusted, the replaced files are kept as the previous version for a
// rollback, then the journal goes. "" or what went wrong (nothing is undone here).
std::string FinishMoves(const fs::path& root, const Journal& j) {
    std::error_code ec;
    // Removals first: a removed file may make room for a folder the patch adds.
    for (const std::string& name : j.removed) {
        // A removal already made is recognised by its copy in aside. The path may be present again
        // by then, as when the file "mods" was removed and a folder "mods" created in its place;
        // that folder must not be moved aside on a second run.
        const fs::path from = root / name;
        const fs::path aside = j.aside / name;
        if (!Present(from) || Present(aside))
            continue;
        // An error here is not looked at, because the rename below then fails and reports it.
        fs::create_directories(aside.parent_path(), ec);
        if (std::rename(from.c_str(), aside.c_str()) != 0)
            return RenameError(from, aside);
    }
    for (const std::string& folder : j.folders) {
        // create_directory makes one level only, which is why the journal lists parents first. A
        // folder that already exists is not an error, so a repeated run passes through.
        fs::create_directory(root / folder, ec);
        if (ec)
            return fmt::format("cannot create {}: {}", (root / folder).string(), ec.message());
    }
    for (const std::string& name : j.moves) {
        // The staged copy is the record of progress: if it is gone, the move was made. Take a.dat
        // replaced by a patch: old a.dat goes to old/a.dat, then new/a.dat goes to a.dat. A run
        // cut between the two finds new/a.dat but no a.dat, and makes only the second rename.
        const fs::path from = j.fresh / name;
        if (!Present(from))
            continue;
        const fs::path to = root / name;
        if (fs::is_directory(fs::symlink_status(to, ec)))
            return fmt::format("entry \"{}\" is a file but {} is a folder", name, to.string());
        const fs::path aside = j.aside / name;
        // A copy already in aside is not overwritten, since it is the file from before the patch
        // and the one UndoMoves puts back.
        if (Present(to) && !Present(aside)) {
            fs::create_directories(aside.parent_path(), ec);
            if (std::rename(to.c_str(), aside.c_str()) != 0)
                return RenameError(to, aside);
        }
        if (std::rename(from.c_str(), to.c_str()) != 0)
            return RenameError(from, to);
    }
    // Comes after all the moves, so the digest is registered only for an assembly that is in
    // place. An exception becomes an error message here, and SettleJournal then undoes the moves.
    if (!j.assemblyDigest.empty()) {
        try {
            PatchSignature::TrustAssembly(root.string() + "/", j.assemblyName, j.assemblyDigest);
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    if (j.keptAside) {
        VersionRollback::Record kept{.version = j.version,
                                     .previous = j.previous,
                                     .replaced = {},
                                     .added = {},
                                     .removed = {},
                                     .folders = j.folders,
                                     .assemblyName = j.assemblyName,
                                     .assemblyDigest = j.assemblyDigest};
        // Whether a move replaced something is read from aside. With moves a.dat, b.dat and
        // version.json, and old copies of a.dat and version.json, replaced gets those two and
        // added gets b.dat. A rollback needs the split, as the first kind is put back and the
        // second deleted.
        for (const std::string& name : j.moves)
            (Present(j.aside / name) ? kept.replaced : kept.added).push_back(name);
        // A listed removal that found no file in the target has no copy aside, so it is left out
        // of the record.
        for (const std::string& name : j.removed)
            if (Present(j.aside / name))
                kept.removed.push_back(name);
        // Has to run before DropJournal, which deletes the staging folder and whatever still lies
        // in its "old" part.
        VersionRollback::Keep(root.string(), (root / kStaging).string(), kept);
    }
    DropJournal(root);
    return "";
}

// Puts back every file the journal's moves replaced and removes what they added, files
// and folders, then the journal goes. "" or what went wrong (the journal stays).
std::string UndoMoves(const fs::path& root, const Journal& j) {
    std::error_code ec;
    if (!j.keptAside) {
        // Nothing to put back: the moved files stay (the root keeps its old version.json,
        // so the same patch is listed again) and the rest is dropped.
        DropJournal(root);
        return "";
    }
    // Handles three cases for each name. With a copy aside, the old file is renamed over whatever
    // is there now. With neither an aside nor a staged copy, the file was added by the patch and
    // is deleted. With only the staged copy, the move was not made and the target is left alone.
    for (auto it = j.moves.rbegin(); it != j.moves.rend(); ++it) {
        const fs::path to = root / *it;
        const fs::path aside = j.aside / *it;
        if (Present(aside)) {
            if (std::rename(aside.c_str(), to.c_str()) != 0)
                return RenameError(aside, to);
        } else if (!Present(j.fresh / *it) && !fs::is_directory(fs::symlink_status(to, ec))) {
            // Moved in, replacing nothing: the patch's own file.
            fs::remove(to, ec);
            if (ec)
                return fmt::format("cannot remove {}: {}", to.string(), ec.message());
        }
    }
    // Goes backwards so that children are removed before their parents. The files the patch added
    // are gone by now, so its folders are empty unless something else was put in them.
    for (auto it = j.folders.rbegin(); it != j.folders.rend(); ++it)
        fs::remove(root / *it, ec); // only when empty: nothing else is taken with it
    // Comes after the folders are removed, because a folder the patch added may occupy the path of
    // a removed file. If that folder is still there, the rename fails and the journal stays.
    for (auto it = j.removed.rbegin(); it != j.removed.rend(); ++it) {
        const fs::path aside = j.aside / *it;
        const fs::path to = root / *it;
        if (Present(aside) && std::rename(aside.c_str(), to.c_str()) != 0)
            return RenameError(aside, to);
    }
    DropJournal(root);
    return "";
}

// Finishes the journal's moves or, when that cannot be done, undoes them. "" when either
// was done (undoneWhy: why the moves were undone).
std::string SettleJournal(const fs::path& root, std::string* undoneWhy) {
    // Shared by Recover, Extract and Install, so an interrupted patch is settled by the same steps
    // as a fresh one.
    Journal j;
    if (std::string error = ReadJournal(root, j); !error.empty())
        return error;
    // A failure in FinishMoves can leave some files moved and others not. UndoMoves works from
    // what is on disk, so it needs no account of where FinishMoves stopped.
    const std::string why = FinishMoves(root, j);
    if (why.empty())
        return "";
    if (std::string error = UndoMoves(root, j); !error.empty())
        return why + "; undoing it failed: " + error;
    // The function returns "" for an undone patch as well as for a finished one. A caller that has
    // to tell them apart must pass undoneWhy and test whether it was filled.
    if (undoneWhy)
        *undoneWhy = why;
    return "";
}

// Writes the journal of staged moves once the staged files are on disk; "" or what went
// wrong, led by label.
std::string WriteJournal(const fs::path& root, const std::string& label,
                         const std::vector<std::string>& moves, const std::vector<std::string>& removed,
                         const std::vector<std::string>& added, const std::string& assemblyName,
                         const std::string& assemblyDigest) {
    const fs::path staging = root / kStaging;
    const fs::path journal = root / kJournal;
    // syncfs flushes the whole file system holding the staging folder, which covers every staged
    // file without opening each one.
    const int dirFd = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::syncfs(dirFd); // the staged files are on disk before the journal names them
        ::close(dirFd);
    }
    // The journal is written under a temporary name and renamed, so under its real name it is
    // either complete or absent. Recover looks only for the real name; a leftover .tmp file does
    // not count as a journal.
    const std::string temp = journal.string() + ".tmp";
    // A missing or unreadable version.json gives "" and does not stop the patch, since the version
    // is only recorded here.
    auto versionIn = [](const fs::path& file) {
        std::error_code missing;
        if (!fs::exists(file, missing))
            return std::string();
        try {
            std::ifstream in(file, std::ios::binary);
            return engine::ReadJson(std::string(std::istreambuf_iterator<char>(in), {}))
                .at("version")
                .get<std::string>();
        } catch (const std::exception&) {
            return std::string();
        }
    };
    // Both versions have to be read now: the moves will take version.json out of staging and
    // replace the one in the root.
    nlohmann::json record{{"archive", label},
                          {"version", versionIn(staging / "new" / "version.json")},
                          {"previous", versionIn(root / "version.json")},
                          {"aside", true},
                          {"moves", moves},
                          {"folders", added},
                          {"assemblyName", assemblyDigest.empty() ? "" : assemblyName},
                          {"assemblyDigest", assemblyDigest}};
    // The key is written only when something is removed; ReadJournal takes its absence as an empty
    // list.
    if (!removed.empty())
        record["removed"] = removed;
    const std::string text = record.dump();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // fsync comes before the rename, so that a crash cannot leave the final name pointing at
    // content that never reached the disk.
    const bool written = fd >= 0 &&
                         ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!written || std::rename(temp.c_str(), journal.c_str()) != 0) {
        const std::string message =
            fmt::format("{}: cannot write {}: {}", label, journal.string(), std::strerror(errno));
        ::unlink(temp.c_str());
        return message;
    }
    return "";
}

// The nearest part of path that exists.
fs::path Existing(fs::path path) {
    // Climbs one parent at a time: for root/a/b/c with only root/a on disk it gives root/a. A
    // dangling link counts as existing, so the climb stops at the link and does not skip past it.
    // The last condition ends the loop at "/", which is its own parent.
    std::error_code ec;
    while (!path.empty() && !fs::exists(fs::symlink_status(path, ec)) && path.has_parent_path() &&
           path.parent_path() != path)
        path = path.parent_path();
    return path;
}

// Refuses an archive whose entries declare more than the limits allow or than the
// target's file system has free. "" or why.
std::string CheckSizes(zip_t* archive, const std::string& zipFile, const std::vector<zip_uint64_t>& order,
                       const std::vector<std::pair<std::string, std::string>>& kept, const fs::path& root,
                       const ExtractLimits& limits) {
    // Adds up the sizes the archive declares, before anything is unpacked.
    uint64_t unpacked = 0;
    for (const zip_uint64_t index : order) {
        zip_stat_t st;
        if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return fmt::format("{}: cannot read the size of entry {}: {}", zipFile, index,
                               zip_strerror(archive));
        // Written as a subtraction so that the sum cannot overflow. With a limit of 100, 70
        // counted so far and an entry of 40, 70 > 100 - 40 refuses it without forming 110. The
        // first condition keeps the subtraction from going below zero.
        if (st.size > limits.maxUnpacked || unpacked > limits.maxUnpacked - st.size)
            return fmt::format("{}: its entries unpack to more than {} bytes, the most a patch may", zipFile,
                               limits.maxUnpacked);
        unpacked += st.size;
    }
    // The file list and signature are written to staging as well, so they count towards the ratio
    // and the free space below.
    for (const auto& [name, bytes] : kept)
        unpacked += bytes.size();
    std::error_code ec;
    const uint64_t archiveBytes = fs::file_size(zipFile, ec);
    // The ratio is checked only above ratioFloor, so small, well-compressed patches pass. The
    // division is whole-number: with maxRatio 100 and an archive of 1000 bytes, 99999 bytes give
    // 99 and pass, while 100000 give 100 and are refused. The max avoids dividing by zero.
    if (!ec && unpacked > limits.ratioFloor &&
        unpacked / std::max<uint64_t>(archiveBytes, 1) >= limits.maxRatio)
        return fmt::format(
            "{}: its entries unpack to {} bytes from {}, more than {} times the archive's size", zipFile,
            unpacked, archiveBytes, limits.maxRatio);
    const fs::space_info space = fs::space(root, ec);
    // Adds a sixteenth to the unpacked size besides the fixed spare: 160 MB of entries need 170 MB
    // plus spareBytes. If the free space cannot be read, this check is skipped.
    const uint64_t needed = unpacked + unpacked / 16 + limits.spareBytes;
    if (!ec && space.available < needed)
        return fmt::format(
            "{}: its entries unpack to {} bytes, but {} has {} bytes free (a patch leaves {} spare)", zipFile,
            unpacked, root.string(), space.available, needed - unpacked);
    return "";
}

// Every folder above (and including) folder, as relative names.
void AddFolders(fs::path folder, std::set<std::string>& folders) {
    // "a/b/c/" adds "a/b/c", "a/b" and "a". The trailing slash is cut so that a folder entry and
    // the parent of a file give the same text, which the set then holds once.
    for (; !folder.empty() && folder.string() != "." && folder.string() != "/";
         folder = folder.parent_path()) {
        std::string f = folder.string();
        if (!f.empty() && f.back() == '/')
            f.pop_back();
        if (!f.empty())
            folders.insert(f);
    }
}

// Reads the archive's file list and, with a key, checks it: signed by the key, of the
// version the archive brings, naming exactly its files. kept gets the files the unpack
// keeps of it in the target. "" or why the archive is refused.
std::string CheckFileList(zip_t* archive, const std::string& zipFile, const std::vector<zip_uint64_t>& order,
                          zip_int64_t versionIndex, zip_int64_t listIndex, zip_int64_t signatureIndex,
                          const std::string& publicKey, PatchFileList::FileList& list,
                          std::vector<std::pair<std::string, std::string>>& kept) {
    // A list is optional without a key and required with one.
    if (listIndex < 0) {
        if (publicKey.empty())
            return "";
        return fmt::format("{}: carries no file list signed by the publisher ({})", zipFile,
                           PatchFileList::kListEntry);
    }
    std::string text, signature;
    if (std::string error = ReadEntryText(archive, static_cast<zip_uint64_t>(listIndex), zipFile,
                                          PatchFileList::kMaxListBytes, text);
        !error.empty())
        return error;
    // The signature is read even when there is no key to check it with, because it is kept in the
    // target beside the list.
    if (signatureIndex >= 0) {
        if (std::string error = ReadEntryText(archive, static_cast<zip_uint64_t>(signatureIndex), zipFile,
                                              PatchSignature::kMaxSignatureFile, signature);
            !error.empty())
            return error;
    } else if (!publicKey.empty()) {
        return fmt::format("{}: the file list has no signature ({})", zipFile,
                           PatchFileList::kSignatureEntry);
    }
    // Without a key the list is only parsed; with one it is also verified against the signature.
    // Either way a thrown error becomes the reason for refusing the archive.
    try {
        list = publicKey.empty() ? PatchFileList::FromJson(text)
                                 : PatchFileList::Verify(publicKey, text, signature);
    } catch (const std::exception& e) {
        return fmt::format("{}: {}", zipFile, e.what());
    }
    // Stays empty when the archive has no version.json, and then the list must have an empty
    // version as well. The comparison ties the list to this archive, so a list made for another
    // version is refused even if its signature is valid.
    std::string version;
    if (versionIndex >= 0) {
        std::string versionText;
        if (std::string error = ReadEntryText(archive, static_cast<zip_uint64_t>(versionIndex), zipFile,
                                              1 << 16, versionText);
            !error.empty())
            return error;
        try {
            version = engine::ReadJson(versionText).at("version").get<std::string>();
        } catch (const std::exception& e) {
            return fmt::format("{}: version.json is unreadable ({})", zipFile, e.what());
        }
    }
    if (list.version != version)
        return fmt::format("{}: the file list is of version {} but the archive brings version \"{}\"",
                           zipFile, list.version, version);
    // The names are compared in both directions, so neither an extra entry nor a missing one
    // passes. Folder entries are left out. The list and signature entries are not in order, so a
    // list that named itself would be refused as well.
    if (!publicKey.empty()) {
        std::set<std::string> names;
        for (const zip_uint64_t index : order) {
            const std::string name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
            if (name.back() != '/')
                names.insert(fs::path(name).lexically_normal().string());
        }
        for (const auto& name : names)
            if (!list.files.count(name))
                return fmt::format("{}: entry \"{}\" is not in the publisher's file list", zipFile, name);
        for (const auto& [name, digest] : list.files)
            if (!names.count(name))
                return fmt::format("{}: the publisher's file list names \"{}\", which the archive lacks",
                                   zipFile, name);
    }
    // The text is kept byte for byte as it was read, not written anew from the parsed list, so the
    // signature still matches it.
    kept = {{PatchFileList::KeptListName(list.version), text}};
    if (!signature.empty())
        kept.emplace_back(PatchFileList::KeptSignatureName(list.version), signature);
    return "";
}

} // namespace

// To be called before the target is used or new files are staged, since it deletes staging that
// has no journal. An empty result means the target is settled; recovered then tells whether a
// patch was completed, undone, or neither because no journal was found. On an error the journal
// stays.
std::string PatchArchive::Recover(const std::string& targetDirectory, Recovered* recovered) {
    Recovered local;
    Recovered& r = recovered ? *recovered : local;
    r = Recovered();
    std::error_code ec;
    const fs::path root = targetDirectory;
    if (fs::exists(root / kJournal, ec)) {
        const std::string error = SettleJournal(root, &r.why);
        if (!error.empty())
            return error;
        // SettleJournal succeeded, so a reason in why can only mean that the moves were undone.
        r.undone = !r.why.empty();
        r.completed = !r.undone;
        return "";
    }
    // Staging that never reached its journal: the root was not touched.
    fs::remove_all(root / kStaging, ec);
    return "";
}

// Everything up to CheckSizes only reads the archive and the target, apart from creating the
// target folder and settling an earlier run. Writing then stays within staging until the journal
// exists. A non-empty result means the patch was not fully applied, though the target may have
// been restored. With a non-empty publicKey, each file must also match the digest in the signed
// list.
std::string PatchArchive::Extract(const std::string& zipFile, const std::string& targetDirectory,
                                  const std::string& assemblyName, const std::string& publicKey,
                                  const ExtractLimits& limits) {
    int err = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's headers with each other on opening and
    // refuse an inconsistent file.
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!archive)
        return OpenError(zipFile, err);
    std::error_code ec;
    fs::create_directories(targetDirectory, ec);
    // The folder is created first and then resolved, because Within compares resolved folder paths
    // with root component by component; a link left in root would make them differ.
    const fs::path root = fs::weakly_canonical(targetDirectory, ec);
    if (ec)
        return fmt::format("{}: {}", targetDirectory, ec.message());
    // An earlier run's journal must be settled before staging is filled again, or its moves would
    // pick up files from this archive.
    if (std::string error = Recover(root.string()); !error.empty())
        return error;

    // Every name is checked before anything is written.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<zip_uint64_t> order;
    zip_int64_t versionIndex = -1, listIndex = -1, listSignatureIndex = -1;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // An entry whose name cannot be read becomes "", which SafeName refuses; the later loops
        // can therefore use zip_get_name without a null check.
        const std::string name = raw ? raw : "";
        if (!SafeName(name))
            return fmt::format("{}: entry \"{}\" leads outside {}", zipFile, name, targetDirectory);
        // The first list and the first signature are set aside and not unpacked under their own
        // names. A second entry of the same name goes through the checks below like an ordinary
        // one.
        if (name == PatchFileList::kListEntry && listIndex < 0) {
            listIndex = i;
            continue;
        }
        if (name == PatchFileList::kSignatureEntry && listSignatureIndex < 0) {
            listSignatureIndex = i;
            continue;
        }
        if (name.rfind(".kpatch-", 0) == 0)
            return fmt::format("{}: entry \"{}\" uses a name the unpack keeps for itself", zipFile, name);
        // version.json is held back and appended at the end, so it is also moved last. Until the
        // other files are in place, the target does not show the new version.
        if (name == "version.json")
            versionIndex = i;
        else
            order.push_back(static_cast<zip_uint64_t>(i));
    }
    if (versionIndex >= 0)
        order.push_back(static_cast<zip_uint64_t>(versionIndex));
    PatchFileList::FileList list;
    std::vector<std::pair<std::string, std::string>> kept; // the list's own files: name, bytes
    if (std::string error = CheckFileList(archive.get(), zipFile, order, versionIndex, listIndex,
                                          listSignatureIndex, publicKey, list, kept);
        !error.empty())
        return error;
    const bool checkDigests = !publicKey.empty();

    // Files and folders must not meet each other, in the archive or in the target: a
    // move that found a folder in its place could not be made.
    std::set<std::string> files, folders;
    for (const zip_uint64_t index : order) {
        const std::string name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        // Normalising turns "./a" and "a//b" into "a" and "a/b", so that different spellings of
        // one path meet in the sets below.
        const std::string relative = fs::path(name).lexically_normal().string();
        const bool isDir = name.back() == '/';
        fs::path folder = isDir ? fs::path(relative) : fs::path(relative).parent_path();
        if (!isDir)
            files.insert(relative);
        AddFolders(folder, folders);
    }
    for (const auto& [name, bytes] : kept) {
        files.insert(name);
        AddFolders(fs::path(name).parent_path(), folders);
    }
    // Entries "lib" and "lib/x.so" put "lib" into both sets and are refused, since one path cannot
    // be a file and a folder at once.
    for (const std::string& f : files) {
        if (folders.count(f))
            return fmt::format("{}: entry \"{}\" is both a file and a folder", zipFile, f);
        if (fs::is_directory(fs::symlink_status(root / f, ec)))
            return fmt::format("{}: entry \"{}\" is a file but {} is a folder", zipFile, f,
                               (root / f).string());
    }
    std::vector<std::string> added; // folders, parents first
    for (const std::string& f : folders) {
        const fs::path path = root / f;
        // status follows links, so a link to a folder passes as a folder here; the check on the
        // resolved path below then decides whether it stays inside the target.
        const auto status = fs::status(path, ec);
        if (fs::exists(status) && !fs::is_directory(status))
            return fmt::format("{}: entry \"{}\" needs a folder where {} is a file", zipFile, f + "/",
                               path.string());
        // A link already in the target must not carry an entry elsewhere.
        if (!Within(fs::weakly_canonical(Existing(path), ec), root) || ec)
            return fmt::format("{}: entry \"{}\" leads outside {}", zipFile, f + "/", targetDirectory);
        // Only folders that are missing now are listed, so that an undo does not remove one the
        // target already had.
        if (!fs::exists(status))
            added.push_back(f);
    }
    // Sorts by the number of slashes, then by name: "b" comes before "a/c". FinishMoves creates
    // the folders in this order and UndoMoves removes them in reverse.
    std::sort(added.begin(), added.end(), [](const std::string& a, const std::string& b) {
        const auto depth = [](const std::string& s) { return std::count(s.begin(), s.end(), '/'); };
        return depth(a) != depth(b) ? depth(a) < depth(b) : a < b;
    });

    if (std::string error = CheckSizes(archive.get(), zipFile, order, kept, root, limits); !error.empty())
        return error;

    // Every entry is written and checked (sizes, CRC) in a staging folder on the same
    // file system; a damaged entry or a full disk ends here, with the root untouched.
    const fs::path staging = root / kStaging;
    const fs::path fresh = staging / "new";
    // For failures before the journal exists, when deleting staging is all the cleaning up needed.
    // After that, staging may hold the only copy of a replaced file and is left to SettleJournal.
    auto failStaging = [&](std::string message) {
        fs::remove_all(staging, ec);
        return message;
    };
    fs::create_directories(fresh, ec);
    if (ec)
        return failStaging(fmt::format("{}: cannot create {}: {}", zipFile, fresh.string(), ec.message()));
    std::vector<std::string> moves;
    for (const auto& [name, bytes] : kept) {
        const fs::path staged = fresh / name;
        fs::create_directories(staged.parent_path(), ec);
        if (std::string failure = WriteBytes(staged, bytes); !failure.empty())
            return failStaging(fmt::format("{}: {}", zipFile, failure));
        moves.push_back(name);
    }
    std::string assemblyDigest;
    std::vector<char> buffer(1 << 18);
    for (const zip_uint64_t index : order) {
        const std::string name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        // Folder entries need no staging: the missing ones are in added, so even an empty folder
        // is created by FinishMoves.
        if (name.back() == '/')
            continue;
        const std::string relative = fs::path(name).lexically_normal().string();
        const fs::path staged = fresh / relative;
        fs::create_directories(staged.parent_path(), ec);
        if (ec)
            return failStaging(fmt::format("{}: cannot create {}: {}", zipFile, staged.parent_path().string(),
                                           ec.message()));
        std::string digest;
        if (std::string failure = WriteEntry(archive.get(), index, zipFile, name, staged, buffer,
                                             checkDigests ? &digest : nullptr);
            !failure.empty())
            return failStaging(failure);
        // at() finds the name because CheckFileList has already refused an archive with a file
        // that is not in the list.
        if (checkDigests && list.files.at(relative) != digest)
            return failStaging(
                fmt::format("{}: entry \"{}\" does not match the publisher's file list", zipFile, name));
        // Two entries such as "a" and "./a" share one staged file, which holds the later content,
        // so the move is listed once.
        if (std::find(moves.begin(), moves.end(), relative) == moves.end())
            moves.push_back(relative);
        // The digest is taken from the staged copy and stored in the journal, so a later start can
        // finish the job without the archive.
        if (!assemblyName.empty() && relative == assemblyName) {
            try {
                assemblyDigest = PatchSignature::ArchiveDigest(staged.string());
            } catch (const std::exception& e) {
                return failStaging(e.what());
            }
        }
    }

    // The journal lets the next start finish or undo the moves if this run is cut short.
    if (std::string error = WriteJournal(root, zipFile, moves, {}, added, assemblyName, assemblyDigest);
        !error.empty())
        return failStaging(error);
    // The two failures differ. An error means the moves were neither finished nor undone and the
    // journal is still there for Recover; a reason in undone means they were taken back.
    std::string undone;
    if (std::string error = SettleJournal(root, &undone); !error.empty())
        return fmt::format("{}: {}", zipFile, error);
    if (!undone.empty())
        return fmt::format("{}: {}; the unpack was undone", zipFile, undone);
    return "";
}

// Where a caller puts files for Install, each under its relative name. Recover may delete this
// folder, so it has to run before the files are written.
std::string PatchArchive::StagingFolder(const std::string& targetDirectory) {
    return (fs::path(targetDirectory) / kStaging / "new").string();
}

// Does for files already staged what Extract does after unpacking. It neither calls Recover nor
// checks sizes or digests, so those are up to the caller. Each name in staged.files must already
// lie in the staging folder, because FinishMoves takes a missing staged file for one already
// moved. A refusal before the journal is written deletes the staged files.
std::string PatchArchive::Install(const std::string& label, const std::string& targetDirectory,
                                  const Staged& staged) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(targetDirectory, ec);
    const fs::path staging = root / kStaging;
    auto fail = [&](std::string message) {
        fs::remove_all(staging, ec);
        return message;
    };
    if (ec)
        return fail(fmt::format("{}: {}: {}", label, targetDirectory, ec.message()));
    const std::set<std::string> removed(staged.removed.begin(), staged.removed.end());
    std::set<std::string> folders;
    for (const std::string& name : staged.files) {
        if (!SafeName(name) || name.rfind(".kpatch-", 0) == 0)
            return fail(fmt::format("{}: entry \"{}\" leads outside {}", label, name, targetDirectory));
        // A name may be written or removed, not both; a plain replacement belongs in files alone,
        // as the old file goes aside anyway.
        if (removed.count(name))
            return fail(fmt::format("{}: entry \"{}\" is both written and removed", label, name));
        if (fs::is_directory(fs::symlink_status(root / name, ec)))
            return fail(fmt::format("{}: entry \"{}\" is a file but {} is a folder", label, name,
                                    (root / name).string()));
        // The names are relative, so climbing by parent_path ends at an empty path: "a/b/c.txt"
        // adds "a/b" and "a".
        for (fs::path f = fs::path(name).parent_path(); !f.empty(); f = f.parent_path())
            folders.insert(f.string());
    }
    // The file list goes with the moves, staged here as Extract stages an archive's.
    std::vector<std::string> lists;
    // The signature is kept only together with a list, as it means nothing without the text it
    // signs.
    if (!staged.listText.empty()) {
        lists.push_back(PatchFileList::KeptListName(staged.listVersion));
        if (!staged.listSignature.empty())
            lists.push_back(PatchFileList::KeptSignatureName(staged.listVersion));
        const fs::path fresh = staging / "new";
        for (const std::string& name : lists) {
            if (!SafeName(name) || fs::is_directory(fs::symlink_status(root / name, ec)))
                return fail(fmt::format("{}: \"{}\" cannot be kept in {}", label, name, targetDirectory));
            fs::create_directories((fresh / name).parent_path(), ec);
            // lists[0] is the list and a second element, if there is one, the signature, so
            // comparing the name picks the right bytes.
            if (std::string failure =
                    WriteBytes(fresh / name, name == lists[0] ? staged.listText : staged.listSignature);
                !failure.empty())
                return fail(fmt::format("{}: {}", label, failure));
            folders.insert(fs::path(name).parent_path().string());
        }
    }
    // A removal whose file does not exist passes here, and FinishMoves passes over it too. A
    // folder is refused, as only files can be removed.
    for (const std::string& name : staged.removed)
        if (!SafeName(name) || fs::is_directory(fs::symlink_status(root / name, ec)))
            return fail(fmt::format("{}: removal \"{}\" is not a file of {}", label, name, targetDirectory));
    std::vector<std::string> added; // folders, parents first
    for (const std::string& f : folders) {
        const fs::path path = root / f;
        const auto status = fs::status(path, ec);
        // A file in the way is accepted if the patch removes it: with "mods" removed and
        // "mods/a.txt" added, FinishMoves first moves the file aside and then creates the folder.
        if (fs::exists(status) && !fs::is_directory(status) && !removed.count(f))
            return fail(fmt::format("{}: entry \"{}\" needs a folder where {} is a file", label, f + "/",
                                    path.string()));
        if (!Within(fs::weakly_canonical(Existing(path), ec), root) || ec)
            return fail(fmt::format("{}: entry \"{}\" leads outside {}", label, f + "/", targetDirectory));
        // Tests for a folder and not just for existence, so that a path still held by a file to be
        // removed is also listed for creation.
        if (!fs::is_directory(status))
            added.push_back(f);
    }
    std::sort(added.begin(), added.end(), [](const std::string& a, const std::string& b) {
        const auto depth = [](const std::string& s) { return std::count(s.begin(), s.end(), '/'); };
        return depth(a) != depth(b) ? depth(a) < depth(b) : a < b;
    });
    // The list files go first and version.json last, wherever it stands in staged.files, which
    // gives the same order as in Extract.
    std::vector<std::string> moves = lists;
    for (const std::string& name : staged.files)
        if (name != "version.json")
            moves.push_back(name);
    if (std::find(staged.files.begin(), staged.files.end(), "version.json") != staged.files.end())
        moves.push_back("version.json");
    // The assembly digest comes from the caller as it is; leaving it empty makes FinishMoves skip
    // TrustAssembly.
    if (std::string error = WriteJournal(root, label, moves, staged.removed, added, staged.assemblyName,
                                         staged.assemblyDigest);
        !error.empty())
        return fail(error);
    // From here staging belongs to the journal, so these returns no longer go through fail, which
    // would delete files set aside for putting back.
    std::string undone;
    if (std::string error = SettleJournal(root, &undone); !error.empty())
        return fmt::format("{}: {}", label, error);
    if (!undone.empty())
        return fmt::format("{}: {}; the unpack was undone", label, undone);
    return "";
}

} // namespace CoolFramework

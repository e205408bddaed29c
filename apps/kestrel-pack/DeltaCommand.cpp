// kestrel-pack delta <old-folder> <new-folder> <archive.zip> [--sign <private key>]: the
// patch from the version in the old folder to the one in the new folder, each changed
// file as a zstd delta against its old version (whole when the delta would not be
// smaller), each new file whole, each file gone listed as removed, with the digests of
// every base and result in "delta.json" (launcher/update/DeltaPatch.h). Signed like a
// patch archive, at the new folder's version; with --sign the archive also carries the
// publisher's signed file list (PatchFileList) of the files the delta leaves in the root,
// with their resulting digests, and of the files it removes.
#include "apps/kestrel-pack/PackCommands.h"
#include "launcher/update/DeltaPatch.h"
#include "launcher/update/PatchFileList.h"
#include "launcher/update/PatchSignature.h"

#include "engine/content/BundleFile.h"
#include "engine/core/JsonReader.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using CoolFramework::DeltaEntry;
using CoolFramework::DeltaPatch;

namespace {

// Compares two version folders and packs what differs between them into one archive.
// RunDeltaCommand reads the key and both versions, then calls WriteDelta, which lists the folders,
// fills the manifest and queues archive members in a ZipWriter. Queued data is read when the
// writer closes, so the archive must be closed before it is signed, and it is signed before it is
// renamed into place. The helpers report trouble by throwing, and RunDeltaCommand's handler turns
// that into a cleanup, one message and exit code 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Sizes the string from the end position, then fills it with a single read. Binary mode matters
// because digests and deltas are computed over these exact bytes. An empty file gives an empty
// string, not a failure.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure(path.string() + ": cannot be read");
    std::string data;
    in.seekg(0, std::ios::end);
    data.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(data.data(), static_cast<std::streamsize>(data.size())))
        throw Failure(path.string() + ": cannot be read");
    return data;
}

// The pattern must match the whole string: "1.2.3" passes, while "1.2" and "1.2.3-beta" are
// refused.
std::string VersionOf(const fs::path& folder) {
    const fs::path file = folder / "version.json";
    if (!fs::exists(file))
        throw Failure(file.string() + ": missing; each folder must carry its version.json");
    std::string version;
    try {
        version = engine::ReadJson(ReadFile(file)).at("version").get<std::string>();
    } catch (const Failure&) {
        // ReadFile's message already starts with the path, so it passes through unchanged; the
        // handler below would put the path in front a second time.
        throw;
    } catch (const std::exception& e) {
        throw Failure(file.string() + ": " + e.what());
    }
    if (!std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+)")))
        throw Failure(file.string() + ": version \"" + version + "\" is not three dot-separated numbers");
    return version;
}

// The regular files of a folder by their names in it; the folders too.
void ListFolder(const fs::path& folder, std::map<std::string, fs::path>& files,
                std::set<std::string>& folders) {
    // This one error code is reused by each query in the loop, and a successful query clears it,
    // so a walk error has to be tested before the next query.
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw Failure(folder.string() + ": not a folder");
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec)
            throw Failure(folder.string() + ": " + ec.message());
        const fs::path rel = it->path().lexically_relative(folder);
        if (it->is_symlink(ec)) {
            if (const std::string outside = engine::ResolvesOutsideFolder(folder.string(), rel.string());
                !outside.empty())
                throw Failure(rel.generic_string() + ": a symbolic link to " + outside + ", outside " +
                              folder.string() + "; nothing outside the folder is packed");
        }
        // Follows links, so a link to a folder is recorded as a folder.
        if (it->is_directory(ec))
            folders.insert(rel.generic_string());
        else if (it->is_regular_file(ec)) {
            if (rel.generic_string().rfind(".kpatch-", 0) == 0)
                throw Failure(rel.generic_string() + ": the unpack keeps names beginning with \".kpatch-\" "
                                                     "for itself");
            files[rel.generic_string()] = it->path();
        }
    }
    // An increment that fails turns the iterator into the end iterator. The loop then simply
    // stops, and without this test a partly read folder would pass as complete.
    if (ec)
        throw Failure(folder.string() + ": " + ec.message());
}

// Owns the open libzip handle from construction until Close succeeds. If an exception unwinds
// before that, the destructor discards the pending changes and frees the handle.
class ZipWriter {
public:
    explicit ZipWriter(const std::string& path) : m_path(path) {
        int err = 0;
        // Truncating means that entries in a temporary archive left by an earlier run are not
        // carried into this one.
        m_zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!m_zip)
            throw Failure(path + ": cannot create the archive");
    }
    ~ZipWriter() {
        if (m_zip)
            zip_discard(m_zip);
    }
    // The bytes stay with the writer until Close reads them.
    void AddBytes(const std::string& name, std::string bytes, bool compress) {
        const std::string& kept = m_kept.emplace_back(std::move(bytes));
        Add(name, zip_source_buffer(m_zip, kept.data(), kept.size(), 0), compress);
    }
    // libzip opens and reads the file during Close, not here, so the file must stay in place and
    // unchanged until then; its digest in the manifest comes from an earlier read.
    void AddFile(const std::string& name, const fs::path& file) {
        Add(name, zip_source_file(m_zip, file.c_str(), 0, -1), true);
    }
    void Close() {
        // A failed zip_close leaves the handle open, so m_zip stays set for the error text and for
        // the destructor to discard. After a success the handle is freed, and clearing m_zip
        // prevents a second release.
        if (zip_close(m_zip) != 0)
            throw Failure(m_path + ": " + zip_strerror(m_zip));
        m_zip = nullptr;
    }

private:
    // A successful zip_file_add takes ownership of the source; after a failure it still belongs to
    // the caller and is freed here. A null source skips the call and ends in the same error path,
    // with the reason read from the archive handle.
    void Add(const std::string& name, zip_source_t* source, bool compress) {
        const zip_int64_t index =
            source ? zip_file_add(m_zip, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            throw Failure(name + ": " + zip_strerror(m_zip));
        }
        if (!compress)
            zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }

    std::string m_path;
    zip_t* m_zip = nullptr;
    // A deque, because its elements do not move when more are appended. libzip holds raw pointers
    // into these strings, and a growing vector would move short strings along with their inline
    // bytes.
    std::deque<std::string> m_kept;
};

// Each file of the new folder adds to exactly one of deltas, wholes or unchanged; removed counts
// files found only in the old folder.
struct Counts {
    size_t deltas = 0, wholes = 0, removed = 0, unchanged = 0;
};

// Needs manifest.to set beforehand, because the signed file list carries it. Appends an entry for
// each changed, new or removed file and returns with the archive closed at temp. If it throws, the
// caller deletes whatever is at temp.
Counts WriteDelta(const fs::path& oldFolder, const fs::path& newFolder, const std::string& temp,
                  CoolFramework::DeltaManifest& manifest, const std::string& privatePem) {
    std::map<std::string, fs::path> oldFiles, newFiles;
    std::set<std::string> oldFolders, newFolders;
    ListFolder(oldFolder, oldFiles, oldFolders);
    ListFolder(newFolder, newFiles, newFolders);
    for (const auto& [name, path] : newFiles)
        if (oldFolders.count(name))
            throw Failure(name + ": a folder in " + oldFolder.string() + " but a file in " +
                          newFolder.string() + "; a delta cannot replace a folder");

    namespace PS = CoolFramework::PatchSignature;
    Counts counts;
    ZipWriter zip(temp);
    DeltaPatch::Encoder encoder;
    // Frames wait here so that they are added last: whole files go in first, then the signed list
    // and its signature, then the manifest, then the frames.
    std::vector<std::pair<std::string, std::string>> frames; // member name, frame
    for (const auto& [name, path] : newFiles) {
        // Checked from the file's size before its contents are loaded into memory.
        if (const uintmax_t bytes = fs::file_size(path); bytes > DeltaPatch::kMaxEntrySize)
            throw Failure(fmt::format("{}: {} bytes, past the cap of {} per file", name, bytes,
                                      DeltaPatch::kMaxEntrySize));
        const std::string result = ReadFile(path);
        const auto old = oldFiles.find(name);
        const std::string base = old != oldFiles.end() ? ReadFile(old->second) : std::string();
        // The lookup test is needed as well as the comparison: a new empty file has an empty base
        // too, and would otherwise count as unchanged and be left out.
        if (old != oldFiles.end() && base == result) {
            ++counts.unchanged;
            continue;
        }
        // Starts as a whole file and becomes a delta only if the frame proves smaller. The base
        // digest is filled in only for a delta.
        DeltaEntry entry{.path = name,
                         .kind = DeltaEntry::Kind::Whole,
                         .result = PS::Digest(result.data(), result.size()),
                         .size = result.size()};
        if (old != oldFiles.end()) {
            // The client reads its next version from a whole version.json.
            if (name != "version.json") {
                // For a 1000-byte result, a 999-byte frame is used and a 1000-byte one is dropped
                // in favour of the whole file. An empty result therefore always goes whole.
                std::string frame = encoder.Encode(base, result);
                if (frame.size() < result.size()) {
                    entry.kind = DeltaEntry::Kind::Delta;
                    entry.base = PS::Digest(base.data(), base.size());
                    frames.emplace_back(name + DeltaPatch::kPatchSuffix, std::move(frame));
                }
            }
        }
        if (entry.kind == DeltaEntry::Kind::Whole) {
            zip.AddFile(name, path);
            ++counts.wholes;
        } else {
            ++counts.deltas;
        }
        manifest.entries.push_back(std::move(entry));
    }
    // A file whose name is now a folder in the new version is also listed as removed, since
    // newFiles holds only regular files.
    for (const auto& [name, path] : oldFiles) {
        if (newFiles.count(name))
            continue;
        const std::string base = ReadFile(path);
        manifest.entries.push_back(
            {.path = name, .kind = DeltaEntry::Kind::Removed, .base = PS::Digest(base.data(), base.size())});
        ++counts.removed;
    }
    if (!privatePem.empty()) {
        namespace FL = CoolFramework::PatchFileList;
        // Built from the manifest entries, so unchanged files, which have none, appear in neither
        // part of the list.
        FL::FileList list{.version = manifest.to, .files = {}, .removed = {}};
        for (const auto& e : manifest.entries) {
            if (e.kind == DeltaEntry::Kind::Removed)
                list.removed.insert(e.path);
            else
                list.files[e.path] = e.result;
        }
        std::string text = FL::ToJson(list);
        std::string signature;
        try {
            // Signs the same string that is stored below, so it must run before text is moved into
            // the writer.
            signature = FL::Sign(privatePem, text);
        } catch (const std::exception& e) {
            throw Failure(std::string("signing the file list: ") + e.what());
        }
        zip.AddBytes(FL::kListEntry, std::move(text), true);
        zip.AddBytes(FL::kSignatureEntry, std::move(signature), false);
    }
    zip.AddBytes(DeltaPatch::kManifestName, manifest.ToJson(), true);
    for (auto& [member, frame] : frames)
        zip.AddBytes(member, std::move(frame), false); // a frame does not shrink again
    zip.Close();
    return counts;
}

} // namespace

int RunDeltaCommand(int argc, char** argv) {
    // argv[0] is the subcommand's name, so 4 means the three paths alone and 6 adds --sign and the
    // key file.
    if (argc != 4 && !(argc == 6 && std::string(argv[4]) == "--sign")) {
        std::fprintf(stderr, "usage: kestrel-pack delta <old-folder> <new-folder> <archive.zip> "
                             "[--sign <private key>]\n");
        return 2;
    }
    const fs::path oldFolder = argv[1], newFolder = argv[2], archive = argv[3];
    // Staying in the archive's own folder keeps the later rename within one file system.
    const std::string temp = archive.string() + ".tmp";
    const std::string signature = archive.string() + ".sig";
    std::error_code ec;
    try {
        std::string privatePem;
        if (argc == 6) {
            try {
                // Read before either folder is scanned, so an unreadable key fails before any
                // archive work starts.
                privatePem = ReadFile(argv[5]);
            } catch (const Failure&) {
                throw Failure(std::string(argv[5]) + ": the private key cannot be read");
            }
        }
        CoolFramework::DeltaManifest manifest;
        manifest.from = VersionOf(oldFolder);
        manifest.to = VersionOf(newFolder);
        // With differing versions the two version.json files cannot be byte-equal, so WriteDelta
        // never skips version.json as unchanged, and the archive always carries it whole.
        if (manifest.from == manifest.to)
            throw Failure("both folders are at version " + manifest.to +
                          "; a delta leads from one to another");
        // Written beside the target and renamed, so a failed run leaves any old archive whole.
        const Counts counts = WriteDelta(oldFolder, newFolder, temp, manifest, privatePem);
        if (!privatePem.empty()) {
            try {
                std::ofstream out(signature + ".tmp", std::ios::binary | std::ios::trunc);
                // Signs the closed temporary archive before the rename, so a signing failure
                // leaves the previous archive and its signature in place.
                out << CoolFramework::PatchSignature::Sign(privatePem, manifest.to, temp);
                // Flushing brings out a failed open or write here, while nothing has been replaced
                // yet. The stream closes at the end of this block, ahead of the rename.
                if (!out.flush())
                    throw std::runtime_error(signature + ".tmp: cannot be written");
            } catch (const std::exception& e) {
                throw Failure(std::string("signing with ") + argv[5] + ": " + e.what());
            }
        }
        fs::rename(temp, archive, ec);
        if (ec)
            throw Failure(archive.string() + ": " + ec.message());
        if (privatePem.empty()) {
            fs::remove(signature, ec); // one left from an earlier archive no longer matches
        } else {
            fs::rename(signature + ".tmp", signature, ec);
            if (ec)
                throw Failure(signature + ": " + ec.message());
        }
        std::printf("%s: %s to %s, %zu delta, %zu whole, %zu removed, %zu unchanged%s\n",
                    archive.string().c_str(), manifest.from.c_str(), manifest.to.c_str(), counts.deltas,
                    counts.wholes, counts.removed, counts.unchanged, privatePem.empty() ? "" : ", signed");
        return 0;
    } catch (const std::exception& e) {
        // Runs for early failures too, when neither file may exist. The error-code overloads keep
        // a failed removal from throwing out of the handler and hiding the original message.
        fs::remove(temp, ec);
        fs::remove(signature + ".tmp", ec);
        std::fprintf(stderr, "kestrel-pack delta: %s\n", e.what());
        return 1;
    }
}

/*
 * Makes and applies patches that bring each changed file as a zstd frame against its installed
 * copy, as a whole file or as a removal. Apply goes from checks to writes: manifest, versions,
 * file list, sizes and member names first, then each result is rebuilt in a staging folder, and
 * PatchArchive::Install gets the full set. Encoder makes the frames Decode reads, and both need
 * the same base bytes. Failures are thrown as DeltaError by the manifest and frame code, returned
 * as text by the small helpers, and turned into a Result by Apply.
 */
#include "launcher/update/DeltaPatch.h"

#include "engine/core/JsonReader.h"
#include "launcher/update/PatchArchive.h"
#include "launcher/update/PatchFileList.h"
#include "launcher/update/PatchSignature.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <zip.h>
// The window and reference controls the patch frames need are in zstd's advanced API.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace CoolFramework {

namespace {

// delta.json is a list of names and digests: anything this large is not one.
constexpr uint64_t kMaxManifest = 64u << 20;

// Relative names of plain components, none kept for the unpack's own use.
bool PlainPath(const std::string& path) {
    // Backslashes are refused on every platform, and so is a NUL, at which the C file calls would
    // cut the name short.
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos || path.rfind(".kpatch-", 0) == 0)
        return false;
    size_t start = 0;
    // The loop runs while start equals the size, so a trailing slash yields one last empty part:
    // "a/b/" is refused at start 4, while "a/b" ends after "b".
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part(path.data() + start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

// Digests are compared as plain strings later on, so only one spelling, lower case, is let in.
bool IsDigest(const std::string& s) {
    return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The inverse of the names FromJson accepts; a new kind needs both.
const char* KindName(DeltaEntry::Kind kind) {
    switch (kind) {
    case DeltaEntry::Kind::Delta:
        return "delta";
    case DeltaEntry::Kind::Whole:
        return "whole";
    case DeltaEntry::Kind::Removed:
        return "removed";
    }
    return "";
}

struct ZipCloser {
    // Discarding closes the archive without writing anything back, which suits one opened only for
    // reading.
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Reads a whole member of at most cap bytes; "" or what is wrong.
std::string ReadMember(zip_t* archive, zip_int64_t index, uint64_t cap, std::string& out) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        return zip_strerror(archive);
    // The stated size is checked before the buffer is made, so an oversized member costs no
    // memory.
    if (st.size > cap)
        return fmt::format("{} bytes, more than the {} it may have", st.size, cap);
    zip_file_t* in = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!in)
        return zip_strerror(archive);
    out.resize(st.size);
    uint64_t got = 0;
    std::string failure;
    while (got < st.size) {
        // One call may give fewer bytes than asked for, hence the loop; zero before the stated
        // size means the data ends early.
        const zip_int64_t n = zip_fread(in, out.data() + got, st.size - got);
        if (n <= 0) {
            failure = n < 0 ? std::string("damaged: ") + zip_file_strerror(in) : "damaged: ends early";
            break;
        }
        got += static_cast<uint64_t>(n);
    }
    // Reading on to the end is what checks the CRC.
    char extra;
    // Zero is the only good answer: a negative one is a read or CRC error, and 1 means there is
    // more data than stated. An empty member skips the loop above but still passes through here.
    if (failure.empty() && zip_fread(in, &extra, 1) != 0)
        failure = std::string("damaged: ") + zip_file_strerror(in);
    zip_fclose(in);
    return failure;
}

// The installed file, or nothing when it is missing, not a plain file or larger than cap.
bool ReadInstalled(const fs::path& path, uint64_t cap, std::string& out) {
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link counts as not being a plain file,
    // even when it points at one.
    if (!fs::is_regular_file(fs::symlink_status(path, ec)))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    out.clear();
    const uintmax_t size = fs::file_size(path, ec);
    // The size is only a hint for the reservation. The cap is enforced on the bytes actually read,
    // because the file may grow in between.
    out.reserve(ec || size > cap ? 0 : static_cast<size_t>(size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and success; a negative count is a read error. On a false
        // return, out may hold part of the file and must not be used.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (out.size() + static_cast<size_t>(n) > cap) {
            ok = false;
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

// "" or what went wrong.
std::string WriteStaged(const fs::path& path, std::string_view data) {
    std::error_code ec;
    // Entries may lie in subfolders that staging does not have yet; folders that already exist are
    // no error.
    fs::create_directories(path.parent_path(), ec);
    if (ec)
        return fmt::format("cannot create {}: {}", path.parent_path().string(), ec.message());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fmt::format("cannot write {}: {}", path.string(), std::strerror(errno));
    size_t done = 0;
    std::string failure;
    while (done < data.size()) {
        // write may take only part of the data, so done moves on by what was accepted.
        const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0) {
            failure = fmt::format("cannot write {}: {}", path.string(), std::strerror(errno));
            break;
        }
        done += static_cast<size_t>(w);
    }
    // Some file systems report a failed write only at close, so its result counts too. An earlier
    // failure keeps its own message.
    if (::close(fd) != 0 && failure.empty())
        failure = fmt::format("cannot write {}: {}", path.string(), std::strerror(errno));
    return failure;
}

} // namespace

// Manifest ---------------------------------------------------------------------------

DeltaManifest DeltaManifest::FromJson(const std::string& text) {
    nlohmann::json j;
    try {
        // Parser exceptions are turned into DeltaError, the one type Apply catches around this
        // call.
        j = engine::ReadJson(text);
    } catch (const std::exception& e) {
        throw DeltaError(fmt::format("{}: {}", DeltaPatch::kManifestName, e.what()));
    }
    auto textOf = [](const nlohmann::json& o, const char* member, const std::string& where) {
        const auto it = o.find(member);
        if (it == o.end() || !it->is_string())
            throw DeltaError(fmt::format("{}: member \"{}\" must be a string", where, member));
        return it->get<std::string>();
    };
    if (!j.is_object())
        throw DeltaError(fmt::format("{}: expected a JSON object", DeltaPatch::kManifestName));
    DeltaManifest m;
    m.from = textOf(j, "from", DeltaPatch::kManifestName);
    m.to = textOf(j, "to", DeltaPatch::kManifestName);
    const auto entries = j.find("entries");
    if (entries == j.end() || !entries->is_array())
        throw DeltaError(fmt::format("{}: member \"entries\" must be an array", DeltaPatch::kManifestName));
    // Paths must be unique: two entries for one path would write the same staged file, and the
    // later one would win.
    std::set<std::string> seen;
    for (size_t i = 0; i < entries->size(); ++i) {
        const auto& e = (*entries)[i];
        std::string where = fmt::format("{}: entries[{}]", DeltaPatch::kManifestName, i);
        if (!e.is_object())
            throw DeltaError(where + ": expected a JSON object");
        DeltaEntry entry;
        // From here on, messages name the path as well as the index, which makes a long manifest
        // easier to search.
        entry.path = textOf(e, "path", where);
        where += " (" + entry.path + ")";
        const std::string kind = textOf(e, "kind", where);
        if (kind == "delta")
            entry.kind = DeltaEntry::Kind::Delta;
        else if (kind == "whole")
            entry.kind = DeltaEntry::Kind::Whole;
        else if (kind == "removed")
            entry.kind = DeltaEntry::Kind::Removed;
        else
            throw DeltaError(fmt::format("{}: kind \"{}\" is none of delta, whole, removed", where, kind));
        // The kind decides which members are required: a delta needs base and result, a whole file
        // only a result, and a removal only a base. ToJson writes by the same two conditions.
        if (entry.kind != DeltaEntry::Kind::Whole) {
            entry.base = textOf(e, "base", where);
            if (!IsDigest(entry.base))
                throw DeltaError(where + ": \"base\" is not a lowercase hex SHA-256");
        }
        if (entry.kind != DeltaEntry::Kind::Removed) {
            entry.result = textOf(e, "result", where);
            if (!IsDigest(entry.result))
                throw DeltaError(where + ": \"result\" is not a lowercase hex SHA-256");
            const auto size = e.find("size");
            // Takes only non-negative whole numbers: -1, 5.0 and "5" are all refused, so the
            // conversion below cannot wrap.
            if (size == e.end() || !size->is_number_unsigned())
                throw DeltaError(where + ": member \"size\" must be an unsigned number");
            entry.size = size->get<uint64_t>();
            // The size later sets how much Decode allocates, so it is bounded while the manifest
            // is read.
            if (entry.size > DeltaPatch::kMaxEntrySize)
                throw DeltaError(fmt::format("{}: size {} is past the cap of {} bytes", where, entry.size,
                                             DeltaPatch::kMaxEntrySize));
        }
        if (!seen.insert(entry.path).second)
            throw DeltaError(where + ": the path is listed twice");
        m.entries.push_back(std::move(entry));
    }
    return m;
}

std::string DeltaManifest::ToJson() const {
    // The ordered variant keeps members in the order they are set, where plain json would sort
    // them by name.
    nlohmann::ordered_json j;
    j["from"] = from;
    j["to"] = to;
    j["entries"] = nlohmann::ordered_json::array();
    for (const auto& e : entries) {
        nlohmann::ordered_json o;
        o["path"] = e.path;
        o["kind"] = KindName(e.kind);
        if (e.kind != DeltaEntry::Kind::Whole)
            o["base"] = e.base;
        if (e.kind != DeltaEntry::Kind::Removed) {
            o["result"] = e.result;
            o["size"] = e.size;
        }
        j["entries"].push_back(std::move(o));
    }
    return j.dump(); // compact: on a small patch its bytes count
}

// Frames -----------------------------------------------------------------------------

struct DeltaPatch::Encoder::State {
    // Creation can fail and leave null. Encode tests for that, and ZSTD_freeCCtx accepts null.
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ~State() { ZSTD_freeCCtx(cctx); }
};

DeltaPatch::Encoder::Encoder(int level) : m_state(std::make_unique<State>()), m_level(level) {}

// Defined here because State is complete only in this file, and unique_ptr needs the complete type
// to delete it.
DeltaPatch::Encoder::~Encoder() = default;

// Gives one frame that Decode can expand only with the same base bytes. An Encoder can be used for
// many files in turn, but its context serves one call at a time.
std::string DeltaPatch::Encoder::Encode(std::string_view base, std::string_view result) {
    ZSTD_CCtx* cctx = m_state->cctx;
    if (!cctx)
        throw DeltaError("out of memory for the encoder");
    if (result.size() > kMaxEntrySize)
        throw DeltaError(fmt::format("{} bytes, past the cap of {}", result.size(), kMaxEntrySize));
    // Drops the settings and the reference of the call before, so nothing from one file reaches
    // the next, even after a failed call.
    ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
    // The window spans the reference and the result, so every part of the old file can be
    // matched; long-distance matching finds what a large window's chains would miss.
    const uint64_t span = std::max<uint64_t>(std::max(base.size(), result.size()), 1);
    // Finds the smallest power of two above span and then adds one more bit. A span of 1000 gives
    // 10, as 1024 is above 1000, and so a windowLog of 11. Two empty inputs give 2, which the
    // clamp raises to zstd's minimum.
    int windowLog = 1;
    while ((uint64_t(1) << windowLog) <= span)
        ++windowLog;
    windowLog = std::clamp(windowLog + 1, ZSTD_WINDOWLOG_MIN, ZSTD_WINDOWLOG_MAX);
    const ZSTD_compressionParameters params = ZSTD_getCParams(m_level, result.size(), base.size());
    // The binary-tree strategies keep two links for each position, so their chain table covers
    // half as many positions, one bit less. When the window reaches further than that,
    // long-distance matching is turned on.
    const int cycleLog = static_cast<int>(params.chainLog) - (params.strategy >= ZSTD_btlazy2 ? 1 : 0);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, m_level);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, windowLog);
    // Decode refuses a frame that does not state its content size, so this flag must stay on.
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 0); // the result's SHA-256 is checked instead
    if (windowLog > cycleLog)
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1);
    // zstd keeps only a pointer to the base and uses it for the next frame alone. The base must
    // therefore stay alive and unchanged until ZSTD_compress2 returns, and must be set again for
    // each file.
    const size_t refered = ZSTD_CCtx_refPrefix(cctx, base.data(), base.size());
    if (ZSTD_isError(refered))
        throw DeltaError(std::string("the reference cannot be used: ") + ZSTD_getErrorName(refered));
    // compressBound is the worst case for one pass, so the output cannot run out of room; the
    // string is cut to the real length afterwards.
    std::string frame(ZSTD_compressBound(result.size()), '\0');
    const size_t n = ZSTD_compress2(cctx, frame.data(), frame.size(), result.data(), result.size());
    if (ZSTD_isError(n))
        throw DeltaError(std::string("cannot encode: ") + ZSTD_getErrorName(n));
    frame.resize(n);
    return frame;
}

// Checks the frame's length and stated size before it allocates anything, then the decoded length.
// A wrong base may still decode without an error, so the caller has to compare the digest of the
// result.
std::string DeltaPatch::Decode(std::string_view base, std::string_view frame, uint64_t declaredSize) {
    const size_t length = ZSTD_findFrameCompressedSize(frame.data(), frame.size());
    if (ZSTD_isError(length))
        throw DeltaError(ZSTD_getErrorCode(length) == ZSTD_error_srcSize_wrong
                             ? fmt::format("the delta is truncated ({} bytes)", frame.size())
                             : std::string("the delta is not a zstd frame: ") + ZSTD_getErrorName(length));
    // The length covers the first frame only, so trailing bytes or a second frame show up as a
    // difference here.
    if (length != frame.size())
        throw DeltaError(fmt::format("the delta has {} bytes past its frame", frame.size() - length));
    const unsigned long long content = ZSTD_getFrameContentSize(frame.data(), frame.size());
    if (content == ZSTD_CONTENTSIZE_UNKNOWN || content == ZSTD_CONTENTSIZE_ERROR)
        throw DeltaError("the delta does not declare its decoded size");
    // The size in the frame must equal the one in the manifest, which FromJson has capped. The
    // buffer below is thus never larger than that cap when the manifest came through FromJson.
    if (content != declaredSize)
        throw DeltaError(fmt::format("the delta would decode to {} bytes, not its declared size {}", content,
                                     declaredSize));
    std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> dctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!dctx)
        throw DeltaError("out of memory for the decoder");
    ZSTD_DCtx_setParameter(dctx.get(), ZSTD_d_windowLogMax, ZSTD_WINDOWLOG_MAX);
    // Raw content always: an old file that happens to begin like a zstd dictionary is
    // still only a reference.
    if (const size_t r =
            ZSTD_DCtx_refPrefix_advanced(dctx.get(), base.data(), base.size(), ZSTD_dct_rawContent);
        ZSTD_isError(r))
        throw DeltaError(std::string("the base cannot be used: ") + ZSTD_getErrorName(r));
    std::string out(declaredSize, '\0');
    const size_t n = ZSTD_decompressDCtx(dctx.get(), out.data(), out.size(), frame.data(), frame.size());
    if (ZSTD_isError(n)) {
        if (ZSTD_getErrorCode(n) == ZSTD_error_dstSize_tooSmall)
            throw DeltaError(fmt::format("the delta decodes past its declared size {}", declaredSize));
        throw DeltaError(std::string("the delta cannot be decoded: ") + ZSTD_getErrorName(n));
    }
    // Decoding may end short of the buffer, and the rest would then be the zero bytes it was
    // filled with.
    if (n != declaredSize)
        throw DeltaError(
            fmt::format("the delta decodes to {} bytes, not its declared size {}", n, declaredSize));
    return out;
}

// Apply ------------------------------------------------------------------------------

namespace {

// Reads the delta's file list and, with a key, checks it: signed by the key, of the
// version the delta brings, naming exactly the files it decodes or carries whole with
// their result digests, and exactly the files it removes. staged gets the list to keep.
DeltaPatch::Result CheckFileList(zip_t* archive, const std::map<std::string, zip_int64_t>& members,
                                 const DeltaManifest& manifest, const std::string& publicKey,
                                 PatchArchive::Staged& staged) {
    namespace FL = PatchFileList;
    auto refused = [](std::string file, std::string why) {
        return DeltaPatch::Result{
            .outcome = DeltaPatch::Outcome::Refused, .file = std::move(file), .why = std::move(why)};
    };
    const auto listAt = members.find(FL::kListEntry);
    const auto signatureAt = members.find(FL::kSignatureEntry);
    if (listAt == members.end()) {
        // Without a key the list is optional, and the empty result means go on, just as at the end
        // of the function.
        if (publicKey.empty())
            return {};
        return refused(FL::kListEntry, "missing: the delta carries no file list signed by the publisher");
    }
    std::string text, signature;
    // Both texts are read under their own small caps, before any parsing or signature check sees
    // them.
    if (std::string why = ReadMember(archive, listAt->second, FL::kMaxListBytes, text); !why.empty())
        return refused(FL::kListEntry, why);
    if (signatureAt != members.end()) {
        if (std::string why =
                ReadMember(archive, signatureAt->second, PatchSignature::kMaxSignatureFile, signature);
            !why.empty())
            return refused(FL::kSignatureEntry, why);
    } else if (!publicKey.empty()) {
        return refused(FL::kSignatureEntry, "missing: the file list has no signature");
    }
    FL::FileList list;
    try {
        // With a key, the list is used only after Verify has accepted it. Without one it is just
        // parsed, and the comparison with the manifest below is left out.
        list = publicKey.empty() ? FL::FromJson(text) : FL::Verify(publicKey, text, signature);
    } catch (const std::exception& e) {
        return refused(FL::kListEntry, e.what());
    }
    // Holds with or without a key. It ties the list to this step, so a correctly signed list of
    // another version is refused.
    if (list.version != manifest.to)
        return refused(FL::kListEntry, fmt::format("the file list is of version {} but the delta brings {}",
                                                   list.version, manifest.to));
    if (!publicKey.empty()) {
        // The first loop checks that every entry stands in the list; the two after it check the
        // reverse. Together they make the sets equal: a file the list names but the delta omits is
        // refused as surely as an extra one.
        std::set<std::string> brought, removed;
        for (const auto& e : manifest.entries) {
            if (e.kind == DeltaEntry::Kind::Removed) {
                removed.insert(e.path);
                if (!list.removed.count(e.path))
                    return refused(e.path, "the publisher's file list does not remove it");
                continue;
            }
            brought.insert(e.path);
            const auto it = list.files.find(e.path);
            if (it == list.files.end())
                return refused(e.path, "not in the publisher's file list");
            if (it->second != e.result)
                return refused(e.path, "the publisher's file list gives it another digest");
        }
        for (const auto& [name, digest] : list.files)
            if (!brought.count(name))
                return refused(name, "the publisher's file list names it, but the delta does not bring it");
        for (const auto& name : list.removed)
            if (!removed.count(name))
                return refused(name, "the publisher's file list removes it, but the delta does not");
    }
    // Filled only when all checks have passed; text and signature are kept exactly as read, since
    // a signature covers the exact bytes.
    staged.listVersion = list.version;
    staged.listText = std::move(text);
    staged.listSignature = std::move(signature);
    return {};
}

// Refuses a delta whose results declare more than the limits allow or than the root's
// file system has free (the files they replace only move aside). "" or why.
std::string CheckSizes(const DeltaManifest& manifest, const PatchArchive::Staged& staged,
                       const fs::path& root, const ExtractLimits& limits) {
    // The kept list and its signature take up space too, so the sum starts with them.
    uint64_t results = staged.listText.size() + staged.listSignature.size();
    for (const auto& e : manifest.entries) {
        if (e.kind == DeltaEntry::Kind::Removed)
            continue;
        // Written as a subtraction so that the sum cannot overflow. With a limit of 100 and 70 so
        // far, an entry of 40 is refused because 70 is more than 60. The first test keeps the
        // subtraction from going below zero.
        if (e.size > limits.maxUnpacked || results > limits.maxUnpacked - e.size)
            return fmt::format("its results come to more than {} bytes, the most a patch may",
                               limits.maxUnpacked);
        results += e.size;
    }
    std::error_code ec;
    const fs::space_info space = fs::space(root, ec);
    // Adds a sixteenth on top of the results and the spare bytes: 1600 MiB of results need 1700
    // MiB plus the spare. When the free space cannot be found out, this test is passed over.
    const uint64_t needed = results + results / 16 + limits.spareBytes;
    if (!ec && space.available < needed)
        return fmt::format("its results come to {} bytes, but {} has {} bytes free (a patch leaves {} spare)",
                           results, root.string(), space.available, needed - results);
    return "";
}

} // namespace

DeltaPatch::Result DeltaPatch::Apply(const std::string& zipFile, const std::string& targetDirectory,
                                     const std::string& fromVersion, const std::string& toVersion,
                                     const std::string& assemblyName, const std::string& publicKey,
                                     const ExtractLimits& limits) {
    auto refused = [](std::string file, std::string why) {
        return Result{.outcome = Outcome::Refused, .file = std::move(file), .why = std::move(why)};
    };
    int err = 0;
    // ZIP_CHECKCONS asks libzip for stricter consistency checks on opening; an archive that fails
    // them ends here.
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::string why = std::string("cannot open the archive: ") + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return refused("", why);
    }
    std::error_code ec;
    // Resolves links and dots in the part of the path that exists and allows the rest to be
    // missing.
    const fs::path root = fs::weakly_canonical(targetDirectory, ec);
    if (ec)
        return refused("", fmt::format("{}: {}", targetDirectory, ec.message()));
    // Runs before any installed file is read, so the base digests below are taken from the state
    // it leaves behind.
    if (std::string error = PatchArchive::Recover(root.string()); !error.empty())
        return refused("", error);

    std::map<std::string, zip_int64_t> members;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // Folder entries end in a slash and are left out; otherwise the check for unnamed members
        // would refuse them.
        if (name && *name && name[std::strlen(name) - 1] != '/')
            members[name] = i;
    }
    const auto manifestAt = members.find(kManifestName);
    if (manifestAt == members.end())
        return refused(kManifestName, "missing: this is not a delta archive");
    DeltaManifest manifest;
    {
        std::string text;
        if (std::string why = ReadMember(archive.get(), manifestAt->second, kMaxManifest, text); !why.empty())
            return refused(kManifestName, why);
        try {
            manifest = DeltaManifest::FromJson(text);
        } catch (const DeltaError& e) {
            return refused(kManifestName, e.what());
        }
    }
    // Both ends of the step must match what the caller expects. A delta for another starting
    // version would otherwise fail later, at its first differing base.
    if (manifest.from != fromVersion)
        return refused(kManifestName,
                       fmt::format("the delta applies to version {}, the installed version is {}",
                                   manifest.from, fromVersion));
    if (manifest.to != toVersion)
        return refused(kManifestName,
                       fmt::format("the delta brings version {}, the list names {}", manifest.to, toVersion));

    // The publisher's list of what the delta leaves in the root, checked against delta.json
    // before anything is decoded; it is kept with the files like a full patch's.
    PatchArchive::Staged staged;
    // Collects every member name that has a reason to be there, starting with the manifest itself.
    std::set<std::string> expected{kManifestName};
    if (Result bad = CheckFileList(archive.get(), members, manifest, publicKey, staged);
        bad.outcome != Outcome::Applied)
        return bad;
    // A signature is expected only together with a list. Without a key, a lone signature member is
    // refused below as one that delta.json does not name.
    if (!staged.listText.empty()) {
        expected.insert(PatchFileList::kListEntry);
        if (!staged.listSignature.empty())
            expected.insert(PatchFileList::kSignatureEntry);
    }
    // Uses declared sizes only, so a patch that is too large is turned away before any decoding.
    // The loop below then holds each result to its declared size.
    if (std::string why = CheckSizes(manifest, staged, root, limits); !why.empty())
        return refused("", why);

    // Every member is accounted for by the list, and the list by the members.
    for (const auto& e : manifest.entries) {
        if (e.kind == DeltaEntry::Kind::Removed)
            continue;
        // A frame is stored under the file's path plus the suffix and a whole file under the path
        // itself. The loop below derives the name in the same way, and its members.at call relies
        // on this check.
        const std::string member = e.kind == DeltaEntry::Kind::Delta ? e.path + kPatchSuffix : e.path;
        if (!members.count(member))
            return refused(e.path, fmt::format("the member \"{}\" is missing", member));
        expected.insert(member);
    }
    for (const auto& [name, index] : members)
        if (!expected.count(name))
            return refused(name, "the member is not named in delta.json");

    const fs::path staging = PatchArchive::StagingFolder(root.string());
    // Staging starts empty, so files left by an interrupted run cannot mix with this patch's
    // results.
    fs::remove_all(staging.parent_path(), ec);
    fs::create_directories(staging, ec);
    // Every early return inside the loop below calls this first; a new one has to do the same.
    auto dropStaging = [&] { fs::remove_all(staging.parent_path(), ec); };
    if (ec) {
        dropStaging();
        return refused("", fmt::format("cannot create {}: {}", staging.string(), ec.message()));
    }
    // Both buffers are reused between entries. base is filled only for deltas and removals, and a
    // whole file never looks at it.
    std::string base, data;
    for (const auto& e : manifest.entries) {
        // A name the moves would refuse is refused before anything is decoded.
        if (!PlainPath(e.path)) {
            dropStaging();
            return refused(e.path, "the path leads outside the resource root");
        }
        // A removal is checked as well, so a file that differs from the one the delta was made
        // against is not deleted.
        if (e.kind != DeltaEntry::Kind::Whole) {
            const bool present = ReadInstalled(root / e.path, kMaxEntrySize, base);
            if (!present || PatchSignature::Digest(base.data(), base.size()) != e.base) {
                dropStaging();
                // A separate outcome, because the archive itself may be in order: it is the
                // installed file that does not fit, and a caller can tell this from a refusal.
                return Result{.outcome = Outcome::BaseChanged,
                              .file = e.path,
                              .why = present ? "the installed file is not the one the delta was made against"
                                             : "the installed file is missing"};
            }
        }
        if (e.kind == DeltaEntry::Kind::Removed) {
            // Only noted here; the installed file stays in place until Install.
            staged.removed.push_back(e.path);
            continue;
        }
        const std::string member = e.kind == DeltaEntry::Kind::Delta ? e.path + kPatchSuffix : e.path;
        // A frame may be a little larger than its result when the data does not compress. Encode's
        // buffer has the size of compressBound, so its frames fit under this cap; a whole file may
        // have at most its declared size.
        const uint64_t cap = e.kind == DeltaEntry::Kind::Delta ? ZSTD_compressBound(e.size) + 4096 : e.size;
        if (std::string why = ReadMember(archive.get(), members.at(member), cap, data); !why.empty()) {
            dropStaging();
            return refused(e.path, member == e.path ? why : fmt::format("{}: {}", member, why));
        }
        if (e.kind == DeltaEntry::Kind::Delta) {
            try {
                // The frame is a view into data. That works because Decode builds its result in a
                // new string, and data is replaced only after it returns.
                data = Decode(base, data, e.size);
            } catch (const DeltaError& x) {
                dropStaging();
                return refused(e.path, x.what());
            } catch (const std::bad_alloc&) {
                dropStaging();
                return refused(e.path, fmt::format("no memory to decode {} bytes", e.size));
            }
        } else if (data.size() != e.size) {
            dropStaging();
            return refused(e.path, fmt::format("{} bytes, not its declared size {}", data.size(), e.size));
        }
        const std::string digest = PatchSignature::Digest(data.data(), data.size());
        // Covers both kinds and stands in for the frame checksum that Encode turns off; a frame
        // decoded against the wrong bytes is caught here.
        if (digest != e.result) {
            dropStaging();
            return refused(e.path, "the result's digest does not match");
        }
        // Written only after the digest matched, so staging holds nothing but complete, checked
        // results.
        if (std::string why = WriteStaged(staging / e.path, data); !why.empty()) {
            dropStaging();
            return refused(e.path, why);
        }
        staged.files.push_back(e.path);
        // Recorded only when the delta brings the assembly. An empty name turns this off, and an
        // assembly the delta leaves alone stays unmentioned in staged.
        if (!assemblyName.empty() && e.path == assemblyName) {
            staged.assemblyName = assemblyName;
            staged.assemblyDigest = digest;
        }
    }
    // Reached only when every entry has passed. Until this call the function itself has written to
    // staging alone, so a refusal in the loop leaves the installed files as Recover left them.
    if (std::string error = PatchArchive::Install(zipFile, root.string(), staged); !error.empty())
        return refused("", error);
    return Result{};
}

} // namespace CoolFramework

/*
 * Reads and writes the bundle layout: a 32-byte header, then the entries' bytes back to back, then
 * the table of contents. Open checks the header and the whole table before returning, but does not
 * look at entry data; Read fetches, inflates and checksums one entry on demand. BundleWriter packs
 * entries as they are added and computes the offsets when writing. Both sides go through the same
 * little-endian helpers and the same checksum, so a layout change must be made in Open and Write
 * together. The kind table and the path checks used by packers are here as well.
 */
#include "engine/content/BundleFile.h"

#include <fmt/format.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// Magic 4, version 2, zero 2, entry count 4, table size 4, table offset 8, table checksum 4, zero
// 4: 32 bytes in all.
constexpr size_t kHeaderSize = 32;
// The fixed part of a record: kind 2, flags 2, name length 4, offset 8, stored size 8, raw size 8,
// checksum 4. The name follows directly, so an entry called "icon" takes 40 bytes.
constexpr size_t kTocRecordSize = 36;
constexpr uint32_t kMaxNameLength = 4096;

struct KindName {
    AssetKind kind;
    const char* name;
};
// Serves both lookups below. The array size is spelled out, so a new kind needs a row and a higher
// count; a count above the number of rows would leave a null name for AssetKindFromName to compare
// with.
constexpr std::array<KindName, 11> kKindNames{{
    {AssetKind::Prefab, "prefab"},
    {AssetKind::Texture, "texture"},
    {AssetKind::Sprite, "sprite"},
    {AssetKind::SpriteAtlas, "atlas"},
    {AssetKind::Text, "text"},
    {AssetKind::Shader, "shader"},
    {AssetKind::ShaderVariantCollection, "shadervariants"},
    {AssetKind::AudioClip, "audio"},
    {AssetKind::AnimationClip, "animation"},
    {AssetKind::SkeletonData, "skeleton"},
    {AssetKind::Manifest, "manifest"},
}};

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters:
// bytes 24 01 (hex) give 0x0124. The caller must have sizeof(T) bytes available at p.
template <class T> T ReadLE(const unsigned char* p) {
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<T>(p[i]) << (8 * i);
    return v;
}

// The inverse of ReadLE, lowest byte first. Write names T explicitly in its calls, because the
// type decides how many bytes go into the file.
template <class T> void WriteLE(std::string& out, T v) {
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Used for the table of contents and for the uncompressed bytes of entries. Empty input gives 0.
uint32_t Crc(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes 32-bit lengths; feed large buffers in pieces.
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t n = std::min<size_t>(bytes.size() - done, 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), static_cast<uInt>(n));
        done += n;
    }
    return static_cast<uint32_t>(crc);
}

// Fills the buffer completely or returns false. A short read continues where it stopped and an
// interrupted one is retried; end of file counts as failure, and the buffer may then be partly
// filled. A size of 0 succeeds without a system call.
bool ReadAt(int fd, void* buffer, size_t size, uint64_t offset) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

} // namespace

// Resolves both paths and then compares them part by part. With root /data/c, the target
// /data/c/ui/a.png gives "ui/a.png" and stays inside, while /data/c2/a.png gives "../c2/a.png" and
// is reported, although the two share a text prefix. A path that cannot be resolved also returns
// non-empty text, so callers refuse it.
std::string ResolvesOutsideFolder(const std::string& folder, const std::string& relative) {
    namespace fs = std::filesystem;
    // An empty folder stands for the current directory, as when the content file is given by bare
    // name.
    const fs::path base = folder.empty() ? fs::path(".") : fs::path(folder);
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(base, ec);
    if (ec)
        return fmt::format("{} (unresolvable: {})", base.string(), ec.message());
    // The weak form accepts a path whose last parts do not exist; a missing file is left for the
    // later read to report.
    const fs::path target = fs::weakly_canonical(base / relative, ec);
    if (ec)
        return fmt::format("{} (unresolvable: {})", (base / relative).string(), ec.message());
    const fs::path inside = target.lexically_relative(root);
    if (inside.empty() || *inside.begin() == "..")
        return target.string();
    return {};
}

bool IsSafeRelativePath(const std::string& path) {
    // A zero byte would end the path early once it is handed to the system as a C string.
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // Checks each part between slashes. "ui/main" gives "ui" and "main", after which start is 8,
    // past the size of 7. Only whole parts count, so "a..b" passes while "a/../b" does not.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// Takes the raw number because a file may hold a value outside the enum.
bool IsKnownAssetKind(uint16_t kind) {
    for (const auto& k : kKindNames)
        if (static_cast<uint16_t>(k.kind) == kind)
            return true;
    return false;
}

// The match is exact and case-sensitive; kind is left untouched when nothing matches.
bool AssetKindFromName(std::string_view name, AssetKind& kind) {
    for (const auto& k : kKindNames)
        if (name == k.name) {
            kind = k.kind;
            return true;
        }
    return false;
}

std::shared_ptr<BundleFile> BundleFile::Open(const std::string& path) {
    // Owned from the start, so each throw below closes the descriptor through the destructor. The
    // constructor is private, which rules out make_shared.
    std::shared_ptr<BundleFile> file(new BundleFile());
    file->m_path = path;
    file->m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file->m_fd < 0)
        throw BundleError(fmt::format("{}: cannot open: {}", path, std::strerror(errno)));
    struct stat st {};
    // A directory can be opened read-only too, and the bounds checks below need the size of a real
    // file.
    if (::fstat(file->m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw BundleError(fmt::format("{}: not a regular file", path));
    file->m_size = static_cast<uint64_t>(st.st_size);

    unsigned char header[kHeaderSize];
    if (file->m_size < kHeaderSize || !ReadAt(file->m_fd, header, kHeaderSize, 0))
        throw BundleError(fmt::format("{}: truncated header ({} bytes)", path, file->m_size));
    if (std::memcmp(header, kBundleMagic, 4) != 0)
        throw BundleError(fmt::format("{}: not an asset bundle (bad magic)", path));
    const auto version = ReadLE<uint16_t>(header + 4);
    if (version != kBundleFormatVersion)
        throw BundleError(fmt::format("{}: unsupported bundle format version {}", path, version));
    const auto count = ReadLE<uint32_t>(header + 8);
    const auto tocSize = ReadLE<uint32_t>(header + 12);
    const auto tocOffset = ReadLE<uint64_t>(header + 16);
    const auto tocCrc = ReadLE<uint32_t>(header + 24);
    // Compares by subtraction, since adding offset and size could wrap. The offset is tested
    // first, which keeps the difference from going below zero. In a 100-byte file, a table at 90
    // with size 20 is refused because 20 > 10.
    if (tocOffset < kHeaderSize || tocOffset > file->m_size || tocSize > file->m_size - tocOffset)
        throw BundleError(fmt::format("{}: truncated table of contents", path));
    // Each record takes at least 36 bytes, so 3 entries need 108. This limits count by the table
    // size before it is used to reserve memory; the product is computed in 64 bits so that it
    // cannot wrap.
    if (static_cast<uint64_t>(count) * kTocRecordSize > tocSize)
        throw BundleError(
            fmt::format("{}: corrupt table of contents ({} entries in {} bytes)", path, count, tocSize));

    std::string toc(tocSize, '\0');
    if (!ReadAt(file->m_fd, toc.data(), tocSize, tocOffset))
        throw BundleError(fmt::format("{}: truncated table of contents", path));
    // Checked before any record is parsed. It covers the table only; the header fields are held to
    // the range checks above.
    if (Crc(toc) != tocCrc)
        throw BundleError(fmt::format("{}: corrupt table of contents (checksum mismatch)", path));

    const auto* p = reinterpret_cast<const unsigned char*>(toc.data());
    size_t at = 0;
    file->m_entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // at never passes tocSize, because each step forward is checked first, so this unsigned
        // difference cannot wrap.
        if (tocSize - at < kTocRecordSize)
            throw BundleError(fmt::format("{}: corrupt table of contents at entry {}", path, i));
        BundleEntry e;
        e.kind = ReadLE<uint16_t>(p + at);
        e.flags = ReadLE<uint16_t>(p + at + 2);
        const auto nameLength = ReadLE<uint32_t>(p + at + 4);
        e.offset = ReadLE<uint64_t>(p + at + 8);
        e.storedSize = ReadLE<uint64_t>(p + at + 16);
        e.rawSize = ReadLE<uint64_t>(p + at + 24);
        e.crc = ReadLE<uint32_t>(p + at + 32);
        at += kTocRecordSize;
        // at is already past the fixed part here, so the remainder is what is left for the name.
        if (nameLength == 0 || nameLength > kMaxNameLength || tocSize - at < nameLength)
            throw BundleError(fmt::format("{}: corrupt table of contents at entry {}", path, i));
        e.name.assign(toc.data() + at, nameLength);
        at += nameLength;
        // Entry data must lie between the header and the table. With the table at 500, an entry at
        // 480 may store 20 bytes but not 30. An empty entry may start right at the table.
        if (e.offset < kHeaderSize || e.offset > tocOffset || e.storedSize > tocOffset - e.offset)
            throw BundleError(fmt::format("{}: entry {} lies outside the file", path, e.name));
        // Read allocates buffers of both sizes, so both are limited here.
        if (e.rawSize > kMaxEntrySize || e.storedSize > kMaxEntrySize)
            throw BundleError(fmt::format("{}: entry {} is too large ({} bytes)", path, e.name, e.rawSize));
        // An entry stored as is must have equal sizes, because Read returns its stored bytes
        // without looking at rawSize.
        if (!(e.flags & kEntryDeflated) && e.rawSize != e.storedSize)
            throw BundleError(fmt::format("{}: entry {} has inconsistent sizes", path, e.name));
        file->m_entries.push_back(std::move(e));
    }
    return file;
}

BundleFile::~BundleFile() {
    // The descriptor is still -1 when opening failed.
    if (m_fd >= 0)
        ::close(m_fd);
}

// Pass an entry from this file's own Entries(): its offset refers to this descriptor, and Open has
// checked its sizes.
std::string BundleFile::Read(const BundleEntry& entry) const {
    std::string stored(entry.storedSize, '\0');
    if (!ReadAt(m_fd, stored.data(), stored.size(), entry.offset))
        throw BundleError(fmt::format("{}: entry {}: read failed", m_path, entry.name));
    std::string raw;
    if (entry.flags & kEntryDeflated) {
        raw.resize(entry.rawSize);
        // In and out: the room available, then the bytes produced. Data that inflates to more than
        // rawSize makes uncompress fail, and data that yields less is caught by the comparison.
        uLongf rawLength = static_cast<uLongf>(entry.rawSize);
        const int rc =
            uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawLength,
                       reinterpret_cast<const Bytef*>(stored.data()), static_cast<uLong>(stored.size()));
        if (rc != Z_OK || rawLength != entry.rawSize)
            throw BundleError(fmt::format("{}: entry {}: corrupt compressed data", m_path, entry.name));
    } else {
        raw = std::move(stored);
    }
    // The checksum is over the original bytes, so it covers deflated and plain entries alike.
    if (Crc(raw) != entry.crc)
        throw BundleError(fmt::format("{}: entry {}: checksum mismatch", m_path, entry.name));
    return raw;
}

// Entries are packed right away and keep the order in which they were added. Duplicate names are
// not looked for here; BundleBuilder checks them before calling.
void BundleWriter::Add(std::string name, AssetKind kind, std::string bytes, bool compress) {
    // Size and checksum are taken from the original bytes, before these are packed or moved away.
    Item item{std::move(name), kind, {}, bytes.size(), Crc(bytes), false};
    if (compress && !bytes.empty()) {
        uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
        std::string packed(bound, '\0');
        // bound goes in as the buffer size and comes back as the packed size. The result is kept
        // only when strictly smaller: 100 bytes that pack to 100 or more stay plain, as they do
        // when compression fails.
        if (compress2(reinterpret_cast<Bytef*>(packed.data()), &bound,
                      reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                      Z_BEST_COMPRESSION) == Z_OK &&
            bound < bytes.size()) {
            packed.resize(bound);
            item.stored = std::move(packed);
            item.deflated = true;
        }
    }
    if (!item.deflated)
        item.stored = std::move(bytes);
    m_items.push_back(std::move(item));
}

void BundleWriter::Write(const std::string& path) const {
    std::string data;
    std::string toc;
    // Entry data starts right after the header. Entries storing 100 and 50 bytes get offsets 32
    // and 132, and the table then starts at 182.
    uint64_t offset = kHeaderSize;
    for (const auto& item : m_items) {
        WriteLE<uint16_t>(toc, static_cast<uint16_t>(item.kind));
        WriteLE<uint16_t>(toc, item.deflated ? kEntryDeflated : 0);
        WriteLE<uint32_t>(toc, static_cast<uint32_t>(item.name.size()));
        WriteLE<uint64_t>(toc, offset);
        WriteLE<uint64_t>(toc, item.stored.size());
        WriteLE<uint64_t>(toc, item.rawSize);
        WriteLE<uint32_t>(toc, item.crc);
        toc += item.name;
        offset += item.stored.size();
    }
    std::string header(kBundleMagic, 4);
    WriteLE<uint16_t>(header, kBundleFormatVersion);
    WriteLE<uint16_t>(header, 0);
    WriteLE<uint32_t>(header, static_cast<uint32_t>(m_items.size()));
    WriteLE<uint32_t>(header, static_cast<uint32_t>(toc.size()));
    // After the loop, offset points just past the last entry, which is where the table goes.
    WriteLE<uint64_t>(header, offset);
    WriteLE<uint32_t>(header, Crc(toc));
    WriteLE<uint32_t>(header, 0);

    namespace fs = std::filesystem;
    const fs::path target(path);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path());
    // In the same folder as the target, so the rename stays within one file system.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw BundleError(fmt::format("{}: cannot write", path));
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        // Must follow the same order as the loop that computed the offsets.
        for (const auto& item : m_items)
            out.write(item.stored.data(), static_cast<std::streamsize>(item.stored.size()));
        out.write(toc.data(), static_cast<std::streamsize>(toc.size()));
        // Brings out errors of buffered data before the state is tested. The stream is closed at
        // the end of this block, ahead of the rename.
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            throw BundleError(fmt::format("{}: write failed", path));
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    // The old target is still in place when the rename fails; only the temporary file is removed.
    if (ec) {
        std::remove(temp.c_str());
        throw BundleError(fmt::format("{}: cannot replace: {}", path, ec.message()));
    }
}

} // namespace engine

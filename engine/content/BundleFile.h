// The on-disk layer of asset bundles: the header and table of contents of a bundle
// file, reading one entry's bytes back (inflated and checksummed), and writing a bundle.
// BundleFormat.md in this folder describes the layout; AssetBundle builds on this.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A bundle file that cannot be read as one; the message names the file.
class BundleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an entry holds. The numbers are stored in files: never renumber.
enum class AssetKind : uint16_t {
    Prefab = 1,
    Texture = 2,
    Sprite = 3,
    SpriteAtlas = 4,
    Text = 5,
    Shader = 6,
    ShaderVariantCollection = 7,
    AudioClip = 8,
    AnimationClip = 9,
    SkeletonData = 10,
    Manifest = 11,
};

// False for a number this build does not know.
bool IsKnownAssetKind(uint16_t kind);
// The kind of a content-description type name; false when unknown.
bool AssetKindFromName(std::string_view name, AssetKind& kind);

// True for a relative path without "..", ".", backslashes or empty parts ("ui/main"):
// names from content and code that must stay inside their folder.
bool IsSafeRelativePath(const std::string& path);

// Where folder/relative leads once symbolic links are followed, when that is outside
// folder; empty when it stays inside. A safe relative path can still leave its folder
// through a link, so packers check both.
std::string ResolvesOutsideFolder(const std::string& folder, const std::string& relative);

struct BundleEntry {
    std::string name;
    uint16_t kind = 0; // raw: may be a kind this build does not know
    uint16_t flags = 0;
    uint64_t offset = 0;
    uint64_t storedSize = 0;
    uint64_t rawSize = 0;
    uint32_t crc = 0;
};

constexpr uint16_t kEntryDeflated = 1;
constexpr uint16_t kBundleFormatVersion = 1;
constexpr char kBundleMagic[4] = {'K', 'B', 'N', 'D'};
// Entries larger than this are refused as corrupt rather than allocated.
constexpr uint64_t kMaxEntrySize = 512ull << 20;

// An open bundle file: the parsed table of contents and the descriptor its entries are
// read through. Shared by a bundle and its pending reads, so unloading a bundle while
// a worker still reads from it is safe; reads are positional and thread-safe.
class BundleFile {
public:
    // Throws BundleError naming path when the file is missing, truncated or corrupt.
    static std::shared_ptr<BundleFile> Open(const std::string& path);
    ~BundleFile();
    BundleFile(const BundleFile&) = delete;
    BundleFile& operator=(const BundleFile&) = delete;

    const std::string& Path() const { return m_path; }
    const std::vector<BundleEntry>& Entries() const { return m_entries; }
    // The entry's original bytes. Throws BundleError naming the file and the entry.
    std::string Read(const BundleEntry& entry) const;

private:
    BundleFile() = default;
    std::string m_path;
    int m_fd = -1;
    uint64_t m_size = 0;
    std::vector<BundleEntry> m_entries;
};

// Collects entries in memory and writes them as one bundle file (atomically: a
// temporary file renamed over the target).
class BundleWriter {
public:
    // compress: deflate the bytes (worth it for text-like entries, not for PNG/WAV).
    void Add(std::string name, AssetKind kind, std::string bytes, bool compress);
    void Write(const std::string& path) const;
    size_t Count() const { return m_items.size(); }

private:
    struct Item {
        std::string name;
        AssetKind kind;
        std::string stored;
        uint64_t rawSize;
        uint32_t crc;
        bool deflated;
    };
    std::vector<Item> m_items;
};

} // namespace engine

// DeltaPatch: a patch from one version to the next in which each changed file is a
// binary delta against the file the device already has. The archive is a zip signed like
// a patch archive; beside "version.json" it holds
//
//   "delta.json"  {"from": "1.0.4", "to": "1.0.5", "entries": [
//                   {"path": "HotFix_Kestrel.dll", "kind": "delta", "base": "<sha256>",
//                    "result": "<sha256>", "size": 81920},
//                   {"path": "ui/new.ab", "kind": "whole", "result": "<sha256>", "size": 512},
//                   {"path": "old.ab", "kind": "removed", "base": "<sha256>"}]}
//   "<path>.zstdpatch" for each delta entry: one zstd frame made with the old file as its
//                      reference prefix, declaring its decoded size
//   "<path>"           for each whole entry (version.json is one)
//
//   ".kpatch-files.json", ".kpatch-files.sig"  with a publisher's key: the signed list of
//                      what the delta leaves in the root and what it removes
//
// Apply checks every base's digest before decoding against it, decodes into the staging
// folder of PatchArchive with each entry capped at its declared size, checks every
// result's digest, then installs the files and the removals with PatchArchive's journal:
// the resource root ends up exactly at the old version or exactly at the new one.
//
//   DeltaPatch::Encoder encoder;
//   const std::string frame = encoder.Encode(oldBytes, newBytes);
//   const auto result = DeltaPatch::Apply("tempPath/d105.zip", root, "1.0.4", "1.0.5", dllName);
//   if (result.outcome == DeltaPatch::Outcome::BaseChanged) ... fetch the full patch
#pragma once

#include "launcher/update/PatchArchive.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace CoolFramework {

class DeltaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DeltaEntry {
    enum class Kind { Delta, Whole, Removed };
    std::string path;
    Kind kind = Kind::Whole;
    std::string base;   // lowercase hex SHA-256 of the installed file (delta, removed)
    std::string result; // lowercase hex SHA-256 of the new file (delta, whole)
    uint64_t size = 0;  // bytes of the new file (delta, whole)
};

// The member "delta.json".
struct DeltaManifest {
    std::string from, to;
    std::vector<DeltaEntry> entries;

    // Throws DeltaError naming the entry and the member that do not fit.
    static DeltaManifest FromJson(const std::string& text);
    std::string ToJson() const;
};

class DeltaPatch {
public:
    static constexpr const char* kManifestName = "delta.json";
    static constexpr const char* kPatchSuffix = ".zstdpatch";
    // No entry decodes to more than this, whatever it declares.
    static constexpr uint64_t kMaxEntrySize = uint64_t(1) << 31;

    // Makes the frames of one archive; keeps its compression state between files.
    class Encoder {
    public:
        explicit Encoder(int level = 3);
        ~Encoder();
        Encoder(const Encoder&) = delete;
        Encoder& operator=(const Encoder&) = delete;
        // One frame that decodes to result with base as its reference. Throws DeltaError.
        std::string Encode(std::string_view base, std::string_view result);

    private:
        struct State;
        std::unique_ptr<State> m_state;
        int m_level;
    };

    // Decodes one frame against base; throws DeltaError saying what is wrong with it
    // (truncated, not a frame, decoding past declaredSize).
    static std::string Decode(std::string_view base, std::string_view frame, uint64_t declaredSize);

    enum class Outcome {
        Applied,
        BaseChanged, // an installed file is not the one the delta was made against
        Refused,     // the archive is bad (file and why say where)
    };
    struct Result {
        Outcome outcome = Outcome::Applied;
        std::string file; // the entry at fault, or "" for the archive as a whole
        std::string why;
    };

    // Applies the delta archive, which must lead from fromVersion to toVersion, over the
    // resource root. Anything but Applied leaves the root as it was.
    // With publicKey the archive must carry the publisher's file list of toVersion
    // (PatchFileList) naming exactly the files it leaves and removes, with their result
    // digests; the list is kept in the root with the files, as a full patch's is. The
    // results' declared sizes must fit limits and the free space (limits' ratio is for
    // whole archives: a delta is small by design, each entry capped at its size).
    static Result Apply(const std::string& zipFile, const std::string& targetDirectory,
                        const std::string& fromVersion, const std::string& toVersion,
                        const std::string& assemblyName = {}, const std::string& publicKey = {},
                        const ExtractLimits& limits = {});
};

} // namespace CoolFramework

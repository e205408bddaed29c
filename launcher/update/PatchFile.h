// PatchFile: the patch server's answer to a patch check; PatchData: one listed patch;
// PatchReport: what the client tells the server of a finished download.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CoolFramework {

// The delta archive a listed patch may offer beside its full archive: the same version
// reached from the version `from` (launcher/update/DeltaPatch.h).
struct PatchDelta {
    std::string url;  // absolute address of the delta archive
    std::string file; // its name inside the download directory
    uint64_t size = 0;
    std::string from;    // the version the delta applies to
    std::string problem; // non-empty: the member could not be read, and why
};

struct PatchData {
    std::string version;             // the patch's version
    std::string url;                 // absolute address of the archive
    std::string file;                // archive name inside the download directory
    uint64_t size = 0;               // archive size in bytes
    std::optional<PatchDelta> delta; // member "delta"; the four above keep their meaning
};

// The download report posted to the patch list address once an archive is whole.
struct PatchReport {
    std::string url;
    uint64_t size = 0; // bytes fetched in this run
    int64_t cost = 0;  // download time in whole seconds
    // Members in this order, compact; size in floating form ("910.0").
    std::string ToJson() const;
};

class PatchFile {
public:
    int32_t code = 0;
    std::string desc;
    std::vector<PatchData> data;

    // Throws RecordError naming the member that does not fit.
    static PatchFile FromJson(const std::string& text);
    std::string ToJson() const;
};

} // namespace CoolFramework

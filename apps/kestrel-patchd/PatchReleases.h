// PatchReleases: what a releases folder offers a client, and the patch list a client of a
// given version is answered with. kestrel-patchd answers with it live; `kestrel-pack
// publish` writes the same answers as static files, so the two can never disagree.
//
// A zip of the folder with a "version.json" is a patch to that version. One that also
// carries "delta.json" ({"from": "X", "to": "Y", ...}) is a delta from X to Y, never listed
// as a patch of its own: it is named, as the member "delta", beside the patch to Y in the
// list a client at X gets.
//
//   const Releases releases = ScanReleases(dir);
//   const std::string reply = PatchListJson(releases, "1.0.4", "http://127.0.0.1:8080");
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrel::patchd {

using Version = std::array<long, 3>;

// Three dot-separated decimal numbers; false for anything else.
bool ParseVersion(const std::string& text, Version& out);

struct Release {
    std::string name;    // file name in the releases folder
    std::string version; // of its "version.json"
    Version parsed{};
    uint64_t size = 0;
    std::string from; // a delta: the version it applies to (empty: a whole patch)
    Version fromParsed{};
};

struct Releases {
    std::vector<Release> patches; // oldest first
    std::vector<Release> deltas;  // by name
    // Archives of the folder that are neither, each with the reason.
    std::vector<std::string> skipped;
};

// The file a name of root stands for, symlinks resolved; empty when it is not a regular
// file or resolves outside root (then outside names where it leads).
std::filesystem::path ResolveInside(const std::filesystem::path& root, const std::filesystem::path& file,
                                    std::string& outside);

// The zips directly in root whose files (symlinks resolved) lie inside it.
Releases ScanReleases(const std::string& root);

// The successful reply for a client at version: every patch newer than it, oldest first
// (every patch when the version cannot be read); addresses are baseUrl + "/files/" + name.
std::string PatchListJson(const Releases& releases, const std::string& version, const std::string& baseUrl);

} // namespace kestrel::patchd

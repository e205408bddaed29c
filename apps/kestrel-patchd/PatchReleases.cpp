/*
 * Turns a folder of zip archives into the patch list a client is answered with. ScanReleases
 * filters the entries through ResolveInside, opens each remaining archive to read its version
 * data, and files it as patch, delta or skipped with a reason. PatchListJson then works on that
 * result alone, without touching the disk, choosing the patches newer than the client and the
 * delta that fits each. Versions travel both as text, for output, and as three numbers, for
 * comparison. Failures are returned as empty values plus a reason string.
 */
#include "apps/kestrel-patchd/PatchReleases.h"

#include "engine/core/JsonReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include <algorithm>
#include <optional>
#include <sstream>

namespace kestrel::patchd {

namespace fs = std::filesystem;

namespace {

// The text of a small member of the archive; nothing when it is absent or unreadable.
std::optional<std::string> ReadMember(zip_t* z, const char* name) {
    zip_stat_t st;
    zip_stat_init(&st);
    // The size limit of 1 MiB is checked before the buffer is allocated, so an oversized member is
    // treated like an absent one.
    if (zip_stat(z, name, 0, &st) != 0 || st.size >= (1u << 20))
        return std::nullopt;
    zip_file_t* f = zip_fopen(z, name, 0);
    if (!f)
        return std::nullopt;
    std::string text(st.size, '\0');
    const bool whole = zip_fread(f, text.data(), st.size) == static_cast<zip_int64_t>(st.size);
    zip_fclose(f);
    return whole ? std::optional(std::move(text)) : std::nullopt;
}

// A version member of a JSON text; empty (and why) when it is missing or not a version.
std::string VersionMember(const std::string& text, const char* member, Version& parsed, std::string& why) {
    std::string value;
    try {
        value = engine::ReadJson(text).at(member).get<std::string>();
    } catch (const std::exception&) {
        why = fmt::format("no text member \"{}\"", member);
        return {};
    }
    if (!ParseVersion(value, parsed)) {
        why = fmt::format("\"{}\" is \"{}\", not three dot-separated numbers", member, value);
        return {};
    }
    // The text is returned as written while parsed holds the numbers, so "1.02.3" stays that in
    // the list but compares as 1.2.3.
    return value;
}

// The archive as a release, or why it is not one.
std::optional<Release> ReadRelease(const fs::path& path, std::string& why) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) {
        why = "not a zip archive";
        return std::nullopt;
    }
    const auto version = ReadMember(z, "version.json");
    const auto delta = ReadMember(z, "delta.json");
    zip_discard(z);
    if (!version) {
        why = "no version.json";
        return std::nullopt;
    }
    Release r;
    r.name = path.filename().string();
    std::error_code ec;
    r.size = fs::file_size(path, ec);
    r.version = VersionMember(*version, "version", r.parsed, why);
    if (r.version.empty()) {
        why = "version.json: " + why;
        return std::nullopt;
    }
    if (!delta)
        return r;
    Version to{};
    r.from = VersionMember(*delta, "from", r.fromParsed, why);
    // When "from" has failed, "to" is not tried, so why still explains the first failure.
    const std::string toText = r.from.empty() ? std::string() : VersionMember(*delta, "to", to, why);
    if (toText.empty()) {
        why = "delta.json: " + why;
        return std::nullopt;
    }
    // A delta listed beside the patch to its version.json's version must lead there.
    if (to != r.parsed) {
        why = fmt::format("delta.json leads to {} but version.json says {}", toText, r.version);
        return std::nullopt;
    }
    return r;
}

} // namespace

bool ParseVersion(const std::string& text, Version& out) {
    std::istringstream in(text);
    for (int i = 0; i < 3; ++i) {
        std::string field;
        if (!std::getline(in, field, '.') || field.empty() || field.size() > 9 ||
            !std::all_of(field.begin(), field.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        // Nine digits at most keep std::stol in range even where long has 32 bits: 999999999 is
        // below 2147483647. Fields already stored stay in out when a later one fails.
        out[i] = std::stol(field);
    }
    return true;
}

fs::path ResolveInside(const fs::path& root, const fs::path& file, std::string& outside) {
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec)
        return {};
    const fs::path real = fs::canonical(file, ec);
    if (ec || !fs::is_regular_file(real, ec))
        return {};
    // Comparing path components rather than characters keeps /srv/rel-old from passing as inside
    // /srv/rel. The file is inside when every component of base was matched.
    const auto [b, r] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    if (b != base.end()) {
        outside = real.string();
        return {};
    }
    return real;
}

Releases ScanReleases(const std::string& root) {
    Releases out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        // is_regular_file follows symlinks, so a link to an archive elsewhere gets this far and is
        // left to ResolveInside.
        if (!entry.is_regular_file() || entry.path().extension() != ".zip")
            continue;
        const std::string name = entry.path().filename().string();
        std::string outside, why;
        if (ResolveInside(root, entry.path(), outside).empty()) {
            out.skipped.push_back(fmt::format("{}: it resolves to {}, outside the folder", name, outside));
            continue;
        }
        auto release = ReadRelease(entry.path(), why);
        if (!release)
            out.skipped.push_back(name + ": " + why);
        else
            (release->from.empty() ? out.patches : out.deltas).push_back(std::move(*release));
    }
    // The arrays compare number by number, so 1.0.10 sorts after 1.0.9, which text order would
    // reverse.
    std::sort(out.patches.begin(), out.patches.end(),
              [](const Release& a, const Release& b) { return a.parsed < b.parsed; });
    std::sort(out.deltas.begin(), out.deltas.end(),
              [](const Release& a, const Release& b) { return a.name < b.name; });
    std::sort(out.skipped.begin(), out.skipped.end());
    return out;
}

std::string PatchListJson(const Releases& releases, const std::string& version, const std::string& baseUrl) {
    nlohmann::ordered_json reply;
    reply["code"] = 0;
    reply["desc"] = "";
    reply["data"] = nlohmann::ordered_json::array();
    Version client{};
    const bool known = ParseVersion(version, client);
    for (const Release& p : releases.patches) {
        // An unreadable version skips nothing here and, through the same flag, gets no delta
        // below.
        if (known && !(p.parsed > client))
            continue;
        nlohmann::ordered_json entry;
        entry["version"] = p.version;
        entry["url"] = baseUrl + "/files/" + p.name;
        entry["file"] = p.name;
        entry["size"] = p.size;
        // The smallest delta from the client's version to this patch's, if there is one.
        const Release* delta = nullptr;
        // For a client at 1.0.4, a delta from 1.0.4 to 1.0.6 goes beside patch 1.0.6 and not
        // beside 1.0.5. On equal sizes the strict comparison keeps the first by name.
        for (const Release& d : releases.deltas)
            if (known && d.fromParsed == client && d.parsed == p.parsed && (!delta || d.size < delta->size))
                delta = &d;
        if (delta)
            entry["delta"] = {{"url", baseUrl + "/files/" + delta->name},
                              {"file", delta->name},
                              {"size", delta->size},
                              {"from", delta->from}};
        reply["data"].push_back(std::move(entry));
    }
    return reply.dump();
}

} // namespace kestrel::patchd

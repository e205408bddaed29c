#include "launcher/update/PatchFileList.h"

#include "engine/core/JsonReader.h"
#include "launcher/update/PatchSignature.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace CoolFramework::PatchFileList {
namespace {

namespace fs = std::filesystem;

std::string SignedText(const std::string& version, const std::string& listText) {
    return "kestrel-files\n" + version + "\n" + PatchSignature::Digest(listText.data(), listText.size());
}

bool PlainRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.back() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t slash = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

bool HexDigest(const std::string& s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::optional<std::array<long, 3>> VersionFields(const std::string& version) {
    static const std::regex form(R"((\d{1,9})\.(\d{1,9})\.(\d{1,9}))");
    std::smatch m;
    if (!std::regex_match(version, m, form))
        return std::nullopt;
    return std::array<long, 3>{std::stol(m[1]), std::stol(m[2]), std::stol(m[3])};
}

std::string ReadSmall(const fs::path& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw PatchSignatureError(path.string() + ": cannot be read");
    std::string text;
    text.resize(limit + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > limit)
        throw PatchSignatureError(fmt::format("{}: longer than {} bytes", path.string(), limit));
    return text;
}

} // namespace

std::string ToJson(const FileList& list) {
    nlohmann::ordered_json files = nlohmann::ordered_json::object();
    for (const auto& [name, digest] : list.files)
        files[name] = digest;
    nlohmann::ordered_json json{{"version", list.version}, {"files", files}};
    if (!list.removed.empty())
        json["removed"] = list.removed;
    return json.dump();
}

FileList FromJson(const std::string& text) {
    FileList list;
    try {
        const auto json = engine::ReadJson(text);
        list.version = json.at("version").get<std::string>();
        for (const auto& [name, digest] : json.at("files").items())
            list.files[name] = digest.get<std::string>();
        if (const auto removed = json.find("removed"); removed != json.end())
            list.removed = removed->get<std::set<std::string>>();
    } catch (const std::exception& e) {
        throw PatchSignatureError(fmt::format("the file list is unreadable ({})", e.what()));
    }
    if (!VersionFields(list.version))
        throw PatchSignatureError(
            fmt::format("the file list's version \"{}\" is not three dot-separated numbers", list.version));
    for (const auto& [name, digest] : list.files) {
        if (!PlainRelativeName(name))
            throw PatchSignatureError(
                fmt::format("the file list names \"{}\", not a plain relative name", name));
        if (!HexDigest(digest))
            throw PatchSignatureError(
                fmt::format("the file list's digest of \"{}\" is not 64 lowercase hex digits", name));
    }
    for (const auto& name : list.removed) {
        if (!PlainRelativeName(name))
            throw PatchSignatureError(
                fmt::format("the file list removes \"{}\", not a plain relative name", name));
        if (list.files.count(name))
            throw PatchSignatureError(fmt::format("the file list both names and removes \"{}\"", name));
    }
    return list;
}

std::string Sign(const std::string& privatePem, const std::string& listText) {
    return PatchSignature::SignMessage(privatePem, SignedText(FromJson(listText).version, listText));
}

FileList Verify(const std::string& publicKey, const std::string& listText, const std::string& signatureText) {
    FileList list = FromJson(listText);
    if (!PatchSignature::VerifyMessage(publicKey, SignedText(list.version, listText), signatureText))
        throw PatchSignatureError(
            fmt::format("the file list of version {} is not signed by this key", list.version));
    return list;
}

std::string KeptListName(const std::string& version) {
    return std::string(kKeptFolder) + "/" + version + ".json";
}

std::string KeptSignatureName(const std::string& version) {
    return std::string(kKeptFolder) + "/" + version + ".sig";
}

std::optional<std::string> SignedDigest(const std::string& root, const std::string& publicKey,
                                        const std::string& name, std::vector<std::string>* problems) {
    // Newest first: the first good list that names the file is the one that put it there.
    std::vector<std::pair<std::array<long, 3>, std::string>> versions;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(root) / kKeptFolder, ec)) {
        const fs::path& p = entry.path();
        if (p.extension() != ".json")
            continue;
        if (const auto fields = VersionFields(p.stem().string()))
            versions.emplace_back(*fields, p.stem().string());
    }
    std::sort(versions.rbegin(), versions.rend());
    for (const auto& [fields, version] : versions) {
        try {
            const std::string text = ReadSmall(fs::path(root) / KeptListName(version), kMaxListBytes);
            const FileList list = Verify(
                publicKey, text,
                ReadSmall(fs::path(root) / KeptSignatureName(version), PatchSignature::kMaxSignatureFile));
            if (list.version != version)
                throw PatchSignatureError(fmt::format("it is the list of version {}", list.version));
            if (const auto it = list.files.find(name); it != list.files.end())
                return it->second;
            if (list.removed.count(name))
                return std::nullopt; // gone since: no older list vouches for it again
        } catch (const std::exception& e) {
            if (problems)
                problems->push_back(
                    fmt::format("{}: {}", (fs::path(root) / KeptListName(version)).string(), e.what()));
        }
    }
    return std::nullopt;
}

} // namespace CoolFramework::PatchFileList

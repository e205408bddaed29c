// kestrel-pack patch <folder> <archive.zip> [--sign <private key>]: packs a folder into a
// patch archive whose entry names are relative to the folder. The folder must carry a
// "version.json" with a three-field version; the client reads its new local version from
// that entry. With --sign the archive also carries the publisher's signed list of its
// files' digests (PatchFileList), and the signature of the archive at that version goes
// beside it as "<archive.zip>.sig".
#include "apps/kestrel-pack/PackCommands.h"
#include "launcher/update/PatchFileList.h"
#include "launcher/update/PatchSignature.h"

#include "engine/content/BundleFile.h"
#include "engine/core/JsonReader.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "kestrel-pack patch: %s\n", message.c_str());
    return 1;
}

} // namespace

int RunPatchCommand(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--sign")) {
        std::fprintf(stderr, "usage: kestrel-pack patch <folder> <archive.zip> [--sign <private key>]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const fs::path archive = argv[2];
    std::string privatePem;
    std::error_code ec;
    if (argc == 5) {
        std::ifstream key(argv[4], std::ios::binary);
        if (!key)
            return Fail(std::string(argv[4]) + ": the private key cannot be read");
        std::stringstream text;
        text << key.rdbuf();
        privatePem = text.str();
    }
    if (!fs::is_directory(folder, ec))
        return Fail(folder.string() + ": not a folder");
    const fs::path versionFile = folder / "version.json";
    std::string version;
    try {
        std::ifstream in(versionFile, std::ios::binary);
        if (!in)
            return Fail(versionFile.string() + ": missing; a patch must carry its version.json");
        std::stringstream text;
        text << in.rdbuf();
        version = engine::ReadJson(text.str()).at("version").get<std::string>();
    } catch (const std::exception& e) {
        return Fail(versionFile.string() + ": " + e.what());
    }
    if (!std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+)")))
        return Fail(versionFile.string() + ": version \"" + version +
                    "\" is not three dot-separated numbers");

    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec)
            return Fail(folder.string() + ": " + ec.message());
        // Entries are named by their place in the folder, never by where a link leads.
        const fs::path rel = it->path().lexically_relative(folder);
        if (it->is_symlink(ec)) {
            if (const std::string outside = engine::ResolvesOutsideFolder(folder.string(), rel.string());
                !outside.empty())
                return Fail(rel.generic_string() + ": a symbolic link to " + outside + ", outside " +
                            folder.string() + "; nothing outside the folder is packed");
        }
        if (it->is_regular_file(ec)) {
            if (rel.generic_string().rfind(".kpatch-", 0) == 0)
                return Fail(rel.generic_string() + ": the unpack keeps names beginning with \".kpatch-\" "
                                                   "for itself");
            files.push_back(rel);
        }
    }
    if (ec)
        return Fail(folder.string() + ": " + ec.message());
    std::sort(files.begin(), files.end());

    // The signed list of the files' digests, checked by the client at every start.
    std::string listText, listSignature;
    if (!privatePem.empty()) {
        try {
            CoolFramework::PatchFileList::FileList list{.version = version, .files = {}};
            for (const auto& rel : files)
                list.files[rel.generic_string()] =
                    CoolFramework::PatchSignature::ArchiveDigest((folder / rel).string());
            listText = CoolFramework::PatchFileList::ToJson(list);
            listSignature = CoolFramework::PatchFileList::Sign(privatePem, listText);
        } catch (const std::exception& e) {
            return Fail(std::string("signing with ") + argv[4] + ": " + e.what());
        }
    }

    // Written beside the target and renamed, so a failed run leaves any old archive whole.
    const std::string temp = archive.string() + ".tmp";
    int err = 0;
    zip_t* z = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return Fail(temp + ": cannot create the archive");
    for (const auto& rel : files) {
        const std::string name = rel.generic_string();
        const fs::path source = folder / rel;
        zip_source_t* src = zip_source_file(z, source.c_str(), 0, -1);
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (src)
                zip_source_free(src);
            const std::string message = name + ": " + zip_strerror(z);
            zip_discard(z);
            std::remove(temp.c_str());
            return Fail(message);
        }
    }
    if (!listText.empty()) {
        for (const auto& [name, text] :
             {std::pair{CoolFramework::PatchFileList::kListEntry, &listText},
              std::pair{CoolFramework::PatchFileList::kSignatureEntry, &listSignature}}) {
            zip_source_t* src = zip_source_buffer(z, text->data(), text->size(), 0);
            if (!src || zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
                if (src)
                    zip_source_free(src);
                const std::string message = std::string(name) + ": " + zip_strerror(z);
                zip_discard(z);
                std::remove(temp.c_str());
                return Fail(message);
            }
        }
    }
    if (zip_close(z) != 0) {
        const std::string message = temp + ": " + zip_strerror(z);
        zip_discard(z);
        std::remove(temp.c_str());
        return Fail(message);
    }
    // The signature is made before anything is replaced, so a failure leaves the old
    // archive and its signature as they were.
    const std::string signature = archive.string() + ".sig";
    if (!privatePem.empty()) {
        try {
            const std::string text = CoolFramework::PatchSignature::Sign(privatePem, version, temp);
            std::ofstream out(signature + ".tmp", std::ios::binary | std::ios::trunc);
            out << text;
            if (!out.flush())
                throw std::runtime_error(signature + ".tmp: cannot be written");
        } catch (const std::exception& e) {
            std::remove(temp.c_str());
            std::remove((signature + ".tmp").c_str());
            return Fail(std::string("signing with ") + argv[4] + ": " + e.what());
        }
    }
    fs::rename(temp, archive, ec);
    if (ec) {
        std::remove(temp.c_str());
        std::remove((signature + ".tmp").c_str());
        return Fail(archive.string() + ": " + ec.message());
    }
    if (privatePem.empty()) {
        // A signature left from an earlier archive of this name no longer matches it.
        fs::remove(signature, ec);
    } else {
        fs::rename(signature + ".tmp", signature, ec);
        if (ec)
            return Fail(signature + ": " + ec.message());
    }
    std::printf("%s: %zu files, version %s%s\n", archive.string().c_str(), files.size(), version.c_str(),
                privatePem.empty() ? "" : ", signed");
    return 0;
}

// kestrel-pack publish <releases-dir> <out-dir> --public-url URL
//
// Writes everything a client asks the patch server for as static files, so any static web
// server or CDN can serve the releases folder kestrel-patchd would serve:
//
//   <out-dir>/files/<archive>        every patch and delta, with "<archive>.sig" when the
//                                    releases folder has one
//   <out-dir>/lists/<version>.json   the patch list for a client at <version>, one for every
//                                    version a patch or a delta leads to or from
//   <out-dir>/lists/default.json     the list for any other version: every patch, which is
//                                    what kestrel-patchd answers a version it cannot read
//                                    (the client keeps only the patches newer than its own)
//
// Each list is byte for byte kestrel-patchd's answer when it runs with the same
// --public-url; archive addresses are URL + "/files/" + name. kestrel-patchd's answer
// depends neither on the channel in the address's path nor on "apkver", so neither divides
// the tree: one lists folder serves every channel and application version. The tree is
// built beside out-dir and moved there whole; out-dir must be new or empty.
#include "apps/kestrel-pack/PackCommands.h"
#include "apps/kestrel-patchd/PatchReleases.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace patchd = kestrel::patchd;

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: kestrel-pack publish <releases-dir> <out-dir> --public-url <http(s)://host[/path]>\n");
    return 2;
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Copies an archive of the releases folder into files/, checking it is still the size it
// was listed with.
void CopyArchive(const fs::path& root, const std::string& name, uint64_t size, const fs::path& files) {
    std::error_code ec;
    fs::copy_file(root / name, files / name, ec);
    if (ec)
        throw std::runtime_error("cannot copy " + (root / name).string() + ": " + ec.message());
    if (fs::file_size(files / name) != size)
        throw std::runtime_error((root / name).string() + " changed while it was published");
}

void Publish(const fs::path& root, const fs::path& tree, const std::string& url) {
    const patchd::Releases releases = patchd::ScanReleases(root.string());
    for (const std::string& skipped : releases.skipped)
        std::fprintf(stderr, "kestrel-pack publish: skipped %s\n", skipped.c_str());
    fs::create_directories(tree / "files");
    fs::create_directories(tree / "lists");
    std::set<std::string> versions;
    size_t signatures = 0;
    for (const auto* group : {&releases.patches, &releases.deltas})
        for (const patchd::Release& r : *group) {
            CopyArchive(root, r.name, r.size, tree / "files");
            std::string outside;
            const std::string sig = r.name + ".sig";
            if (!patchd::ResolveInside(root, root / sig, outside).empty()) {
                CopyArchive(root, sig, fs::file_size(root / sig), tree / "files");
                ++signatures;
            } else if (!outside.empty()) {
                std::fprintf(stderr,
                             "kestrel-pack publish: skipped %s: it resolves to %s, outside the folder\n",
                             sig.c_str(), outside.c_str());
            }
            versions.insert(r.version);
            if (!r.from.empty())
                versions.insert(r.from);
        }
    for (const std::string& v : versions)
        WriteText(tree / "lists" / (v + ".json"), patchd::PatchListJson(releases, v, url));
    WriteText(tree / "lists" / "default.json", patchd::PatchListJson(releases, "", url));
    std::printf("published %zu patches, %zu deltas, %zu signatures and %zu lists\n", releases.patches.size(),
                releases.deltas.size(), signatures, versions.size() + 1);
}

} // namespace

int RunPublishCommand(int argc, char** argv) {
    std::string url;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--public-url" && i + 1 < argc)
            url = argv[++i];
        else if (arg.rfind("--", 0) == 0)
            return Usage();
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2 || url.empty())
        return Usage();
    // The client takes only web addresses from a list.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        std::fprintf(stderr, "kestrel-pack publish: --public-url %s is not an http or https address\n",
                     url.c_str());
        return 1;
    }
    const fs::path root = positional[0];
    fs::path out = fs::absolute(positional[1]).lexically_normal();
    if (out.filename().empty()) // "tree/": the folder, not a name inside it
        out = out.parent_path();
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        std::fprintf(stderr, "kestrel-pack publish: %s is not a folder\n", root.c_str());
        return 1;
    }
    if (fs::exists(out, ec) && !(fs::is_directory(out, ec) && fs::is_empty(out, ec))) {
        std::fprintf(stderr,
                     "kestrel-pack publish: %s exists and is not an empty folder; publish into a new one\n",
                     out.c_str());
        return 1;
    }
    // Built beside out-dir so a failure leaves nothing half-written where a server looks.
    const fs::path tree =
        out.parent_path() / (out.filename().string() + ".publishing-" + std::to_string(::getpid()));
    try {
        fs::remove_all(tree);
        Publish(root, tree, url);
        fs::remove(out, ec); // empty, if it exists
        fs::rename(tree, out);
    } catch (const std::exception& e) {
        fs::remove_all(tree, ec);
        std::fprintf(stderr, "kestrel-pack publish: %s\n", e.what());
        return 1;
    }
    return 0;
}

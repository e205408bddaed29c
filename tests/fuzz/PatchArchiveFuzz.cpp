// The unpack of a patch archive over a resource root, with what an earlier run may have
// left there: a journal of moves cut short (finished or undone by Recover) and the
// assembly trust record. An input is three parts, each of the first two behind its
// length (two bytes, little-endian): the journal's text, the trust record's text, then
// the archive. Extract must either apply the archive or leave the root exactly as it
// was, and write nothing outside it.
#include "engine/core/Log.h"
#include "launcher/update/PatchArchive.h"
#include "launcher/update/PatchSignature.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/support/TempDir.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kAssembly = "HotFix_Kestrel.dll";

// Every file and folder under root (links as links) with the contents of the files.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = fs::relative(it->path(), root).string();
        if (it->is_symlink())
            out[name] = "link:" + fs::read_symlink(it->path(), ec).string();
        else if (it->is_regular_file()) {
            std::ifstream in(it->path(), std::ios::binary);
            out[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else
            out[name] = "folder";
    }
    return out;
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool TakePart(const uint8_t*& data, size_t& size, std::string& part) {
    if (size < 2)
        return false;
    const size_t length = data[0] | (size_t{data[1]} << 8);
    data += 2;
    size -= 2;
    if (length > size)
        return false;
    part.assign(reinterpret_cast<const char*>(data), length);
    data += length;
    size -= length;
    return true;
}

} // namespace

KESTREL_FUZZ_TARGET(patch_archive) {
    static const bool setUp = [] {
        engine::Log::SetStderrEnabled(false);
        // An archive that inflates far beyond its size must not fill the disk of the
        // machine that fuzzes: a file that grows past this fails its write instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64u << 20, 64u << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        return true;
    }();
    (void)setUp;
    std::string journal, trust;
    if (!TakePart(data, size, journal) || !TakePart(data, size, trust))
        return 0;
    static const kestrel::test::TempDir dir("kestrel-fuzz-patch");
    const fs::path root = dir / "root";
    std::error_code ec;
    fs::remove_all(root, ec);
    Write(root / "version.json", R"({"version":"1.0.1"})");
    Write(root / kAssembly, "old assembly");
    Write(root / "ui" / "main", "old bundle");
    if (!trust.empty())
        Write(CoolFramework::PatchSignature::TrustRecordPath(root.string() + "/", kAssembly), trust);
    if (!journal.empty()) {
        Write(root / ".kpatch-journal", journal);
        Write(root / ".kpatch-staging" / "new" / "ui" / "main", "new bundle");
        Write(root / ".kpatch-staging" / "old" / "ui" / "main", "old bundle");
        Write(root / ".kpatch-staging" / "ui" / "main", "new bundle");
    }
    CoolFramework::PatchArchive::Recovered recovered;
    const std::string recoverError = CoolFramework::PatchArchive::Recover(root.string(), &recovered);
    if (!recoverError.empty())
        return 0; // the journal stays for a later try; nothing to unpack over
    if (fs::exists(root / ".kpatch-journal") || fs::exists(root / ".kpatch-staging"))
        __builtin_trap(); // settled, yet left behind

    const auto before = Snapshot(root);
    const fs::path outside = dir / "outside";
    fs::remove_all(outside, ec);
    fs::create_directories(outside);
    const std::string archive = kestrel::fuzz::InputFile("patch.zip", data, size);
    const std::string error = CoolFramework::PatchArchive::Extract(archive, root.string(), kAssembly);
    if (!error.empty() && Snapshot(root) != before)
        __builtin_trap(); // refused, but the root changed
    if (!fs::is_empty(outside))
        __builtin_trap();
    (void)CoolFramework::PatchSignature::IsTrustedAssembly(root.string() + "/", kAssembly,
                                                           std::string(64, 'a'));
    return 0;
}

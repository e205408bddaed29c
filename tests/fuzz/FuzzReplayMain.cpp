// Replays fuzz corpora without libFuzzer: every target linked in registers itself, and
//
//   kestrel_fuzz_replay TARGET PATH...
//
// feeds TARGET each file of each PATH (a file, or a folder read recursively, in name
// order). A finding crashes the process (or makes a sanitizer report), so the exit code
// tells whether the corpus still passes. Prints how many inputs were replayed.
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kestrel::fuzz {
namespace {

std::map<std::string, TargetFunction>& Targets() {
    static std::map<std::string, TargetFunction> targets;
    return targets;
}

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
    } else {
        inputs.push_back(path);
    }
    return inputs;
}

} // namespace

bool RegisterTarget(const char* name, TargetFunction function) {
    Targets()[name] = function;
    return true;
}

} // namespace kestrel::fuzz

int main(int argc, char** argv) {
    using kestrel::fuzz::Targets;
    if (argc < 3 || !Targets().count(argv[1])) {
        std::fprintf(stderr, "usage: %s TARGET PATH...\ntargets:", argv[0]);
        for (const auto& [name, function] : Targets())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    const auto target = Targets()[argv[1]];
    size_t replayed = 0;
    for (int i = 2; i < argc; ++i) {
        if (!std::filesystem::exists(argv[i])) {
            std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
            return 2;
        }
        for (const auto& input : kestrel::fuzz::InputsOf(argv[i])) {
            std::ifstream in(input, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
            std::fprintf(stderr, "%s\n", input.c_str());
            target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    std::printf("%s: %zu inputs replayed\n", argv[1], replayed);
    return replayed ? 0 : 1;
}

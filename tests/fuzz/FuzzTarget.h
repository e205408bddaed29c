// The entry point of a fuzz target, written once for both builds that run it:
//
//   KESTREL_FUZZ_TARGET(map_file) {       // data, size: one input
//       ...
//       return 0;
//   }
//
// With KESTREL_LIBFUZZER (the clang fuzzing build) it is libFuzzer's
// LLVMFuzzerTestOneInput, one executable per target. Otherwise the target registers
// itself by name with the replay driver (FuzzReplayMain.cpp), which feeds it every file
// of its corpus; that is how the ordinary build checks the corpora.
//
// A target calls the parser and accepts only the errors the parser documents; anything
// else (another exception, a crash, a sanitizer report) is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::fuzz {

using TargetFunction = int (*)(const uint8_t* data, size_t size);
// Called by KESTREL_FUZZ_TARGET in the replay build.
bool RegisterTarget(const char* name, TargetFunction function);

inline std::string AsText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace kestrel::fuzz

#if defined(KESTREL_LIBFUZZER)
#define KESTREL_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#else
#define KESTREL_FUZZ_TARGET(name)                                                                            \
    static int FuzzOne_##name(const uint8_t* data, size_t size);                                             \
    [[maybe_unused]] static const bool kRegistered_##name =                                                  \
        ::kestrel::fuzz::RegisterTarget(#name, FuzzOne_##name);                                              \
    static int FuzzOne_##name(const uint8_t* data, size_t size)
#endif

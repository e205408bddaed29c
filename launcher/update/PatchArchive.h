// PatchArchive: applies a patch archive over the resource root.
//
// Every entry name is checked before anything is written: an absolute name, a ".."
// component or a name that resolves outside the target refuses the whole archive.
// Each file is written beside its target and renamed over it, and the root
// "version.json" goes last, so an extraction that fails part-way never leaves the newer
// version record over older files.
#pragma once

#include <string>

namespace CoolFramework {

class PatchArchive {
public:
    // "" on success, else what went wrong (naming the archive and the entry).
    static std::string Extract(const std::string& zipFile, const std::string& targetDirectory);
};

} // namespace CoolFramework

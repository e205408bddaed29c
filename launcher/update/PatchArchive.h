// PatchArchive: applies a patch archive over the resource root, all or nothing.
//
// Every entry name is checked before anything is written: an absolute name, a ".."
// component or a name that resolves outside the target refuses the whole archive.
// Every entry is then written into a staging folder inside the target (same file
// system), which checks each entry's size and CRC; a damaged entry or a full disk stops
// there with the target untouched. Only then are the files renamed into place, the root
// "version.json" last, after a small journal naming them: a run cut short while moving
// (a kill, a power loss) is completed by Recover on the next start, so the target holds
// exactly the old version or exactly the new one.
#pragma once

#include <string>

namespace CoolFramework {

class PatchArchive {
public:
    // "" on success, else what went wrong (naming the archive and the entry).
    static std::string Extract(const std::string& zipFile, const std::string& targetDirectory);
    // Completes the moves of an unpack cut short (completed: whether there were any), or
    // removes a staging folder that never got its journal. "" or what went wrong.
    static std::string Recover(const std::string& targetDirectory, bool* completed = nullptr);
};

} // namespace CoolFramework

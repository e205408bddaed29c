// PatchArchive: applies a patch archive over the resource root, all or nothing.
//
// Every entry name is checked before anything is written: an absolute name, a ".."
// component, a name that resolves outside the target, a file entry where the target has
// a folder or a folder entry where it has a file refuses the whole archive. Every entry
// is then written into a staging folder inside the target (same file system), which
// checks each entry's size and CRC; a damaged entry or a full disk stops there with the
// target untouched. Only then are the files renamed into place, the root "version.json"
// last, after a small journal naming them, the folders the patch adds and the digest of
// the hot-fix assembly it brings. Each file a move replaces is first moved aside into the
// staging folder. Moves that cannot all be made are undone: the replaced files go back,
// the added files and folders go. A run cut short (a kill, a power loss) is finished by
// Recover on the next start the same way, so the target holds exactly the old version or
// exactly the new one, and the trust record names the new assembly exactly when the new
// version is in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CoolFramework {

// What a patch may unpack to, checked against the sizes its entries declare before
// anything is written (reading an entry checks that it holds exactly what it declares).
struct ExtractLimits {
    uint64_t maxUnpacked = uint64_t{8} << 30; // bytes of all entries
    // Unpacked bytes per archive byte, once the entries come to more than ratioFloor.
    uint64_t maxRatio = 100;
    uint64_t ratioFloor = uint64_t{32} << 20;
    // Free space left on the target's file system after the unpack: this much, and a
    // sixteenth of what the patch unpacks.
    uint64_t spareBytes = uint64_t{1} << 20;
};

class PatchArchive {
public:
    // What Recover found.
    struct Recovered {
        bool completed = false; // an unpack cut short was finished
        bool undone = false;    // one that could not be finished was undone (why says why)
        std::string why;
    };

    // "" on success, else what went wrong (naming the archive and the entry); on failure
    // the target is as it was. With assemblyName, the digest of that entry (when the
    // archive has it) joins the assembly trust record in the same step as the moves.
    // The archive's file list (PatchFileList) is kept in the target with the moves; with
    // publicKey the archive must carry one signed by that key, of its version, naming
    // exactly its files with their digests, or it is refused before anything moves.
    static std::string Extract(const std::string& zipFile, const std::string& targetDirectory,
                               const std::string& assemblyName = {}, const std::string& publicKey = {},
                               const ExtractLimits& limits = {});
    // Files a caller wrote itself under StagingFolder(target) at their names, and files
    // to remove, installed with the same journal, moves and recovery as Extract. The
    // removed files go aside like replaced ones, so an undo puts them back.
    struct Staged {
        std::vector<std::string> files; // relative names; "version.json" is moved last
        std::vector<std::string> removed;
        std::string assemblyName, assemblyDigest; // joins the trust record with the moves
        // The patch's file list and its signature (PatchFileList), kept with the moves.
        std::string listVersion, listText, listSignature;
    };
    // Where Install expects the staged files (created by the caller, below the target).
    static std::string StagingFolder(const std::string& targetDirectory);
    // "" on success, else what went wrong, led by label; on failure the target is as it
    // was and the staging folder is gone.
    static std::string Install(const std::string& label, const std::string& targetDirectory,
                               const Staged& staged);
    // Finishes or undoes an unpack cut short, or removes a staging folder that never got
    // its journal. "" unless neither could be done (the journal stays for a later try).
    static std::string Recover(const std::string& targetDirectory, Recovered* recovered = nullptr);
};

} // namespace CoolFramework

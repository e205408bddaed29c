// VersionRollback: the version before the last patch, kept until the new version has
// started once, and put back when it cannot start.
//
// When an unpack has made all its moves, the files it replaced (already moved aside, so
// keeping them costs no copy) stay in the resource root's ".kpatch-previous/" with a
// record of the move: which files it replaced or removed, which files and folders it added, the
// versions before and after. At most one such copy exists: the next patch's replaces
// it. The launcher counts each hand-over of the new version on storage before the
// hot-fix init runs and confirms the version once init has completed; then the copy
// goes. An init that throws, or two hand-overs in a row that never reached the end of
// init (the process died), roll the version back: every replaced file is put back,
// every added file and folder removed, every removed file put back, the new assembly's digest leaves the
// trust record, and the rolled-back version is recorded as skipped until the patch server lists a newer one.
// A rollback cut short is finished by the next start.
//
//   VersionRollback::Keep(root, staging, record);       // by the unpack, after its moves
//   VersionRollback::BeginStart(root);                   // hand-over of the new version
//   ... init completed: VersionRollback::Confirm(root);  // else RollBack(root, dll, why)
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CoolFramework {

class VersionRollback {
public:
    // What an unpack leaves for a rollback.
    struct Record {
        std::string version, previous;     // after and before the patch
        std::vector<std::string> replaced; // files whose old copy is kept, in move order
        std::vector<std::string> added;    // files the patch added
        std::vector<std::string> removed;  // files the patch removed (kept like replaced ones)
        std::vector<std::string> folders;  // folders the patch added, parents first
        std::string assemblyName, assemblyDigest;
    };
    // The kept copy's state.
    struct Pending {
        std::string version, previous;
        int starts = 0;      // hand-overs begun without a confirmed init
        std::string rolling; // non-empty: a rollback was begun, for this reason
    };

    // Keeps staging/old (the replaced files) as the previous version, replacing any
    // earlier copy: staging is renamed into place whole. Best effort: when the record
    // cannot be written there is no copy, and the patch stays applied.
    static void Keep(const std::string& root, const std::string& staging, const Record& record);

    static std::optional<Pending> Find(const std::string& root);
    // Counts a hand-over of the kept copy's new version; "" or what went wrong.
    static std::string BeginStart(const std::string& root);
    // The new version completed its init: the copy goes.
    static void Confirm(const std::string& root);
    // The root is rebuilt from the package: a kept copy no longer describes what it replaced.
    static void Forget(const std::string& root);
    // Puts the previous version back and skips the rolled-back one; "" or what went
    // wrong (the copy stays, and the next start finishes the rollback).
    static std::string RollBack(const std::string& root, const std::string& why);

    // The version a rollback skips until a newer one is listed; "" when none.
    static std::string Skipped(const std::string& root);
    static void Unskip(const std::string& root);

    static constexpr int kStartsBeforeRollback = 2;
};

} // namespace CoolFramework

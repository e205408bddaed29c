// PatchFileList: the publisher's signed list of the files a patch brings, with their
// SHA-256 digests. A signed patch archive carries it as two members of its own,
//
//   ".kpatch-files.json"  {"version":"1.0.5","files":{"a/b.bin":"<hex>",...},"removed":[...]}
//   ".kpatch-files.sig"   Base64 of the Ed25519 signature of
//                         "kestrel-files\n" + version + "\n" + hex SHA-256 of the list's bytes
//
// so any kind of archive (whole or delta) can carry the same list. A delta's list names
// the files it leaves in the root (the decoded and the whole ones) with their resulting
// digests, and the files it removes under "removed" (absent when none), so a removed
// file is not vouched for by an older list either. The unpack keeps the
// lists of applied patches in the resource root's ".kpatch-lists/" as "<version>.json"
// and "<version>.sig", in the same step as the files; the client checks the assembly it
// loads against the newest of them at every start, so no local record the player (or
// anything else on the device) can edit admits code.
//
//   const auto list = PatchFileList::Make("1.0.5", folder, names);
//   const auto text = PatchFileList::ToJson(list);
//   const auto sig = PatchFileList::Sign(privatePem, text);
//   PatchFileList::Verify(publicKey, text, sig); // the list, or throws PatchSignatureError
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace CoolFramework::PatchFileList {

inline constexpr const char* kListEntry = ".kpatch-files.json";
inline constexpr const char* kSignatureEntry = ".kpatch-files.sig";
inline constexpr const char* kKeptFolder = ".kpatch-lists";
// A list larger than this is not one a patch carries.
inline constexpr size_t kMaxListBytes = 16u << 20;

struct FileList {
    std::string version;
    std::map<std::string, std::string> files; // relative name -> lowercase hex SHA-256
    std::set<std::string> removed;            // relative names the patch takes away
};

// The list's text: compact JSON, names in order, so the same files give the same bytes.
std::string ToJson(const FileList& list);
// Throws PatchSignatureError naming what is wrong: not JSON, no three-field version, a
// name that is not a plain relative one, a digest that is not 64 hex digits.
FileList FromJson(const std::string& text);

std::string Sign(const std::string& privatePem, const std::string& listText);
// The list when the signature is the key's signature of exactly these bytes; throws
// PatchSignatureError otherwise.
FileList Verify(const std::string& publicKey, const std::string& listText, const std::string& signatureText);

// Where the unpack keeps the list of a version, relative to the resource root.
std::string KeptListName(const std::string& version);
std::string KeptSignatureName(const std::string& version);

// The digest the newest publisher-signed kept list gives for name, or nothing when no
// kept list names it or the newest that does names it as removed. A kept list whose signature does not hold
// is passed over and named in problems.
std::optional<std::string> SignedDigest(const std::string& root, const std::string& publicKey,
                                        const std::string& name,
                                        std::vector<std::string>* problems = nullptr);

} // namespace CoolFramework::PatchFileList

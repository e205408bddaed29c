// PatchSignature: the publisher's Ed25519 signatures of patch archives. A signature
// covers the archive's bytes and the version it brings, so an old signed patch cannot
// be passed off as a newer one. What is signed is the short text
//
//   "kestrel-patch\n" + version + "\n" + lowercase hex SHA-256 of the archive
//
// so checking a large archive costs one digest pass over its bytes.
//
// Files: "<archive>.sig" beside the archive holds the 64-byte signature in Base64 on one
// line; the public key is Base64 of its 32 raw bytes (the `patchPublicKey` build
// setting); the private key is a PKCS#8 PEM file readable by its owner only.
//
//   PatchSignature::WriteKeyPair("demo.key", "demo.pub");
//   const std::string sig = PatchSignature::Sign(ReadFile("demo.key"), "1.0.2", "patch_1.0.2.zip");
//   PatchSignature::Verify(publicKey, "1.0.2", "patch_1.0.2.zip", sig);  // throws when wrong
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace CoolFramework {

class PatchSignatureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace PatchSignature {

// A signature file is one line of Base64; anything longer than this is not one.
inline constexpr size_t kMaxSignatureFile = 1024;

struct KeyPair {
    std::string privatePem; // PKCS#8 PEM
    std::string publicKey;  // Base64 of the 32 raw bytes
};

KeyPair GenerateKeyPair();
// Writes a new key pair: the private file with mode 0600, the public file as its Base64
// line. Refuses to overwrite an existing private key. Throws PatchSignatureError.
KeyPair WriteKeyPair(const std::string& privatePath, const std::string& publicPath);

// Lowercase hex SHA-256 of a file, in one pass. Throws PatchSignatureError.
std::string ArchiveDigest(const std::string& path);

// The signature file's text (Base64 and a newline) for the archive at that version.
std::string Sign(const std::string& privatePem, const std::string& version, const std::string& archivePath);

// Throws PatchSignatureError saying what is wrong: a malformed signature file, a key
// that is not one, or a signature that does not match this archive at this version.
void Verify(const std::string& publicKey, const std::string& version, const std::string& archivePath,
            const std::string& signatureText);

// The signature file's text for any message, and whether a signature file holds the
// key's signature of it (false); throws PatchSignatureError for a malformed key or file.
std::string SignMessage(const std::string& privatePem, const std::string& message);
bool VerifyMessage(const std::string& publicKey, const std::string& message,
                   const std::string& signatureText);

// Empty when publicKey is Base64 of an Ed25519 public key, else what is wrong with it.
std::string CheckPublicKey(const std::string& publicKey);

// Lowercase hex SHA-256 of bytes in memory.
std::string Digest(const void* data, size_t size);
// The digest of one entry of a zip archive; empty when the archive has no such entry.
// Throws PatchSignatureError when the archive or the entry cannot be read.
std::string ArchiveEntryDigest(const std::string& archivePath, const std::string& entryName);

// The record of hot-fix assembly digests the client may load: those of the packaged
// copy and of verified patches, one a line in "<root><assembly>.trusted" (the newest
// few are kept).
std::string TrustRecordPath(const std::string& root, const std::string& assemblyName);
// Throws PatchSignatureError when the record cannot be written.
void TrustAssembly(const std::string& root, const std::string& assemblyName, const std::string& digest);
bool IsTrustedAssembly(const std::string& root, const std::string& assemblyName, const std::string& digest);
// Takes a digest out of the record (a rolled-back assembly). Throws PatchSignatureError.
void DistrustAssembly(const std::string& root, const std::string& assemblyName, const std::string& digest);

} // namespace PatchSignature
} // namespace CoolFramework

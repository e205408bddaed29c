#include "launcher/update/PatchSignature.h"

#include "launcher/update/CoolTool.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace CoolFramework::PatchSignature {
namespace {

constexpr size_t kPublicKeySize = 32;
constexpr size_t kSignatureSize = 64;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

std::string EncodeBase64(const unsigned char* data, size_t size) {
    // Base64 turns each started group of three bytes into four characters: 32 bytes give 44, 64
    // give 88. EVP_EncodeBlock also writes a closing NUL, which lands on the string's own
    // terminator.
    std::string out(4 * ((size + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Strict Base64: the standard alphabet, padded to a multiple of four, nothing else.
std::optional<std::vector<unsigned char>> DecodeBase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            // Padding may stand only in the last two places, so in 44 characters only at index 42
            // or 43. Once one is seen, another kind of character is refused.
            if (i + 2 < text.size())
                return std::nullopt;
            ++padding;
        } else if (padding || !(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/')) {
            return std::nullopt;
        }
    }
    std::vector<unsigned char> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes: 44 characters with one "=" give 33, and taking
    // off the padding leaves the 32 of a key.
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

constexpr size_t kTrustedKept = 8;

// Returns the lines in file order. A file that cannot be opened gives an empty list, and a line
// that does not have the 64 characters of a SHA-256 in hex is skipped.
std::vector<std::string> ReadTrusted(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.size() == 64)
            lines.push_back(line);
    return lines;
}

// The exact bytes that are signed. Any change here, even to a line break, makes existing
// signatures fail in Verify.
std::string SignedText(const std::string& version, const std::string& digest) {
    return "kestrel-patch\n" + version + "\n" + digest;
}

// Returns an empty Key on failure and sets why; on success why is left as it was.
Key PublicKeyOf(const std::string& publicKey, std::string& why) {
    const auto raw = DecodeBase64(publicKey);
    if (!raw) {
        why = "not Base64";
        return Key(nullptr, EVP_PKEY_free);
    }
    if (raw->size() != kPublicKeySize) {
        why = fmt::format("{} bytes, an Ed25519 public key has {}", raw->size(), kPublicKeySize);
        return Key(nullptr, EVP_PKEY_free);
    }
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()), EVP_PKEY_free);
    if (!key)
        why = "not an Ed25519 public key";
    return key;
}

std::string RawPublicKey(EVP_PKEY* key) {
    unsigned char raw[kPublicKeySize];
    // Goes in as the room available and comes back as the bytes written, hence the second test
    // below.
    size_t size = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key, raw, &size) != 1 || size != kPublicKeySize)
        throw PatchSignatureError("the key has no Ed25519 public half");
    return EncodeBase64(raw, size);
}

} // namespace

KeyPair GenerateKeyPair() {
    EVP_PKEY* made = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &made) != 1)
        throw PatchSignatureError("cannot generate an Ed25519 key");
    // Takes ownership of made at once, so the throws below do not leak it.
    Key key(made, EVP_PKEY_free);
    Bio bio(BIO_new(BIO_s_mem()), BIO_free);
    // No cipher and no passphrase are given, so the PEM text holds the private key unencrypted.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw PatchSignatureError("cannot write the private key");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // data points into memory owned by bio, so it is copied into a string before bio is freed.
    return {std::string(data, static_cast<size_t>(size)), RawPublicKey(key.get())};
}

KeyPair WriteKeyPair(const std::string& privatePath, const std::string& publicPath) {
    KeyPair pair = GenerateKeyPair();
    // Created for its owner alone, and never over an existing key.
    const int fd = ::open(privatePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw PatchSignatureError(fmt::format("{}: cannot create the private key ({})", privatePath,
                                              errno == EEXIST ? "it exists already" : std::strerror(errno)));
    // A short write counts as a failure. The file is then removed, since O_EXCL would make the
    // next attempt stop at the leftover.
    const bool written = ::write(fd, pair.privatePem.data(), pair.privatePem.size()) ==
                         static_cast<ssize_t>(pair.privatePem.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(privatePath.c_str());
        throw PatchSignatureError(privatePath + ": cannot write the private key");
    }
    // Unlike the private key, an existing public key file is overwritten.
    std::ofstream out(publicPath, std::ios::binary | std::ios::trunc);
    out << pair.publicKey << '\n';
    if (!out.flush())
        throw PatchSignatureError(publicPath + ": cannot write the public key");
    return pair;
}

std::string ArchiveDigest(const std::string& path) {
    const auto digest = CoolTool::FileDigest(path, "SHA256");
    if (!digest)
        throw PatchSignatureError(fmt::format("{}: cannot be read", path));
    return *digest;
}

std::string SignMessage(const std::string& privatePem, const std::string& message) {
    Bio bio(BIO_new_mem_buf(privatePem.data(), static_cast<int>(privatePem.size())), BIO_free);
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        throw PatchSignatureError("not an Ed25519 private key in PEM form");
    MdContext ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char signature[kSignatureSize];
    size_t size = sizeof signature;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &size, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1)
        throw PatchSignatureError("signing failed");
    return EncodeBase64(signature, size) + "\n";
}

namespace {

struct Checked {
    Key key{nullptr, EVP_PKEY_free};
    std::vector<unsigned char> signature;
};

// The key and the signature file's form, before anything is read that they cover.
Checked CheckForm(const std::string& publicKey, const std::string& signatureText) {
    std::string why;
    Checked c;
    c.key = PublicKeyOf(publicKey, why);
    if (!c.key)
        throw PatchSignatureError("the public key is " + why);
    if (signatureText.size() > kMaxSignatureFile)
        throw PatchSignatureError(
            fmt::format("the signature file is longer than {} bytes", kMaxSignatureFile));
    std::string line = signatureText;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.empty())
        throw PatchSignatureError("the signature file is empty");
    auto signature = DecodeBase64(line);
    if (!signature || signature->size() != kSignatureSize)
        throw PatchSignatureError(fmt::format(
            "the signature file is not one line of Base64 of a {}-byte signature", kSignatureSize));
    c.signature = std::move(*signature);
    return c;
}

bool Matches(const Checked& c, const std::string& message) {
    MdContext ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, c.key.get()) != 1)
        throw PatchSignatureError("cannot check Ed25519 signatures");
    return EVP_DigestVerify(ctx.get(), c.signature.data(), c.signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

} // namespace

bool VerifyMessage(const std::string& publicKey, const std::string& message,
                   const std::string& signatureText) {
    return Matches(CheckForm(publicKey, signatureText), message);
}

std::string Sign(const std::string& privatePem, const std::string& version, const std::string& archivePath) {
    return SignMessage(privatePem, SignedText(version, ArchiveDigest(archivePath)));
}

void Verify(const std::string& publicKey, const std::string& version, const std::string& archivePath,
            const std::string& signatureText) {
    const Checked checked = CheckForm(publicKey, signatureText);
    if (!Matches(checked, SignedText(version, ArchiveDigest(archivePath))))
        throw PatchSignatureError(
            fmt::format("the signature does not match this archive at version {} and this key", version));
}

// An empty result means the key is usable.
std::string CheckPublicKey(const std::string& publicKey) {
    std::string why;
    return PublicKeyOf(publicKey, why) ? std::string() : why;
}

std::string Digest(const void* data, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr) != 1)
        throw PatchSignatureError("SHA-256 is not available");
    return CoolTool::HexOf(digest, length);
}

// Hashes the unpacked content of one entry. An archive without that entry gives an empty string,
// while one that cannot be read throws, so callers can tell the two apart.
std::string ArchiveEntryDigest(const std::string& archivePath, const std::string& entryName) {
    int error = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &error),
                                                           zip_discard);
    if (!archive)
        throw PatchSignatureError(archivePath + ": not a readable zip archive");
    const zip_int64_t index = zip_name_locate(archive.get(), entryName.c_str(), 0);
    if (index < 0)
        return {};
    // Declared after archive so that it is destroyed first: an entry has to be closed before its
    // archive is discarded.
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0), zip_fclose);
    MdContext ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!entry || !ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw PatchSignatureError(archivePath + ": " + entryName + " cannot be read");
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
        // A CRC mismatch also shows up as a negative count at the end of the data, so a damaged
        // entry yields no digest.
        if (n < 0)
            throw PatchSignatureError(archivePath + ": " + entryName + " cannot be read");
        if (n == 0)
            break;
        EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    return CoolTool::HexOf(digest, length);
}

// The parts are joined as they are, so root needs its trailing separator: "/data/" and "Game" give
// "/data/Game.trusted".
std::string TrustRecordPath(const std::string& root, const std::string& assemblyName) {
    return root + assemblyName + ".trusted";
}

namespace {

void WriteTrusted(
    const std::string& path,
    const std::vector<std::string>& lines) { // Replaced whole, so a failed write leaves the old record.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const auto& line : lines)
            out << line << '\n';
        if (!out.flush())
            throw PatchSignatureError(temp + ": cannot be written");
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec)
        throw PatchSignatureError(path + ": " + ec.message());
}

} // namespace

void TrustAssembly(const std::string& root, const std::string& assemblyName, const std::string& digest) {
    const std::string path = TrustRecordPath(root, assemblyName);
    std::vector<std::string> lines = ReadTrusted(path);
    lines.erase(std::remove(lines.begin(), lines.end(), digest), lines.end());
    lines.push_back(digest);
    if (lines.size() > kTrustedKept)
        lines.erase(lines.begin(), lines.end() - kTrustedKept);
    WriteTrusted(path, lines);
}

void DistrustAssembly(const std::string& root, const std::string& assemblyName, const std::string& digest) {
    const std::string path = TrustRecordPath(root, assemblyName);
    std::vector<std::string> lines = ReadTrusted(path);
    const auto end = std::remove(lines.begin(), lines.end(), digest);
    if (end == lines.end())
        return;
    lines.erase(end, lines.end());
    WriteTrusted(path, lines);
}

// Compares the text exactly, so the digest must be written in the same letter case as when it was
// recorded. Without a record file the answer is false.
bool IsTrustedAssembly(const std::string& root, const std::string& assemblyName, const std::string& digest) {
    const auto lines = ReadTrusted(TrustRecordPath(root, assemblyName));
    return std::find(lines.begin(), lines.end(), digest) != lines.end();
}

} // namespace CoolFramework::PatchSignature

#include "tools/JMMain.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "tools/CSharpName.h"
#include "tools/TableDataError.h"
#include "tools/ToolFile.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace CoolFramework {
namespace {

std::string base64Encode(std::string_view bytes) {
    // Whole multiples of 3 per block, so the pieces join into one encoding.
    constexpr size_t kBlock = 3 * 1024 * 1024;
    std::string out;
    // Each started group of 3 bytes becomes 4 characters: 4 bytes give 4 * ((4 + 2) / 3) = 8.
    out.resize(4 * ((bytes.size() + 2) / 3));
    size_t written = 0;
    for (size_t pos = 0; pos < bytes.size(); pos += kBlock) {
        const size_t n = std::min(kBlock, bytes.size() - pos);
        // EVP_EncodeBlock also writes a NUL after its text. The next block overwrites it, and the
        // last one lands on the string's own terminator.
        written +=
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                            reinterpret_cast<const unsigned char*>(bytes.data() + pos), static_cast<int>(n));
    }
    out.resize(written);
    return out;
}

std::string base64Decode(std::string_view text) {
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    if (!ctx)
        throw std::bad_alloc();
    EVP_DecodeInit(ctx);
    constexpr size_t kBlock = 1 << 20;
    std::string out;
    // Four characters give three bytes; the extra room covers an incomplete last group and what
    // the decoder holds back between blocks.
    out.resize(text.size() / 4 * 3 + 3 + 64);
    size_t written = 0;
    bool ok = true;
    for (size_t pos = 0; ok && pos < text.size(); pos += kBlock) {
        const size_t n = std::min(kBlock, text.size() - pos);
        int len = 0;
        // The context carries an incomplete group of characters over to the next block, so blocks
        // need not end on a multiple of 4. A result of 0 only signals the end of the data; just
        // negative results are errors.
        ok = EVP_DecodeUpdate(ctx, reinterpret_cast<unsigned char*>(out.data() + written), &len,
                              reinterpret_cast<const unsigned char*>(text.data() + pos),
                              static_cast<int>(n)) >= 0;
        written += static_cast<size_t>(std::max(len, 0));
    }
    int len = 0;
    // Fails when characters are left over that do not fill a group, which the update calls cannot
    // tell.
    if (ok)
        ok = EVP_DecodeFinal(ctx, reinterpret_cast<unsigned char*>(out.data() + written), &len) == 1;
    written += static_cast<size_t>(std::max(len, 0));
    EVP_ENCODE_CTX_free(ctx);
    if (!ok)
        throw TableDataError("packed text is not valid Base64");
    out.resize(written);
    return out;
}

std::string gzip(std::string_view bytes) {
    z_stream zs{};
    // Adding 16 to the window size of 15 bits makes zlib write a gzip header and trailer instead
    // of its own.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    std::string out;
    out.resize(deflateBound(&zs, bytes.size()));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    int rc = Z_OK;
    // avail_in is 32 bits wide: feed large inputs in pieces.
    size_t left = bytes.size();
    while (rc == Z_OK) {
        const uInt in = static_cast<uInt>(std::min<size_t>(left, UINT_MAX));
        zs.avail_in = in;
        zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - zs.total_out, UINT_MAX));
        // Z_FINISH may only go with the last piece. Input that deflate did not take stays counted
        // in left and is offered again, while next_in moves on by itself.
        rc = deflate(&zs, in == left ? Z_FINISH : Z_NO_FLUSH);
        left -= in - zs.avail_in;
    }
    const size_t size = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("gzip compression failed");
    out.resize(size);
    return out;
}

std::string gunzip(std::string_view bytes) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        throw std::bad_alloc();
    std::string out;
    unsigned char buffer[1024];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    size_t left = bytes.size();
    int rc = Z_OK;
    for (;;) {
        // Refilled only once the previous piece is used up; next_in already points at the
        // following byte, because the input is contiguous.
        if (zs.avail_in == 0 && left > 0) {
            zs.avail_in = static_cast<uInt>(std::min<size_t>(left, UINT_MAX));
            left -= zs.avail_in;
        }
        zs.next_out = buffer;
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(reinterpret_cast<char*>(buffer), sizeof buffer - zs.avail_out);
        if (rc == Z_STREAM_END) {
            // Concatenated members form one valid gzip stream as well.
            if (zs.avail_in == 0 && left == 0)
                break;
            inflateReset(&zs);
            continue;
        }
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && left == 0)
            break; // input ended inside a member
        if (rc != Z_OK)
            break;
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw TableDataError(rc == Z_BUF_ERROR ? "packed text ends inside its gzip stream"
                                               : "packed text is not a valid gzip stream");
    return out;
}

} // namespace

void JMMain::Start() {
    okShown = false;
}

void JMMain::jmBtnHandler() {
    okText = "请使用 editor中的 【配置文件相关/配置文件更新】";
    okShown = true;
}

std::string JMMain::GZipCompressString(std::string_view rawString) {
    if (rawString.empty())
        return {};
    return base64Encode(gzip(rawString));
}

std::string JMMain::GZipDecompressString(std::string_view zippedString) {
    if (zippedString.empty())
        return {};
    return gunzip(base64Decode(zippedString));
}

std::string JMMain::defaultModelPath() {
    return engine::Paths::DataPath() + "/../../HotFix_Kestrel/HotFix_Kestrel/models/XMLDataModle.cs";
}

std::string JMMain::modelText(const std::vector<JMVO>& sources, const OrderedDic<std::string>& packed) {
    std::string out =
        "using System.Collections.Generic;\n"
        "using HotFixMVCS;\n"
        "namespace HotFix_Kestrel.models\n"
        "{\n"
        "    public class XMLDataModel : MVCSModel\n"
        "    {\n"
        "        public static string NAME = \"XMLDataModel\";\n"
        "        public Dictionary<string, string> xmlDataDic = new Dictionary<string, string>()\n"
        "        {\n";
    std::unordered_set<std::string_view> written;
    static const std::string kNone;
    for (const JMVO& source : sources) {
        if (!written.insert(source.name).second)
            continue;
        out += "            {" + CSharpName::StringLiteral(source.name) + ",\"" +
               packed.Get(source.name, kNone) + "\"},\n";
    }
    out += "        };\n"
           "    }\n"
           " }\n";
    return out;
}

void JMMain::loadStart() {
    if (m_task.Valid() && !m_task.IsDone())
        return;
    isDone = false;
    isFailed = false;
    failText.clear();
    m_task = StartTask(packTask(), "JMMain.loadStart");
}

engine::Task JMMain::packTask() {
    while (index < jmVOList.size()) {
        co_await engine::NextFrame{};
        const JMVO source = jmVOList[index];
        std::string raw;
        try {
            raw = ToolFile::ReadAll(source.url);
        } catch (const TableDataError& e) {
            isFailed = true;
            failText = fmt::format("打包停止，什么也没有写入：{}", e.shown());
            engine::Log::Error(fmt::format("packing stopped, nothing written: {}", e.what()));
            co_return;
        }
        // The default text reading drops a UTF-8 byte order mark.
        if (raw.starts_with("\xEF\xBB\xBF"))
            raw.erase(0, 3);
        std::string packed = GZipCompressString(raw);
        const size_t packedSize = packed.size();
        xmlDic[source.name] = std::move(packed);
        ++index;
        if (onPacked)
            onPacked(index - 1, source, raw.size(), packedSize);
    }
    writeModel();
}

void JMMain::writeModel() {
    try {
        ToolFile::WriteReplacing(modelPath, modelText(jmVOList, xmlDic));
    } catch (const TableDataError& e) {
        isFailed = true;
        failText = fmt::format("数据模型文件未写入：{}", e.shown());
        engine::Log::Error(fmt::format("model file not written: {}", e.what()));
        return;
    }
    isDone = true;
    okText = "OK!";
    okShown = true;
}

} // namespace CoolFramework

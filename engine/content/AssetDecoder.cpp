/*
 * Turns the stored bytes of one asset into an engine object, or throws BundleError. DecodeAsset
 * picks the decoder by kind; the JSON formats go through ParseJson and then read their members
 * with String, Number and Numbers, while WAV and PNG data are checked at the byte level. Sprites
 * and atlases stop halfway: ParseSpriteSpec and ParseAtlasSpec return descriptions that name a
 * texture, and the caller has to resolve it. The functions share no mutable state, so a call
 * depends only on its arguments.
 */
#include "engine/content/AssetDecoder.h"

#include "engine/content/AssetBundleManifest.h"
#include "engine/core/FieldArchive.h"
#include "engine/core/ImageDecode.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Prefab.h"

#include <fmt/format.h>

#include <climits>
#include <cstring>

namespace engine {
namespace {

using Json = nlohmann::json;

// Being noreturn lets a check end with this call, and lets DecodeAsset end with it although that
// function must return a value.
[[noreturn]] void Fail(const std::string& source, const std::string& name, const std::string& what) {
    throw BundleError(fmt::format("{}: {}: {}", source, name, what));
}

Json ParseJson(const std::string& name, const std::string& bytes, const std::string& source) {
    Json doc;
    try {
        doc = ReadJson(bytes);
    } catch (const JsonTextError& e) {
        Fail(source, name, fmt::format("not a JSON object ({})", e.what()));
    }
    // Valid JSON can also be an array or a bare value, while the readers below look members up by
    // name.
    if (!doc.is_object())
        Fail(source, name, "not a JSON object");
    return doc;
}

// An absent member gives the fallback, or an error if required. A member that is present with
// another type, null included, is an error either way. An empty string counts as present, so
// required does not refuse it.
std::string String(const Json& doc, const char* member, const std::string& name, const std::string& source,
                   const std::string& fallback = {}, bool required = false) {
    if (!doc.contains(member)) {
        if (required)
            Fail(source, name, fmt::format("\"{}\" is missing", member));
        return fallback;
    }
    if (!doc[member].is_string())
        Fail(source, name, fmt::format("\"{}\" must be a string", member));
    return doc[member].get<std::string>();
}

// Integers and fractions are both accepted and converted to float. The fallback serves only an
// absent member, never one of the wrong type.
float Number(const Json& doc, const char* member, float fallback, const std::string& name,
             const std::string& source) {
    if (!doc.contains(member))
        return fallback;
    if (!doc[member].is_number())
        Fail(source, name, fmt::format("\"{}\" must be a number", member));
    return doc[member].get<float>();
}

// The member has to exist: doc is const, so indexing an absent key is undefined. Callers test
// contains first.
std::vector<float> Numbers(const Json& doc, const char* member, size_t count, const std::string& name,
                           const std::string& source) {
    const Json& v = doc[member];
    if (!v.is_array() || v.size() != count)
        Fail(source, name, fmt::format("\"{}\" must be an array of {} numbers", member, count));
    std::vector<float> out;
    for (const auto& n : v) {
        if (!n.is_number())
            Fail(source, name, fmt::format("\"{}\" must be an array of {} numbers", member, count));
        out.push_back(n.get<float>());
    }
    return out;
}

SpriteSpec SpriteFromJson(const Json& doc, const std::string& name, const std::string& source) {
    SpriteSpec spec;
    spec.name = name;
    // The texture may be empty at this point. ParseSpriteSpec refuses that afterwards, and
    // ParseAtlasSpec replaces the value.
    spec.texture = String(doc, "texture", name, source);
    if (doc.contains("rect")) {
        auto r = Numbers(doc, "rect", 4, name, source);
        // The order is x, y, width, height. A size of zero passes, and whether the rectangle fits
        // the texture is not checked here, as the texture is not known yet.
        if (r[2] < 0 || r[3] < 0)
            Fail(source, name, "\"rect\" has a negative size");
        spec.rect = {r[0], r[1], r[2], r[3]};
    } else {
        // The size of the texture is unknown here, so the flag leaves the rectangle for later
        // instead of storing a made-up one.
        spec.wholeTexture = true;
    }
    if (doc.contains("pivot")) {
        auto p = Numbers(doc, "pivot", 2, name, source);
        spec.pivot = {p[0], p[1]};
    }
    if (doc.contains("border")) {
        auto b = Numbers(doc, "border", 4, name, source);
        spec.border = {b[0], b[1], b[2], b[3]};
    }
    spec.pixelsPerUnit = Number(doc, "pixelsPerUnit", 100, name, source);
    // Written as a negation so that NaN would be refused along with zero and negative values.
    if (!(spec.pixelsPerUnit > 0))
        Fail(source, name, "\"pixelsPerUnit\" must be positive");
    return spec;
}

// Assembles a little-endian value byte by byte, so p needs no alignment and the host's byte order
// does not matter: 44 AC 00 00 in hex gives 68 + 172 * 256 = 44100. The top byte is widened to
// unsigned first, because shifting 0x80 or more by 24 does not fit an int.
uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::shared_ptr<AudioClip> DecodeWav(const std::string& name, const std::string& bytes,
                                     const std::string& source) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    // The length test comes first so that memcmp stays inside the buffer. The RIFF size field at
    // offset 4 is not used; the real buffer size sets the limits.
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        Fail(source, name, "not a WAV file");
    int channels = 0, frequency = 0, bits = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    // Chunks may come in any order and unknown ones are skipped. If a "fmt " or "data" chunk
    // occurs more than once, the last one counts.
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t chunkSize = U32(p + at + 4);
        // The loop condition guarantees at + 8 <= size, so the subtraction cannot wrap. Comparing
        // with the bytes left also avoids adding a size taken from the file to an offset.
        if (chunkSize > size - at - 8)
            Fail(source, name, "truncated WAV chunk");
        const unsigned char* body = p + at + 8;
        if (std::memcmp(p + at, "fmt ", 4) == 0) {
            // The fields read below reach up to body + 15, so 16 bytes are the minimum.
            if (chunkSize < 16)
                Fail(source, name, "short WAV format chunk");
            if (U16(body) != 1)
                Fail(source, name, "only PCM WAV is supported");
            channels = U16(body + 2);
            frequency = static_cast<int>(U32(body + 4));
            bits = U16(body + 14);
        } else if (std::memcmp(p + at, "data", 4) == 0) {
            data = body;
            dataSize = chunkSize;
        }
        // RIFF pads chunks of odd size with one byte that the size does not count: a 5-byte chunk
        // at 12 puts the next header at 12 + 8 + 5 + 1 = 26. If the pad is absent at the end of
        // the data, the loop simply ends.
        at += 8 + chunkSize + (chunkSize & 1);
    }
    // Also catches a file without a "fmt " chunk, since all three values are then still 0. It must
    // come before the modulo by channels further down.
    if (channels <= 0 || channels > 8 || frequency <= 0 || (bits != 8 && bits != 16))
        Fail(source, name, "unsupported WAV format (PCM 8 or 16 bit, 1 to 8 channels)");
    if (!data)
        Fail(source, name, "WAV without data");
    std::vector<int16_t> samples;
    if (bits == 16) {
        // Rounds down, so an odd last byte is dropped and not read as half a sample.
        samples.resize(dataSize / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(U16(data + 2 * i));
    } else {
        samples.resize(dataSize);
        // 8-bit WAV samples are unsigned with silence at 128. Moving them to the 16-bit range
        // turns 128 into 0, 0 into -32768 and 255 into 32512.
        for (size_t i = 0; i < dataSize; ++i)
            samples[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) << 8);
    }
    // Drops an incomplete last frame so that every channel has the same number of samples: 7
    // stereo samples become 6.
    samples.resize(samples.size() - samples.size() % channels);
    return std::make_shared<AudioClip>(name, channels, frequency, std::move(samples));
}

std::shared_ptr<ShaderAsset> DecodeShader(const std::string& name, const std::string& bytes,
                                          const std::string& source) {
    Json doc = ParseJson(name, bytes, source);
    if (!doc.contains("passes") || !doc["passes"].is_array() || doc["passes"].empty())
        Fail(source, name, "a shader needs a non-empty \"passes\" array");
    std::vector<ShaderAsset::Pass> passes;
    for (const auto& p : doc["passes"]) {
        if (!p.is_object())
            Fail(source, name, "every pass must be an object");
        ShaderAsset::Pass pass;
        pass.name = String(p, "name", name, source);
        // Both stages are required in every pass, whereas the pass name may be absent and is then
        // empty.
        pass.vertex = String(p, "vertex", name, source, {}, true);
        pass.fragment = String(p, "fragment", name, source, {}, true);
        if (p.contains("tags")) {
            if (!p["tags"].is_object())
                Fail(source, name, "\"tags\" must be an object");
            for (const auto& [k, v] : p["tags"].items()) {
                if (!v.is_string())
                    Fail(source, name, "pass tags must be strings");
                pass.tags[k] = v.get<std::string>();
            }
        }
        passes.push_back(std::move(pass));
    }
    // The shader's own name may differ from the asset's; without a "name" member the asset name
    // serves for both.
    return std::make_shared<ShaderAsset>(name, String(doc, "name", name, source, name), std::move(passes));
}

std::shared_ptr<ShaderVariantCollection> DecodeVariants(const std::string& name, const std::string& bytes,
                                                        const std::string& source) {
    Json doc = ParseJson(name, bytes, source);
    // Unlike the passes of a shader, this array may be empty and then gives an empty collection.
    if (!doc.contains("variants") || !doc["variants"].is_array())
        Fail(source, name, "a shader-variant collection needs a \"variants\" array");
    std::vector<ShaderVariantCollection::Variant> variants;
    for (const auto& v : doc["variants"]) {
        if (!v.is_object())
            Fail(source, name, "every variant must be an object");
        ShaderVariantCollection::Variant variant;
        variant.shader = String(v, "shader", name, source, {}, true);
        variant.pass = String(v, "pass", name, source);
        if (v.contains("keywords")) {
            if (!v["keywords"].is_array())
                Fail(source, name, "\"keywords\" must be an array");
            for (const auto& k : v["keywords"]) {
                if (!k.is_string())
                    Fail(source, name, "keywords must be strings");
                // Keywords keep their order, and repeated ones are not merged.
                variant.keywords.push_back(k.get<std::string>());
            }
        }
        variants.push_back(std::move(variant));
    }
    return std::make_shared<ShaderVariantCollection>(name, std::move(variants));
}

std::shared_ptr<AnimationClip> DecodeAnimation(const std::string& name, const std::string& bytes,
                                               const std::string& source) {
    Json doc = ParseJson(name, bytes, source);
    const float length = Number(doc, "length", 0, name, source);
    const float frameRate = Number(doc, "frameRate", 30, name, source);
    if (length < 0 || !(frameRate > 0))
        Fail(source, name, "\"length\" must not be negative and \"frameRate\" must be positive");
    std::vector<AnimationClip::Curve> curves;
    if (doc.contains("curves")) {
        if (!doc["curves"].is_array())
            Fail(source, name, "\"curves\" must be an array");
        for (const auto& c : doc["curves"]) {
            if (!c.is_object())
                Fail(source, name, "every curve must be an object");
            AnimationClip::Curve curve;
            curve.path = String(c, "path", name, source);
            curve.property = String(c, "property", name, source, {}, true);
            if (!c.contains("keys") || !c["keys"].is_array())
                Fail(source, name, "a curve needs a \"keys\" array");
            // Starts far below ordinary key times so that the first key, even one with a negative
            // time, passes the order test.
            float last = -1e30f;
            for (const auto& k : c["keys"]) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                    Fail(source, name, "a key is [time, value]");
                AnimationClip::Key key{k[0].get<float>(), k[1].get<float>()};
                // Equal times are allowed, so a curve can jump: 0, 0.5, 0.5, 1 passes, while 0.5
                // followed by 0.2 is refused.
                if (key.time < last)
                    Fail(source, name, "keys must be in time order");
                last = key.time;
                curve.keys.push_back(key);
            }
            curves.push_back(std::move(curve));
        }
    }
    std::vector<AnimationClip::Event> events;
    if (doc.contains("events")) {
        if (!doc["events"].is_array())
            Fail(source, name, "\"events\" must be an array");
        // Events keep their listed order. Their times are neither sorted nor compared with the
        // clip length here.
        for (const auto& e : doc["events"]) {
            if (!e.is_object())
                Fail(source, name, "every event must be an object");
            events.push_back({Number(e, "time", 0, name, source),
                              String(e, "function", name, source, {}, true),
                              String(e, "stringParameter", name, source)});
        }
    }
    // The wrap mode is handed on as text without a check against known modes; only a value that is
    // not a string is refused.
    return std::make_shared<AnimationClip>(name, length, frameRate,
                                           String(doc, "wrapMode", name, source, "Once"), std::move(curves),
                                           std::move(events));
}

} // namespace

SpriteSpec ParseSpriteSpec(const std::string& name, const std::string& bytes, const std::string& source) {
    SpriteSpec spec = SpriteFromJson(ParseJson(name, bytes, source), name, source);
    // One test covers both an absent "texture" and an empty one, as String returns an empty string
    // for the first.
    if (spec.texture.empty())
        Fail(source, name, "a sprite needs its \"texture\"");
    return spec;
}

AtlasSpec ParseAtlasSpec(const std::string& name, const std::string& bytes, const std::string& source) {
    Json doc = ParseJson(name, bytes, source);
    AtlasSpec atlas;
    atlas.texture = String(doc, "texture", name, source, {}, true);
    if (!doc.contains("sprites") || !doc["sprites"].is_array())
        Fail(source, name, "an atlas needs a \"sprites\" array");
    for (const auto& s : doc["sprites"]) {
        if (!s.is_object())
            Fail(source, name, "every sprite must be an object");
        const std::string spriteName = String(s, "name", name, source, {}, true);
        // Passing spriteName makes errors inside the sprite name that sprite, while the checks in
        // this loop name the atlas.
        SpriteSpec spec = SpriteFromJson(s, spriteName, source);
        // All sprites of an atlas share its texture, so a "texture" given on a single sprite has
        // no effect, though it still has to be a string.
        spec.texture = atlas.texture;
        atlas.sprites.push_back(std::move(spec));
    }
    return atlas;
}

std::string WriteSpriteSpec(const SpriteSpec& spec) {
    nlohmann::ordered_json doc{{"texture", spec.texture}};
    // Leaving "rect" out is how the format says whole texture; writing the unused rectangle would
    // make SpriteFromJson read it as a real one. The sprite's name is not stored either, because
    // ParseSpriteSpec receives it as an argument.
    if (!spec.wholeTexture)
        doc["rect"] = {spec.rect.x, spec.rect.y, spec.rect.width, spec.rect.height};
    doc["pivot"] = {spec.pivot.x, spec.pivot.y};
    doc["border"] = {spec.border.x, spec.border.y, spec.border.z, spec.border.w};
    doc["pixelsPerUnit"] = spec.pixelsPerUnit;
    return doc.dump();
}

std::shared_ptr<ContentTexture> DecodeTexture(const std::string& name, const std::string& bytes,
                                              const std::string& source) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The signature is compared before decoding, so data in any other image format is refused here
    // whatever the decoder might accept.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kPng, 8) != 0)
        Fail(source, name, "not a PNG image");
    if (bytes.size() > static_cast<size_t>(INT_MAX))
        Fail(source, name, "image too large");
    image::Decoded img = image::Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    // The decoder reports failure through this string and not by throwing, so it has to be tested
    // before the size and pixels are used.
    if (!img.error.empty())
        Fail(source, name, fmt::format("corrupt PNG image ({})", img.error));
    auto texture = std::make_shared<ContentTexture>(img.width, img.height, name);
    texture->SetPixels32(img.width, img.height, std::move(img.rgba));
    return texture;
}

std::shared_ptr<Object> DecodeAsset(AssetKind kind, const std::string& name, const std::string& bytes,
                                    const std::string& source) {
    switch (kind) {
    case AssetKind::Prefab:
        // Prefab text reports errors with its own exception type, which is translated so that
        // callers need to catch only BundleError. The label passed in already has the "source:
        // name" form, so the message is rethrown without another prefix.
        try {
            return Prefab::FromText(name, bytes, source + ": " + name);
        } catch (const DocumentError& e) {
            throw BundleError(e.what());
        }
    case AssetKind::Texture:
        return DecodeTexture(name, bytes, source);
    case AssetKind::Text:
        // The bytes are passed on as they are, with no check of their encoding here.
        return std::make_shared<TextAsset>(name, bytes);
    case AssetKind::Shader:
        return DecodeShader(name, bytes, source);
    case AssetKind::ShaderVariantCollection:
        return DecodeVariants(name, bytes, source);
    case AssetKind::AudioClip:
        return DecodeWav(name, bytes, source);
    case AssetKind::AnimationClip:
        return DecodeAnimation(name, bytes, source);
    case AssetKind::SkeletonData: {
        Json doc = ParseJson(name, bytes, source);
        // Only the presence of the "bones" array is checked; the whole document moves into the
        // asset, so other members are kept unexamined.
        if (!doc.contains("bones") || !doc["bones"].is_array())
            Fail(source, name, "skeleton data needs a \"bones\" array");
        return std::make_shared<SkeletonDataAsset>(name, std::move(doc));
    }
    case AssetKind::Manifest:
        return AssetBundleManifest::FromJson(name, bytes, source);
    // These two need a texture that this function has no means to look up, so they fall through to
    // the error below, as does a kind value without a case of its own.
    case AssetKind::Sprite:
    case AssetKind::SpriteAtlas:
        break;
    }
    Fail(source, name, fmt::format("asset kind {} cannot be decoded on its own", static_cast<int>(kind)));
}

} // namespace engine

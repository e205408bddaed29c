// Test fixture for content and resources: a temporary persistent-data folder whose
// "ABResources/" receives real bundles built from a content description written here,
// a built-in resources folder, and an engine on a manual clock with the log captured.
//
//   ContentSource src(dir / "src");
//   src.Bundle("ui/main", {"ui/common"}).Prefab("Panel").Texture("icon", 4, 4);
//   src.Build(dir / "ABResources");
#pragma once

#include "engine/content/AssetBundle.h"
#include "engine/content/BundleBuilder.h"
#include "engine/content/ContentWorker.h"
#include "engine/content/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::testing {

namespace fs = std::filesystem;

// These helpers make small but real input files in memory, write them below a temporary folder and
// hand them to the bundle builder. ContentSource collects bundles and assets in a JSON document
// through chained calls, and Build saves that document before the builder reads it. ContentTest
// supplies the folder, the captured log and the engine, whose manual clock moves only when a test
// steps a frame. Log, paths, resources and loaded bundles are shared by the whole process, so
// TearDown has to undo what SetUp and the test have set.
inline void WriteFile(const fs::path& path, const std::string& bytes) {
    // Callers pass nested paths such as 0/Hero.prefab, and ofstream does not create missing
    // folders.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A w x h PNG filled with one colour (r, g, b, a bytes).
inline std::string PngBytes(int w, int h, uint32_t rgba = 0xff0000ff) {
    // The cast comes first so that the whole product is computed as size_t and not as int.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // The colour is read from its highest byte down: 0x00ff00ff gives 00, ff, 00, ff.
        pixels[i] = static_cast<uint8_t>(rgba >> 24);
        pixels[i + 1] = static_cast<uint8_t>(rgba >> 16);
        pixels[i + 2] = static_cast<uint8_t>(rgba >> 8);
        pixels[i + 3] = static_cast<uint8_t>(rgba);
    }
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            // The lambda has to be a plain function pointer and cannot capture, so the output
            // string travels through the context argument.
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
        },
        &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

// 16-bit PCM WAV with the given sample frames (all zero).
inline std::string WavBytes(int channels, int frequency, int frames) {
    std::string out;
    auto u32 = [&](uint32_t v) {
        // The lowest byte goes first, as WAV requires: 22050 is 0x5622 and is written as 22 56 00
        // 00.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v));
        out.push_back(static_cast<char>(v >> 8));
    };
    // Each sample takes two bytes, so 11025 frames of two channels give 44100 bytes.
    const uint32_t dataSize = static_cast<uint32_t>(frames * channels * 2);
    out += "RIFF";
    // The 36 counts what follows this field before the samples: 4 bytes of WAVE, 24 of the format
    // chunk and 8 of the data chunk's header.
    u32(36 + dataSize);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(frequency));
    u32(static_cast<uint32_t>(frequency * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out += "data";
    u32(dataSize);
    out.append(dataSize, '\0');
    return out;
}

inline std::string PrefabJson(const std::string& rootName) {
    // The extra pair of braces around each object makes a list with one element, so both objects
    // and children become JSON arrays.
    return nlohmann::json{
        {"objects", {{{"id", 1}, {"name", rootName}, {"children", {{{"id", 2}, {"name", "Child"}}}}}}}}
        .dump();
}

// Writes source files and the content description, then builds bundles from them.
class ContentSource {
public:
    explicit ContentSource(fs::path root) : m_root(std::move(root)) { fs::create_directories(m_root); }

    ContentSource& Bundle(const std::string& name, std::vector<std::string> dependencies = {}) {
        m_doc["bundles"].push_back(
            {{"name", name}, {"dependencies", dependencies}, {"assets", nlohmann::json::array()}});
        return *this;
    }
    // An asset of the last bundle, from bytes written to a file of its own.
    ContentSource& Asset(const std::string& name, const std::string& type, const std::string& bytes,
                         const std::string& extension) {
        // The counter gives each asset a folder of its own, so assets of the same name and
        // extension do not overwrite each other.
        const std::string file = fmt::format("{}/{}.{}", m_counter++, name, extension);
        WriteFile(m_root / file, bytes);
        // The asset goes to the bundle declared last, so Bundle has to be called before the first
        // asset.
        m_doc["bundles"].back()["assets"].push_back({{"name", name}, {"type", type}, {"file", file}});
        return *this;
    }
    ContentSource& Prefab(const std::string& name) {
        return Asset(name, "prefab", PrefabJson(name), "prefab");
    }
    ContentSource& Texture(const std::string& name, int w = 4, int h = 4, uint32_t rgba = 0xff0000ff) {
        return Asset(name, "texture", PngBytes(w, h, rgba), "png");
    }
    ContentSource& Text(const std::string& name, const std::string& text) {
        return Asset(name, "text", text, "txt");
    }

    fs::path DescriptionPath() const { return m_root / "content.json"; }
    void WriteDescription() const { WriteFile(DescriptionPath(), m_doc.dump(1)); }
    void Build(const fs::path& outDir, std::vector<std::string>* progress = nullptr) const {
        // The description is written again for each build, so assets added since the last one are
        // included.
        WriteDescription();
        engine::BundleBuilder::Build(DescriptionPath().string(), outDir.string(),
                                     [&](const std::string& line) {
                                         if (progress)
                                             progress->push_back(line);
                                     });
    }

private:
    fs::path m_root;
    nlohmann::json m_doc{{"bundles", nlohmann::json::array()}};
    // Runs on across bundles and is not restarted, which keeps file names unique within the whole
    // source.
    int m_counter = 0;
};

// A temporary persistent-data folder (bundles in <dir>/ABResources), a built-in
// resources folder (<dir>/Resources) and an engine on a manual clock.
class ContentTest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override {
        CaptureLog();
        engine::RegisterCoreComponents();
        engine::Paths::Configure({.persistentDataPath = dir.path().string(),
                                  .packagedPath = (dir / "pkg").string(),
                                  .dataPath = dir.path().string()});
        engine::Resources::SetRoot((dir / "Resources").string());
        StartEngine();
    }
    void TearDown() override {
        BeforeTearDown();
        engine::ContentWorker::WaitIdle();
        Frame(); // completions of reads still in flight
        engine::AssetBundle::UnloadAllAssetBundles();
        engine::Resources::UnloadAll();
        engine.reset();
        engine::Resources::SetRoot({});
        engine::Paths::Configure({});
        EngineFixture::TearDown();
    }
    virtual void BeforeTearDown() {}

    fs::path BundleDir() const { return dir / "ABResources"; }
    // Steps frames until done() holds; the number of frames it took, or -1.
    int StepUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int frames = 0; frames < maxFrames; ++frames) {
            if (done())
                return frames;
            engine::ContentWorker::WaitIdle();
            Frame();
        }
        return done() ? maxFrames : -1;
    }

    kestrel::test::TempDir dir{"kestrel-content"};
};

} // namespace kestrel::testing

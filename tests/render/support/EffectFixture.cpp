/*
 * Renders effects off screen for tests and hands back both the recorded commands and the resulting
 * pixels. SetUp wires the pipeline to its executor and creates the global volume, which
 * LoadSettings and Profile then fill. SetPicture keeps a picture and a render target per camera
 * name; Render copies the picture into that target, runs one frame over it, and Pixels reads the
 * target back. The static helpers work on what comes out: some measure images, others search a
 * frame's command lists. The volume stack and the resource root are shared by the whole process,
 * so TearDown puts them back.
 */
#include "tests/render/support/EffectFixture.h"

#include "engine/content/Resources.h"
#include "engine/gfx/Graphics.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/EffectMaterials.h"
#include "render/framework/RenderFrameworkTypes.h"
#include "tests/support/HeadlessEngine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

engine::GfxDevice& EffectFixture::Device() {
    // Created on the first call and kept until the program exits, so tests in one binary share it.
    static std::unique_ptr<engine::GfxDevice> device = kestrel::test::HeadlessDevice(64, 64);
    return *device;
}

void EffectFixture::SetUp() {
    // Called for its side effect: the device exists before the engine and pipeline are set up.
    Device();
    engineLoop = kestrel::test::ManualClockEngine();
    RegisterRenderFrameworkTypes();
    m_previousRoot = engine::Resources::Root();
    if (const char* source = std::getenv("KESTREL_SOURCE_DIR"))
        engine::Resources::SetRoot(std::string(source) + "/content/Resources");
    // The manager is a singleton, so values blended by an earlier test would otherwise reach this
    // one.
    engine::VolumeManager::Instance().ResetStack();
    globalVolume = engine::GameObject::Create("GlobalVolume");
    auto* volume = globalVolume->AddComponent<engine::Volume>();
    volume->profile = std::make_shared<engine::VolumeProfile>();
    pipeline.executor = &gl;
    gl.renderers = &renderers;
    // Nothing goes to a window; the result stays in the camera's target, where Pixels reads it.
    gl.presentToBackbuffer = false;
}

// Undoes SetUp with the engine last, so the volume object is destroyed while its engine is still
// alive. A derived fixture destroys its own objects before calling this.
void EffectFixture::TearDown() {
    if (globalVolume)
        engine::Object::DestroyImmediate(globalVolume);
    globalVolume = nullptr;
    engine::VolumeManager::Instance().ResetStack();
    engine::Resources::SetRoot(m_previousRoot);
    engineLoop.reset();
}

// The components are moved into the global volume's profile and added to those already there, so a
// second call in one test does not replace the first call's components. Parse errors do not fail
// the test here; callers check Errors() on the result.
RendererSettings& EffectFixture::LoadSettings(const std::string& json, const std::string& origin) {
    settings = std::make_unique<RendererSettings>(RendererSettings::Parse(json, origin));
    settings->ApplyTo(pipeline.renderer);
    auto profile = settings->VolumeProfile();
    for (auto& c : profile->components)
        Profile().components.push_back(std::move(c));
    return *settings;
}

engine::VolumeProfile& EffectFixture::Profile() {
    return *globalVolume->GetComponent<engine::Volume>()->profile;
}

// The picture must not be null. Apply runs here, so a test may still set pixels up to this call.
void EffectFixture::SetPicture(const std::string& camera, std::shared_ptr<engine::Texture2D> picture) {
    picture->Apply();
    m_pictures[camera] = std::move(picture);
    auto& target = m_targets[camera];
    // The target is reused until the fixture's size changes. A test that sets width to 128 must do
    // so before this call, because Camera() takes the current size while the target keeps the one
    // it was made with.
    if (!target || target->Width() != width || target->Height() != height) {
        target = std::make_shared<engine::RenderTexture>(
            engine::RenderTextureDescriptor{.width = width,
                                            .height = height,
                                            .colorFormat = engine::RenderTextureFormat::RGBA8,
                                            .filter = engine::FilterMode::Bilinear},
            camera + " target");
        gl.SetCameraTarget(camera, target);
    }
}

engine::CameraData EffectFixture::Camera(const std::string& name) const {
    engine::CameraData c = engine::CameraData::Make(name, width, height);
    // Clearing would wipe the picture that Render has just copied into the target.
    c.clearFlags = engine::ClearNone;
    return c;
}

const engine::CameraFrame& EffectFixture::Render(const std::string& camera) {
    return Render(Camera(camera));
}

const engine::CameraFrame& EffectFixture::Render(const engine::CameraData& camera) {
    // Copied again for each frame, because the target still holds the previous frame's output and
    // the effects would otherwise pile up. A camera without a picture, such as one from
    // EffectSceneObjects, skips this and draws its own scene.
    if (auto it = m_pictures.find(camera.name); it != m_pictures.end())
        engine::Graphics::Blit(it->second.get(), m_targets[camera.name].get());
    pipeline.RenderFrame({camera});
    // This refers to the pipeline's last frame, so read it before rendering again.
    return pipeline.LastFrame().cameras.back();
}

std::shared_ptr<engine::Texture2D> EffectFixture::Pixels(const std::string& camera) {
    // Asks the executor rather than m_targets, so targets registered outside the fixture are found
    // too. The result is null when the camera has none.
    auto target = gl.CameraTarget(camera);
    return target ? target->ReadPixels() : nullptr;
}

std::string EffectFixture::Dump() const {
    return engine::FrameDumpText(pipeline.LastFrame());
}

std::shared_ptr<engine::Texture2D> EffectFixture::Checkerboard(int w, int h, int cell, engine::Color a,
                                                               engine::Color b) {
    auto t = std::make_shared<engine::Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, ((x / cell) + (y / cell)) % 2 == 0 ? a : b);
    t->SetFilter(engine::FilterMode::Point);
    t->Apply();
    return t;
}

std::shared_ptr<engine::Texture2D> EffectFixture::Solid(int w, int h, engine::Color c) {
    auto t = std::make_shared<engine::Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, c);
    t->Apply();
    return t;
}

// Looking only right and down counts each neighbouring pair once. A 64 by 64 black and white
// checkerboard with cell 4 has 15 changes among the 63 pairs of a row or column, so it gives
// 15/63, about 0.24. A single pixel has no pairs and gives 0.
float EffectFixture::Contrast(const engine::Texture2D& image) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const float l = Luma(image.GetPixel(x, y));
            if (x + 1 < image.Width()) {
                sum += std::fabs(l - Luma(image.GetPixel(x + 1, y)));
                ++n;
            }
            if (y + 1 < image.Height()) {
                sum += std::fabs(l - Luma(image.GetPixel(x, y + 1)));
                ++n;
            }
        }
    return n ? static_cast<float>(sum / n) : 0;
}

float EffectFixture::MeanLuma(const engine::Texture2D& image, int x0, int y0, int x1, int y1) {
    // Only x1 is tested, and y1 is then overwritten as well. Other rectangles are not clipped to
    // the image, so they must lie inside it; an empty one gives 0.
    if (x1 == 0) {
        x1 = image.Width();
        y1 = image.Height();
    }
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            sum += Luma(image.GetPixel(x, y));
    return n ? static_cast<float>(sum / n) : 0;
}

std::string EffectFixture::ContentSettings(const std::vector<std::string>& featureTypes) {
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/content/Resources/RendererSettings.json");
    std::stringstream text;
    text << in.rdbuf();
    if (featureTypes.empty())
        return text.str();
    // Throws if the file could not be read, since empty text is not valid JSON. The ordered type
    // keeps the document's key order.
    auto doc = nlohmann::ordered_json::parse(text.str());
    for (auto& renderer : doc["renderers"]) {
        auto& features = renderer["features"];
        auto kept = nlohmann::ordered_json::array();
        for (auto& f : features)
            if (std::find(featureTypes.begin(), featureTypes.end(), f.value("type", "")) !=
                featureTypes.end())
                kept.push_back(f);
        features = kept;
    }
    return doc.dump();
}

std::vector<std::string> EffectFixture::PassLists(const engine::CameraFrame& frame) {
    std::vector<std::string> out;
    for (const auto& list : frame.lists)
        if (list.origin != "Renderer" && list.tag != "Configure")
            out.push_back(list.origin + "/" + list.tag);
    return out;
}

engine::cmd::GetTemporaryRT EffectFixture::Acquired(const engine::CameraFrame& frame,
                                                    const std::string& name) {
    // The first match wins. The failure is non-fatal, so the caller goes on with a default
    // command.
    for (const auto& c : CommandsOf<engine::cmd::GetTemporaryRT>(frame))
        if (engine::NameId::NameOf(c.nameId) == name)
            return c;
    ADD_FAILURE() << "no temporary target " << name << " acquired";
    return {};
}

// Replays the frame without the renderer's closing list, so whatever that list would have released
// still counts as live.
std::vector<std::string> EffectFixture::LeftToFrameEnd(const engine::CameraFrame& frame) {
    engine::CameraFrame before;
    before.camera = frame.camera;
    for (const auto& list : frame.lists)
        if (!(list.origin == "Renderer" && list.tag == "End Of Frame"))
            before.lists.push_back(list);
    return Unreleased(before);
}

std::vector<std::string> EffectFixture::Unreleased(const engine::CameraFrame& frame) {
    std::vector<std::string> out;
    for (int id : engine::LiveTemporaries(frame))
        out.push_back(engine::NameId::NameOf(id));
    return out;
}

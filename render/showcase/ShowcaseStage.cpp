/*
 * Renders one effect showcase into offscreen targets. The constructor applies the parsed settings
 * to the pipeline, puts their profile on a global volume and builds the showcase's scene if it has
 * one; SwitchOn then edits that profile, Frame draws the cameras and Pixels reads the result back.
 * The volume stack is a singleton that is reset at both ends of a stage's life, so stages have to
 * follow one another rather than overlap.
 */
#include "render/showcase/ShowcaseStage.h"

#include "engine/core/Scene.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Shader.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/RendererSettings.h"

#include <algorithm>

namespace {

std::vector<engine::GameObject*> SceneRoots() {
    std::vector<engine::GameObject*> roots;
    for (engine::Scene* scene : engine::SceneManager::LoadedScenes())
        for (engine::GameObject* go : scene->RootObjects())
            roots.push_back(go);
    return roots;
}

} // namespace

ShowcaseStage::ShowcaseStage(const EffectShowcase& showcase, const std::string& settingsText, int width,
                             int height)
    : m_showcase(showcase), m_width(width), m_height(height) {
    engine::VolumeManager::Instance().ResetStack();
    pipeline.executor = &gl;
    gl.renderers = &renderers;
    gl.presentToBackbuffer = false;
    auto settings =
        RendererSettings::Parse(showcase.settings.empty() ? settingsText : showcase.settings,
                                showcase.settings.empty() ? "RendererSettings.json" : showcase.name);
    settings.logErrors = false;
    settings.ApplyTo(pipeline.renderer);
    m_errors = settings.Errors();
    m_volume = engine::GameObject::Create("GlobalVolume");
    m_volume->AddComponent<engine::Volume>()->profile = settings.VolumeProfile();
    m_picture = EffectShowcases::TestPicture(width, height);
    if (showcase.buildScene) {
        // The builder reports nothing back, so the stage finds what it made by comparing the roots
        // before and after. Only the new ones are kept for the destructor; objects that were
        // already loaded stay untouched.
        const std::vector<engine::GameObject*> before = SceneRoots();
        showcase.buildScene();
        for (engine::GameObject* go : SceneRoots())
            if (std::find(before.begin(), before.end(), go) == before.end())
                m_sceneObjects.emplace_back(go);
    }
}

ShowcaseStage::~ShowcaseStage() {
    // An object that something else has destroyed in the meantime gives null here and is passed
    // over.
    for (auto& ref : m_sceneObjects)
        if (engine::GameObject* go = ref.Get())
            engine::Object::DestroyImmediate(go);
    if (m_volume)
        engine::Object::DestroyImmediate(m_volume);
    engine::VolumeManager::Instance().ResetStack();
}

engine::VolumeProfile& ShowcaseStage::Profile() {
    return *m_volume->GetComponent<engine::Volume>()->profile;
}

void ShowcaseStage::SwitchOn() {
    SwitchOn(m_showcase);
}

void ShowcaseStage::SwitchOn(const EffectShowcase& other) {
    if (other.switchOn)
        other.switchOn(Profile());
    m_on = true;
}

engine::CameraData ShowcaseStage::Camera(const std::string& name) const {
    engine::CameraData c = engine::CameraData::Make(name, m_width, m_height);
    // Over the test picture the camera clears nothing; a scene is drawn on its background.
    c.clearFlags = m_showcase.buildScene ? engine::ClearAll : engine::ClearNone;
    c.backgroundColor = engine::Color(0.1f, 0.12f, 0.18f, 1);
    return c;
}

// Makes a target on the first request for a name and returns the same one afterwards. The executor
// has to know the target before RenderFrame, which is why Frame asks for it first.
std::shared_ptr<engine::RenderTexture> ShowcaseStage::TargetFor(const std::string& camera) {
    for (size_t i = 0; i < m_cameraNames.size(); ++i)
        if (m_cameraNames[i] == camera)
            return m_targets[i];
    auto target = std::make_shared<engine::RenderTexture>(
        engine::RenderTextureDescriptor{.width = m_width,
                                        .height = m_height,
                                        .colorFormat = engine::RenderTextureFormat::RGBA8,
                                        .filter = engine::FilterMode::Bilinear},
        camera + " target");
    gl.SetCameraTarget(camera, target);
    m_cameraNames.push_back(camera);
    m_targets.push_back(target);
    return target;
}

void ShowcaseStage::Frame(const std::vector<std::string>& cameras) {
    std::vector<engine::CameraData> frame;
    for (const std::string& name : cameras.empty() ? std::vector<std::string>{m_showcase.camera} : cameras) {
        auto target = TargetFor(name);
        // The picture is copied in anew for every frame, so an effect starts from the plain
        // picture and not from its own last result.
        if (!m_showcase.buildScene)
            engine::Graphics::Blit(m_picture.get(), target.get());
        frame.push_back(Camera(name));
    }
    pipeline.RenderFrame(frame);
}

std::shared_ptr<engine::Texture2D> ShowcaseStage::Pixels() const {
    // The global texture is used only after SwitchOn. If it is unset or no render texture, the
    // cast gives null and the camera's target is read instead.
    if (m_on && !m_showcase.globalTexture.empty()) {
        auto rt = std::dynamic_pointer_cast<engine::RenderTexture>(
            engine::Shader::Globals().GetTexture(m_showcase.globalTexture));
        if (rt)
            return rt->ReadPixels();
    }
    for (size_t i = 0; i < m_cameraNames.size(); ++i)
        if (m_cameraNames[i] == m_showcase.camera)
            return m_targets[i]->ReadPixels();
    // Reached when Frame has not yet drawn the showcase's own camera.
    return nullptr;
}

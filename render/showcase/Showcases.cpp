#include "render/showcase/Showcases.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Shader.h"
#include "engine/pipeline/Volume.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/blur/BlurGlassVolume.h"
#include "render/finalpost/FinalPostVolumes.h"
#include "render/framework/DualBlur.h"
#include "render/framework/EffectPass.h"
#include "render/framework/EffectShowcase.h"
#include "render/framework/RendererSettings.h"
#include "render/framework/ZoomBlur.h"
#include "render/lights/LightEffectVolume.h"
#include "render/lights/MapAddLightsPass.h"
#include "render/lights/MapAddLightsVolume.h"
#include "render/masks/CombatToneMappingVolume.h"
#include "render/masks/ToneMappingVolume.h"
#include "render/screen/ScreenVolumes.h"
#include "render/shadows/PlaneReflectionVolume.h"
#include "render/shadows/ProjShadow.h"
#include "render/shadows/ProjShadowVolume.h"
#include "render/showcase/BattleTestScene.h"
#include "render/volumetric/MeshVolumetricLightPass.h"
#include "render/volumetric/MeshVolumetricLightVolume.h"
#include "render/volumetric/ZoomVolumetricLightVolume.h"

#include <algorithm>
#include <optional>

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
        const std::vector<engine::GameObject*> before = SceneRoots();
        showcase.buildScene();
        for (engine::GameObject* go : SceneRoots())
            if (std::find(before.begin(), before.end(), go) == before.end())
                m_sceneObjects.emplace_back(go);
    }
}

ShowcaseStage::~ShowcaseStage() {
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
        if (!m_showcase.buildScene)
            engine::Graphics::Blit(m_picture.get(), target.get());
        frame.push_back(Camera(name));
    }
    pipeline.RenderFrame(frame);
}

std::shared_ptr<engine::Texture2D> ShowcaseStage::Pixels() const {
    if (m_on && !m_showcase.globalTexture.empty()) {
        auto rt = std::dynamic_pointer_cast<engine::RenderTexture>(
            engine::Shader::Globals().GetTexture(m_showcase.globalTexture));
        if (rt)
            return rt->ReadPixels();
    }
    for (size_t i = 0; i < m_cameraNames.size(); ++i)
        if (m_cameraNames[i] == m_showcase.camera)
            return m_targets[i]->ReadPixels();
    return nullptr;
}

namespace {

void AddLightsShowcases() {
    EffectShowcases::Add(
        {.name = "LightEffect", .camera = "obj_mapCamera", .switchOn = [](engine::VolumeProfile& p) {
             auto* light = p.Add<LightEffectVolume>();
             light->Enable->SetValue(true);
             light->_DarkIntensity->SetValue(0.7f);
             light->_LightRangeU->SetValue(0.35f);
         }});
    EffectShowcases::Add(
        {.name = "MapAddLights", .camera = "obj_mapCamera", .switchOn = [](engine::VolumeProfile& p) {
             auto* light = p.Add<LightEffectVolume>();
             light->Enable->SetValue(true);
             light->_DarkIntensity->SetValue(0.8f);
             light->_LightRangeU->SetValue(0.15f);
             auto* lights = p.Add<MapAddLightsVolume>();
             lights->Enable->SetValue(true);
             auto warm = std::make_shared<AddLightsData>();
             warm->Pos = {-2.7f, -2.0f, 0};
             warm->Range = 1.6f;
             warm->Smoothness = 0.6f;
             warm->color = {1.0f, 0.75f, 0.35f, 1};
             auto cold = std::make_shared<AddLightsData>(*warm);
             cold->Pos = {5.3f, 2.5f, 0};
             cold->color = {0.4f, 0.7f, 1.0f, 1};
             lights->AddLightParams->SetValue({warm, cold});
             // Without the client's root the scale is 1: a map unit is a world unit,
             // and the sheet's map camera (orthographic size 5 at the origin) sees
             // about 18 x 10 of them.
             if (auto* stack = engine::VolumeManager::Instance().Stack().GetComponent<MapAddLightsVolume>()) {
                 stack->MapSize = {18, 10};
                 stack->IsChangeMap = true;
             }
             if (!MapAddLightsPass::HasRootScaleSource())
                 MapAddLightsPass::SetRootScaleSource([] { return std::optional<float>(1.0f); });
         }});
}

void AddBlurShowcases() {
    EffectShowcases::Add(
        {.name = "DualBlur", .camera = "CombatCamera", .switchOn = [](engine::VolumeProfile& p) {
             auto* blur = p.Add<DualBlur>();
             blur->Enable->SetValue(true);
             blur->BlurRadius->SetValue(3);
             blur->_Thresold0->SetValue(0.15f);
             blur->_Smoothness->SetValue(0.3f);
             blur->_ViewDistance->SetValue(0.6f);
         }});
    EffectShowcases::Add(
        {.name = "ZoomBlur", .camera = "CombatCamera", .switchOn = [](engine::VolumeProfile& p) {
             auto* zoom = p.Add<ZoomBlur>();
             zoom->Enable->SetValue(true);
             zoom->focusPower->SetValue(20);
             zoom->focusDetail->SetValue(12);
             zoom->GOffset->SetValue(1.2f);
             zoom->BOffset->SetValue(1.4f);
         }});
    // The glass blur only publishes its texture: the sheet shows that, the reduced image.
    EffectShowcases::Add({.name = "BlurGlass",
                          .camera = "CombatCamera",
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* glass = p.Add<BlurGlassVolume>();
                                  glass->Enable->SetValue(true);
                                  glass->BlurSize->SetValue(4);
                              },
                          .globalTexture = "_BlurGlassTex"});
}

void AddVolumetricShowcases() {
    EffectShowcases::Add({.name = "MeshVolumetricLight",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* c = p.Add<MeshVolumetricLightVolume>();
                                  c->SetAllOverridesTo(true);
                                  c->Enable->SetValue(true);
                                  c->IsUpdate->SetValue(true);
                              },
                          // The battle scene: its camera places the cones in the world, its two
                          // tagged spot lights shine down on the characters.
                          .buildScene = [] { BattleTestScene::Build(); }});
    EffectShowcases::Add({.name = "ZoomVolumetricLight",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* c = p.Add<ZoomVolumetricLightVolume>();
                                  c->SetAllOverridesTo(true);
                                  c->Enable->SetValue(true);
                                  c->focusPower->SetValue(0.6f);
                                  c->focusDetail->SetValue(12);
                                  c->focusScreenPosition->SetValue({0, 150});
                                  c->layerMask->SetValue(0xFFFFFFFFu);
                              },
                          .buildScene = [] { BattleTestScene::Build(); }});
}

void AddMasksShowcases() {
    EffectShowcases::Add({.name = "ToneMapping",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* c = p.Add<ToneMappingVolume>();
                                  c->SetAllOverridesTo(true);
                                  c->Enable->SetValue(true);
                                  c->Mask->SetValue(0xFFFFFFFFu);
                              },
                          .buildScene = [] { BattleTestScene::Build(); },
                          .globalTexture = "_ToneMappingMask"});
    EffectShowcases::Add({.name = "CombatToneMapping",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* c = p.Add<CombatToneMappingVolume>();
                                  c->SetAllOverridesTo(true);
                                  c->Enable->SetValue(true);
                                  c->Mask->SetValue(0xFFFFFFFFu);
                              },
                          .buildScene = [] { BattleTestScene::Build(); },
                          .globalTexture = "_CombatRoleMask"});
}

void AddShadowsShowcases() {
    // Both shown in the battle scene: the viewer's "CombatCamera" record draws the scene
    // with the matrices of the scene's camera of that name.
    EffectShowcases::Add({.name = "ProjShadow",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* c = p.Add<ProjShadowVolume>();
                                  c->SetAllOverridesTo(true);
                                  c->Enable->SetValue(true);
                                  c->ShadowMask->SetValue(BattleTestScene::kRoleMask);
                              },
                          .buildScene =
                              [] {
                                  BattleTestScene scene = BattleTestScene::Build();
                                  scene.projShadow->init();
                              }});
    EffectShowcases::Add({.name = "PlaneReflection",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* c = p.Add<PlaneReflectionVolume>();
                                  c->SetAllOverridesTo(true);
                                  c->Enable->SetValue(true);
                              },
                          .buildScene = [] { BattleTestScene::Build(); }});
}

void AddScreenShowcases() {
    EffectShowcases::Add(
        {.name = "Fog", .camera = EffectCameras::kMapCamera, .switchOn = [](engine::VolumeProfile& p) {
             auto* v = p.Add<FogVolume>();
             v->SetAllOverridesTo(true);
             v->Enable->SetValue(true);
             v->HeightFogDensity->SetValue(0.3f);
             v->DepthFogDensity->SetValue(0.4f);
             v->NoiseAmount->SetValue(0.5f);
             v->FogColor->SetValue({0.85f, 0.88f, 0.95f, 1});
             v->PlayPos->SetValue({0.5f, 0.5f, 0, 0});
         }});
    EffectShowcases::Add({.name = "SceneFog",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn = [](engine::VolumeProfile& p) {
                              auto* v = p.Add<SceneFogVolume>();
                              v->SetAllOverridesTo(true);
                              v->Enable->SetValue(true);
                              v->HeightFogDensity->SetValue(0.7f);
                              v->NoiseAmount->SetValue(0.5f);
                              v->FogColor->SetValue({0.8f, 0.8f, 0.85f, 1});
                          }});
    EffectShowcases::Add(
        {.name = "Galaxy", .camera = EffectCameras::kCombatCamera, .switchOn = [](engine::VolumeProfile& p) {
             auto* v = p.Add<GalaxyVolume>();
             v->SetAllOverridesTo(false);
             v->Enable->overrideState = true;
             v->Enable->SetValue(true);
             v->_Alpha->overrideState = true;
             v->_Alpha->SetValue(0.8f);
             v->_dissolveIntensity->overrideState = true;
             v->_dissolveIntensity->SetValue(0.3f);
         }});
    EffectShowcases::Add(
        {.name = "SNN", .camera = EffectCameras::kCombatCamera, .switchOn = [](engine::VolumeProfile& p) {
             auto* v = p.Add<SNNVolume>();
             v->SetAllOverridesTo(true);
             v->Enable->SetValue(true);
         }});
    EffectShowcases::Add({.name = "RainScreen",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn = [](engine::VolumeProfile& p) {
                              auto* v = p.Add<RainScreenVolume>();
                              v->SetAllOverridesTo(true);
                              v->Enable->SetValue(true);
                          }});
}

void AddFinalPostShowcases() {
    EffectShowcases::Add(
        {.name = "ScanEffect", .camera = EffectCameras::kMapCamera, .switchOn = [](engine::VolumeProfile& p) {
             auto* v = p.Add<ScanEffectVolume>(false);
             v->Enable->overrideState = true;
             v->ScanLen->overrideState = true;
             v->ScanLen->SetValue(0.35f);
         }});
    EffectShowcases::Add({.name = "TransferStage",
                          .camera = EffectCameras::kMapCamera,
                          .switchOn = [](engine::VolumeProfile& p) {
                              auto* v = p.Add<TransferStageVolume>();
                              v->Enable->SetValue(true);
                              v->_WaveProgress->SetValue(0.6f);
                              v->_WaveRadius->SetValue(1.0f);
                              v->_WaveStrength->SetValue(3.0f);
                              v->_Amplitude->SetValue(2.0f);
                              v->_WaveWidth->SetValue(0.3f);
                              v->_WaveIntensity->SetValue(20.0f);
                          }});
    EffectShowcases::Add({.name = "RetroFilter",
                          .camera = EffectCameras::kMapCamera,
                          .switchOn = [](engine::VolumeProfile& p) {
                              auto* v = p.Add<RetroFilterVolume>();
                              v->Enable->SetValue(true);
                              v->_Intensity->SetValue(1.0f);
                          }});
    EffectShowcases::Add({.name = "BattleFlash",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn = [](engine::VolumeProfile& p) {
                              auto* v = p.Add<BattleFlashVolume>();
                              v->Enable->SetValue(true);
                              v->_Intensity->SetValue(0.8f);
                          }});
    EffectShowcases::Add(
        {.name = "ChineseInk",
         .camera = EffectCameras::kCombatCamera,
         .switchOn = [](engine::VolumeProfile& p) { p.Add<ChineseInkVolume>()->Enable->SetValue(true); }});
}

} // namespace

void RegisterEffectShowcases() {
    AddLightsShowcases();
    AddBlurShowcases();
    AddVolumetricShowcases();
    AddMasksShowcases();
    AddShadowsShowcases();
    AddScreenShowcases();
    AddFinalPostShowcases();

    // Scene builders belong to a running engine; the client, which registers its types
    // before its engine runs, registers the scene itself.
    if (engine::Engine::Current())
        BattleTestScene::RegisterSceneBuilder();
}

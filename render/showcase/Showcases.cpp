/*
 * Registers the effect showcases and renders them as pairs of pictures, without and with the
 * effect. Each showcase is a record of callbacks: buildScene makes the objects it needs, and
 * switchOn adds volume components to the profile of a stage. RenderShowcaseCells takes a stage
 * through the order it needs: draw, read, switch on, draw twice, read. Nothing in a record runs at
 * registration, only when a stage is made or switched on. Stages share the volume stack, the
 * shader globals and the loaded scenes, so one has to be gone before the next begins.
 */
#include "render/showcase/Showcases.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Shader.h"
#include "engine/pipeline/Volume.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/blur/BlurGlassVolume.h"
#include "render/finalpost/FinalPostVolumes.h"
#include "render/framework/DualBlur.h"
#include "render/framework/EffectMaterials.h"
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
#include "render/showcase/ReferencePictures.h"
#include "render/volumetric/MeshVolumetricLightPass.h"
#include "render/volumetric/MeshVolumetricLightVolume.h"
#include "render/volumetric/ZoomVolumetricLightVolume.h"

#include <algorithm>
#include <optional>

namespace {

// A texture's rows run down, while a copy or a quad puts its first row at the bottom
// (v = 0): the picture goes in upside down so that it shows the right way up.
std::shared_ptr<engine::Texture2D> Upright(std::shared_ptr<engine::Texture2D> picture) {
    // Swaps rows in a copy of the pixels and writes them back, so the picture passed in is itself
    // changed and returned. With 225 rows the loop runs 112 times: row 0 changes places with row
    // 224, row 111 with row 113, and the middle row 112 stays. The stride takes four bytes per
    // pixel.
    std::vector<uint8_t> rows = picture->RawPixels();
    const size_t stride = static_cast<size_t>(picture->Width()) * 4;
    for (int y = 0; y < picture->Height() / 2; ++y)
        std::swap_ranges(rows.begin() + y * stride, rows.begin() + (y + 1) * stride,
                         rows.end() - (y + 1) * stride);
    picture->SetPixels32(picture->Width(), picture->Height(), std::move(rows));
    return picture;
}

// A snapshot of the root objects over all loaded scenes. The constructor takes one before and one
// after building, and needs every scene in it because a builder may not say where its objects
// went.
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
    // The stack is shared by the whole process. Resetting it before the settings are applied keeps
    // values blended for an earlier user out of this stage's first picture.
    engine::VolumeManager::Instance().ResetStack();
    // The frames stay in the camera targets, which Pixels reads, and are not presented to the back
    // buffer.
    pipeline.executor = &gl;
    gl.renderers = &renderers;
    gl.presentToBackbuffer = false;
    // A showcase with its own settings text uses that alone; it is not merged with the shared
    // text. The name passed along changes with it, so that it matches the text being parsed.
    auto settings =
        RendererSettings::Parse(showcase.settings.empty() ? settingsText : showcase.settings,
                                showcase.settings.empty() ? "RendererSettings.json" : showcase.name);
    // Problems are not logged but kept in m_errors, from where RenderShowcaseCells hands them to
    // its caller.
    settings.logErrors = false;
    settings.ApplyTo(pipeline.renderer);
    m_errors = settings.Errors();
    m_volume = engine::GameObject::Create("GlobalVolume");
    // From here on Profile() works, as it looks up this component. The calls below and every
    // switchOn edit this same profile.
    m_volume->AddComponent<engine::Volume>()->profile = settings.VolumeProfile();
    m_picture = Upright(showcase.picture ? showcase.picture(width, height)
                                         : EffectShowcases::TestPicture(width, height));
    // The scan line of the map is on by default; the sheet's "off" shows the map without it.
    auto* scan = Profile().Add<ScanEffectVolume>(false);
    // Only Enable gets its override set by hand, since it is the one parameter the stage has an
    // opinion on. It is added ahead of SwitchOn, so it counts among the base components that SetOn
    // leaves alone.
    scan->Enable->overrideState = true;
    scan->Enable->SetValue(false);
    if (showcase.buildScene) {
        // The builder returns nothing, so its objects are recognised by being absent from the
        // earlier snapshot. The snapshot must come directly before the build; the global volume
        // already exists by then and is therefore not taken for a scene object.
        const std::vector<engine::GameObject*> before = SceneRoots();
        showcase.buildScene();
        for (engine::GameObject* go : SceneRoots())
            if (std::find(before.begin(), before.end(), go) == before.end())
                m_sceneObjects.emplace_back(go);
    }
}

ShowcaseStage::~ShowcaseStage() {
    // The references are resolved again at this point: an object destroyed during the stage's life
    // gives null and is skipped. Objects that existed before the build were never listed and
    // survive.
    for (auto& ref : m_sceneObjects)
        if (engine::GameObject* go = ref.Get())
            engine::Object::DestroyImmediate(go);
    if (m_volume)
        engine::Object::DestroyImmediate(m_volume);
    // Comes after the volume is destroyed, so the next user of the stack does not start with this
    // stage's blended values.
    engine::VolumeManager::Instance().ResetStack();
}

// Needs the global volume and its component to exist, which holds from the middle of the
// constructor until the destructor. It returns the live profile, not a copy, so changes show in
// the next frame.
engine::VolumeProfile& ShowcaseStage::Profile() {
    return *m_volume->GetComponent<engine::Volume>()->profile;
}

void ShowcaseStage::SwitchOn() {
    SwitchOn(m_showcase);
}

// Remembers how many components the profile had before the first showcase was switched on. With 6
// there and two added, the new ones sit at 6 and 7 and m_baseComponents stays 6. A later call for
// another showcase keeps that mark, so SetOn switches the components of both together.
void ShowcaseStage::SwitchOn(const EffectShowcase& other) {
    if (!m_on)
        m_baseComponents = Profile().components.size();
    if (other.switchOn)
        other.switchOn(Profile());
    m_on = true;
}

// Turns the added components on or off without removing them, so their values are kept. Before
// SwitchOn the mark means nothing, and the m_on test in the loop makes the call do nothing.
// Switching off leaves m_on true, so Pixels still looks for the global texture first.
void ShowcaseStage::SetOn(bool on) {
    auto& components = Profile().components;
    for (size_t i = m_baseComponents; m_on && i < components.size(); ++i)
        components[i]->active = on;
}

engine::CameraData ShowcaseStage::Camera(const std::string& name) const {
    engine::CameraData c = engine::CameraData::Make(name, m_width, m_height);
    // Over the test picture the camera clears nothing; a scene is drawn on its background.
    c.clearFlags = m_showcase.buildScene ? engine::ClearAll : engine::ClearNone;
    c.backgroundColor = engine::Color(0.1f, 0.12f, 0.18f, 1);
    return c;
}

// Targets are made on demand and kept for the stage's life, one for each camera name. Asking again
// for a name returns the same texture, so a picture can be read after the frame that drew it.
std::shared_ptr<engine::RenderTexture> ShowcaseStage::TargetFor(const std::string& camera) {
    for (size_t i = 0; i < m_cameraNames.size(); ++i)
        if (m_cameraNames[i] == camera)
            return m_targets[i];
    auto target = std::make_shared<engine::RenderTexture>(
        engine::RenderTextureDescriptor{.width = m_width,
                                        .height = m_height,
                                        .colorFormat = engine::RenderTextureFormat::RGBA8,
                                        // A scene draws with depth, as a client camera does.
                                        .depthBits = m_showcase.buildScene ? 24 : 0,
                                        .filter = engine::FilterMode::Bilinear},
        camera + " target");
    // Done once for each name, when its target is made. A scene camera created under that name
    // later on would not be given the target by this function.
    gl.SetCameraTarget(camera, target);
    // A scene camera of that name projects with the target's aspect, not the screen's.
    for (engine::Camera* c : engine::Camera::AllCameras())
        if (c->gameObject() && c->gameObject()->Name() == camera)
            c->targetTexture = target;
    // The two vectors grow together: here and in Pixels one index serves both, so an entry must
    // never be added to or removed from just one.
    m_cameraNames.push_back(camera);
    m_targets.push_back(target);
    return target;
}

void ShowcaseStage::Frame(const std::vector<std::string>& cameras) {
    std::vector<engine::CameraData> frame;
    // An empty list stands for the showcase's own camera. The conditional yields a vector by
    // value, and the loop keeps it alive to its end.
    for (const std::string& name : cameras.empty() ? std::vector<std::string>{m_showcase.camera} : cameras) {
        auto target = TargetFor(name);
        // Has to happen before RenderFrame, because the camera record clears nothing in this case.
        // Copying the picture again each time also keeps effects from piling up: the second frame
        // starts from the plain picture, as the first did.
        if (!m_showcase.buildScene)
            engine::Graphics::Blit(m_picture.get(), target.get());
        frame.push_back(Camera(name));
    }
    // The records are gathered first and drawn in one call, so several cameras belong to the same
    // frame.
    pipeline.RenderFrame(frame);
}

// Picks the picture that shows the effect best. Some effects only produce a mask, and for these
// the global texture is read once the stage is switched on. If that name holds no render texture
// the cast gives null, and the camera's target is used; if that camera was never drawn, the result
// is null.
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

ShowcaseCells RenderShowcaseCells(const EffectShowcase& showcase, const std::string& settingsText, int width,
                                  int height) {
    // The stage lives only for this call. Its destructor takes down the scene and the volume,
    // while the returned cells hold pictures of their own.
    ShowcaseStage stage(showcase, settingsText, width, height);
    ShowcaseCells cells;
    stage.Frame();
    // Read before SwitchOn, so this is the camera's picture even for a showcase with a global
    // texture. The off cell of a mask therefore shows the scene, and the on cell the mask.
    cells.off = stage.Pixels();
    stage.SwitchOn();
    // Two frames are drawn before the read, so anything an effect leaves for the following frame
    // is already part of the picture.
    stage.Frame();
    stage.Frame();
    cells.on = stage.Pixels();
    cells.errors = stage.Errors();
    return cells;
}

namespace {

// An orthographic "CombatCamera" looking at a 16:9 quad of the test picture (the
// camera's whole view, so screen and picture coordinates agree) and, in front of it, a
// panel of the glass material over the right half.
void BuildGlassPanelScene() {
    // 400 x 225 is 16:9, the shape of the quad below, so the picture is not stretched.
    auto picture =
        Upright(EffectShowcases::TestPicture(ReferencePictures::kCellWidth, ReferencePictures::kCellHeight));
    auto* cameraObject = engine::GameObject::Create(EffectCameras::kCombatCamera);
    cameraObject->transform()->SetPosition({0, 0, -5});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographic = true;
    // Half the view's height in world units: the view is 9 high and, at 16:9, 16 wide, which is
    // exactly the quad of the background. Changing one of the two without the other shows a border
    // or cuts the picture.
    camera->orthographicSize = 4.5f;

    auto* background = engine::GameObject::Create("Picture");
    auto* backgroundRenderer = background->AddComponent<engine::MeshRenderer>();
    backgroundRenderer->SetMesh(engine::Mesh::Quad(16, 9));
    auto unlit = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"));
    unlit->SetTexture("_MainTex", picture);
    unlit->SetColor("_Color", {1, 1, 1, 1});
    backgroundRenderer->SetMaterial(unlit);

    auto* panel = engine::GameObject::Create("GlassPanel");
    // Seen from z = -5, a panel at z = -1 lies in front of the picture at 0. With the size below
    // it reaches from x = -0.55 to 6.95 and from y = -3.8 to 2.6, inside the view of 8 to each
    // side and 4.5 up and down.
    panel->transform()->SetPosition({3.2f, -0.6f, -1});
    auto* panelRenderer = panel->AddComponent<engine::MeshRenderer>();
    panelRenderer->SetMesh(engine::Mesh::Quad(7.5f, 6.4f));
    // If the material can't be made the panel is left without one and the rest of the scene is
    // still built.
    if (auto glass = EffectMaterials::CreateOrLog("resources://Shaders/Effects/BlurGlass")) {
        glass->SetColor("_Color", {0.75f, 0.85f, 1.0f, 0.5f});
        panelRenderer->SetMaterial(glass);
    }
    // Until the pass publishes its copy, the glass is clear: the sharp picture.
    engine::Shader::SetGlobalTexture("_BlurGlassTex", picture);
}

void AddLightsShowcases() {
    // There is no buildScene, so the effect works on the flat test picture and the camera's target
    // gets no depth buffer.
    EffectShowcases::Add(
        {.name = "LightEffect", .camera = "obj_mapCamera", .switchOn = [](engine::VolumeProfile& p) {
             auto* light = p.Add<LightEffectVolume>();
             light->Enable->SetValue(true);
             light->_DarkIntensity->SetValue(0.7f);
             light->_LightRangeU->SetValue(0.35f);
         }});
    EffectShowcases::Add(
        {.name = "MapAddLights", .camera = "obj_mapCamera", .switchOn = [](engine::VolumeProfile& p) {
             // The light effect is set up again with values of its own, because each stage parses
             // its settings afresh and inherits nothing from the LightEffect showcase.
             auto* light = p.Add<LightEffectVolume>();
             light->Enable->SetValue(true);
             light->_DarkIntensity->SetValue(0.8f);
             light->_LightRangeU->SetValue(0.15f);
             auto* lights = p.Add<MapAddLightsVolume>();
             lights->Enable->SetValue(true);
             auto warm = std::make_shared<AddLightsData>();
             // The view is about 17.8 units wide and 10 high around the origin, so this light sits
             // about 35 % across and 30 % up; the cold one at (5.3, 2.5) sits about 80 % across
             // and 75 % up.
             warm->Pos = {-2.7f, -2.0f, 0};
             warm->Range = 1.6f;
             warm->Smoothness = 0.6f;
             warm->color = {1.0f, 0.75f, 0.35f, 1};
             // Copied from the warm light to share its range and smoothness. It is a separate
             // object, so the new position and colour leave the warm light as it was.
             auto cold = std::make_shared<AddLightsData>(*warm);
             cold->Pos = {5.3f, 2.5f, 0};
             cold->color = {0.4f, 0.7f, 1.0f, 1};
             lights->AddLightParams->SetValue({warm, cold});
             // Without the client's root the scale is 1: a map unit is a world unit,
             // and the sheet's map camera (orthographic size 5 at the origin) sees
             // about 18 x 10 of them.
             if (auto* stack = engine::VolumeManager::Instance().Stack().GetComponent<MapAddLightsVolume>()) {
                 // These are plain fields, not parameters with an override, so they are written to
                 // the component on the stack and not to the one in the profile. This runs after
                 // the stage has reset the stack; a reset afterwards could lose them.
                 stack->MapSize = {18, 10};
                 stack->IsChangeMap = true;
             }
             // A source that is already set is left in place, so a running client keeps its own
             // scale. The one set here is not taken back when the stage ends.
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
    // The glass blur on what it is for: a glass panel (Effects/BlurGlass) over the
    // picture. Off, the panel shows the sharp picture through it (clear glass); on, it
    // samples the blurred copy the pass publishes.
    EffectShowcases::Add({.name = "BlurGlass",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* glass = p.Add<BlurGlassVolume>();
                                  glass->Enable->SetValue(true);
                                  glass->BlurSize->SetValue(4);
                              },
                          .buildScene = [] { BuildGlassPanelScene(); }});
}

void AddVolumetricShowcases() {
    EffectShowcases::Add({.name = "MeshVolumetricLight",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* c = p.Add<MeshVolumetricLightVolume>();
                                  // With all overrides on, the parameters not set below count as
                                  // well, at the values the component starts with.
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
                                  // All 32 layer bits are set, so no object is left out because of
                                  // its layer.
                                  c->layerMask->SetValue(0xFFFFFFFFu);
                              },
                          .buildScene = [] { BattleTestScene::Build(); }});
}

void AddMasksShowcases() {
    // The on picture is the texture named at the end of the record and not the camera's own. A
    // wrong name there would not fail: Pixels would quietly fall back to the camera's target.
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
                                  // Every layer takes part, the ground's included, unlike the
                                  // shadow mask of the ProjShadow showcase, which holds a single
                                  // layer.
                                  c->Mask->SetValue(0xFFFFFFFFu);
                              },
                          .buildScene = [] { BattleTestScene::Build(); },
                          .globalTexture = "_CombatRoleMask"});
    // The hair mask of the client's settings: the characters' heads on the face layer
    // (grey in the mask) under caps on the hair layer (white). No volume: always on.
    EffectShowcases::Add({.name = "HairMask",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn = [](engine::VolumeProfile&) {},
                          .buildScene = [] { BattleTestScene::Build().AddHeads(); },
                          .globalTexture = "_HairMask"});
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
                                  // The mask is 1 << 8 = 256, the role layer alone; the ground on
                                  // layer 9 is not in it.
                                  c->ShadowMask->SetValue(BattleTestScene::kRoleMask);
                              },
                          .buildScene =
                              [] {
                                  // The stage supplies the target itself, so DrawInto is not
                                  // called, and the shadow component it would start is started by
                                  // hand. The struct holds plain pointers, so letting it go at the
                                  // end of the lambda destroys none of the objects.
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
    // Uses the combat camera but builds no scene, so the fog is drawn over the flat test picture.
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
    // The backdrop behind the battle scene (where no object was drawn), half dissolved.
    EffectShowcases::Add({.name = "Galaxy",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* v = p.Add<GalaxyVolume>();
                                  // All overrides are off to begin with, and then each parameter
                                  // set below gets its own back on. A value added here needs its
                                  // overrideState set too, or it has no effect; parameters not
                                  // mentioned are left to the rest of the volume stack.
                                  v->SetAllOverridesTo(false);
                                  v->Enable->overrideState = true;
                                  v->Enable->SetValue(true);
                                  v->_Alpha->overrideState = true;
                                  v->_Alpha->SetValue(1.0f);
                                  v->_dissolveIntensity->overrideState = true;
                                  v->_dissolveIntensity->SetValue(0.45f);
                                  v->_dissolveWidth->overrideState = true;
                                  v->_dissolveWidth->SetValue(0.08f);
                                  // In the sky above the stage, where the backdrop shows.
                                  v->_DissolveCenter->overrideState = true;
                                  v->_DissolveCenter->SetValue({0.3f, 0.85f, 0, 0});
                              },
                          .buildScene = [] { BattleTestScene::Build(); },
                          // Stars a pixel wide move with the least change of hash precision.
                          .tolerance = {.channel = 8, .fraction = 0.01f}});
    // SNN smooths within regions and keeps their edges: shown on a photograph-like picture.
    EffectShowcases::Add({.name = "SNN",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* v = p.Add<SNNVolume>();
                                  v->SetAllOverridesTo(true);
                                  v->Enable->SetValue(true);
                              },
                          .picture = EffectShowcases::LandscapePicture});
    // The tolerance in numbers: a reference is 200 x 112, or 22400 pixels, so with a fraction of
    // 0.01 up to 224 of them may differ by more than 8 in some channel before the cell counts as
    // moved.
    EffectShowcases::Add({.name = "RainScreen",
                          .camera = EffectCameras::kCombatCamera,
                          .switchOn =
                              [](engine::VolumeProfile& p) {
                                  auto* v = p.Add<RainScreenVolume>();
                                  v->SetAllOverridesTo(true);
                                  v->Enable->SetValue(true);
                              },
                          // Small drops: their rims shift by a pixel with the least change of precision.
                          .tolerance = {.channel = 8, .fraction = 0.01f}});
}

void AddFinalPostShowcases() {
    EffectShowcases::Add(
        {.name = "ScanEffect", .camera = EffectCameras::kMapCamera, .switchOn = [](engine::VolumeProfile& p) {
             auto* v = p.Add<ScanEffectVolume>(false);
             // The stage's constructor has set Enable to false for this volume type, so both the
             // override and the value are needed to bring the line back. ScanLen gets its override
             // by hand for the same reason as Galaxy's parameters.
             v->Enable->overrideState = true;
             v->Enable->SetValue(true);
             v->ScanLen->overrideState = true;
             v->ScanLen->SetValue(0.35f);
         }});
    EffectShowcases::Add({.name = "TransferStage",
                          .camera = EffectCameras::kMapCamera,
                          .switchOn = [](engine::VolumeProfile& p) {
                              auto* v = p.Add<TransferStageVolume>();
                              v->Enable->SetValue(true);
                              // switchOn runs once and nothing here advances the progress, so both
                              // frames drawn before the read use the same value.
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

// Passes the records on group by group; no effect is drawn here. Meant to be called once, as
// another call would hand the same records to EffectShowcases::Add again.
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

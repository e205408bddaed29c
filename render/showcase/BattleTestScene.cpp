/*
 * Builds a small battle scene from code: ground, three box characters, a shadow light with the
 * component that measures it, two spot lights and, on request, a camera. Build returns a struct of
 * pointers to what it made, and the other methods work on those pointers, so Build comes first.
 * DrawInto then points the camera at an off-screen target, and AddHeads puts face and hair boxes
 * on the characters.
 */
#include "render/showcase/BattleTestScene.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture2D.h"
#include "engine/pipeline/GlFrameExecutor.h"
#include "render/framework/EffectMaterials.h"
#include "render/shadows/ProjShadow.h"

#include <array>

namespace {

std::shared_ptr<engine::Texture2D> BlackTexture() {
    // One texel is made on the first call and shared by later ones. Apply follows SetPixel because
    // the pixel is written on the CPU side first.
    static std::shared_ptr<engine::Texture2D> black = [] {
        auto t = std::make_shared<engine::Texture2D>(1, 1);
        t->SetPixel(0, 0, {0, 0, 0, 1});
        t->Apply();
        return t;
    }();
    return black;
}

// Returns null when the material can't be created, so a caller that sets further properties has to
// test the result first, as the ground does.
std::shared_ptr<engine::Material> Coloured(const char* address, engine::Color color) {
    auto m = EffectMaterials::CreateOrLog(address);
    if (m) {
        m->SetColor("_Color", color);
        // Unset, the sampler would read whatever texture was bound last.
        m->SetTexture("_MainTex", engine::Texture2D::White());
    }
    return m;
}

} // namespace

// The box is centred on x and z but stands on y = 0, so an object placed at ground height rests on
// the ground. For 0.8 x 1.6 x 0.8, x and z are 0.4 and the front face runs from (-0.4, 0, -0.4) to
// (0.4, 1.6, -0.4).
std::shared_ptr<engine::Mesh> BattleTestScene::Box(float w, float h, float d) {
    const float x = w * 0.5f, z = d * 0.5f;
    struct Face {
        engine::Vector3 normal, u, v, origin;
    };
    // Each face's corners: origin, origin + u, origin + u + v, origin + v.
    // Back faces first: a target without a depth buffer still shows the front, top
    // and sides over them.
    const std::array<Face, 6> faces = {{
        {{0, -1, 0}, {2 * x, 0, 0}, {0, 0, -2 * z}, {-x, 0, z}},
        {{0, 0, 1}, {-2 * x, 0, 0}, {0, h, 0}, {x, 0, z}},
        {{-1, 0, 0}, {0, 0, -2 * z}, {0, h, 0}, {-x, 0, z}},
        {{1, 0, 0}, {0, 0, 2 * z}, {0, h, 0}, {x, 0, -z}},
        {{0, 1, 0}, {2 * x, 0, 0}, {0, 0, 2 * z}, {-x, h, -z}},
        {{0, 0, -1}, {2 * x, 0, 0}, {0, h, 0}, {-x, 0, -z}},
    }};
    std::vector<engine::MeshVertex> vertices;
    std::vector<uint32_t> indices;
    for (const Face& f : faces) {
        // Corners are not shared between faces, because each face needs its own normal: 6 faces
        // give 24 vertices and 36 indices. The second face starts at base 4 and adds 4, 6, 5, 4,
        // 7, 6.
        const auto base = static_cast<uint32_t>(vertices.size());
        vertices.push_back({f.origin, {0, 0}, 0xffffffff, f.normal});
        vertices.push_back({f.origin + f.u, {1, 0}, 0xffffffff, f.normal});
        vertices.push_back({f.origin + f.u + f.v, {1, 1}, 0xffffffff, f.normal});
        vertices.push_back({f.origin + f.v, {0, 1}, 0xffffffff, f.normal});
        // One index order serves all six faces because v cross u points along the normal in each
        // of them. A face whose u and v are swapped would be wound the other way.
        for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u})
            indices.push_back(base + i);
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetData(std::move(vertices), std::move(indices));
    return mesh;
}

// Needs a scene built with a camera, since the camera pointer is used without a test.
void BattleTestScene::DrawInto(int width, int height, engine::GlFrameExecutor& gl) {
    camera->targetTexture = std::make_shared<engine::RenderTexture>(
        engine::RenderTextureDescriptor{.width = width,
                                        .height = height,
                                        .colorFormat = engine::RenderTextureFormat::RGBA8,
                                        .depthBits = 24,
                                        .filter = engine::FilterMode::Bilinear},
        "battle target");
    // The name must equal the one Build gives the camera object. Camera and executor share the
    // same texture.
    gl.SetCameraTarget("CombatCamera", camera->targetTexture);
    // Measures the plane and light at once, without waiting for the component's Start.
    projShadow->init();
}

BattleTestScene BattleTestScene::Build(bool withCamera) {
    BattleTestScene s;
    // Every object Build makes goes through this helper, so objects lists them all.
    auto root = [&s](const char* name) {
        auto* go = engine::GameObject::Create(name);
        s.objects.push_back(go);
        return go;
    };

    if (withCamera) {
        auto* go = root("CombatCamera");
        go->transform()->SetPosition({0, 2.4f, -7.5f});
        // Pitched down 14 degrees from a height of 2.4, the view's centre line meets the ground
        // about 9.6 units ahead, near z = 2.1, behind the characters.
        go->transform()->SetLocalEulerAngles({14, 0, 0});
        s.camera = go->AddComponent<engine::Camera>();
        s.camera->fieldOfView = 40;
        s.camera->nearClipPlane = 0.3f;
        s.camera->farClipPlane = 60;
        s.camera->backgroundColor = {0.1f, 0.12f, 0.18f, 1};
    }

    // The ground: a 12 x 12 quad turned to face up, drawn before the characters.
    s.ground = root("Ground");
    s.ground->SetLayer(kGroundLayer);
    s.ground->transform()->SetLocalEulerAngles({90, 0, 0});
    auto* groundRenderer = s.ground->AddComponent<engine::MeshRenderer>();
    groundRenderer->SetMesh(engine::Mesh::Quad(12, 12));
    if (auto m = Coloured("resources://Shaders/Effects/BattleGround", {0.46f, 0.5f, 0.42f, 1})) {
        m->SetFloat("_ReflectionStrength", 0.5f);
        m->SetRenderQueue(1000);
        groundRenderer->SetMaterial(m);
    }

    const struct {
        const char* name;
        engine::Vector3 position, size;
        engine::Color color;
    } roles[] = {
        {"Warrior", {-1.9f, 0, 0.6f}, {0.7f, 1.3f, 0.7f}, {0.85f, 0.2f, 0.2f, 1}},
        {"Mage", {0, 0, 0}, {0.8f, 1.6f, 0.8f}, {0.2f, 0.4f, 0.9f, 1}},
        {"Archer", {1.9f, 0, -0.4f}, {0.6f, 1.1f, 0.6f}, {0.9f, 0.75f, 0.15f, 1}},
    };
    for (const auto& r : roles) {
        auto* go = root(r.name);
        go->SetLayer(kRoleLayer);
        go->transform()->SetPosition(r.position);
        go->transform()->SetLocalEulerAngles({0, 20, 0});
        auto* renderer = go->AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(Box(r.size.x, r.size.y, r.size.z));
        renderer->SetMaterial(Coloured("resources://Shaders/Effects/BattleCharacter", r.color));
        s.characters.push_back(go);
    }

    s.shadowLight = root("ShadowLight");
    s.shadowLight->transform()->SetPosition({-2.5f, 7, -2});
    // The sun: the light the screen-space shafts stream from.
    s.shadowLight->AddComponent<engine::Light>()->type = engine::LightType::Directional;
    auto* manager = root("ProjShadowManager");
    s.projShadow = manager->AddComponent<ProjShadow>();
    // Both references must be set before init measures them.
    s.projShadow->plane = s.ground->transform();
    s.projShadow->light = s.shadowLight->transform();
    s.projShadow->c = {0, 0, 0, 0.75f};

    const struct {
        const char* name;
        engine::Vector3 position, euler;
        engine::Color color;
    } spots[] = {
        {"SpotLeft", {-2.6f, 4.2f, 1.2f}, {70, 25, 0}, {1, 0.85f, 0.55f, 1}},
        {"SpotRight", {2.6f, 4.2f, 1.2f}, {70, -25, 0}, {0.55f, 0.75f, 1, 1}},
    };
    // The yaws of 25 and -25 turn the two beams towards the middle. At a pitch of 70 degrees, a
    // beam from height 4.2 needs about 4.47 units to reach the ground, just inside the range of
    // 4.5; raising a lamp means raising the range too.
    for (const auto& sp : spots) {
        auto* go = root(sp.name);
        go->SetTag("MeshVolumetricLight");
        go->transform()->SetPosition(sp.position);
        go->transform()->SetLocalEulerAngles(sp.euler);
        auto* light = go->AddComponent<engine::Light>();
        light->color = sp.color;
        light->range = 4.5f;
        light->spotAngle = 35;
        s.spotLights.push_back(go);
    }

    // What the ground reads while the shadow and reflection passes have published nothing.
    engine::Shader::SetGlobalTexture("_ShadowRT", engine::Texture2D::White());
    // Black adds no reflection and equals the colour the reflection target is cleared to, as white
    // does for the shadow mask.
    engine::Shader::SetGlobalTexture("_PlaneReflectionTexture", BlackTexture());
    return s;
}

// Works on the characters Build collected. The parts are separate objects, not children, so moving
// a character later leaves its head behind. Each call adds another set.
void BattleTestScene::AddHeads() {
    for (engine::GameObject* character : characters) {
        const engine::Vector3 at = character->transform()->Position();
        // A box stands on y = 0, so twice its centre height is its top: 0.8 * 2 = 1.6 for the
        // Mage. This holds while characters stand at height 0. The Mage's face then spans 1.6 to
        // 2.0 and the hair 1.96 to 2.12, overlapping by 0.04 so that no gap shows.
        const float top = character->GetComponent<engine::MeshRenderer>()->BoundsCenter().y * 2;
        const struct {
            const char* part;
            int layer;
            float base, size, height;
            engine::Color color;
        } parts[] = {
            {"Face", kFaceLayer, top, 0.42f, 0.4f, {0.93f, 0.76f, 0.62f, 1}},
            {"Hair", kHairLayer, top + 0.36f, 0.48f, 0.16f, {0.2f, 0.13f, 0.08f, 1}},
        };
        for (const auto& p : parts) {
            auto* go = engine::GameObject::Create(character->Name() + p.part);
            go->SetLayer(p.layer);
            go->transform()->SetPosition({at.x, p.base, at.z});
            go->transform()->SetLocalEulerAngles({0, 20, 0});
            auto* renderer = go->AddComponent<engine::MeshRenderer>();
            renderer->SetMesh(Box(p.size, p.height, p.size));
            renderer->SetMaterial(Coloured("resources://Shaders/Effects/BattleCharacter", p.color));
            heads.push_back(go);
            objects.push_back(go);
        }
    }
}

void BattleTestScene::RegisterSceneBuilder() {
    // The builder ignores the scene it is given and drops the returned struct; it runs Build for
    // the objects it creates.
    engine::SceneManager::RegisterBuilder("BattleTest", [](engine::Scene&) { Build(); });
}

// BattleTestScene: the battle test scene of the effects — a ground plane, three
// character boxes carrying every shader pass the battle effects draw ("ProjShadow",
// "Reflection", "AlphaBuffer", "CombatAlphaBuffer", "FaceBuffer", "HairBuffer",
// "DepthOnly"), a "CombatCamera", a shadow light (a directional light, the sun) with
// the ProjShadow component, and two spot lights tagged "MeshVolumetricLight". The
// client and the effects viewer load it by the scene name "BattleTest"; tests and
// benchmarks build it directly.
//
//   BattleTestScene scene = BattleTestScene::Build();
//   pipeline.RenderFrame({engine::CameraData::FromCamera(*scene.camera)});
#pragma once

#include "engine/core/GameObject.h"

#include <cstdint>
#include <vector>

namespace engine {
class Camera;
class GlFrameExecutor;
class Mesh;
} // namespace engine
class ProjShadow;

struct BattleTestScene {
    static constexpr int kRoleLayer = 8;
    static constexpr int kGroundLayer = 9;
    static constexpr uint32_t kRoleMask = 1u << kRoleLayer;
    // The face and hair layers of the client's hair mask (RendererSettings.json).
    static constexpr int kFaceLayer = 10;
    static constexpr int kHairLayer = 11;

    // Builds the scene in the active scene; withCamera false leaves out the camera (a
    // caller that brings its own "CombatCamera").
    static BattleTestScene Build(bool withCamera = true);
    // The scene under the name "BattleTest" for the running engine's SceneManager.
    static void RegisterSceneBuilder();
    // Gives the camera a width x height RGBA8 target with a 24-bit depth buffer ("battle
    // target"), makes it the executor's "CombatCamera" target and starts the shadow
    // component, so the scene draws on the device.
    void DrawInto(int width, int height, engine::GlFrameExecutor& gl);
    // Gives every character a head on the face layer with a cap of hair on the hair
    // layer, so the hair mask has something to mark.
    void AddHeads();
    // An axis-aligned box of the given size, base at y = 0, with outward normals.
    static std::shared_ptr<engine::Mesh> Box(float width, float height, float depth);

    engine::Camera* camera = nullptr;
    engine::GameObject* ground = nullptr;
    engine::GameObject* shadowLight = nullptr;
    ProjShadow* projShadow = nullptr;
    std::vector<engine::GameObject*> characters;
    std::vector<engine::GameObject*> heads;
    std::vector<engine::GameObject*> spotLights;
    // Every root object the scene made.
    std::vector<engine::GameObject*> objects;
};

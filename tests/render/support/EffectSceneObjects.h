// Scene objects for effect tests that draw renderers: an engine camera of a given name
// drawing into a target with a depth buffer, and meshes with a material on a layer.
// Objects are destroyed with the holder.
//
//   EffectSceneObjects scene(gl);
//   engine::Camera* camera = scene.Camera("CombatCamera", 64, 64);
//   scene.Mesh("Caster", engine::Mesh::Quad(1, 1), material, /*layer*/ 3, {0, 1, 0});
//   fixture.Render(engine::CameraData::FromCamera(*camera));
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/pipeline/GlFrameExecutor.h"

#include <memory>
#include <string>
#include <vector>

class EffectSceneObjects {
public:
    explicit EffectSceneObjects(engine::GlFrameExecutor& gl) : m_gl(gl) {}
    ~EffectSceneObjects() {
        for (engine::GameObject* go : made)
            engine::Object::DestroyImmediate(go);
    }
    EffectSceneObjects(const EffectSceneObjects&) = delete;
    EffectSceneObjects& operator=(const EffectSceneObjects&) = delete;

    // A camera at position looking along +z rotated by euler (degrees); it clears to
    // background and draws into an RGBA8 target with a 24-bit depth buffer.
    engine::Camera* Camera(const std::string& name, int width, int height,
                           engine::Vector3 position = {0, 0, -5}, engine::Vector3 euler = {},
                           engine::Color background = {0.5f, 0.5f, 0.5f, 1}) {
        auto* go = engine::GameObject::Create(name);
        made.push_back(go);
        go->transform()->SetPosition(position);
        go->transform()->SetLocalEulerAngles(euler);
        auto* camera = go->AddComponent<engine::Camera>();
        camera->fieldOfView = 60;
        camera->nearClipPlane = 0.1f;
        camera->farClipPlane = 50;
        camera->backgroundColor = background;
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->targetTexture = std::make_shared<engine::RenderTexture>(
            engine::RenderTextureDescriptor{.width = width,
                                            .height = height,
                                            .colorFormat = engine::RenderTextureFormat::RGBA8,
                                            .depthBits = 24,
                                            .filter = engine::FilterMode::Bilinear},
            name + " target");
        m_gl.SetCameraTarget(name, camera->targetTexture);
        return camera;
    }

    engine::MeshRenderer* Mesh(const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                               std::shared_ptr<engine::Material> material, int layer = 0,
                               engine::Vector3 position = {}, engine::Vector3 euler = {},
                               engine::Vector3 scale = {1, 1, 1}) {
        auto* go = engine::GameObject::Create(name);
        made.push_back(go);
        go->SetLayer(layer);
        go->transform()->SetPosition(position);
        go->transform()->SetLocalEulerAngles(euler);
        go->transform()->SetLocalScale(scale);
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->SetMesh(std::move(mesh));
        r->SetMaterial(std::move(material));
        return r;
    }

    std::vector<engine::GameObject*> made;

private:
    engine::GlFrameExecutor& m_gl;
};

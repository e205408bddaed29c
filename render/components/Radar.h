// Radar: a radar chart. The mesh of the scene object "radar" becomes a fan around
// vertex 0 with spokes of length 45 at integer-degree steps of 360 / (n - 1); each
// vertex's z scales its spoke (Apply). Apply runs every frame and from the on-screen
// "Apply " button, a UI toolkit button under the scene's UI root.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "render/components/SceneEffectWarning.h"

#include <memory>
#include <vector>

namespace engine {
class Mesh;
class MeshRenderer;
class UIButton;
} // namespace engine

class Radar : public engine::Behaviour {
public:
    int VERTICES_COUNT = 0;
    std::vector<engine::Vector3> vertices;
    std::vector<int> triangles;
    float scale = 1;
    int order = 0;
    engine::MeshRenderer* meshRenderer = nullptr;
    // The "radar" object's renderer holds the mesh the chart is built into.
    engine::MeshRenderer* meshFilter = nullptr;
    std::shared_ptr<engine::Mesh> mesh;
    float pi = 3.1415f;

    void Start() override;
    // The immediate-mode pass of the chart: rebuild if needed, then Apply.
    void LateUpdate() override;
    void OnDestroy() override;
    void Fields(engine::FieldArchive& archive) override;

    void CreateMesh();
    void SetVertices();
    void Apply();
    float GetRadians(float angle) const { return pi / 180 * angle; }

    engine::UIButton* ApplyButton() const { return m_button.Get(); }

private:
    void MakeButton();
    std::vector<engine::Vector3> m_scaled;
    std::vector<uint32_t> m_indices;
    // The button lives under the UI root and may go first (a scene unloading).
    engine::Ref<engine::UIButton> m_button;
    SceneEffectWarning m_warning;
};

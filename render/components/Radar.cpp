/*
 * Builds a fan-shaped chart in a private mesh and rewrites its positions each frame. SetVertices
 * lays out unit spokes and indices, and Apply scales them into a separate buffer and uploads them.
 * LateUpdate drives this and keeps searching for the "radar" object while none is found. The
 * button calls the same Apply, and OnDestroy takes the button away again.
 */
#include "render/components/Radar.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"

#include <cmath>

void Radar::Start() {
    CreateMesh();
    SetVertices();
    MakeButton();
}

void Radar::CreateMesh() {
    meshRenderer = gameObject()->GetComponent<engine::MeshRenderer>();
    if (meshRenderer)
        meshRenderer->sortingOrder = 1;
    engine::GameObject* radar = engine::GameObject::Find("radar");
    meshFilter = radar ? radar->GetComponent<engine::MeshRenderer>() : nullptr;
    if (!meshFilter) {
        // Dropping the mesh makes Apply return early until a later search succeeds.
        mesh.reset();
        m_warning.Once("Radar on " + Name() +
                       ": no scene object \"radar\" with a mesh renderer, nothing is drawn");
        return;
    }
    // An instance of its own, so other users of the shared mesh keep theirs.
    mesh = std::make_shared<engine::Mesh>();
    if (const auto& shared = meshFilter->GetMesh())
        mesh->SetData(shared->Vertices(), shared->Indices());
    meshFilter->SetMesh(mesh);
}

void Radar::SetVertices() {
    const int n = static_cast<int>(vertices.size());
    VERTICES_COUNT = n;
    if (n < 3) {
        triangles.clear();
        m_warning.Once("Radar on " + Name() + ": " + std::to_string(n) +
                       " vertices, a chart needs at least 3");
        return;
    }
    // There are n - 1 triangles of three indices each: 6 vertices give 5 triangles and 15 indices.
    triangles.assign(static_cast<size_t>(3 * n - 3), 0);
    // The layout overwrites every entry, z included, so only the number of vertices carries over
    // from before. A z of 1 leaves a spoke at its full length.
    vertices[0] = {0, 0, 1};
    vertices[1] = {45, 0, 1};
    // Integer division drops the remainder. With 6 vertices the step is an even 72 degrees; with 8
    // it is 51, the last spoke stands at 306, and the closing gap is 54.
    const int step = 360 / (n - 1);
    for (int j = 2; j < n; ++j) {
        const float angle = GetRadians(static_cast<float>(step * (j - 1)));
        vertices[static_cast<size_t>(j)] = {45 * std::cos(angle), 45 * std::sin(angle), 1};
    }
    // A fan around vertex 0: (0, 1, 2), (0, 2, 3), ..., (0, n-1, 1).
    for (int k = 0; k < n - 1; ++k) {
        const int a = k + 1;
        // The last triangle wraps to vertex 1, not 0, which is the centre. For n = 4 and k = 2, k
        // + 2 is 4, so b becomes 1.
        const int b = k + 2 < n ? k + 2 : 1;
        triangles[static_cast<size_t>(3 * k)] = 0;
        triangles[static_cast<size_t>(3 * k + 1)] = a;
        triangles[static_cast<size_t>(3 * k + 2)] = b;
        engine::Log::Info("value " + std::to_string(a));
        engine::Log::Info("value " + std::to_string(b));
    }
}

void Radar::Apply() {
    if (!mesh || vertices.size() < 3 || triangles.empty())
        return;
    m_scaled.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const engine::Vector3 v = vertices[i];
        // z acts as the spoke's factor and is also multiplied by itself. With scale 2, (45, 0,
        // 0.5) becomes (45, 0, 0.5). Writing to m_scaled keeps vertices unscaled, so repeated
        // calls do not compound.
        m_scaled[i] = {v.x * v.z * scale, v.y * v.z * scale, v.z * v.z * scale};
    }
    mesh->SetVertices(m_scaled);
    // The triangles change only with SetVertices; handing the same ones again each
    // frame would only copy them.
    bool same = mesh->Indices().size() == triangles.size();
    // Stops at the first difference; the size test above keeps the index within both lists.
    for (size_t i = 0; same && i < triangles.size(); ++i)
        same = mesh->Indices()[i] == static_cast<uint32_t>(triangles[i]);
    if (!same) {
        m_indices.assign(triangles.begin(), triangles.end());
        mesh->SetTriangles(m_indices);
    }
}

void Radar::LateUpdate() {
    if (!meshFilter) {
        // Looked for again each frame until the "radar" object appears; the chart is
        // laid out (and its indices logged) only once there is a mesh to hold it.
        CreateMesh();
        if (!meshFilter)
            return;
        SetVertices();
    }
    Apply();
}

void Radar::MakeButton() {
    engine::UIRoot* root = engine::UIRoot::Find();
    if (!root) {
        engine::Log::Warning("Radar on " + Name() + ": no UI root, the \"Apply \" button is not shown");
        return;
    }
    engine::GameObject* go = engine::GameObject::Create("Apply ", root->transform());
    go->SetLayer(root->gameObject()->Layer());
    auto* label = go->AddComponent<engine::UILabel>();
    label->SetDimensions(160, 48);
    label->SetFontSize(28);
    label->SetDepth(20);
    label->SetText("Apply ");
    auto* button = go->AddComponent<engine::UIButton>();
    // The callback captures this object, so it must not outlive the component; OnDestroy clears
    // it.
    button->onClick.Add([this] { Apply(); });
    m_button = button;
}

void Radar::OnDestroy() {
    // Get returns null when the button has already gone, and then only the reference is reset.
    if (engine::UIButton* button = m_button.Get()) {
        button->onClick.Clear();
        engine::GameObject::Destroy(button->gameObject());
    }
    m_button.Reset();
}

void Radar::Fields(engine::FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("scale", scale);
    a.Field("order", order);
    // Stored like the other fields and used by GetRadians, so a changed value shifts the spoke
    // angles at the next layout.
    a.Field("pi", pi);
}

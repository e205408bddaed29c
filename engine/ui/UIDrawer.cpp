#include "engine/ui/UIDrawer.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine {
namespace {

struct Batch {
    Texture* texture = nullptr;
    Material* material = nullptr;
    int firstIndex = 0;
    int indexCount = 0;
};

struct PanelCache {
    Ref<UIPanel> panel;
    uint64_t signature = 0;
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    std::vector<Batch> batches;
    int widgets = 0;
    bool used = false;
};

struct DrawerState {
    bool installed = false;
    std::unordered_map<const UIPanel*, PanelCache> caches;
    std::shared_ptr<Material> material;
    UIDrawStats stats;
    int64_t statsFrame = -1;
};

DrawerState& D() {
    static DrawerState d;
    return d;
}

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void CollectWidgets(GameObject* go, const UIPanel* panel, std::vector<UIWidget*>& out) {
    if (!go->ActiveSelf())
        return;
    for (UIWidget* w : go->GetComponents<UIWidget>())
        if (w->Enabled())
            out.push_back(w);
    for (const auto& child : go->Children()) {
        if (UIPanel* p = child->GetComponent<UIPanel>(); p && p != panel)
            continue; // drawn by its own panel
        CollectWidgets(child.get(), panel, out);
    }
}

// Panels in draw order: by depth, then hierarchy order.
std::vector<UIPanel*> OrderedPanels() {
    std::vector<UIPanel*> panels;
    for (UIPanel* p : UIPanel::All())
        if (p->IsActiveAndEnabled())
            panels.push_back(p);
    // Hierarchy order: path of sibling indices from the root.
    auto path = [](UIPanel* p) {
        std::vector<int> out;
        for (Transform* t = p->transform(); t; t = t->Parent())
            out.push_back(t->GetSiblingIndex());
        std::reverse(out.begin(), out.end());
        return out;
    };
    std::vector<std::pair<std::vector<int>, UIPanel*>> keyed;
    for (UIPanel* p : panels)
        keyed.push_back({path(p), p});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second->Depth() != b.second->Depth())
            return a.second->Depth() < b.second->Depth();
        return a.first < b.first;
    });
    panels.clear();
    for (auto& k : keyed)
        panels.push_back(k.second);
    return panels;
}

// What a batch is drawn with; widgets batch only with equal keys.
struct BatchKey {
    Texture* texture;
    Material* material;
    bool operator==(const BatchKey&) const = default;
};

struct Placed {
    float x0, y0, x1, y1;
    BatchKey key;
    int layer;
};

// Overlap-aware batching: a widget's layer is one above the highest earlier widget of
// another texture it overlaps (same as that widget's layer for one of its own texture).
class LayerGrid {
public:
    LayerGrid(float x0, float y0, float x1, float y1) : m_x0(x0), m_y0(y0) {
        m_cw = std::max((x1 - x0) / kCells, 1e-6f);
        m_ch = std::max((y1 - y0) / kCells, 1e-6f);
        m_cells.resize(kCells * kCells);
    }
    int Place(const Placed& w, std::vector<Placed>& all) {
        int layer = 0;
        const auto [cx0, cy0, cx1, cy1] = Range(w);
        auto visit = [&](int idx) {
            const Placed& o = all[static_cast<size_t>(idx)];
            const float eps = 1e-6f;
            if (o.x1 <= w.x0 + eps || o.x0 >= w.x1 - eps || o.y1 <= w.y0 + eps || o.y0 >= w.y1 - eps)
                return;
            layer = std::max(layer, o.layer + (o.key == w.key ? 0 : 1));
        };
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x)
                for (int idx : m_cells[static_cast<size_t>(y * kCells + x)])
                    if (m_stamp[static_cast<size_t>(idx)] != m_visit) {
                        m_stamp[static_cast<size_t>(idx)] = m_visit;
                        visit(idx);
                    }
        ++m_visit;
        const int index = static_cast<int>(all.size());
        Placed p = w;
        p.layer = layer;
        all.push_back(p);
        m_stamp.push_back(0);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x)
                m_cells[static_cast<size_t>(y * kCells + x)].push_back(index);
        return layer;
    }

private:
    static constexpr int kCells = 64;
    std::array<int, 4> Range(const Placed& w) const {
        auto cx = [&](float x) { return std::clamp(static_cast<int>((x - m_x0) / m_cw), 0, kCells - 1); };
        auto cy = [&](float y) { return std::clamp(static_cast<int>((y - m_y0) / m_ch), 0, kCells - 1); };
        return {cx(w.x0), cy(w.y0), cx(w.x1), cy(w.y1)};
    }
    float m_x0, m_y0, m_cw, m_ch;
    std::vector<std::vector<int>> m_cells;
    std::vector<uint32_t> m_stamp;
    uint32_t m_visit = 1;
};

void Rebuild(PanelCache& cache, UIPanel* panel, std::vector<UIWidget*>& widgets, float panelAlpha) {
    struct Item {
        UIWidget* w;
        int order;
        Texture* tex;
        Material* mat;
        std::vector<MeshVertex> verts;
        float x0, y0, x1, y1;
        int layer = 0;
    };
    std::vector<Item> items;
    items.reserve(widgets.size());
    for (size_t i = 0; i < widgets.size(); ++i) {
        UIWidget* w = widgets[i];
        const UIGeometry& g = w->Geometry();
        if (g.Empty())
            continue;
        Item it{w,     static_cast<int>(i), w->MainTexture(), w->DrawMaterial(), {}, 1e30f, 1e30f, -1e30f,
                -1e30f};
        if (!it.tex)
            continue;
        const Matrix4x4 m = w->transform()->LocalToWorldMatrix();
        const Color c = w->GetColor() * w->Tint();
        it.verts.reserve(g.vertices.size());
        for (const UIVertex& v : g.vertices) {
            MeshVertex mv;
            mv.position = m.MultiplyPoint(v.position);
            mv.uv = v.uv;
            const float vr = static_cast<float>(v.color & 0xff) / 255.0f;
            const float vg = static_cast<float>((v.color >> 8) & 0xff) / 255.0f;
            const float vb = static_cast<float>((v.color >> 16) & 0xff) / 255.0f;
            const float va = static_cast<float>((v.color >> 24) & 0xff) / 255.0f;
            mv.color = PackColor({c.r * vr, c.g * vg, c.b * vb, c.a * va * panelAlpha});
            it.x0 = std::min(it.x0, mv.position.x);
            it.y0 = std::min(it.y0, mv.position.y);
            it.x1 = std::max(it.x1, mv.position.x);
            it.y1 = std::max(it.y1, mv.position.y);
            it.verts.push_back(mv);
        }
        items.push_back(std::move(it));
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.w->Depth() < b.w->Depth(); });

    float bx0 = 1e30f, by0 = 1e30f, bx1 = -1e30f, by1 = -1e30f;
    for (const Item& it : items) {
        bx0 = std::min(bx0, it.x0);
        by0 = std::min(by0, it.y0);
        bx1 = std::max(bx1, it.x1);
        by1 = std::max(by1, it.y1);
    }
    LayerGrid grid(bx0, by0, bx1, by1);
    std::vector<Placed> placed;
    placed.reserve(items.size());
    for (Item& it : items)
        it.layer = grid.Place({it.x0, it.y0, it.x1, it.y1, {it.tex, it.mat}, 0}, placed);

    // Batches: by layer, then texture in first-use order; depth order kept inside.
    // First use of each key, in depth order.
    std::vector<BatchKey> keys;
    std::vector<int> keyOf(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const BatchKey k{items[i].tex, items[i].mat};
        auto it = std::find(keys.begin(), keys.end(), k);
        keyOf[i] = static_cast<int>(it - keys.begin());
        if (it == keys.end())
            keys.push_back(k);
    }
    std::vector<size_t> idx(items.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        if (items[a].layer != items[b].layer)
            return items[a].layer < items[b].layer;
        return keyOf[a] < keyOf[b];
    });
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    cache.batches.clear();
    for (size_t k : idx) {
        Item& it = items[k];
        if (cache.batches.empty() || cache.batches.back().texture != it.tex ||
            cache.batches.back().material != it.mat)
            cache.batches.push_back({it.tex, it.mat, static_cast<int>(indices.size()), 0});
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        for (size_t q = 0; q + 3 < it.verts.size(); q += 4) {
            const uint32_t b = base + static_cast<uint32_t>(q);
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
            cache.batches.back().indexCount += 6;
        }
        vertices.insert(vertices.end(), it.verts.begin(), it.verts.end());
    }
    cache.mesh->SetData(std::move(vertices), std::move(indices));
    cache.widgets = static_cast<int>(items.size());
    (void)panel;
}

} // namespace

void UIDrawer::Install() {
    DrawerState& d = D();
    if (d.installed)
        return;
    d.installed = true;
    Camera::AddDrawHook([](Camera& camera) { DrawForCamera(camera); });
}

const UIDrawStats& UIDrawer::LastStats() {
    return D().stats;
}

void UIDrawer::ResetStats() {
    D().stats = {};
}

void UIDrawer::Invalidate() {
    D().caches.clear();
}

std::vector<UIPanel*> UIDrawer::OrderedPanels() {
    return engine::OrderedPanels();
}

void UIDrawer::DrawForCamera(Camera& camera) {
    DrawerState& d = D();
    if (!d.material)
        d.material = std::make_shared<Material>(Shader::Find("UI/Default"), "UI");
    const std::vector<UIPanel*> panels = engine::OrderedPanels();

    std::vector<UIWidget*> widgets;
    for (UIPanel* panel : panels) {
        if (!(camera.cullingMask & panel->gameObject()->LayerMask()))
            continue;
        const float alpha = panel->FinalAlpha();
        if (alpha <= 0.001f)
            continue;
        widgets.clear();
        CollectWidgets(panel->gameObject(), panel, widgets);
        uint64_t sig = Mix(0, widgets.size());
        sig = Mix(sig, FloatBits(alpha));
        for (UIWidget* w : widgets) {
            sig = Mix(sig, reinterpret_cast<uintptr_t>(w));
            sig = Mix(sig, w->ChangeVersion());
            sig = Mix(sig, w->transform()->Version());
            (void)w->Geometry(); // refreshes stale geometry, which bumps the version
            sig = Mix(sig, w->ChangeVersion());
        }
        PanelCache& cache = d.caches[panel];
        if (!cache.panel || cache.signature != sig) {
            cache.panel = panel;
            cache.signature = sig;
            Rebuild(cache, panel, widgets, alpha);
            ++d.stats.rebuiltPanels;
        }
        if (cache.batches.empty())
            continue;

        // Clip to this panel's and every enclosing clipping panel's rectangle.
        ShaderProperties extra;
        bool clipped = false;
        Rect clip{};
        Vector2 soft{1e-6f, 1e-6f};
        for (const UIPanel* p = panel; p; p = p->ParentPanel()) {
            if (p->GetClipping() == UIPanel::Clipping::None)
                continue;
            const Rect r = p->WorldClipRect();
            if (!clipped) {
                clip = r;
                const float scale = std::fabs(p->transform()->LossyScale().x);
                soft = {std::max(p->ClipSoftness().x * scale, 1e-6f),
                        std::max(p->ClipSoftness().y * scale, 1e-6f)};
                clipped = true;
            } else {
                const float x0 = std::max(clip.xMin(), r.xMin()), y0 = std::max(clip.yMin(), r.yMin());
                const float x1 = std::min(clip.xMax(), r.xMax()), y1 = std::min(clip.yMax(), r.yMax());
                clip = {x0, y0, std::max(x1 - x0, 1e-6f), std::max(y1 - y0, 1e-6f)};
            }
        }
        extra.SetVector("_ClipRect", clipped ? Vector4{clip.xMin(), clip.yMin(), clip.xMax(), clip.yMax()}
                                             : Vector4{0, 0, 0, 0});
        extra.SetVector("_ClipSoft", {soft.x, soft.y, 0, 0});
        for (const Batch& b : cache.batches) {
            extra.SetTexture("_MainTex", std::shared_ptr<Texture>(std::shared_ptr<Texture>{}, b.texture));
            Graphics::DrawMeshRange(*cache.mesh, b.firstIndex, b.indexCount, Matrix4x4::Identity(),
                                    b.material ? *b.material : *d.material, 0, &extra);
            ++d.stats.drawCalls;
        }
        ++d.stats.panels;
        d.stats.widgets += cache.widgets;
    }
    // Drop caches of panels that are gone.
    std::erase_if(d.caches, [](const auto& kv) { return !kv.second.panel; });
}

} // namespace engine

#include "engine/ui/UIDrawer.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Font.h"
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
    int firstOrder = 0, orderCount = 0; // its items: PanelCache::order[firstOrder ...]
};

// A world-space rectangle; empty when x0 > x1.
struct Area {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool Empty() const { return x0 > x1 || y0 > y1; }
    void Add(float ax0, float ay0, float ax1, float ay1) {
        x0 = std::min(x0, ax0);
        y0 = std::min(y0, ay0);
        x1 = std::max(x1, ax1);
        y1 = std::max(y1, ay1);
    }
    void Add(const Area& a) {
        if (!a.Empty())
            Add(a.x0, a.y0, a.x1, a.y1);
    }
    bool Overlaps(float ax0, float ay0, float ax1, float ay1) const {
        return !Empty() && ax0 <= x1 && ax1 >= x0 && ay0 <= y1 && ay1 >= y0;
    }
};

// What changed in a panel's drawing at one content version: an area, or everything.
struct Damage {
    uint64_t version;
    Area area;
    bool everything;
};

// A transform below the panel, in depth-first order; parent is an index into the same
// list (-1 for the panel's own object).
struct Node {
    Transform* transform;
    int parent;
    uint64_t version;
};

// One widget of a panel and the world-space vertices it contributes.
struct Item {
    UIWidget* widget = nullptr;
    int instanceId = 0; // a new widget at a freed address is not the old one
    int node = 0;
    uint64_t version = 0;          // the widget's ChangeVersion the vertices were made from
    uint64_t transformVersion = 0; // Transform::Version() they were made with
    float alpha = 1;               // panel alpha they were made with
    Texture* texture = nullptr;
    Material* material = nullptr;
    int depth = 0;
    std::vector<MeshVertex> vertices;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int layer = 0;
    uint32_t firstVertex = 0;
    int firstIndex = 0, indexCount = 0;
    uint64_t refreshedIn = 0; // the update that made its vertices
    bool dirty = false;
    bool Drawn() const { return texture && !vertices.empty(); }
};

// Where the drawn items lie, to find the ones a moved item overlaps (item indices per cell).
struct CellIndex {
    static constexpr int kCells = 64;
    float x0 = 0, y0 = 0, cw = 1, ch = 1;
    std::vector<std::vector<int>> cells;
    std::array<int, 4> Range(float ax0, float ay0, float ax1, float ay1) const {
        auto cx = [&](float x) { return std::clamp(static_cast<int>((x - x0) / cw), 0, kCells - 1); };
        auto cy = [&](float y) { return std::clamp(static_cast<int>((y - y0) / ch), 0, kCells - 1); };
        return {cx(ax0), cy(ay0), cx(ax1), cy(ay1)};
    }
    template <class Fn> void ForCells(float ax0, float ay0, float ax1, float ay1, Fn&& fn) {
        const auto [cx0, cy0, cx1, cy1] = Range(ax0, ay0, ax1, ay1);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x)
                fn(cells[static_cast<size_t>(y * kCells + x)]);
    }
};

uint64_t NextCacheId() {
    static uint64_t next = 0;
    return ++next;
}

struct PanelCache {
    Ref<UIPanel> panel;
    uint64_t id = NextCacheId(); // tells a cache from a later one at the same address
    bool built = false;
    // Increments with every change of the mesh; the log says where recent ones were.
    uint64_t contentVersion = 1;
    std::vector<Damage> damage;
    uint64_t panelVersion = 0, hierarchyVersion = 0, layoutEpoch = 0;
    uint64_t transformVersion = 0, panelTransformVersion = 0, fontGeneration = 0;
    float alpha = -1;
    std::vector<Node> nodes;
    std::vector<Item> items; // collect (hierarchy) order
    std::vector<int> order;  // drawn items in draw order
    // The layering the order came from: drawn items in depth order, each item's place in
    // it, each place's key (first-use index), the number of keys, where the items lie.
    std::vector<int> byDepth, depthPos, keyOf;
    int keyCount = 0;
    CellIndex cells;
    std::vector<int> dirty; // items marked dirty since the last update
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    std::shared_ptr<Mesh> scratch; // what a partial redraw draws
    std::vector<Batch> batches;
    int widgets = 0;
};

void AddDamage(PanelCache& cache, const Area& area, bool everything) {
    if (!everything && area.Empty())
        return;
    ++cache.contentVersion;
    constexpr size_t kKept = 32; // older changes than this redraw everything
    if (cache.damage.size() >= kKept)
        cache.damage.erase(cache.damage.begin());
    cache.damage.push_back({cache.contentVersion, area, everything});
}

struct Slot {
    PanelCache* cache;
    int item;
};

// The last UI frame of a camera, kept to be copied back, and what it was drawn from.
struct FrameCache {
    Ref<Camera> camera;
    std::shared_ptr<RenderTexture> pixels;
    bool valid = false;
    RenderTexture* target = nullptr;
    int targetId = 0;
    int width = 0, height = 0;
    RenderTextureFormat format = RenderTextureFormat::RGBA8;
    Rect viewport{};
    Color clear{};
    Matrix4x4 viewProjection;
    struct Panel {
        PanelCache* cache;
        uint64_t id;
        uint64_t version;
        Vector4 clipRect, clipSoft;
        struct Sampled {
            const Texture* texture;
            int id;
            uint64_t version;
        };
        std::vector<Sampled> textures; // what its batches sample, each once
    };
    std::vector<Panel> panels;
};

struct DrawerState {
    bool installed = false;
    std::unordered_map<const Camera*, FrameCache> frames;
    std::unordered_map<const UIPanel*, PanelCache> caches;
    // Where each cached widget sits, so that a change reaches its item directly.
    std::unordered_map<const UIWidget*, Slot> slots;
    std::vector<UIWidget*> changed;
    std::shared_ptr<Material> material;
    UIDrawStats stats;
};

DrawerState& D() {
    static DrawerState d;
    return d;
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

// The widgets a panel draws (down to the next panel) and the transforms above them.
void Collect(GameObject* go, const UIPanel* panel, int parentNode, std::vector<Node>& nodes,
             std::vector<Item>& items) {
    if (!go->ActiveSelf())
        return;
    const int node = static_cast<int>(nodes.size());
    nodes.push_back({go->transform(), parentNode, go->transform()->LocalVersion()});
    for (const auto& c : go->Components()) {
        auto* w = dynamic_cast<UIWidget*>(c.get());
        if (!w || !w->Enabled())
            continue;
        Item it;
        it.widget = w;
        it.instanceId = w->GetInstanceID();
        it.node = node;
        items.push_back(std::move(it));
    }
    for (const auto& child : go->Children()) {
        if (UIPanel* p = child->GetComponent<UIPanel>(); p && p != panel)
            continue; // drawn by its own panel
        Collect(child.get(), panel, node, nodes, items);
    }
}

uint64_t g_update = 0; // serial of the running panel update

// Vertices of one widget in world space with its colour and the panel alpha applied.
void Refresh(Item& it, float panelAlpha) {
    UIWidget* w = it.widget;
    it.refreshedIn = g_update;
    const UIGeometry& g = w->Geometry();
    it.version = w->ChangeVersion();
    it.transformVersion = w->transform()->Version();
    it.alpha = panelAlpha;
    it.texture = w->MainTexture();
    it.material = w->DrawMaterial();
    it.depth = w->Depth();
    it.vertices.clear();
    it.x0 = it.y0 = 1e30f;
    it.x1 = it.y1 = -1e30f;
    if (g.Empty() || !it.texture)
        return;
    const Matrix4x4 m = w->transform()->LocalToWorldMatrix();
    const Color c = w->GetColor() * w->Tint();
    it.vertices.reserve(g.vertices.size());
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
        it.vertices.push_back(mv);
    }
}

// Draw order of the drawn items: depth order, then overlap layers, then texture in
// first-use order (depth order kept inside a batch).
std::vector<int> SortedOrder(const PanelCache& cache);

void DrawOrder(PanelCache& cache) {
    std::vector<Item>& items = cache.items;
    std::vector<int>& byDepth = cache.byDepth;
    byDepth.clear();
    byDepth.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Drawn())
            byDepth.push_back(static_cast<int>(i));
    std::stable_sort(byDepth.begin(), byDepth.end(), [&](int a, int b) {
        return items[static_cast<size_t>(a)].depth < items[static_cast<size_t>(b)].depth;
    });
    cache.depthPos.assign(items.size(), -1);
    for (size_t k = 0; k < byDepth.size(); ++k)
        cache.depthPos[static_cast<size_t>(byDepth[k])] = static_cast<int>(k);

    float bx0 = 1e30f, by0 = 1e30f, bx1 = -1e30f, by1 = -1e30f;
    for (int i : byDepth) {
        const Item& it = items[static_cast<size_t>(i)];
        bx0 = std::min(bx0, it.x0);
        by0 = std::min(by0, it.y0);
        bx1 = std::max(bx1, it.x1);
        by1 = std::max(by1, it.y1);
    }
    std::vector<BatchKey> keys;
    cache.keyOf.assign(byDepth.size(), 0);
    for (size_t k = 0; k < byDepth.size(); ++k) {
        const Item& it = items[static_cast<size_t>(byDepth[k])];
        const BatchKey key{it.texture, it.material};
        auto found = std::find(keys.begin(), keys.end(), key);
        cache.keyOf[k] = static_cast<int>(found - keys.begin());
        if (found == keys.end())
            keys.push_back(key);
    }
    cache.keyCount = static_cast<int>(keys.size());
    cache.cells = {};
    // With one texture and material nothing can come between two widgets: one layer.
    if (keys.size() > 1) {
        LayerGrid grid(bx0, by0, bx1, by1);
        std::vector<Placed> placed;
        placed.reserve(byDepth.size());
        for (int i : byDepth) {
            Item& it = items[static_cast<size_t>(i)];
            it.layer = grid.Place({it.x0, it.y0, it.x1, it.y1, {it.texture, it.material}, 0}, placed);
        }
        CellIndex& index = cache.cells;
        index.x0 = bx0;
        index.y0 = by0;
        index.cw = std::max((bx1 - bx0) / CellIndex::kCells, 1e-6f);
        index.ch = std::max((by1 - by0) / CellIndex::kCells, 1e-6f);
        index.cells.resize(CellIndex::kCells * CellIndex::kCells);
        for (int i : byDepth) {
            const Item& it = items[static_cast<size_t>(i)];
            index.ForCells(it.x0, it.y0, it.x1, it.y1, [&](std::vector<int>& cell) { cell.push_back(i); });
        }
    } else {
        for (int i : byDepth)
            items[static_cast<size_t>(i)].layer = 0;
    }
}

std::vector<int> SortedOrder(const PanelCache& cache) {
    const std::vector<int>& byDepth = cache.byDepth;
    std::vector<size_t> idx(byDepth.size());
    for (size_t k = 0; k < idx.size(); ++k)
        idx[k] = k;
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        const Item& ia = cache.items[static_cast<size_t>(byDepth[a])];
        const Item& ib = cache.items[static_cast<size_t>(byDepth[b])];
        if (ia.layer != ib.layer)
            return ia.layer < ib.layer;
        return cache.keyOf[a] < cache.keyOf[b];
    });
    std::vector<int> order(idx.size());
    for (size_t k = 0; k < idx.size(); ++k)
        order[k] = byDepth[idx[k]];
    return order;
}

bool Overlap(float ax0, float ay0, float ax1, float ay1, const Item& o) {
    const float eps = 1e-6f; // as LayerGrid::Place
    return !(o.x1 <= ax0 + eps || o.x0 >= ax1 - eps || o.y1 <= ay0 + eps || o.y0 >= ay1 - eps);
}

// Items that moved (same batches, depth and vertex count, new bounds; old bounds given):
// their layers and those of the items after them that they overlap, then or now, are
// worked out again in depth order, as a full placement would. True when a layer changed.
bool Relayer(PanelCache& cache, const std::vector<std::pair<int, Area>>& moved) {
    if (cache.keyCount <= 1)
        return false;
    std::vector<Item>& items = cache.items;
    CellIndex& index = cache.cells;
    std::unordered_map<int, Area> old;
    for (const auto& entry : moved) {
        const int i = entry.first; // a plain name: clang 14 cannot capture a structured binding
        const Area& area = entry.second;
        old[i] = area;
        index.ForCells(area.x0, area.y0, area.x1, area.y1,
                       [&](std::vector<int>& cell) { std::erase(cell, i); });
        const Item& it = items[static_cast<size_t>(i)];
        index.ForCells(it.x0, it.y0, it.x1, it.y1, [&](std::vector<int>& cell) { cell.push_back(i); });
    }
    std::vector<int> work; // depth positions, as a min-heap
    std::unordered_map<int, bool> queued;
    auto push = [&](int pos) {
        if (queued.emplace(pos, true).second) {
            work.push_back(pos);
            std::push_heap(work.begin(), work.end(), std::greater<>());
        }
    };
    for (const auto& entry : moved)
        push(cache.depthPos[static_cast<size_t>(entry.first)]);
    bool changed = false;
    while (!work.empty()) {
        std::pop_heap(work.begin(), work.end(), std::greater<>());
        const int pos = work.back();
        work.pop_back();
        const int y = cache.byDepth[static_cast<size_t>(pos)];
        Item& it = items[static_cast<size_t>(y)];
        const int key = cache.keyOf[static_cast<size_t>(pos)];
        int layer = 0;
        index.ForCells(it.x0, it.y0, it.x1, it.y1, [&](std::vector<int>& cell) {
            for (int x : cell) {
                const int xp = cache.depthPos[static_cast<size_t>(x)];
                if (xp >= pos || !Overlap(it.x0, it.y0, it.x1, it.y1, items[static_cast<size_t>(x)]))
                    continue;
                layer = std::max(layer, items[static_cast<size_t>(x)].layer +
                                            (cache.keyOf[static_cast<size_t>(xp)] == key ? 0 : 1));
            }
        });
        const auto was = old.find(y);
        if (layer == it.layer && was == old.end())
            continue;
        changed = changed || layer != it.layer;
        it.layer = layer;
        // Later items over this one, where it is and where it was.
        auto later = [&](float ax0, float ay0, float ax1, float ay1) {
            index.ForCells(ax0, ay0, ax1, ay1, [&](std::vector<int>& cell) {
                for (int z : cell) {
                    const int zp = cache.depthPos[static_cast<size_t>(z)];
                    if (zp > pos && Overlap(ax0, ay0, ax1, ay1, items[static_cast<size_t>(z)]))
                        push(zp);
                }
            });
        };
        later(it.x0, it.y0, it.x1, it.y1);
        if (was != old.end())
            later(was->second.x0, was->second.y0, was->second.x1, was->second.y1);
    }
    return changed;
}

// The mesh and batches from the items in draw order.
void Pack(PanelCache& cache) {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    size_t total = 0;
    for (int i : cache.order)
        total += cache.items[static_cast<size_t>(i)].vertices.size();
    vertices.reserve(total);
    indices.reserve(total / 4 * 6);
    cache.batches.clear();
    for (size_t k = 0; k < cache.order.size(); ++k) {
        Item& it = cache.items[static_cast<size_t>(cache.order[k])];
        if (cache.batches.empty() || cache.batches.back().texture != it.texture ||
            cache.batches.back().material != it.material)
            cache.batches.push_back(
                {it.texture, it.material, static_cast<int>(indices.size()), 0, static_cast<int>(k), 0});
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        it.firstVertex = base;
        it.firstIndex = static_cast<int>(indices.size());
        for (size_t q = 0; q + 3 < it.vertices.size(); q += 4) {
            const uint32_t b = base + static_cast<uint32_t>(q);
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
            cache.batches.back().indexCount += 6;
        }
        it.indexCount = static_cast<int>(indices.size()) - it.firstIndex;
        ++cache.batches.back().orderCount;
        vertices.insert(vertices.end(), it.vertices.begin(), it.vertices.end());
    }
    cache.mesh->SetData(std::move(vertices), std::move(indices));
    cache.widgets = static_cast<int>(cache.order.size());
}

// An item's place in the draw sequence, to tell where a new sequence differs.
struct Placement {
    const UIWidget* widget;
    int id;
    Area bounds;
    bool fresh; // its vertices were made in this update
};

std::vector<Placement> Placements(const PanelCache& cache) {
    std::vector<Placement> out;
    out.reserve(cache.order.size());
    for (int i : cache.order) {
        const Item& it = cache.items[static_cast<size_t>(i)];
        Area a;
        a.Add(it.x0, it.y0, it.x1, it.y1);
        out.push_back({it.widget, it.instanceId, a, it.refreshedIn == g_update});
    }
    return out;
}

// Where drawing the sequence after can differ from drawing the one before: the places of
// widgets that came, went or were made again, and where two kept ones swapped order.
Area ChangedBetween(const std::vector<Placement>& before, const std::vector<Placement>& after) {
    auto same = [](const Placement& a, const Placement& b) {
        return a.widget == b.widget && a.id == b.id && !b.fresh && a.bounds.x0 == b.bounds.x0 &&
               a.bounds.y0 == b.bounds.y0 && a.bounds.x1 == b.bounds.x1 && a.bounds.y1 == b.bounds.y1;
    };
    std::unordered_map<const UIWidget*, const Placement*> old;
    old.reserve(before.size());
    for (const Placement& p : before)
        old[p.widget] = &p;
    Area area;
    std::vector<const Placement*> keptBefore, keptAfter;
    std::unordered_map<const UIWidget*, bool> kept;
    kept.reserve(after.size());
    for (const Placement& p : after) {
        auto found = old.find(p.widget);
        const bool keeps = found != old.end() && same(*found->second, p);
        kept[p.widget] = keeps;
        if (keeps) {
            keptAfter.push_back(&p);
            continue;
        }
        area.Add(p.bounds);
        if (found != old.end())
            area.Add(found->second->bounds);
    }
    for (const Placement& p : before) {
        auto found = kept.find(p.widget);
        if (found != kept.end() && found->second)
            keptBefore.push_back(&p);
        else
            area.Add(p.bounds);
    }
    // Of the widgets kept, only two that overlap and swapped order can change a pixel:
    // the pixels they share. Overlapping pairs are found through a coarse grid.
    if (keptBefore.size() != keptAfter.size())
        return area; // cannot happen: both hold exactly the kept widgets
    std::unordered_map<const UIWidget*, int> rankBefore;
    rankBefore.reserve(keptBefore.size());
    for (size_t i = 0; i < keptBefore.size(); ++i)
        rankBefore[keptBefore[i]->widget] = static_cast<int>(i);
    std::vector<int> oldRank(keptAfter.size());
    bool reordered = false;
    for (size_t i = 0; i < keptAfter.size(); ++i) {
        oldRank[i] = rankBefore[keptAfter[i]->widget];
        reordered = reordered || oldRank[i] != static_cast<int>(i);
    }
    if (!reordered)
        return area;
    Area all;
    for (const Placement* p : keptAfter)
        all.Add(p->bounds);
    constexpr int kCells = 32;
    const float cw = std::max((all.x1 - all.x0) / kCells, 1e-6f),
                ch = std::max((all.y1 - all.y0) / kCells, 1e-6f);
    auto cell = [](float v, float origin, float size) {
        return std::clamp(static_cast<int>((v - origin) / size), 0, kCells - 1);
    };
    std::vector<std::vector<int>> cells(kCells * kCells);
    for (size_t i = 0; i < keptAfter.size(); ++i) {
        const Area& b = keptAfter[i]->bounds;
        for (int y = cell(b.y0, all.y0, ch); y <= cell(b.y1, all.y0, ch); ++y)
            for (int x = cell(b.x0, all.x0, cw); x <= cell(b.x1, all.x0, cw); ++x)
                cells[static_cast<size_t>(y * kCells + x)].push_back(static_cast<int>(i));
    }
    constexpr size_t kCrowded = 64; // past this many in one cell, take them all
    for (const std::vector<int>& list : cells) {
        if (list.size() > kCrowded) {
            for (int i : list)
                area.Add(keptAfter[static_cast<size_t>(i)]->bounds);
            continue;
        }
        for (size_t a = 0; a < list.size(); ++a)
            for (size_t b = a + 1; b < list.size(); ++b) {
                const int i = list[a], j = list[b]; // i < j: i drawn first now
                if (oldRank[static_cast<size_t>(i)] < oldRank[static_cast<size_t>(j)])
                    continue;
                const Area& p = keptAfter[static_cast<size_t>(i)]->bounds;
                const Area& q = keptAfter[static_cast<size_t>(j)]->bounds;
                const float x0 = std::max(p.x0, q.x0), y0 = std::max(p.y0, q.y0);
                const float x1 = std::min(p.x1, q.x1), y1 = std::min(p.y1, q.y1);
                if (x0 <= x1 && y0 <= y1)
                    area.Add(x0, y0, x1, y1);
            }
    }
    return area;
}

void Forget(DrawerState& d, PanelCache& cache) {
    for (Item& it : cache.items) {
        auto found = d.slots.find(it.widget);
        if (found != d.slots.end() && found->second.cache == &cache)
            d.slots.erase(found);
    }
}

// Walks the panel's hierarchy again; widgets that did not change keep their vertices.
void Recollect(DrawerState& d, PanelCache& cache, UIPanel* panel, float alpha) {
    ++g_update;
    const bool first = cache.contentVersion == 1; // nothing drawn from this cache yet
    const std::vector<Placement> before = Placements(cache);
    std::unordered_map<const UIWidget*, Item*> previous;
    previous.reserve(cache.items.size());
    for (Item& it : cache.items)
        previous[it.widget] = &it;
    std::vector<Node> nodes;
    std::vector<Item> items;
    nodes.reserve(cache.nodes.size());
    items.reserve(cache.items.size());
    Collect(panel->gameObject(), panel, -1, nodes, items);
    for (Item& it : items) {
        auto found = previous.find(it.widget);
        Item* old = found == previous.end() ? nullptr : found->second;
        if (old && old->instanceId == it.instanceId && old->version == it.widget->ChangeVersion() &&
            old->alpha == alpha && !it.widget->NeedsRefill() &&
            old->transformVersion == it.widget->transform()->Version()) {
            const int node = it.node;
            it = std::move(*old);
            it.node = node;
        } else {
            Refresh(it, alpha);
            ++d.stats.updatedWidgets;
        }
        it.dirty = false;
    }
    Forget(d, cache);
    cache.nodes = std::move(nodes);
    cache.items = std::move(items);
    cache.dirty.clear();
    for (size_t i = 0; i < cache.items.size(); ++i) {
        cache.items[i].widget->SetDrawCached(true);
        d.slots[cache.items[i].widget] = {&cache, static_cast<int>(i)};
    }
    DrawOrder(cache);
    cache.order = SortedOrder(cache);
    Pack(cache);
    AddDamage(cache, ChangedBetween(before, Placements(cache)), first);
    ++d.stats.rebuiltPanels;
}

void MarkDirty(PanelCache& cache, int item) {
    Item& it = cache.items[static_cast<size_t>(item)];
    if (it.dirty)
        return;
    it.dirty = true;
    cache.dirty.push_back(item);
}

// Brings the panel's mesh up to date, doing work only for what changed since last time.
void Update(DrawerState& d, PanelCache& cache, UIPanel* panel, float alpha) {
    // Only a change below this panel makes it collect its widgets again.
    const uint64_t hierarchy = panel->transform()->SubtreeVersion();
    const uint64_t epoch = UIWidget::LayoutEpoch();
    const uint64_t transforms = Transform::LatestVersion();
    const uint64_t fonts = Font::AnyAtlasGeneration();
    const bool structural = !cache.built || cache.panelVersion != panel->Version() ||
                            cache.hierarchyVersion != hierarchy || cache.layoutEpoch != epoch;
    if (structural) {
        cache.panel = panel;
        cache.built = true;
        cache.panelVersion = panel->Version();
        cache.hierarchyVersion = hierarchy;
        cache.layoutEpoch = epoch;
        cache.transformVersion = transforms;
        cache.panelTransformVersion = panel->transform()->Version();
        cache.fontGeneration = fonts;
        cache.alpha = alpha;
        Recollect(d, cache, panel, alpha);
        return;
    }
    if (cache.alpha != alpha) {
        cache.alpha = alpha;
        for (size_t i = 0; i < cache.items.size(); ++i)
            MarkDirty(cache, static_cast<int>(i));
    }
    if (cache.transformVersion != transforms) {
        // Something moved somewhere: find what moved here, top-down in one pass.
        cache.transformVersion = transforms;
        const uint64_t panelVersion = panel->transform()->Version();
        const bool all = panelVersion != cache.panelTransformVersion;
        cache.panelTransformVersion = panelVersion;
        std::vector<char> moved(cache.nodes.size(), 0);
        for (size_t n = 0; n < cache.nodes.size(); ++n) {
            Node& node = cache.nodes[n];
            const uint64_t v = node.transform->LocalVersion();
            moved[n] =
                all || v != node.version || (node.parent >= 0 && moved[static_cast<size_t>(node.parent)]);
            node.version = v;
        }
        for (size_t i = 0; i < cache.items.size(); ++i)
            if (moved[static_cast<size_t>(cache.items[i].node)])
                MarkDirty(cache, static_cast<int>(i));
    }
    if (cache.fontGeneration != fonts) {
        cache.fontGeneration = fonts;
        for (size_t i = 0; i < cache.items.size(); ++i)
            if (cache.items[i].widget->NeedsRefill())
                MarkDirty(cache, static_cast<int>(i));
    }
    if (cache.dirty.empty())
        return;

    ++g_update;
    bool repack = false, reorder = false;
    Area changed;
    std::vector<std::pair<int, Area>> moved;
    for (int i : cache.dirty) {
        Item& it = cache.items[static_cast<size_t>(i)];
        it.dirty = false;
        const bool wasDrawn = it.Drawn();
        if (wasDrawn)
            changed.Add(it.x0, it.y0, it.x1, it.y1);
        const size_t count = it.vertices.size();
        const BatchKey key{it.texture, it.material};
        const int depth = it.depth;
        const std::array<float, 4> bounds{it.x0, it.y0, it.x1, it.y1};
        Refresh(it, alpha);
        ++d.stats.updatedWidgets;
        if (it.Drawn())
            changed.Add(it.x0, it.y0, it.x1, it.y1);
        if (it.Drawn() != wasDrawn || it.vertices.size() != count ||
            !(BatchKey{it.texture, it.material} == key) || it.depth != depth) {
            repack = true;
            continue;
        }
        if (bounds != std::array<float, 4>{it.x0, it.y0, it.x1, it.y1}) {
            reorder = true; // overlaps may have changed, and with them the batches
            Area was;
            was.Add(bounds[0], bounds[1], bounds[2], bounds[3]);
            moved.push_back({i, was});
        }
    }
    std::vector<Placement> before;
    if (repack || reorder) {
        // Moves keep the layering unless a layer changes; anything else works it out anew.
        std::vector<int> order;
        if (repack)
            DrawOrder(cache);
        if (repack || Relayer(cache, moved))
            order = SortedOrder(cache);
        else
            order = cache.order;
        repack = repack || order != cache.order;
        if (repack)
            before = Placements(cache); // old order; the changed items' old places are in changed
        cache.order = std::move(order);
    }
    if (repack) {
        Pack(cache);
        changed.Add(ChangedBetween(before, Placements(cache)));
        AddDamage(cache, changed, false);
        ++d.stats.rebuiltPanels;
    } else {
        AddDamage(cache, changed, false);
        // Same places in the same batches: write the changed vertices where they are.
        for (int i : cache.dirty) {
            const Item& it = cache.items[static_cast<size_t>(i)];
            if (it.Drawn())
                cache.mesh->UpdateVertices(it.firstVertex, it.vertices.data(), it.vertices.size());
        }
    }
    cache.dirty.clear();
}

// Routes the widgets changed since the last frame to the items that hold them.
void DispatchChanges(DrawerState& d) {
    UIWidget::TakeChanged(d.changed);
    for (UIWidget* w : d.changed) {
        auto found = d.slots.find(w);
        if (found == d.slots.end())
            continue; // not drawn yet: its panel reads it when it collects
        PanelCache& cache = *found->second.cache;
        const Item& it = cache.items[static_cast<size_t>(found->second.item)];
        if (it.widget != w || it.instanceId != w->GetInstanceID() || it.version == w->ChangeVersion())
            continue;
        MarkDirty(cache, found->second.item);
    }
    d.changed.clear();
}

// A panel ready to draw: its mesh and the clip rectangle of the panels around it.
struct PanelDraw {
    PanelCache* cache;
    Vector4 clipRect;
    Vector4 clipSoft;
};

PanelDraw ClipOf(PanelCache& cache, const UIPanel* panel) {
    // Clip to this panel's and every enclosing clipping panel's rectangle.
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
    return {&cache,
            clipped ? Vector4{clip.xMin(), clip.yMin(), clip.xMax(), clip.yMax()} : Vector4{0, 0, 0, 0},
            {soft.x, soft.y, 0, 0}};
}

// Draws a panel's batches; with only, just the widgets overlapping that area (in their
// order, so that every pixel inside it blends exactly as in a full draw).
void DrawPanel(DrawerState& d, const PanelDraw& pd, const Area* only) {
    PanelCache& cache = *pd.cache;
    ShaderProperties extra;
    extra.SetVector("_ClipRect", pd.clipRect);
    extra.SetVector("_ClipSoft", pd.clipSoft);
    auto draw = [&](Mesh& mesh, const Batch& b, int first, int count) {
        Graphics::DrawMeshRange(mesh, first, count, Matrix4x4::Identity(),
                                b.material ? *b.material : *d.material, 0, &extra);
        ++d.stats.drawCalls;
    };
    if (!only) {
        for (const Batch& b : cache.batches) {
            extra.SetTexture("_MainTex", std::shared_ptr<Texture>(std::shared_ptr<Texture>{}, b.texture));
            draw(*cache.mesh, b, b.firstIndex, b.indexCount);
        }
        return;
    }
    // The overlapping widgets of each batch, in order, copied into a small mesh of their
    // own: one draw call per batch, whatever their places in the panel's mesh.
    struct Part {
        const Batch* batch;
        int firstIndex, indexCount;
        bool whole; // most of the batch: draw it from the panel's mesh
    };
    std::vector<Part> parts;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    for (const Batch& b : cache.batches) {
        const size_t firstVertex = vertices.size();
        Part part{&b, static_cast<int>(indices.size()), 0, false};
        for (int k = b.firstOrder; k < b.firstOrder + b.orderCount; ++k) {
            const Item& it = cache.items[static_cast<size_t>(cache.order[static_cast<size_t>(k)])];
            if (!only->Overlaps(it.x0, it.y0, it.x1, it.y1))
                continue;
            const uint32_t base = static_cast<uint32_t>(vertices.size());
            for (size_t q = 0; q + 3 < it.vertices.size(); q += 4) {
                const uint32_t v = base + static_cast<uint32_t>(q);
                indices.insert(indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
            }
            vertices.insert(vertices.end(), it.vertices.begin(), it.vertices.end());
        }
        part.indexCount = static_cast<int>(indices.size()) - part.firstIndex;
        if (part.indexCount == 0)
            continue;
        if (part.indexCount * 2 > b.indexCount) {
            vertices.resize(firstVertex);
            indices.resize(static_cast<size_t>(part.firstIndex));
            part = {&b, b.firstIndex, b.indexCount, true};
        }
        parts.push_back(part);
    }
    if (!cache.scratch)
        cache.scratch = std::make_shared<Mesh>();
    if (!indices.empty())
        cache.scratch->SetData(std::move(vertices), std::move(indices));
    for (const Part& p : parts) {
        extra.SetTexture("_MainTex", std::shared_ptr<Texture>(std::shared_ptr<Texture>{}, p.batch->texture));
        draw(p.whole ? *cache.mesh : *cache.scratch, *p.batch, p.firstIndex, p.indexCount);
    }
}

// A camera whose UI starts from its own clear and nothing else: its frame is a function
// of the clear colour and the panels, so the last one can be copied back while they hold.
bool Replayable(const Camera& camera) {
    if (camera.renderType != CameraRenderType::Base || camera.clearFlags != CameraClearFlags::SolidColor ||
        Camera::DrawHookCount() != 1)
        return false;
    // Screen position must not depend on depth, and the rectangles must stay rectangles.
    const Matrix4x4 vp = Graphics::ProjectionMatrix() * Graphics::ViewMatrix();
    const float* m = vp.m;
    if (m[1] != 0 || m[4] != 0 || m[8] != 0 || m[9] != 0 || m[3] != 0 || m[7] != 0 || m[11] != 0 ||
        std::fabs(m[15] - 1) > 1e-5f || m[0] == 0 || m[5] == 0)
        return false;
    for (const Renderer* r : Renderer::All())
        if (r->IsActiveAndEnabled() && (camera.cullingMask & r->gameObject()->LayerMask()))
            return false;
    return true;
}

FrameCache KeyOf(const Camera& camera, const std::vector<PanelDraw>& draws) {
    FrameCache k;
    RenderTexture* target = Graphics::ActiveRenderTarget();
    k.target = target;
    k.targetId = target ? target->GetInstanceID() : 0;
    k.width = Graphics::TargetWidth();
    k.height = Graphics::TargetHeight();
    k.format = target ? target->Descriptor().colorFormat : RenderTextureFormat::RGBA8;
    k.viewport = Graphics::Viewport();
    k.clear = camera.backgroundColor;
    k.viewProjection = Graphics::ProjectionMatrix() * Graphics::ViewMatrix();
    for (const PanelDraw& pd : draws) {
        FrameCache::Panel p{pd.cache, pd.cache->id, pd.cache->contentVersion, pd.clipRect, pd.clipSoft, {}};
        for (const Batch& b : pd.cache->batches) {
            const bool seen = std::any_of(p.textures.begin(), p.textures.end(),
                                          [&](const auto& t) { return t.texture == b.texture; });
            if (!seen)
                p.textures.push_back({b.texture, b.texture->GetInstanceID(), b.texture->ContentVersion()});
        }
        k.panels.push_back(std::move(p));
    }
    return k;
}

bool SameKey(const FrameCache& a, const FrameCache& b) {
    if (a.target != b.target || a.targetId != b.targetId || a.width != b.width || a.height != b.height ||
        a.format != b.format || !(a.viewport == b.viewport) || !(a.clear == b.clear) ||
        std::memcmp(a.viewProjection.m, b.viewProjection.m, sizeof a.viewProjection.m) != 0 ||
        a.panels.size() != b.panels.size())
        return false;
    for (size_t i = 0; i < a.panels.size(); ++i) {
        const FrameCache::Panel &p = a.panels[i], &q = b.panels[i];
        if (p.cache != q.cache || p.id != q.id || !(p.clipRect == q.clipRect) || !(p.clipSoft == q.clipSoft))
            return false;
    }
    return true;
}

// The world area whose pixels changed since the frame in the cache; true when that is
// everything (or no longer known).
bool DamageSince(const FrameCache& fc, const std::vector<PanelDraw>& draws, Area& area) {
    for (size_t i = 0; i < draws.size(); ++i) {
        const PanelCache& cache = *draws[i].cache;
        const FrameCache::Panel& seen = fc.panels[i];
        if (cache.contentVersion != seen.version) {
            if (cache.damage.empty() || cache.damage.front().version > seen.version + 1)
                return true;
            for (const Damage& dmg : cache.damage) {
                if (dmg.version <= seen.version)
                    continue;
                if (dmg.everything)
                    return true;
                area.Add(dmg.area);
            }
        }
        // A texture drawn into or refilled: the widgets showing it. (A texture new to the
        // panel came with widgets that were added or changed, already in the area.)
        for (const Batch& batch : cache.batches) {
            auto found = std::find_if(seen.textures.begin(), seen.textures.end(),
                                      [&](const auto& t) { return t.texture == batch.texture; });
            if (found == seen.textures.end() || (found->id == batch.texture->GetInstanceID() &&
                                                 found->version == batch.texture->ContentVersion()))
                continue;
            for (int k = batch.firstOrder; k < batch.firstOrder + batch.orderCount; ++k) {
                const Item& it = cache.items[static_cast<size_t>(cache.order[static_cast<size_t>(k)])];
                area.Add(it.x0, it.y0, it.x1, it.y1);
            }
        }
    }
    return false;
}

// Whole pixels covering a world area (with a pixel to spare), inside the viewport.
Rect PixelsOf(const Matrix4x4& vp, const Rect& viewport, const Area& area) {
    const float* m = vp.m;
    auto px = [&](float x) {
        return viewport.x + ((m[0] * x + m[12]) / m[15] * 0.5f + 0.5f) * viewport.width;
    };
    auto py = [&](float y) {
        return viewport.y + ((m[5] * y + m[13]) / m[15] * 0.5f + 0.5f) * viewport.height;
    };
    const float ax = px(area.x0), bx = px(area.x1), ay = py(area.y0), by = py(area.y1);
    float x0 = std::floor(std::min(ax, bx)) - 1, x1 = std::ceil(std::max(ax, bx)) + 1;
    float y0 = std::floor(std::min(ay, by)) - 1, y1 = std::ceil(std::max(ay, by)) + 1;
    x0 = std::max(x0, viewport.x);
    y0 = std::max(y0, viewport.y);
    x1 = std::min(x1, viewport.x + viewport.width);
    y1 = std::min(y1, viewport.y + viewport.height);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The world area of a pixel rectangle, a pixel wider each way.
Area WorldOf(const Matrix4x4& vp, const Rect& viewport, const Rect& px) {
    const float* m = vp.m;
    auto wx = [&](float x) {
        return (((x - viewport.x) / viewport.width - 0.5f) * 2 * m[15] - m[12]) / m[0];
    };
    auto wy = [&](float y) {
        return (((y - viewport.y) / viewport.height - 0.5f) * 2 * m[15] - m[13]) / m[5];
    };
    const float ax = wx(px.x - 1), bx = wx(px.x + px.width + 1);
    const float ay = wy(px.y - 1), by = wy(px.y + px.height + 1);
    Area a;
    a.Add(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
    return a;
}

} // namespace

void UIDrawer::Install() {
    DrawerState& d = D();
    if (d.installed)
        return;
    d.installed = true;
    Camera::AddDrawHook([](Camera& camera) { DrawForCamera(camera); });
    Camera::SetFrameCheck([](Camera& camera) { return FrameUnchanged(camera); });
}

const UIDrawStats& UIDrawer::LastStats() {
    return D().stats;
}

void UIDrawer::ResetStats() {
    D().stats = {};
}

void UIDrawer::Invalidate() {
    DrawerState& d = D();
    d.slots.clear();
    d.caches.clear();
    d.frames.clear();
}

std::vector<UIPanel*> UIDrawer::OrderedPanels() {
    return engine::OrderedPanels();
}

namespace {

// Brings every panel the camera sees up to date and lists what it would draw; false when
// a batch has a material of its own. With stats, counts the panels and widgets drawn.
bool PrepareDraws(DrawerState& d, Camera& camera, std::vector<PanelDraw>& draws, bool stats) {
    if (!d.material)
        d.material = std::make_shared<Material>(Shader::Find("UI/Default"), "UI");
    // Caches of panels that are gone, and the widgets they held.
    for (auto it = d.caches.begin(); it != d.caches.end();) {
        if (it->second.panel || !it->second.built) {
            ++it;
            continue;
        }
        Forget(d, it->second);
        it = d.caches.erase(it);
    }
    std::erase_if(d.frames, [](const auto& kv) { return !kv.second.camera; });
    DispatchChanges(d);
    const std::vector<UIPanel*> panels = engine::OrderedPanels();

    bool defaultMaterials = true;
    for (UIPanel* panel : panels) {
        if (!(camera.cullingMask & panel->gameObject()->LayerMask()))
            continue;
        const float alpha = panel->FinalAlpha();
        if (alpha <= 0.001f)
            continue;
        PanelCache& cache = d.caches[panel];
        if (cache.built && cache.panel.Get() != panel) {
            Forget(d, cache); // a new panel at the address of one that is gone
            cache = PanelCache{};
        }
        Update(d, cache, panel, alpha);
        if (cache.batches.empty())
            continue;
        draws.push_back(ClipOf(cache, panel));
        for (const Batch& b : cache.batches)
            defaultMaterials = defaultMaterials && !b.material;
        if (stats) {
            ++d.stats.panels;
            d.stats.widgets += cache.widgets;
        }
    }
    return defaultMaterials;
}

} // namespace

bool UIDrawer::FrameUnchanged(Camera& camera) {
    DrawerState& d = D();
    std::vector<PanelDraw> draws;
    if (!PrepareDraws(d, camera, draws, false) || !Replayable(camera))
        return false;
    auto found = d.frames.find(&camera);
    if (found == d.frames.end() || !found->second.valid || found->second.camera.Get() != &camera)
        return false;
    const FrameCache& fc = found->second;
    if (!SameKey(fc, KeyOf(camera, draws)))
        return false;
    Area area;
    return !DamageSince(fc, draws, area) && area.Empty();
}

void UIDrawer::DrawForCamera(Camera& camera) {
    DrawerState& d = D();
    std::vector<PanelDraw> draws;
    const bool defaultMaterials = PrepareDraws(d, camera, draws, true);

    if (!defaultMaterials || !Replayable(camera)) {
        // A material may draw differently every frame (time, properties): always draw.
        d.frames.erase(&camera);
        for (const PanelDraw& pd : draws)
            DrawPanel(d, pd, nullptr);
        return;
    }
    FrameCache& fc = d.frames[&camera];
    if (fc.camera.Get() != &camera)
        fc = FrameCache{};
    fc.camera = &camera;
    FrameCache next = KeyOf(camera, draws);
    RenderTexture* target = Graphics::ActiveRenderTarget();
    const Rect viewport = next.viewport;

    bool everything = !fc.valid || !SameKey(fc, next);
    Area area;
    if (!everything)
        everything = DamageSince(fc, draws, area);
    const Rect px = everything || area.Empty() ? Rect{} : PixelsOf(next.viewProjection, viewport, area);
    // Most of the frame changed: drawing it all is cheaper than copying and redrawing.
    everything = everything || px.width * px.height * 2 > viewport.width * viewport.height;
    if (everything) {
        for (const PanelDraw& pd : draws)
            DrawPanel(d, pd, nullptr);
        if (!fc.pixels || fc.pixels->Width() != next.width || fc.pixels->Height() != next.height ||
            fc.pixels->Descriptor().colorFormat != next.format)
            fc.pixels = std::make_shared<RenderTexture>(
                RenderTextureDescriptor{next.width, next.height, next.format, 0, FilterMode::Point},
                "UIFrameCache");
        Graphics::CopyPixels(target, fc.pixels.get(), viewport);
    } else {
        // The last frame's pixels, and what changed drawn again over them, inside its area.
        // Copied by drawing (point-sampled texel for pixel): GL does that work off the
        // calling thread, where a framebuffer copy may not.
        Graphics::SetScissor(viewport);
        Graphics::Blit(fc.pixels.get(), target);
        Graphics::SetScissor(std::nullopt);
        Graphics::SetViewport(viewport);
        ++d.stats.reusedFrames;
        if (px.width > 0 && px.height > 0) {
            const Area redraw = WorldOf(next.viewProjection, viewport, px);
            Graphics::SetScissor(px);
            Graphics::Clear(true, false, camera.backgroundColor);
            for (const PanelDraw& pd : draws)
                DrawPanel(d, pd, &redraw);
            Graphics::SetScissor(std::nullopt);
            Graphics::CopyPixels(target, fc.pixels.get(), px);
            d.stats.redrawnPixels += static_cast<int64_t>(px.width * px.height);
        }
    }
    next.pixels = std::move(fc.pixels);
    next.camera = &camera;
    next.valid = true;
    fc = std::move(next);
}

} // namespace engine

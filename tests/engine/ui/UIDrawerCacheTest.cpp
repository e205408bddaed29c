// The drawer's caches against a fresh draw, read back from a headless device: change one
// thing in an otherwise unchanged UI (colour, position, text, visibility, depth, order,
// widgets added and removed, alpha, texture pixels, clipping) and the next frame equals,
// pixel for pixel, the frame drawn with every cache dropped, differs from the frame
// before only where the change is, and costs only the widgets that changed.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "tests/support/HeadlessEngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace engine;

namespace {

// Puts a small board of widgets on a headless device, makes one change per case and compares the
// frames around it. The main test renders an unchanged frame, applies the change, renders with the
// caches warm, then drops them and renders again, checking both the pixels and the drawer's
// counters. The other two count repacked panels and run the same cases through RenderIfChanged.
// The parameter picks the mode: true leaves the UI alone so that frames can be reused, false adds
// a draw hook that forces drawing. Drawer and camera state is static, so each case builds and
// destroys its own Board.
constexpr int kWidth = 360, kHeight = 640; // the UI root shows 1280 units: half a pixel each
// The 48 cells run from (-300, 420) to (295, -55) in root units. With sprites 110 high the board
// ends at y = -110, clear of the strips below, whose top is at -300, so a change to a cell in
// place does not touch their pixels.
constexpr int kCols = 8, kRows = 6;

// Pixel rectangle (x0, y0 inclusive, x1, y1 exclusive; y = 0 the top row).
struct PixelBox {
    // The default box is inverted, which makes it empty and also the neutral start for Union:
    // joined with {5, 7, 6, 8} it gives {5, 7, 6, 8}. A box of zeros would drag the union to the
    // top left corner.
    int x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    // An empty box is inside any other, so an unchanged frame passes whatever area a case allows.
    // Nothing but an empty box fits into the default one, which is how a case says that no pixel
    // may change.
    bool Inside(const PixelBox& o) const {
        return Empty() || (x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1);
    }
};

// The pixels of a root-local rectangle centred on (x, y), two pixels to spare.
PixelBox Around(float x, float y, float w, float h) {
    // Root y points up and pixel y down, hence the minus signs. Cell 9 sits at (-215, 325), so 100
    // by 110 units become x 45 to 100 and y 128 to 188. The high side adds 3, not 2, because the
    // cast drops the fraction and the end is exclusive. Parts off screen are not clamped, which is
    // harmless as the box is used just for comparison.
    return {static_cast<int>(kWidth / 2 + (x - w / 2) / 2) - 2,
            static_cast<int>(kHeight / 2 - (y + h / 2) / 2) - 2,
            static_cast<int>(kWidth / 2 + (x + w / 2) / 2) + 3,
            static_cast<int>(kHeight / 2 - (y - h / 2) / 2) + 3};
}

PixelBox Union(PixelBox a, const PixelBox& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Overlapping half-transparent cells, each with a number over it (two textures, so the
// batches depend on overlaps), and a clipping panel below them.
struct Board {
    UIRoot::Setup ui;
    GameObject* boardGo = nullptr;
    UIPanel* board = nullptr;
    GameObject* clipGo = nullptr;
    UIPanel* clip = nullptr;
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<UIAtlas> atlas;
    // These pointers do not own anything; the widgets live in the hierarchy under ui.root. After
    // "destroy a cell" the entries for cell 18 dangle, so ask for a cell's box before the change
    // runs.
    std::vector<GameObject*> cells;
    std::vector<UISprite*> sprites;
    std::vector<UILabel*> labels;

    // The starting place, whatever has happened to the cell since. Cases that move a cell or
    // number use it to work out the old and the new area.
    static Vector3 CellPosition(int i) {
        return {-300.0f + (i % kCols) * 85.0f, 420.0f - (i / kCols) * 95.0f, 0};
    }
    // Reads the cell's current local position, which equals the root-local one that Around expects
    // just while the cell is a child of the board and the board is at the origin.
    PixelBox CellPixels(int i) const {
        const Vector3 p = cells[static_cast<size_t>(i)]->transform()->LocalPosition();
        return Around(p.x, p.y, 100, 110);
    }

    GameObject* Child(GameObject* parent, const std::string& name, Vector3 at) {
        GameObject* go = GameObject::Create(name, parent->transform());
        go->SetLayer(UIRoot::DefaultLayer);
        // Set after parenting, so the position is relative to the parent: a number at {0, 0, 0}
        // sits on the centre of its cell and moves with it.
        go->transform()->SetLocalPosition(at);
        return go;
    }

    Board() {
        ui = UIRoot::Create();
        ui.camera->clearFlags = CameraClearFlags::SolidColor;
        ui.camera->backgroundColor = {0.1f, 0.12f, 0.2f, 1};
        texture = std::make_shared<Texture2D>(32, 16, "BoardAtlas");
        // Both sprite names take their pixels from this one texture, so a switch between "plain"
        // and "green" does not by itself change textures; the numbers bring in the second one.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                texture->SetPixel(x, y, x < 16 ? Color::White() : Color(0.6f, 0.9f, 0.7f, 1));
        atlas = std::make_shared<UIAtlas>(texture);
        atlas->AddSprite({"plain", 0, 0, 16, 16});
        atlas->AddSprite({"green", 16, 0, 16, 16});
        boardGo = Child(ui.root, "Board", {});
        board = boardGo->AddComponent<UIPanel>();
        for (int i = 0; i < kCols * kRows; ++i) {
            GameObject* cell = Child(boardGo, "Cell" + std::to_string(i), CellPosition(i));
            auto* s = cell->AddComponent<UISprite>();
            s->SetAtlas(atlas);
            s->SetSpriteName(i % 3 == 0 ? "green" : "plain");
            s->SetDimensions(100, 110);
            // Neighbours differ in hue both ways: one step right changes i % 7, and one row down
            // adds 8, which shifts it by 1. With alpha below 1, a wrong drawing order in an
            // overlap therefore shows up in the pixels.
            s->SetColor(Color::HSVToRGB(static_cast<float>(i % 7) / 7.0f, 0.6f, 1) * Color(1, 1, 1, 0.75f));
            // Rows are 8 cells long, so cells above one another share a depth and sibling order
            // decides which is on top. "first sibling" relies on this: cell 20 overlaps cell 12,
            // both at depth 0. The numbers at depth 10 stay over all the cells.
            s->SetDepth(i % 4);
            auto* l = Child(cell, "Number", {0, 0, 0})->AddComponent<UILabel>();
            l->SetDimensions(90, 40);
            l->SetFontSize(32);
            l->SetAlignment(UILabel::Alignment::Center);
            // Two digits for each cell, 10 to 57. "same-length text" turns 22 into 88 and fits the
            // old vertices, while "shorter text" turns 23 into 1 and so needs the mesh packed
            // again.
            l->SetText(std::to_string(10 + i));
            l->SetDepth(10);
            cells.push_back(cell);
            sprites.push_back(s);
            labels.push_back(l);
        }
        clipGo = Child(ui.root, "Clip", {0, -400, 0});
        clip = clipGo->AddComponent<UIPanel>();
        clip->SetDepth(1);
        clip->SetClipping(UIPanel::Clipping::SoftClip);
        // The strips are 200 high and the region 160, and the row of strips is wider than 400, so
        // the clip cuts them on both axes and a shifted clip offset is visible.
        clip->SetBaseClipRegion({0, 0, 400, 160});
        clip->SetClipSoftness({8, 8});
        for (int i = 0; i < 6; ++i) {
            auto* s = Child(clipGo, "Strip" + std::to_string(i), {-300.0f + i * 120, 0, 0})
                          ->AddComponent<UISprite>();
            s->SetAtlas(atlas);
            s->SetSpriteName("plain");
            s->SetDimensions(110, 200);
            s->SetColor(Color::HSVToRGB(static_cast<float>(i) / 6.0f, 0.8f, 0.9f));
        }
    }
    // The destructor body runs before the members are released, so the widgets are gone before the
    // board lets go of its atlas and texture. It also clears the screen for the next case's Board.
    ~Board() { Object::DestroyImmediate(ui.root); }
};

// One change with its expected reach and cost. Both tests that walk the table build a new Board
// per case, so a change may leave the board in any state.
struct Case {
    const char* name;
    std::function<void(Board&)> change;
    // Where the frame may change (asked before the change); nullopt: anywhere.
    std::function<std::optional<PixelBox>(const Board&)> where;
    int updatedWidgets = -1; // -1: not checked
    // Compared in both directions: a case marked false fails if any panel is rebuilt, and one
    // marked true fails if none is.
    bool repacks = false;    // the panel's mesh is packed again (else vertices change in place)
};

std::optional<PixelBox> Anywhere(const Board&) {
    return std::nullopt;
}

// updatedWidgets counts widgets whose own geometry is made again, not widgets affected. Hiding or
// destroying a cell therefore expects 0 with a repack: the others keep their vertices but the mesh
// is packed without it. The cell moved under the clipping panel is expected to vanish, as it stays
// in place on screen, far above the clip region.
const Case kCases[] = {
    {"nothing", [](Board&) {}, [](const Board&) { return std::optional<PixelBox>(PixelBox{}); }, 0},
    {"recolour",
     [](Board& b) {
         b.sprites[9]->SetColor({1, 0.2f, 0.1f, 0.9f});
     },
     [](const Board& b) { return std::optional(b.CellPixels(9)); }, 1},
    {"tint",
     [](Board& b) {
         b.sprites[10]->SetTint({0.5f, 0.5f, 1, 1});
     },
     [](const Board& b) { return std::optional(b.CellPixels(10)); }, 1},
    {"move a cell and its number",
     [](Board& b) {
         // Two widgets update, the sprite and the number that is its child.
         b.cells[11]->transform()->SetLocalPosition(Board::CellPosition(11) + Vector3{14, -6, 0});
     },
     [](const Board&) {
         const Vector3 p = Board::CellPosition(11);
         return std::optional(Union(Around(p.x, p.y, 100, 110), Around(p.x + 14, p.y - 6, 100, 110)));
     },
     2},
    {"move a number onto the next cell",
     [](Board& b) {
         // The number now spans 15 to 105 units right of its cell's centre, and the next cell
         // starts at 35, so it overlaps a sprite it did not touch before, yet no repack is
         // expected.
         b.labels[22]->transform()->SetLocalPosition({60, 20, 0});
     },
     [](const Board&) {
         const Vector3 p = Board::CellPosition(22);
         return std::optional(Union(Around(p.x, p.y, 90, 40), Around(p.x + 60, p.y + 20, 90, 40)));
     },
     1},
    {"move a number off the board",
     [](Board& b) {
         b.labels[25]->transform()->SetLocalPosition({0, 900, 0});
     },
     [](const Board&) {
         const Vector3 p = Board::CellPosition(25);
         return std::optional(Union(Around(p.x, p.y, 90, 40), Around(p.x, p.y + 900, 90, 40)));
     },
     1, true},
    {"same-length text", [](Board& b) { b.labels[12]->SetText("88"); },
     [](const Board& b) { return std::optional(b.CellPixels(12)); }, 1},
    {"shorter text", [](Board& b) { b.labels[13]->SetText("1"); },
     [](const Board& b) { return std::optional(b.CellPixels(13)); }, 1, true},
    {"hide a cell", [](Board& b) { b.cells[14]->SetActive(false); },
     [](const Board& b) { return std::optional(b.CellPixels(14)); }, 0, true},
    {"show it again",
     [](Board& b) {
         // Both calls fall between two renders, so the picture must come out the same although the
         // panel is packed again.
         b.cells[15]->SetActive(false);
         b.cells[15]->SetActive(true);
     },
     [](const Board&) { return std::optional<PixelBox>(PixelBox{}); }, 0, true},
    {"disable a sprite", [](Board& b) { b.sprites[16]->SetEnabled(false); },
     [](const Board& b) { return std::optional(b.CellPixels(16)); }, 0, true},
    {"raise a sprite", [](Board& b) { b.sprites[17]->SetDepth(50); },
     [](const Board& b) { return std::optional(b.CellPixels(17)); }, 1, true},
    {"add a sprite",
     [](Board& b) {
         auto* s = b.Child(b.boardGo, "New", {40, 60, 0})->AddComponent<UISprite>();
         s->SetAtlas(b.atlas);
         s->SetSpriteName("green");
         s->SetDimensions(70, 70);
         s->SetDepth(2);
     },
     [](const Board&) { return std::optional(Around(40, 60, 70, 70)); }, 1, true},
    {"destroy a cell", [](Board& b) { Object::DestroyImmediate(b.cells[18]); },
     [](const Board& b) { return std::optional(b.CellPixels(18)); }, 0, true},
    {"move a cell under the clipping panel",
     [](Board& b) { b.cells[19]->transform()->SetParent(b.clipGo->transform(), true); },
     [](const Board& b) { return std::optional(b.CellPixels(19)); }, -1, true},
    {"first sibling", [](Board& b) { b.cells[20]->transform()->SetAsFirstSibling(); },
     [](const Board& b) { return std::optional(b.CellPixels(20)); }, 2, true},
    {"move the board",
     [](Board& b) {
         // Costs 96 updates, a sprite and a number for each of the 48 cells; the strips belong to
         // the other panel and are not counted.
         b.boardGo->transform()->SetLocalPosition({6, -4, 0});
     },
     Anywhere, 2 * kCols* kRows},
    {"panel alpha", [](Board& b) { b.board->SetAlpha(0.6f); }, Anywhere, 2 * kCols* kRows},
    {"atlas pixels",
     [](Board& b) {
         // Pixel (3, 3) lies in the half used by "plain". The texture changes but no vertex does,
         // so the drawer has to notice it without any widget being updated.
         b.texture->SetPixel(3, 3, Color::Black());
         b.texture->Apply();
     },
     Anywhere, 0},
    {"clip offset",
     [](Board& b) {
         b.clip->SetClipOffset({30, 0});
     },
     Anywhere, 0},
    {"background", [](Board& b) { b.ui.camera->backgroundColor = Color::Black(); }, Anywhere, 0},
};

class UIDrawerCacheTest : public kestrel::test::HeadlessEngineFixture,
                          public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Open(kWidth, kHeight);
        // A second draw hook makes the frame something other than the UI alone: the
        // drawer then draws every frame (its vertex caches still apply).
        if (!GetParam())
            hook = Camera::AddDrawHook([](Camera&) {});
    }
    void TearDown() override {
        if (hook)
            Camera::RemoveDrawHook(hook);
        UIDrawer::Invalidate();
        HeadlessEngineFixture::TearDown();
    }
    std::vector<uint8_t> Render() {
        // The counters are reset after the step and before the draw, so they describe this one
        // draw. Copy them before calling Render again.
        engine->StepFrames(1);
        UIDrawer::ResetStats();
        Mesh::ResetUploadStats();
        Camera::RenderAll();
        return device->ReadBackbuffer()->RawPixels();
    }
    static PixelBox Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        PixelBox box;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Four bytes per pixel, of which the first three are compared; alpha is left out.
                const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
                if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2])
                    continue;
                box = Union(box, {x, y, x + 1, y + 1});
            }
        return box;
    }

    int hook = 0;
};

TEST_P(UIDrawerCacheTest, OneChangeDrawsWhatAFreshDrawDrawsAndOnlyThere) {
    const bool replayed = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Board board;
        // The first render fills the caches for the new board; the second is the unchanged frame
        // that the checks below describe.
        Render();
        const std::vector<uint8_t> before = Render();
        const std::optional<PixelBox> where = c.where(board);
        EXPECT_EQ(UIDrawer::LastStats().updatedWidgets, 0) << "an unchanged frame";
        EXPECT_EQ(UIDrawer::LastStats().rebuiltPanels, 0);
        EXPECT_EQ(UIDrawer::LastStats().reusedFrames, replayed ? 1 : 0);
        EXPECT_EQ(UIDrawer::LastStats().drawCalls > 0, !replayed);

        c.change(board);
        const std::vector<uint8_t> after = Render();
        // Taken before the fresh render, which resets both counters.
        const UIDrawStats stats = UIDrawer::LastStats();
        const size_t uploaded = Mesh::UploadedBytes();
        UIDrawer::Invalidate();
        const std::vector<uint8_t> fresh = Render();

        const PixelBox changed = Difference(after, fresh);
        EXPECT_TRUE(changed.Empty()) << "cached and fresh frames differ in x " << changed.x0 << ".."
                                     << changed.x1 << ", y " << changed.y0 << ".." << changed.y1;
        const PixelBox moved = Difference(before, after);
        const std::string name = c.name;
        if (name != "nothing" && name != "show it again") {
            EXPECT_FALSE(moved.Empty()) << "the change is visible";
        }
        if (where) {
            EXPECT_TRUE(moved.Inside(*where))
                << "changed x " << moved.x0 << ".." << moved.x1 << ", y " << moved.y0 << ".." << moved.y1
                << "; allowed x " << where->x0 << ".." << where->x1 << ", y " << where->y0 << ".."
                << where->y1;
        }
        if (c.updatedWidgets >= 0) {
            EXPECT_EQ(stats.updatedWidgets, c.updatedWidgets);
        }
        // Any rebuilt panel counts, whichever one it is.
        EXPECT_EQ(stats.rebuiltPanels > 0, c.repacks);
        if (c.updatedWidgets > 0 && c.updatedWidgets <= 2 && !c.repacks) {
            // In place: the changed widgets' own vertices, and for a replayed frame the
            // few widgets over the redrawn area (copied to draw them again).
            EXPECT_GT(uploaded, 0u);
            EXPECT_LE(uploaded, (replayed ? 160 : 40) * sizeof(MeshVertex));
        }
        if (replayed && where) {
            EXPECT_EQ(stats.reusedFrames, 1);
            // The limit is 14400 pixels; one cell's box, 55 by 60, is 3300.
            EXPECT_LT(stats.redrawnPixels, kWidth * kHeight / 16) << "only the changed area is drawn again";
        }
    }
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

// A widget that joins a panel's hierarchy, or moves within it, makes that panel and the
// ones above it collect their widgets again, and no panel beside them.
TEST_P(UIDrawerCacheTest, AHierarchyChangeUnderOnePanelRepacksNoPanelBesideIt) {
    Board board;
    // Two renders settle the new board, so that the counts below come from the changes alone.
    Render();
    Render();
    auto* s = board.Child(board.clipGo, "New", {0, 0, 0})->AddComponent<UISprite>();
    s->SetAtlas(board.atlas);
    s->SetSpriteName("green");
    s->SetDimensions(70, 70);
    Render();
    EXPECT_EQ(UIDrawer::LastStats().rebuiltPanels, 2) << "the clipping panel and the root's, not the board";
    board.cells[3]->transform()->SetAsFirstSibling();
    Render();
    EXPECT_EQ(UIDrawer::LastStats().rebuiltPanels, 2) << "the board and the root's, not the clipping panel";
    Render();
    EXPECT_EQ(UIDrawer::LastStats().rebuiltPanels, 0);
}

// RenderIfChanged: a frame in which nothing changed draws nothing at all (no clear, no
// copy, no draw call) and leaves the last picture in the back buffer; any one change
// draws, and what it draws equals a fresh draw. With something besides the UI (a second
// hook) every frame is drawn.
TEST_P(UIDrawerCacheTest, AnUnchangedFrameDrawsNothingAndAChangedOneDrawsItAll) {
    const bool replayed = GetParam();
    auto renderIfChanged = [&] {
        engine->StepFrames(1);
        Graphics::ResetStats();
        return Camera::RenderIfChanged();
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Board board;
        EXPECT_TRUE(renderIfChanged()) << "a new camera";
        const std::vector<uint8_t> before = device->ReadBackbuffer()->RawPixels();
        // Taken after one read-back and compared before the next, so the serial covers just the
        // step and RenderIfChanged.
        const uint64_t work = Graphics::WorkSerial();
        EXPECT_EQ(renderIfChanged(), !replayed);
        if (replayed) {
            EXPECT_EQ(Graphics::WorkSerial(), work);
            EXPECT_EQ(Graphics::Stats().drawCalls, 0);
            EXPECT_EQ(Graphics::Stats().blits, 0);
        }
        EXPECT_EQ(device->ReadBackbuffer()->RawPixels(), before);

        c.change(board);
        const std::string name = c.name;
        const bool drew = renderIfChanged();
        if (name != "nothing" && name != "show it again") {
            EXPECT_TRUE(drew);
        }
        if (name == "nothing") {
            EXPECT_EQ(drew, !replayed);
        }
        const std::vector<uint8_t> after = device->ReadBackbuffer()->RawPixels();
        // RenderAll follows without another engine step, so both pictures show the same moment.
        UIDrawer::Invalidate();
        Camera::RenderAll();
        EXPECT_EQ(after, device->ReadBackbuffer()->RawPixels())
            << "the frame after the change is not a fresh one";
        // A redraw asked for draws though nothing changed.
        renderIfChanged();
        // The result of the call above is not checked; it settles the frame, so that in replayed
        // mode the next draw comes from the request alone.
        Camera::RequestRedraw();
        EXPECT_TRUE(renderIfChanged());
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, UIDrawerCacheTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Replayed" : "DrawnEveryFrame"; });

} // namespace

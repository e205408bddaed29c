// UIDrawer: draws the UI panels a camera sees (panel layer in the camera's culling
// mask). Each panel's widgets are ordered by depth and merged into as few draw calls as
// their textures allow: a widget joins an earlier batch of its texture unless it
// overlaps something of another texture drawn in between.
//
// Each panel keeps its widgets' world-space vertices between frames. Widgets report their
// own changes, transforms and hierarchies carry versions, so an unchanged frame visits no
// widget: a recoloured widget rewrites its own vertices in place, a moved one its own and
// its children's, and only a change of batches (a new texture, depth or vertex count, a
// widget added or removed) packs the panel's mesh again.
//
// A camera that clears to a colour and draws nothing but the UI with the default UI
// material keeps its last frame: while nothing changed that frame is copied back, and
// after a change only the pixels around what changed are cleared and drawn again (the
// widgets over them, in their order), so the result is the same as a full draw. When
// nothing at all changed, Camera::RenderIfChanged learns it from FrameUnchanged and draws
// nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class UIPanel;
class UIWidget;

struct UIDrawStats {
    int panels = 0;
    int widgets = 0;
    int drawCalls = 0;
    int rebuiltPanels = 0;     // panels whose mesh and batches were packed again
    int updatedWidgets = 0;    // widgets whose vertices were made again
    int reusedFrames = 0;      // camera frames copied from the last one (and redrawn where changed)
    int64_t redrawnPixels = 0; // pixels drawn again over a reused frame
};

class UIDrawer {
public:
    // Hooks the drawer into every camera's rendering, and its frame check into
    // Camera::RenderIfChanged (once per process).
    static void Install();
    static void DrawForCamera(Camera& camera);
    // Whether the camera (its target and matrices set) would draw exactly its last frame:
    // a frame the drawer keeps, nothing on it changed, and nothing but the UI to draw.
    static bool FrameUnchanged(Camera& camera);
    // Totals of the UI drawing since ResetStats (all cameras).
    static const UIDrawStats& LastStats();
    static void ResetStats();
    // Active panels in draw order (depth, then hierarchy order).
    static std::vector<UIPanel*> OrderedPanels();
    // Forgets cached batches and frames (everything is drawn afresh next frame).
    static void Invalidate();
};

} // namespace engine

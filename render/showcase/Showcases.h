// What shows the effects off: every family's showcase entries and the stage one is
// drawn on.
//
// RegisterEffectShowcases: every effect family's showcase entries (EffectShowcase), in
// the families' order, for the effects viewer's contact sheet and the benchmarks; with a
// running engine also the battle test scene under its name "BattleTest". Call after
// RegisterEffectFamilies. Safe to call more than once.
//
//   RegisterEffectFamilies();
//   RegisterEffectShowcases();
//   for (const EffectShowcase& s : EffectShowcases::All()) ...
//
// ShowcaseStage: one effect showcase (EffectShowcase) ready to draw on the current
// graphics device: a pipeline built from the renderer-settings document, a global volume,
// the camera of the showcase drawing the test picture (or the showcase's scene) into a
// target of the stage's size. The effects viewer and the benchmarks use it.
//
//   engine::Engine engine;                                  // scene objects need one
//   ShowcaseStage stage(showcase, settingsText, 320, 180);
//   stage.Frame(); auto off = stage.Pixels();
//   stage.SwitchOn(); stage.Frame(); auto on = stage.Pixels();
//
// Several showcases may share one stage (SwitchOn of each); a stage resets the blended
// stack when it is made and when it goes.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture2D.h"
#include "engine/pipeline/GlFrameExecutor.h"
#include "engine/pipeline/RenderPipeline.h"
#include "engine/pipeline/SceneRendererSource.h"
#include "engine/pipeline/Volume.h"
#include "render/framework/EffectShowcase.h"

#include <memory>
#include <string>
#include <vector>

class ShowcaseStage {
public:
    // settingsText: the renderer-settings document used when the showcase has none.
    ShowcaseStage(const EffectShowcase& showcase, const std::string& settingsText, int width, int height);
    ~ShowcaseStage();
    ShowcaseStage(const ShowcaseStage&) = delete;
    ShowcaseStage& operator=(const ShowcaseStage&) = delete;

    void SwitchOn();
    // Also switches another showcase on in this stage (all effects at once).
    void SwitchOn(const EffectShowcase& other);
    // After SwitchOn: the components it added in (true) or out (false) of the blend, so a
    // benchmark can alternate the frame with and without the effect on one stage.
    void SetOn(bool on);
    // One frame of the given cameras (the showcase's camera when empty).
    void Frame(const std::vector<std::string>& cameras = {});
    // The showcase camera's image, or the showcase's global texture once switched on.
    std::shared_ptr<engine::Texture2D> Pixels() const;

    engine::CameraData Camera(const std::string& name) const;
    engine::VolumeProfile& Profile();
    const std::vector<std::string>& Errors() const { return m_errors; }

    engine::GlFrameExecutor gl;
    engine::SceneRendererSource renderers;
    engine::RenderPipeline pipeline;

private:
    std::shared_ptr<engine::RenderTexture> TargetFor(const std::string& camera);

    EffectShowcase m_showcase;
    int m_width, m_height;
    bool m_on = false;
    size_t m_baseComponents = 0;
    std::shared_ptr<engine::Texture2D> m_picture;
    std::vector<std::shared_ptr<engine::RenderTexture>> m_targets;
    std::vector<std::string> m_cameraNames;
    engine::GameObject* m_volume = nullptr;
    std::vector<engine::Ref<engine::GameObject>> m_sceneObjects;
    std::vector<std::string> m_errors;
};

// The two cells of one showcase as the contact sheet shows them: a frame with the
// profile empty, then the effect switched on and two frames (the first uploads what the
// effect keeps between frames). Settings errors are kept, not logged.
struct ShowcaseCells {
    std::shared_ptr<engine::Texture2D> off, on;
    std::vector<std::string> errors;
};
ShowcaseCells RenderShowcaseCells(const EffectShowcase& showcase, const std::string& settingsText, int width,
                                  int height);

void RegisterEffectShowcases();

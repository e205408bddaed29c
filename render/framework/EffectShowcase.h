// EffectShowcase: how to show one effect off and on. A family adds an entry per effect
// from its Register function; the effects viewer (kestrel-gallery --effects) renders
// every entry into the contact sheet and benches/pipeline measures every entry, so a
// family that adds its entries is in both without further code.
//
//   EffectShowcases::Add({.name = "DualBlur", .camera = "CombatCamera",
//                         .switchOn = [](engine::VolumeProfile& p) {
//                             p.Add<DualBlur>()->Enable->SetValue(true); }});   // overrides on
//
// The viewer and the bench build the pipeline from the renderer-settings document
// (content/Resources/RendererSettings.json, or the entry's own `settings` text), give
// the camera a test picture (or the entry's scene), render a frame with the global
// volume's profile empty ("off"), then with switchOn applied ("on").
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
class VolumeProfile;
} // namespace engine

struct EffectShowcase {
    std::string name;
    // The camera name the effect's feature takes ("CombatCamera", "obj_mapCamera", ...).
    std::string camera;
    // Puts the effect's components into the global volume's profile (override flags on)
    // and, where the effect needs them, plain fields on the blended stack.
    std::function<void(engine::VolumeProfile& profile)> switchOn;
    // Optional: scene objects the camera draws instead of the test picture (the camera
    // then clears to its background first). Objects it makes are destroyed afterwards.
    std::function<void()> buildScene;
    // Optional: the picture cameras show instead of the test picture (width, height).
    std::function<std::shared_ptr<engine::Texture2D>(int, int)> picture;
    // Optional: a renderer-settings document of its own instead of the content file.
    std::string settings;
    // Optional: the global texture the "on" picture shows instead of the camera image,
    // for effects that only publish a texture ("_BlurGlassTex").
    std::string globalTexture;
    // How far the sheet's cells may move from their reference pictures: a pixel is off
    // when one of its channels differs by more than `channel` (of 255), and a cell fails
    // when more than `fraction` of its pixels are off. Effects whose look rests on
    // dithering or thin features get a looser fraction, never a blind channel bound.
    struct Tolerance {
        int channel = 8;
        float fraction = 0.002f;
    } tolerance;
};

class EffectShowcases {
public:
    // An entry of a name already added is ignored.
    static void Add(EffectShowcase showcase);
    static const std::vector<EffectShowcase>& All();

    // The picture cameras show when an entry has no scene of its own: colour bars over
    // a checkerboard and a soft gradient, with sharp edges a blur visibly softens.
    static std::shared_ptr<engine::Texture2D> TestPicture(int width, int height);
    // A photograph-like landscape: sky with clouds, mountains, a lake and a meadow, with
    // fine texture and a little sensor grain, for filters whose look shows only on
    // natural pictures (edge-keeping smoothing). The same pixels for the same size.
    static std::shared_ptr<engine::Texture2D> LandscapePicture(int width, int height);
};

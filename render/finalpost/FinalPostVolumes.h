// The components of the final post effects: the scan line of the world map (on by
// default), the stage-transfer wave, the retro filter, the battle flash and the ink look.
#pragma once

#include "engine/pipeline/VolumeComponent.h"

// Holds the settings of the five effects as volume components. Each parameter is made by Add in a
// member initialiser, with its name, its default and, for clamped ones, a lower and upper bound,
// so they are created in declaration order when the component is constructed. IsActive returns the
// Enable switch alone and looks at no strength or intensity. The scan starts switched on, the
// other four start off.
class ScanEffectVolume : public engine::VolumeComponent {
public:
    using Clamped = engine::ClampedFloatParameter;
    using Float = engine::FloatParameter;

    // With a default of true, a component whose parameters nobody touched already reports itself
    // active.
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", true, true);
    std::shared_ptr<engine::TextureParameter> DisturbTex = Add<engine::TextureParameter>("DisturbTex");
    std::shared_ptr<engine::Vector2Parameter> Center =
        Add<engine::Vector2Parameter>("Center", engine::Vector2(0.5f, 0.5f));
    std::shared_ptr<engine::Vector4Parameter> Disturb_Dir_Speed =
        Add<engine::Vector4Parameter>("Disturb_Dir_Speed", engine::Vector4{1, 1, 0.5f, 0.5f});
    std::shared_ptr<Float> DisturbIntensity = Add<Float>("DisturbIntensity", 0.2f);
    std::shared_ptr<Float> ScanLenU = Add<Float>("ScanLenU", 0.68f);
    std::shared_ptr<Float> ScanLenV = Add<Float>("ScanLenV", 1.06f);
    std::shared_ptr<engine::ColorParameter> ScanBrightCol =
        Add<engine::ColorParameter>("ScanBrightCol", engine::Color{0.48f, 0.68f, 1, 1});
    std::shared_ptr<engine::ColorParameter> ScanDarkCol =
        Add<engine::ColorParameter>("ScanDarkCol", engine::Color{0.31f, 0.31f, 0.31f, 1});
    // A plain float parameter that is given no range here, unlike the clamped ones below, so
    // whoever sets it has to choose a sensible value.
    std::shared_ptr<Float> ScanLen = Add<Float>("ScanLen", 0.1f);
    // The last two arguments are the bounds: the default 0.02 lies within 0 to 0.05. The string is
    // the parameter's name, so code that looks it up by name must use this exact spelling.
    std::shared_ptr<Clamped> ScanSmoothThresold = Add<Clamped>("ScanSmoothThresold", 0.02f, 0.0f, 0.05f);
    std::shared_ptr<Float> WaveRadius = Add<Float>("WaveRadius", 100.0f);
    std::shared_ptr<Float> WaveStrength = Add<Float>("WaveStrength", 5.0f);
    std::shared_ptr<Clamped> WaveSmoothThresold0 = Add<Clamped>("WaveSmoothThresold0", 0.016f, 0.0f, 0.1f);
    // Starts at its lower bound and reaches only 0.05, half the upper bound of
    // WaveSmoothThresold0.
    std::shared_ptr<Clamped> WaveSmoothThresold1 = Add<Clamped>("WaveSmoothThresold1", 0.0f, 0.0f, 0.05f);

    bool IsActive() const override { return Enable->Value(); }
};

class TransferStageVolume : public engine::VolumeComponent {
public:
    using Clamped = engine::ClampedFloatParameter;

    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    // Runs to 2, not 1, so code that animates it must not assume a progress from 0 to 1.
    std::shared_ptr<Clamped> _WaveProgress = Add<Clamped>("_WaveProgress", 0.0f, 0.0f, 2.0f);
    std::shared_ptr<Clamped> _WaveRadius = Add<Clamped>("_WaveRadius", 0.0f, 0.0f, 10.0f);
    std::shared_ptr<Clamped> _WaveStrength = Add<Clamped>("_WaveStrength", 0.0f, 0.0f, 10.0f);
    std::shared_ptr<Clamped> _Amplitude = Add<Clamped>("_Amplitude", 0.0f, 0.0f, 10.0f);
    std::shared_ptr<Clamped> _WaveWidth = Add<Clamped>("_WaveWidth", 0.0f, 0.0f, 1.0f);
    std::shared_ptr<Clamped> _WaveIntensity = Add<Clamped>("_WaveIntensity", 0.0f, 0.0f, 100.0f);

    // Switching Enable on is not enough for a visible setup: all six values above default to 0 and
    // have to be set as well.
    bool IsActive() const override { return Enable->Value(); }
};

class RetroFilterVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    // Defaults to 0, so code that turns the filter on has to raise this too.
    std::shared_ptr<engine::ClampedFloatParameter> _Intensity =
        Add<engine::ClampedFloatParameter>("_Intensity", 0.0f, 0.0f, 1.0f);

    // Stays true at an _Intensity of 0; only Enable turns the component inactive.
    bool IsActive() const override { return Enable->Value(); }
};

class BattleFlashVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    std::shared_ptr<engine::ClampedFloatParameter> _Intensity =
        Add<engine::ClampedFloatParameter>("_Intensity", 0.0f, 0.0f, 1.0f);

    // As with the retro filter, fading _Intensity down to 0 does not end the effect; Enable has to
    // be cleared for that.
    bool IsActive() const override { return Enable->Value(); }
};

class ChineseInkVolume : public engine::VolumeComponent {
public:
    // The only parameter of the ink look; everything else about it comes from the three materials
    // the pass holds.
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    bool IsActive() const override { return Enable->Value(); }
};

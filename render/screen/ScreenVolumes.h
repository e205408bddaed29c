// The components of the screen effects: map fog, battle fog, the galaxy backdrop, the
// SNN filter and the rain on the screen. Each one's active test is its Enable.
#pragma once

#include "engine/pipeline/VolumeComponent.h"

// What the map fog and the battle fog both read.
class FogVolumeBase : public engine::VolumeComponent {
public:
    using Clamped = engine::ClampedFloatParameter;

    // Off by default, so a newly added component stays inactive. Member initialisers run in
    // declaration order, base class first, so these shared parameters are added before those of
    // FogVolume.
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    // The numbers are the default, the minimum and the maximum: it starts at 0 and ranges from 0
    // to 1.
    std::shared_ptr<Clamped> HeightFogDensity = Add<Clamped>("HeightFogDensity", 0.0f, 0.0f, 1.0f);
    std::shared_ptr<engine::ColorParameter> FogColor =
        Add<engine::ColorParameter>("FogColor", engine::Color{1, 1, 1, 1});
    // Plain floats with no range given, unlike the density above.
    std::shared_ptr<engine::FloatParameter> FogXSpeed = Add<engine::FloatParameter>("FogXSpeed", 0.0f);
    std::shared_ptr<engine::FloatParameter> FogYSpeed = Add<engine::FloatParameter>("FogYSpeed", 0.0f);
    std::shared_ptr<engine::FloatParameter> NoiseAmount = Add<engine::FloatParameter>("NoiseAmount", 0.0f);

    bool IsActive() const override { return Enable->Value(); }
};

// The map fog: the shared parameters, then its depth fog, the player's position and the height map.
class FogVolume : public FogVolumeBase {
public:
    // Has the same default and range as HeightFogDensity but is set separately, so one can be 0.3
    // while the other is 0.4.
    std::shared_ptr<Clamped> DepthFogDensity = Add<Clamped>("DepthFogDensity", 0.0f, 0.0f, 1.0f);
    // Hot-fix code can reach this through the table in RegisterMembers.
    std::shared_ptr<engine::Vector4Parameter> PlayPos =
        Add<engine::Vector4Parameter>("PlayPos", engine::Vector4{0, 0, 0, 0});
    // Added without a default texture.
    std::shared_ptr<engine::TextureParameter> HeightMap = Add<engine::TextureParameter>("HeightMap");
};

// Adds nothing of its own, but being a separate type lets a profile or the stack hold battle fog
// beside map fog, each with its own values.
class SceneFogVolume : public FogVolumeBase {};

class GalaxyVolume : public engine::VolumeComponent {
public:
    using Float = engine::FloatParameter;

    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    // The textures and cube maps are added without defaults, so the content has to supply them.
    std::shared_ptr<engine::TextureParameter> _MaskTex = Add<engine::TextureParameter>("_MaskTex");
    std::shared_ptr<engine::TextureParameter> _DisturbTex = Add<engine::TextureParameter>("_DisturbTex");
    std::shared_ptr<engine::TextureParameter> _DissolveTex = Add<engine::TextureParameter>("_DissolveTex");
    std::shared_ptr<engine::CubemapParameter> _CubeMap = Add<engine::CubemapParameter>("_CubeMap");
    std::shared_ptr<engine::CubemapParameter> _StarCubeMap = Add<engine::CubemapParameter>("_StarCubeMap");
    std::shared_ptr<engine::Vector4Parameter> _DissolveCenter =
        Add<engine::Vector4Parameter>("_DissolveCenter", engine::Vector4{0, 0, 0, 0});
    // Speeds and angles are separate parameters, and all start at 0.
    std::shared_ptr<Float> _RotateSpeedY = Add<Float>("_RotateSpeedY", 0.0f);
    std::shared_ptr<Float> _RotateSpeedX = Add<Float>("_RotateSpeedX", 0.0f);
    std::shared_ptr<Float> _RotateSpeedBGY = Add<Float>("_RotateSpeedBGY", 0.0f);
    std::shared_ptr<Float> _RotateSpeedBGX = Add<Float>("_RotateSpeedBGX", 0.0f);
    std::shared_ptr<Float> _RotateAngleBGY = Add<Float>("_RotateAngleBGY", 0.0f);
    std::shared_ptr<Float> _RotateAngleBGX = Add<Float>("_RotateAngleBGX", 0.0f);
    std::shared_ptr<Float> _RotateAngleY = Add<Float>("_RotateAngleY", 0.0f);
    std::shared_ptr<Float> _RotateAngleX = Add<Float>("_RotateAngleX", 0.0f);
    std::shared_ptr<Float> _DisturbSpeedU = Add<Float>("_DisturbSpeedU", 0.0f);
    std::shared_ptr<Float> _DisturbSpeedV = Add<Float>("_DisturbSpeedV", 0.0f);
    // The one parameter here with a range: it starts at 0 and is limited to 0 to 1.
    std::shared_ptr<engine::ClampedFloatParameter> _dissolveIntensity =
        Add<engine::ClampedFloatParameter>("_dissolveIntensity", 0.0f, 0.0f, 1.0f);
    std::shared_ptr<Float> _dissolveClip = Add<Float>("_dissolveClip", 0.0f);
    // Starts at 1, while the other dissolve values start at 0.
    std::shared_ptr<Float> _dissolveStrength = Add<Float>("_dissolveStrength", 1.0f);
    std::shared_ptr<Float> _dissolveWidth = Add<Float>("_dissolveWidth", 0.0f);
    std::shared_ptr<Float> _dissolveSmoothness = Add<Float>("_dissolveSmoothness", 0.0f);
    // Starts at 0 and has no range given, so whoever turns Enable on also has to set this.
    std::shared_ptr<Float> _Alpha = Add<Float>("_Alpha", 0.0f);

    // Looks at Enable only; a component with _Alpha at 0 still counts as active.
    bool IsActive() const override { return Enable->Value(); }
};

// A plain switch: SNNRenderFeature reads Enable directly before queueing its pass.
class SNNVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    bool IsActive() const override { return Enable->Value(); }
};

// Also just a switch; the values the rain material uses are not stored here.
class RainScreenVolume : public engine::VolumeComponent {
public:
    std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
    bool IsActive() const override { return Enable->Value(); }
};

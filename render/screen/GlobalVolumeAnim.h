// GlobalVolumeAnim: the parameter animator. Its public fields are driven from outside
// (the scene's animation or game code); every frame it copies them into the galaxy,
// the rain screen and the blurs of the blended stack. Values go in as new parameter
// objects, which hold the value as given (no clamping) and take the field out of
// blending from then on; Enable is replaced only when its value changes.
#pragma once

#include "engine/core/Behaviour.h"

#include <memory>

namespace engine {
class Material;
}
class DualBlur;
class GalaxyVolume;
class RainScreenVolume;
class ZoomBlur;

class GlobalVolumeAnim : public engine::Behaviour {
public:
    float dissolveValue = 0;
    float rotateY = 0;
    float rotateBGY = 0;
    float Alpha = 1;
    float FocusPower = 0;
    GalaxyVolume* _galaxyVolume = nullptr;
    ZoomBlur* _zoomBlur = nullptr;
    std::shared_ptr<engine::Material> rainScreenMat;
    float rainAlpha = 1;
    float rainSpeed = 1;
    float rainBlur = 0;
    bool rainEnabled = false;
    bool galaxyEnabled = false;
    DualBlur* _dualBlurVolume = nullptr;
    bool dualBlurEnabled = false;
    float smoothness = 0;
    RainScreenVolume* _rainScreenVolume = nullptr;

    void Start() override;
    void Update() override;
    void Fields(engine::FieldArchive& archive) override;

    void EnableRainScreenEffect();
    void DisableRainScreenEffect();
    void EnableGalaxyEffect();
    void DisableGalaxyEffect();
    void EnableDualBlur();
    void DisableDualBlur();
    void initParams();
};

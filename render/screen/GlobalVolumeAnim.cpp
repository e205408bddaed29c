/*
 * Pushes the animated fields into the blended components once per frame. Start finds the
 * components; Update writes the values first and then sets each Enable from its flag, so an effect
 * switched on this frame already has this frame's values. A missing component is skipped without
 * stopping the others.
 */
#include "render/screen/GlobalVolumeAnim.h"

#include "engine/core/FieldArchive.h"
#include "engine/gfx/Material.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/DualBlur.h"
#include "render/framework/ZoomBlur.h"
#include "render/screen/ScreenVolumes.h"

#include <type_traits>

namespace {

// A new parameter of the field's own kind (and range) holding value as it is.
template <class P, class V> void Replace(std::shared_ptr<P>& field, V value) {
    // Clamped kinds need their range again, taken from the old object before it is replaced. The
    // test must be "if constexpr", as plain parameters have no min and max to compile against.
    if constexpr (std::is_base_of_v<engine::ClampedFloatParameter, P> ||
                  std::is_base_of_v<engine::ClampedIntParameter, P>)
        field = std::make_shared<P>(value, field->min, field->max);
    else
        field = std::make_shared<P>(value);
}

// Enable replaced only when its value differs.
void SetEnable(std::shared_ptr<engine::BoolParameter>& enable, bool on) {
    // Update comes here every frame, so the test avoids a new object each time. If galaxyEnabled
    // turns true, the first frame replaces a false Enable and later frames find it equal.
    if (enable->Value() != on)
        enable = std::make_shared<engine::BoolParameter>(on);
}

DualBlur* FetchDualBlur() {
    return engine::VolumeManager::Instance().Stack().GetComponent<DualBlur>();
}

ZoomBlur* FetchZoomBlur() {
    return engine::VolumeManager::Instance().Stack().GetComponent<ZoomBlur>();
}

} // namespace

void GlobalVolumeAnim::Start() {
    auto& stack = engine::VolumeManager::Instance().Stack();
    _galaxyVolume = stack.GetComponent<GalaxyVolume>();
    _zoomBlur = FetchZoomBlur();
    _rainScreenVolume = stack.GetComponent<RainScreenVolume>();
    _dualBlurVolume = FetchDualBlur();
}

void GlobalVolumeAnim::Update() {
    // Looked up again each frame while null; the other components are looked up only in Start.
    if (!_dualBlurVolume)
        _dualBlurVolume = FetchDualBlur();
    if (_galaxyVolume) {
        // Written even while galaxyEnabled is false, so these four fields override the component's
        // own values from the first Update on.
        Replace(_galaxyVolume->_dissolveIntensity, dissolveValue);
        Replace(_galaxyVolume->_RotateSpeedY, rotateY);
        Replace(_galaxyVolume->_RotateSpeedBGY, rotateBGY);
        Replace(_galaxyVolume->_Alpha, Alpha);
    }
    if (_zoomBlur)
        Replace(_zoomBlur->focusPower, FocusPower);
    // Rain values go straight into the material; its component receives only Enable. Note that
    // rainSpeed feeds "_T".
    if (rainScreenMat) {
        rainScreenMat->SetFloat("_Alpha", rainAlpha);
        rainScreenMat->SetFloat("_T", rainSpeed);
        rainScreenMat->SetFloat("_Blur", rainBlur);
    }
    // The flags are applied every frame, so a direct call to one of the switch methods lasts only
    // until the next Update unless the flag agrees.
    if (rainEnabled)
        EnableRainScreenEffect();
    else
        DisableRainScreenEffect();
    if (galaxyEnabled)
        EnableGalaxyEffect();
    else
        DisableGalaxyEffect();
    if (_dualBlurVolume)
        Replace(_dualBlurVolume->_Smoothness, smoothness);
    if (dualBlurEnabled)
        EnableDualBlur();
    else
        DisableDualBlur();
}

void GlobalVolumeAnim::EnableRainScreenEffect() {
    if (_rainScreenVolume)
        SetEnable(_rainScreenVolume->Enable, true);
}

void GlobalVolumeAnim::DisableRainScreenEffect() {
    if (_rainScreenVolume)
        SetEnable(_rainScreenVolume->Enable, false);
}

void GlobalVolumeAnim::EnableGalaxyEffect() {
    if (_galaxyVolume)
        SetEnable(_galaxyVolume->Enable, true);
}

void GlobalVolumeAnim::DisableGalaxyEffect() {
    if (_galaxyVolume)
        SetEnable(_galaxyVolume->Enable, false);
}

void GlobalVolumeAnim::EnableDualBlur() {
    if (_dualBlurVolume)
        SetEnable(_dualBlurVolume->Enable, true);
}

void GlobalVolumeAnim::DisableDualBlur() {
    if (_dualBlurVolume)
        SetEnable(_dualBlurVolume->Enable, false);
}

// Gives two blur parameters fixed values. Update writes neither, so they are not overwritten from
// here; before the component is found the call does nothing.
void GlobalVolumeAnim::initParams() {
    if (!_dualBlurVolume)
        return;
    DualBlur* blur = _dualBlurVolume;
    Replace(blur->BlurRadius, 5.0f);
    Replace(blur->_Thresold0, 0.57f);
}

// The strings are the names under which values are stored or animated, so they must stay stable
// when a member is renamed. Component pointers are left out, as Start finds them.
void GlobalVolumeAnim::Fields(engine::FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("dissolveValue", dissolveValue);
    a.Field("rotateY", rotateY);
    a.Field("rotateBGY", rotateBGY);
    a.Field("Alpha", Alpha);
    a.Field("FocusPower", FocusPower);
    a.Field("rainAlpha", rainAlpha);
    a.Field("rainSpeed", rainSpeed);
    a.Field("rainBlur", rainBlur);
    a.Field("rainEnabled", rainEnabled);
    a.Field("galaxyEnabled", galaxyEnabled);
    a.Field("dualBlurEnabled", dualBlurEnabled);
    a.Field("smoothness", smoothness);
}

/*
 * Runs the registration function of each render effect family in turn, beginning with the render
 * framework's types.
 */
#include "render/effects/EffectFamilies.h"

#include "render/blur/BlurFamily.h"
#include "render/components/ComponentsFamily.h"
#include "render/finalpost/FinalPostFamily.h"
#include "render/framework/RenderFrameworkTypes.h"
#include "render/lights/LightsFamily.h"
#include "render/masks/MasksFamily.h"
#include "render/screen/ScreenFamily.h"
#include "render/shadows/ShadowsFamily.h"
#include "render/volumetric/VolumetricFamily.h"

// Keeps no guard of its own: a second call runs each registration again, so each has to tolerate
// being repeated.
void RegisterEffectFamilies() {
    RegisterRenderFrameworkTypes();
    RegisterLightsFamily();
    RegisterBlurFamily();
    RegisterVolumetricFamily();
    RegisterMasksFamily();
    RegisterShadowsFamily();
    RegisterScreenFamily();
    RegisterFinalPostFamily();
    RegisterComponentsFamily();
}

#include "render/effects/EffectFamilies.h"

#include "render/blur/BlurFamily.h"
#include "render/framework/RenderFrameworkTypes.h"
#include "render/lights/LightsFamily.h"

void RegisterEffectFamilies() {
    RegisterRenderFrameworkTypes();
    RegisterLightsFamily();
    RegisterBlurFamily();
}

#include "render/effects/EffectFamilies.h"

#include "render/blur/BlurFamily.h"
#include "render/components/ComponentsFamily.h"
#include "render/finalpost/FinalPostFamily.h"
#include "render/framework/RenderFrameworkTypes.h"
#include "render/lights/LightsFamily.h"
#include "render/screen/ScreenFamily.h"

void RegisterEffectFamilies() {
    RegisterRenderFrameworkTypes();
    RegisterLightsFamily();
    RegisterBlurFamily();
    RegisterScreenFamily();
    RegisterFinalPostFamily();
    RegisterComponentsFamily();
}

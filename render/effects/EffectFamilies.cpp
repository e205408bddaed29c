#include "render/effects/EffectFamilies.h"

#include "render/components/ComponentsFamily.h"
#include "render/finalpost/FinalPostFamily.h"
#include "render/framework/RenderFrameworkTypes.h"
#include "render/screen/ScreenFamily.h"

void RegisterEffectFamilies() {
    RegisterRenderFrameworkTypes();
    RegisterScreenFamily();
    RegisterFinalPostFamily();
    RegisterComponentsFamily();
}

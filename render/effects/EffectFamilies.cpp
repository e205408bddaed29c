#include "render/effects/EffectFamilies.h"

#include "render/framework/RenderFrameworkTypes.h"

void RegisterEffectFamilies() {
    RegisterRenderFrameworkTypes();
}

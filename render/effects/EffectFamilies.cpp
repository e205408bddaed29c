#include "render/effects/EffectFamilies.h"

#include "render/framework/RenderFrameworkTypes.h"
#include "render/masks/MasksFamily.h"
#include "render/shadows/ShadowsFamily.h"
#include "render/volumetric/VolumetricFamily.h"

void RegisterEffectFamilies() {
    RegisterRenderFrameworkTypes();
    RegisterVolumetricFamily();
    RegisterMasksFamily();
    RegisterShadowsFamily();
}

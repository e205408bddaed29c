/*
 * Pairs component classes with the string names the registry files them under; renaming one here
 * breaks scene documents that use the old name.
 */
#include "engine/gfx/GfxComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/SpriteRenderer.h"

namespace engine {

void RegisterGfxComponents() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
}

} // namespace engine

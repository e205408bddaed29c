// Registers the scene components of engine/gfx with the component registry so scene
// documents can create them: "Camera", "MeshRenderer", "Light", "SpriteRenderer".
#pragma once

namespace engine {

void RegisterGfxComponents();

} // namespace engine

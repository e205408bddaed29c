// Registers the widget toolkit's components with the component registry so scene
// documents and prefabs can create them by their class names.
#pragma once

namespace engine {

void RegisterUiComponents();

} // namespace engine

// Hot-fix code reaches a GlobalVolumeAnim through the host API class of the same name:
// its animated fields by name and its switch methods. Registered by RegisterScreenFamily.
#pragma once

void RegisterGlobalVolumeAnimBindings();

// Internal calls behind Kestrel.GlobalVolumeAnim in the host API assembly: hot-fix code
// reaches a GlobalVolumeAnim's animated fields by name and its switch methods.
// Registered by RegisterEffectBindings.
//
//   RegisterGlobalVolumeAnimBindings();
#pragma once

void RegisterGlobalVolumeAnimBindings();

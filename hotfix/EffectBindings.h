// Internal calls behind the render effects' volume components in the host API assembly
// (managed/KestrelHost/Volumes.cs): hot-fix code reads and writes the parameters and
// plain fields of the blended stack's components and of a volume's profile, by
// component and member name. What a component offers is VolumeMembers' (render/framework).
//
//   RegisterEffectBindings();
#pragma once

void RegisterEffectBindings();

// Internal calls behind Kestrel.ProjShadow in the host API assembly
// (managed/KestrelHost/EffectsShadows.cs): hot-fix code reads and writes the shadow
// component's gradient and colour and measures ground and light again. A call on an
// object that is not a live ProjShadow does nothing (reads give 0).
//
//   RegisterShadowBindings();
#pragma once

void RegisterShadowBindings();

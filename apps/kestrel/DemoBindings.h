// The calls the demo hot-fix assembly needs beyond the host API, registered once before
// the assembly loads:
//   "HotFix_Kestrel.DemoLabel::Internal_SetText"   the text of a label widget;
//   "HotFix_Kestrel.DemoBattle::Internal_Enter"    the encounter: the battle test scene's
//        ground, characters, shadow light and spot lights, seen through the given camera,
//        which takes the battle camera's view until Internal_Leave puts its own back.
#pragma once

void RegisterDemoBindings();

// RegisterScreenFamily: the screen effects' volume components, features with their
// settings readers, hot-fix members and the GlobalVolumeAnim scene component. Safe to
// call more than once.
#pragma once

void RegisterScreenFamily();

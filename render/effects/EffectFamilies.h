// RegisterEffectFamilies: every render effect family's types (volume components,
// features with their settings readers, hot-fix members) in one call, for the client,
// the effects viewer and the tests. A new family adds one line to EffectFamilies.cpp
// and its library to this folder's CMakeLists.txt. Safe to call more than once.
#pragma once

void RegisterEffectFamilies();

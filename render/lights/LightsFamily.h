// The map lights and the light effect: volume components, features with their
// settings, the members hot-fix code reaches and the showcase entries. Safe to call
// more than once.
#pragma once

void RegisterLightsFamily();

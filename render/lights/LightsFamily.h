// The map lights and the light effect: volume components, features with their
// settings and the members hot-fix code reaches. Safe to call more than once.
#pragma once

void RegisterLightsFamily();

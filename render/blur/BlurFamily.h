// The blurs: dual blur, glass blur and zoom blur. Registers their volume components,
// features with their settings and showcase entries. Safe to call more than once.
#pragma once

void RegisterBlurFamily();

// The blurs: dual blur, glass blur and zoom blur. Registers their volume components
// and features with their settings. Safe to call more than once.
#pragma once

void RegisterBlurFamily();

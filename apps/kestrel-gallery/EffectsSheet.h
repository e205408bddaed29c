// The effects viewer's contact sheet: every effect showcase registered by the render
// families, rendered off (left) and on (right) on the headless device, one row each,
// named in the margin, written as one PNG.
#pragma once

#include <string>

namespace gallery {

// resourcesDir: the built-in resources holding RendererSettings.json and the shaders.
// Returns the process exit code; problems are printed.
int WriteEffectsSheet(const std::string& outPng, const std::string& resourcesDir, int cellWidth,
                      int cellHeight);

// Every showcase's two cells at the sheet's cell size, reduced, as the reference
// pictures in dir (ReferencePictures.h); the PNG files there before are replaced.
int WriteReferencePictures(const std::string& dir, const std::string& resourcesDir);

} // namespace gallery

// Reference pictures of the effects contact sheet: every showcase's "off" and "on" cell,
// reduced to half size, kept as PNG files (tests/render/showcase/reference/<name>.off.png
// and .on.png). The reference test renders the cells again and compares them under each
// showcase's tolerance (EffectShowcase::tolerance); `kestrel-gallery --references DIR`
// (scripts/update-reference-pictures.sh) writes them on purpose.
//
//   ShowcaseCells cells = RenderShowcaseCells(s, settings, kCellWidth, kCellHeight);
//   auto now = ReferencePictures::Reduce(*cells.on);
//   ReferencePictures::Difference d = ReferencePictures::Compare(*reference, *now, s.tolerance.channel);
//   if (d.fractionOver > s.tolerance.fraction) ...   // the cell moved
#pragma once

#include "engine/gfx/Texture2D.h"

#include <memory>
#include <string>

namespace ReferencePictures {

// The sheet's cell size; the references are half of it each way.
constexpr int kCellWidth = 400;
constexpr int kCellHeight = 225;

// Half size, each pixel the mean of a 2 x 2 block (an odd last row or column is dropped).
std::shared_ptr<engine::Texture2D> Reduce(const engine::Texture2D& cell);

struct Difference {
    bool sizeDiffers = false;
    // The largest difference of one channel (RGB, 0..255) over the cell.
    int maxChannel = 0;
    // The fraction of pixels with a channel differing by more than the tolerance (1 when
    // the sizes differ).
    float fractionOver = 0;
};
Difference Compare(const engine::Texture2D& reference, const engine::Texture2D& cell, int channelTolerance);

// "<showcase>.off.png" or "<showcase>.on.png".
std::string FileName(const std::string& showcase, bool on);

} // namespace ReferencePictures

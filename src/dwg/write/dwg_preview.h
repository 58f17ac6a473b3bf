// The preview image of written DWG files: a 180 x 85 palette bitmap of model space and the section that holds it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrane {

class TsgCADImage;

inline constexpr int kDwgPreviewWidth = 180;
inline constexpr int kDwgPreviewHeight = 85;

// A Windows bitmap without its 14-byte file header: the 40-byte information
// header, 256 palette entries and 8-bit pixels, rows from the bottom. The
// model-space lines and the points of its curves are drawn dark on white,
// scaled to fit.
std::vector<std::uint8_t> DwgPreviewBitmap(const TsgCADImage& image);

// The preview section at file address `address`: sentinels, the overall size,
// an empty 80-byte header entry and the bitmap entry.
std::vector<std::uint8_t> DwgPreviewSection(std::span<const std::uint8_t> bitmap, std::uint64_t address);

}  // namespace kestrane

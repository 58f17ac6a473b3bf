// The preview image of written DWG files: model-space lines and curve points drawn into a small palette bitmap.
#include "dwg/write/dwg_preview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "model/core/cad_image.h"
#include "model/core/converter.h"
#include "model/entities/curve_base.h"
#include "model/entities/point_entities.h"
#include "model/tables/block.h"

namespace kestrane {

namespace {

// The 16-byte marks around the preview section. Each byte of the end mark is the bitwise
// complement of the start mark's byte at the same place (0x1F against 0xE0), so neither can change
// alone.
constexpr std::array<std::uint8_t, 16> kPreviewStart = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                                        0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
constexpr std::array<std::uint8_t, 16> kPreviewEnd = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                                      0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};

constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kPaletteEntries = 256;
constexpr std::uint8_t kBackground = 0;  // white
constexpr std::uint8_t kInk = 1;         // black
// A preview needs no more than this many entities to be recognisable; the
// rest of a large drawing is left out to keep the save fast.
constexpr int kMostEntities = 20000;
constexpr double kMargin = 2;  // pixels

// Writes the low `n` bytes of `value`, lowest first, over bytes already there: the buffer must
// reach to `at + n`. 1064 in four bytes becomes 28 04 00 00.
void Put(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, unsigned n) {
  for (unsigned i = 0; i < n; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct TSegment {
  TFPoint A, B;
};

// The bound of 1e100 leaves room for the differences taken when scaling, which could otherwise
// overflow to infinity; NaN fails as well.
bool Usable(const TFPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y) && std::fabs(p.X) < 1e100 && std::fabs(p.Y) < 1e100; }

std::vector<TSegment> ModelSegments(const TsgCADImage& image) {
  std::vector<TSegment> segments;
  const TsgDXFBlock* model = image.Converter().ModelSpaceBlock();
  if (!model) return segments;
  // Invisible and undrawable entities count towards the limit too, since it bounds the entities
  // visited.
  const int count = std::min(model->Count(), kMostEntities);
  for (int i = 0; i < count; ++i) {
    const TsgDXFEntity* e = model->Items(i);
    if (!e || !e->Visible()) continue;
    if (e->EntityKind() == ekLine) {
      const auto* line = static_cast<const TsgDXFLine*>(e);
      segments.push_back({line->Point, line->Point1});
    } else if (const auto* curve = dynamic_cast<const TsgCADBasePolyline*>(e)) {
      const std::vector<TFPoint> points = curve->ComputedPoints();
      for (std::size_t k = 1; k < points.size(); ++k) segments.push_back({points[k - 1], points[k]});
    }
  }
  // Dropped before the box is measured: one wild coordinate would shrink the rest of the drawing
  // to a dot.
  std::erase_if(segments, [](const TSegment& s) { return !Usable(s.A) || !Usable(s.B); });
  return segments;
}

// Bresenham's line in whole numbers, with both ends drawn. `dy` is kept negative so that one error
// term serves both axes. From (0,0) to (2,1), `err` starts at 1 and the pixels are (0,0), (1,1)
// and (2,1).
void DrawLine(std::uint8_t* pixels, int x0, int y0, int x1, int y1) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (x0 >= 0 && x0 < kDwgPreviewWidth && y0 >= 0 && y0 < kDwgPreviewHeight)
      pixels[y0 * kDwgPreviewWidth + x0] = kInk;
    if (x0 == x1 && y0 == y1) break;
    // Taken once, before either step changes `err`; both steps may be made in one round, which
    // gives a diagonal move.
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

}  // namespace

std::vector<std::uint8_t> DwgPreviewBitmap(const TsgCADImage& image) {
  const std::size_t pixelBytes = static_cast<std::size_t>(kDwgPreviewWidth) * kDwgPreviewHeight;  // rows of 180 need no padding
  std::vector<std::uint8_t> bmp(kInfoHeaderSize + 4 * kPaletteEntries + pixelBytes, 0);
  Put(bmp, 0, kInfoHeaderSize, 4);
  Put(bmp, 4, kDwgPreviewWidth, 4);
  // A positive height means rows stored from the bottom up, which is why py() needs no flip.
  Put(bmp, 8, kDwgPreviewHeight, 4);
  Put(bmp, 12, 1, 2);   // planes
  Put(bmp, 14, 8, 2);   // bits per pixel
  Put(bmp, 16, 0, 4);   // no compression
  Put(bmp, 20, static_cast<std::uint32_t>(pixelBytes), 4);
  Put(bmp, 32, kPaletteEntries, 4);  // colours used
  // Palette (blue, green, red, 0): white, black, then a grey ramp.
  std::uint8_t* palette = bmp.data() + kInfoHeaderSize;
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    const auto grey = static_cast<std::uint8_t>(i == 0 ? 255 : i == 1 ? 0 : i);
    palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = grey;
  }
  std::uint8_t* pixels = palette + 4 * kPaletteEntries;
  std::fill(pixels, pixels + pixelBytes, kBackground);

  const std::vector<TSegment> segments = ModelSegments(image);
  // Nothing to draw leaves a valid all-white bitmap; the box below needs at least one point.
  if (segments.empty()) return bmp;
  TFRect box;
  for (const TSegment& s : segments) box.Add(s.A), box.Add(s.B);
  const double w = box.BottomRight.X - box.TopLeft.X, h = box.BottomRight.Y - box.TopLeft.Y;
  // An extent of zero sets no limit (1e300), and the tighter axis wins: 350 by 80 units gives
  // min(175/350, 80/80) = 0.5, hence offsets of 2 and 22 pixels.
  const double room = std::fmin(w > 0 ? (kDwgPreviewWidth - 1 - 2 * kMargin) / w : 1e300,
                                h > 0 ? (kDwgPreviewHeight - 1 - 2 * kMargin) / h : 1e300);
  // With both extents zero, everything lies on one point, drawn at the centre.
  const double scale = room == 1e300 ? 1 : room;
  // Centred; rows run upwards as the drawing's Y does.
  const double offX = (kDwgPreviewWidth - 1 - w * scale) / 2, offY = (kDwgPreviewHeight - 1 - h * scale) / 2;
  auto px = [&](double x) { return static_cast<int>(std::lround(offX + (x - box.TopLeft.X) * scale)); };
  auto py = [&](double y) { return static_cast<int>(std::lround(offY + (y - box.TopLeft.Y) * scale)); };
  for (const TSegment& s : segments) DrawLine(pixels, px(s.A.X), py(s.A.Y), px(s.B.X), py(s.B.Y));
  return bmp;
}

std::vector<std::uint8_t> DwgPreviewSection(std::span<const std::uint8_t> bitmap, std::uint64_t address) {
  // Start sentinel, size field, entry count, and two entries of nine bytes: a code byte, a 32-bit
  // address and a 32-bit size.
  constexpr std::size_t kEntries = 16 + 4 + 1 + 9 + 9;
  constexpr std::size_t kHeaderData = 80;
  const std::size_t bitmapAt = kEntries + kHeaderData;
  std::vector<std::uint8_t> s(bitmapAt + bitmap.size() + kPreviewEnd.size(), 0);
  std::copy(kPreviewStart.begin(), kPreviewStart.end(), s.begin());
  // Everything after the sentinel and the size field itself, up to the end sentinel.
  Put(s, 16, static_cast<std::uint32_t>(bitmapAt + bitmap.size() - 20), 4);
  s[20] = 2;  // entries
  s[21] = 1;  // header data
  // Entries hold file addresses, not offsets in the section, so the section must be stored at
  // exactly `address`. With 1000, the header data are at 1039 and the bitmap at 1119.
  Put(s, 22, static_cast<std::uint32_t>(address + kEntries), 4);
  Put(s, 26, kHeaderData, 4);
  s[30] = 2;  // bitmap
  Put(s, 31, static_cast<std::uint32_t>(address + bitmapAt), 4);
  Put(s, 35, static_cast<std::uint32_t>(bitmap.size()), 4);
  std::copy(bitmap.begin(), bitmap.end(), s.begin() + static_cast<std::ptrdiff_t>(bitmapAt));
  std::copy(kPreviewEnd.begin(), kPreviewEnd.end(), s.end() - static_cast<std::ptrdiff_t>(kPreviewEnd.size()));
  return s;
}

}  // namespace kestrane

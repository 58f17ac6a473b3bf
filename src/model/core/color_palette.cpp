// The 255 colours of the colour index and the nearest index of a true colour.
#include <array>
#include <cstdint>

#include "model/core/types.h"

namespace kestrane {

namespace {

constexpr std::uint32_t Rgb(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
         static_cast<std::uint32_t>(b);
}

// Index colours 10 to 249 run through 24 hues 15 degrees apart, ten to a hue:
// five shades from bright to dark, each in a full and a pale form. A shade has
// its brightest channel at `top`; the pale form lifts the darkest channel to `pale`.
constexpr int kShadeTop[5] = {255, 165, 127, 76, 38};
constexpr int kShadePale[5] = {127, 82, 63, 38, 19};

constexpr std::uint32_t HueShade(int hue, int shade, bool paleForm) {
  const int top = kShadeTop[shade];
  const int low = paleForm ? kShadePale[shade] : 0;
  const int angle = hue * 15;
  const int sector = angle / 60;
  const double f = (angle % 60) / 60.0;
  const int rise = low + static_cast<int>((top - low) * f + 0.5);
  const int fall = low + static_cast<int>((top - low) * (1 - f) + 0.5);
  switch (sector) {
    case 0: return Rgb(top, rise, low);
    case 1: return Rgb(fall, top, low);
    case 2: return Rgb(low, top, rise);
    case 3: return Rgb(low, fall, top);
    case 4: return Rgb(rise, low, top);
    default: return Rgb(top, low, fall);
  }
}

constexpr std::array<std::uint32_t, 256> MakePalette() {
  std::array<std::uint32_t, 256> p{};
  p[1] = Rgb(255, 0, 0);
  p[2] = Rgb(255, 255, 0);
  p[3] = Rgb(0, 255, 0);
  p[4] = Rgb(0, 255, 255);
  p[5] = Rgb(0, 0, 255);
  p[6] = Rgb(255, 0, 255);
  p[7] = Rgb(255, 255, 255);
  p[8] = Rgb(128, 128, 128);
  p[9] = Rgb(192, 192, 192);
  for (int i = 10; i < 250; ++i) p[static_cast<std::size_t>(i)] = HueShade(i / 10 - 1, (i % 10) / 2, i % 2 == 1);
  constexpr int kGreys[6] = {51, 80, 105, 130, 190, 255};
  for (int i = 0; i < 6; ++i) p[static_cast<std::size_t>(250 + i)] = Rgb(kGreys[i], kGreys[i], kGreys[i]);
  return p;
}

constexpr std::array<std::uint32_t, 256> kPalette = MakePalette();
static_assert(kPalette[10] == 0xFF0000 && kPalette[11] == 0xFF7F7F && kPalette[50] == 0xFFFF00);

}  // namespace

std::uint32_t PaletteRGB(int index) {
  return index >= 1 && index <= 255 ? kPalette[static_cast<std::size_t>(index)] : 0;
}

int NearestColorIndex(const TsgColorCAD& color) {
  if (color.Kind != TsgColorCAD::ckTrue) return color.Value;
  if (color.Index != TsgColorCAD::kNoIndex) return color.Index;
  const std::uint32_t rgb = TrueColorToRGB(color);
  const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  int best = 7;
  int bestDistance = 1 << 30;
  for (int i = 1; i <= 255; ++i) {
    const std::uint32_t c = kPalette[static_cast<std::size_t>(i)];
    const int dr = static_cast<int>(c >> 16) - r, dg = static_cast<int>((c >> 8) & 0xFF) - g,
              db = static_cast<int>(c & 0xFF) - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return best;
}

}  // namespace kestrane

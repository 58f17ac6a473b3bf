// Value types shared by the whole drawing model: points, boxes, matrices, colours, versions.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace kestrane {

using THandle = std::uint64_t;  // 0 means "no handle yet"

struct TFPoint {
  double X = 0, Y = 0, Z = 0;
  friend bool operator==(const TFPoint&, const TFPoint&) = default;
  TFPoint operator+(const TFPoint& o) const { return {X + o.X, Y + o.Y, Z + o.Z}; }
  TFPoint operator-(const TFPoint& o) const { return {X - o.X, Y - o.Y, Z - o.Z}; }
  TFPoint operator*(double k) const { return {X * k, Y * k, Z * k}; }
};

struct TF2DPoint {
  double X = 0, Y = 0;
  friend bool operator==(const TF2DPoint&, const TF2DPoint&) = default;
};

// Marks an absent second point or direction.
inline constexpr TFPoint cnstFPointUnset{-93823560581120.0, -93823560581120.0, 0.0};
inline constexpr TFPoint cnstExtrusion{0, 0, 1};
inline constexpr TFPoint cnstFPointZero{0, 0, 0};

inline bool IsUnset(const TFPoint& p) { return p == cnstFPointUnset; }

// Two corners: the smallest coordinates, then the largest. An empty box has
// its first corner above the second.
struct TFRect {
  TFPoint TopLeft{1e300, 1e300, 1e300};
  TFPoint BottomRight{-1e300, -1e300, -1e300};

  bool IsEmpty() const { return TopLeft.X > BottomRight.X; }
  void Add(const TFPoint& p) {
    TopLeft = {Lower(TopLeft.X, p.X), Lower(TopLeft.Y, p.Y), Lower(TopLeft.Z, p.Z)};
    BottomRight = {Higher(BottomRight.X, p.X), Higher(BottomRight.Y, p.Y),
                   Higher(BottomRight.Z, p.Z)};
  }
  void Add(const TFRect& r) {
    if (r.IsEmpty()) return;
    Add(r.TopLeft);
    Add(r.BottomRight);
  }

  // The C library's fmin and fmax, inline: a bound ignores a NaN, and of two
  // equal values (zeros of both signs) takes the new one.
  static double Lower(double bound, double v) { return bound < v || v != v ? bound : v; }
  static double Higher(double bound, double v) { return bound > v || v != v ? bound : v; }
};

// Three axis rows, then the translation row.
struct TFMatrix {
  double M[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

  TFPoint Apply(const TFPoint& p) const {
    return {p.X * M[0][0] + p.Y * M[1][0] + p.Z * M[2][0] + M[3][0],
            p.X * M[0][1] + p.Y * M[1][1] + p.Z * M[2][1] + M[3][1],
            p.X * M[0][2] + p.Y * M[1][2] + p.Z * M[2][2] + M[3][2]};
  }
  friend bool operator==(const TFMatrix&, const TFMatrix&) = default;
};

// Colour: an index colour (256 BYLAYER, 0 BYBLOCK, 1..255 palette) or a true
// colour stored red in the low byte, as a Windows colour reference.
struct TsgColorCAD {
  enum : std::uint8_t { ckIndex = 0, ckTrue = 1 };
  static constexpr std::int16_t kNoIndex = -1;
  std::uint8_t Kind = ckIndex;
  // With a true colour: the colour index the file gave beside it (DXF 62 next
  // to 420), kNoIndex when none. Unused (kNoIndex) for an index colour.
  std::int16_t Index = kNoIndex;
  std::int32_t Value = 256;
  // Colour-book name, null when none. Few drawings have one and every entity
  // has a colour, so the name is kept once per process (InternColorBookName)
  // and equal names are the same pointer.
  const std::string* ColorBook = nullptr;

  friend bool operator==(const TsgColorCAD&, const TsgColorCAD&) = default;
};

// The process's one copy of a colour-book name; null for an empty name.
const std::string* InternColorBookName(std::string_view name);

inline constexpr std::int32_t clByLayer = 256;
inline constexpr std::int32_t clByBlock = 0;

inline TsgColorCAD ColorFromIndex(int index) {
  return TsgColorCAD{TsgColorCAD::ckIndex, TsgColorCAD::kNoIndex, index, {}};
}

// DXF group 420 holds 0x00RRGGBB; the model keeps red in the low byte.
// `index` is the colour index given beside it, if any.
inline TsgColorCAD ColorFromTrueColor(std::uint32_t rrggbb, int index = TsgColorCAD::kNoIndex) {
  const std::uint32_t r = (rrggbb >> 16) & 0xFF, g = (rrggbb >> 8) & 0xFF, b = rrggbb & 0xFF;
  return TsgColorCAD{TsgColorCAD::ckTrue, static_cast<std::int16_t>(index),
                     static_cast<std::int32_t>(r | (g << 8) | (b << 16)), {}};
}
inline std::uint32_t TrueColorToRGB(const TsgColorCAD& c) {
  const std::uint32_t v = static_cast<std::uint32_t>(c.Value);
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// The red, green and blue of a palette colour (1 to 255) as 0x00RRGGBB; 0 for
// numbers outside the palette.
std::uint32_t PaletteRGB(int index);
// The colour index that stands for a colour where a file needs one: an index
// colour's own number; for a true colour the index given beside it, else the
// palette colour (1 to 255) nearest to it.
int NearestColorIndex(const TsgColorCAD& color);

// Line weights are millimetres; the special values are kept as they are.
inline constexpr double fLineWeightByLayer = -1;
inline constexpr double fLineWeightByBlock = -2;
inline constexpr double fLineWeightDefault = -3;

// Files store hundredths of a millimetre: positive values are scaled, zero and
// the negative special values stay.
inline double LineWeightFromHundredths(double v) { return v > 0 ? v * 0.01 : v; }
inline int LineWeightToHundredths(double mm) {
  return mm > 0 ? static_cast<int>(std::lround(mm * 100.0)) : static_cast<int>(mm);
}
// The compact form entities keep: hundredths of a millimetre, the special values
// as they are. Every weight a file can give fits.
inline std::int16_t LineWeightToStored(double mm) {
  const double h = mm > 0 ? std::round(mm * 100.0) : std::round(mm);
  return static_cast<std::int16_t>(std::fmax(-32768.0, std::fmin(32767.0, h)));
}
inline double LineWeightFromStored(std::int16_t h) { return h > 0 ? h * 0.01 : h; }

enum TsgCADFileVersion : std::uint8_t {
  acR09, acR10, acR11, acR12, acR13, acR14, acR2000, acR2004, acR2007, acR2010, acR2013, acR2018
};
inline constexpr int kVersionCount = 12;

// The names shown and logged for each version.
const char* VersionName(TsgCADFileVersion v);
// The release as messages name it: "R9", "R12", "R2000".
std::string ReleaseLabel(TsgCADFileVersion v);

}  // namespace kestrane

// The classes of a DWG file: which object kind each class number (500 and up) is decoded as.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrane {

// Object kinds of the DWG decoders: the fixed object types 0 to 82 of the
// format and the kinds from 83 on that only classes reach. Those named here
// are the ones a class can map to.
enum TdwgKind : std::uint8_t {
  dkNone = 0,
  dkInsert = 7,
  dkImage = 54,
  dkImageDef = 55,
  dkSortEntsTable = 58,
  dkOle2Frame = 74,
  dkLWPolyline = 77,
  dkHatch = 78,
  dkLayout = 82,
  dkProxyEntity = 83,
  dkAcadTable = 84,
  dkWipeout = 85,
  dkWipeoutVariables = 86,
  dkMPolygon = 87,
  dkSurface = 88,
  dkDbColor = 89,
  dkTableStyle = 90,
  dkRasterVariables = 91,
  dkPlotSettings = 92,
  dkDictionaryVar = 93,
};

// The DXF class names the reader decodes, with their kinds: the rows of the
// object kind table that a class reaches.
struct TdwgClassKind {
  std::string_view DxfName;
  TdwgKind Kind;
};
inline constexpr TdwgClassKind kDwgClassKinds[] = {
#define X(kind, dxf, cls, decoder, model) {cls, static_cast<TdwgKind>(kind)},
#include "dwg/objects/object_kinds.def"
#undef X
};

// Item class id of a class whose objects are entities; an unknown class of
// this id is read as a proxy entity.
inline constexpr int kDwgEntityClassId = 0x1F2;
// The first class number; numbers below are the fixed object types.
inline constexpr int kDwgFirstClassNumber = 500;

// The kind of a DXF class name, compared in upper case; dkNone when unknown.
inline TdwgKind DwgClassKind(std::string_view dxfName) {
  for (const TdwgClassKind& k : kDwgClassKinds) {
    if (k.DxfName.empty() || k.DxfName.size() != dxfName.size()) continue;
    bool same = true;
    for (size_t i = 0; i < dxfName.size() && same; ++i) {
      char c = dxfName[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = c == k.DxfName[i];
    }
    if (same) return k.Kind;
  }
  return dkNone;
}

// Case-insensitive order of ASCII names.
struct TdwgNameLess {
  bool operator()(std::string_view a, std::string_view b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
      const char x = Upper(a[i]), y = Upper(b[i]);
      if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
  }
  using is_transparent = void;
  static char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
};

// What the classes section of a file gives the object reader.
class TdwgClassTable {
 public:
  // Records that class `number` is decoded as `kind`.
  void SetKind(int number, TdwgKind kind) {
    const size_t i = static_cast<size_t>(number - kDwgFirstClassNumber);
    if (kinds_.size() <= i) kinds_.resize(i + 1, dkNone);
    kinds_[i] = kind;
  }
  // The kind of a class number; dkNone for classes that are not decoded.
  TdwgKind Kind(int number) const {
    if (number < kDwgFirstClassNumber) return dkNone;
    const size_t i = static_cast<size_t>(number - kDwgFirstClassNumber);
    return i < kinds_.size() ? kinds_[i] : dkNone;
  }
  size_t Size() const { return kinds_.size(); }

  // Implementing class names (as "AcDbHatch"), for proxy objects of 2007 files
  // that name their class; the first number of a name is kept.
  void AddName(std::string name, int number) { names_.emplace(std::move(name), number); }
  int NumberOfName(std::string_view name) const {
    const auto it = names_.find(name);
    return it == names_.end() ? -1 : it->second;
  }
  size_t NameCount() const { return names_.size(); }

  void Clear() {
    kinds_.clear();
    names_.clear();
  }

 private:
  std::vector<TdwgKind> kinds_;
  std::map<std::string, int, TdwgNameLess> names_;
};

}  // namespace kestrane

// Pieces shared by the entity readers of several files: the model object a
// reader builds, hexadecimal chunks, points given coordinate by coordinate, and
// the block reference reader that dimensions and tables extend.
#pragma once

#include <cstdint>
#include <memory>
#include <numbers>
#include <string_view>
#include <vector>

#include "dxf/read/dxf_objects.h"
#include "model/core/converter.h"
#include "model/core/extended_data.h"
#include "model/entities/insert_entities.h"
#include "model/tables/block.h"

namespace kestrane {

inline constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// Hexadecimal text (DXF 310 chunks) appended as bytes; a stray odd digit is dropped.
inline void AppendHexBytes(std::string_view hex, std::vector<std::uint8_t>& out) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  hex = TrimDxfValue(hex);
  out.reserve(out.size() + hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
}

// A point given coordinate by coordinate: X starts it, Y and Z complete it.
inline void SetCoordinate(std::vector<TFPoint>& points, int code, double v) {
  if (code < 20) {
    points.push_back(TFPoint{v, 0, 0});
  } else if (!points.empty()) {
    (code < 30 ? points.back().Y : points.back().Z) = v;
  }
}

// Walks the "1070 code, value" pairs of extended data.
template <class F>
void ForEachDimPair(const TsgCADExtendedData* x, F&& f) {
  if (!x) return;
  for (int i = 0; i + 1 < x->Count(); ++i)
    if (x->Code(i) == 1070) {
      f(static_cast<int>(x->AsInt16(i)), i + 1);
      ++i;
    }
}

template <class T>
T& ModelAs(TdxfObject& o) {
  return static_cast<T&>(*o.Model);
}

class TdxfInsert : public TdxfEntity {
 public:
  TdxfInsert() : TdxfInsert(std::make_unique<TsgDXFInsert>()) {}
  explicit TdxfInsert(std::unique_ptr<TsgDXFInsert> model) {
    SetModel(std::move(model));
    Reals[1] = Reals[2] = Reals[3] = 1;
  }
  void Apply(TdxfLoader& l) override {
    const std::int32_t columns = Ints[10], rows = Ints[11];
    if (Model->EntityKind() == ekInsert && !dynamic_cast<TsgCADMInsert*>(Model) &&
        ((columns > 0 && rows > 1) || (columns > 1 && rows > 0))) {
      auto m = std::make_unique<TsgCADMInsert>();
      m->SetColumnCount(columns);
      m->SetRowCount(rows);
      m->ColSpacing = Reals[4];
      m->RowSpacing = Reals[5];
      SetModel(std::move(m));
    }
    TdxfEntity::Apply(l);
    auto& ins = ModelAs<TsgDXFInsert>(*this);
    SetBlock(l, ins, TrimDxfValue(Texts[2]));
    ins.Point = Points[0];
    ins.PScale = TFPoint{Reals[1], Reals[2], Reals[3]};
    ins.SetAngle(Reals[10]);
  }

 protected:
  static void SetBlock(TdxfLoader& l, TsgDXFInsert& ins, std::string_view name) {
    if (TsgDXFBlock* b = l.Conv.FindBlock(name)) ins.SetBlock(b);
    else if (!name.empty()) ins.SetBlockName(name);
  }
};

}  // namespace kestrane

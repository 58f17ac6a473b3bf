// OLE frames (OLE2FRAME): an embedded OLE object carried as its bytes, placed by two corners.
#pragma once

#include <cstdint>
#include <vector>

#include "model/core/entity.h"

namespace kestrane {

class TsgDXFOle2Frame : public TsgDXFPenLine {
 public:
  TsgEntityKind EntityKind() const override { return ekOle2Frame; }

  // Point is the upper-left corner.
  TFPoint Point1;                  // lower-right corner
  std::vector<std::uint8_t> OleData;  // the structured-storage document, unchanged
  std::uint8_t OleObjectType = 2;  // 1 link, 2 embedded, 3 static
  std::uint8_t SpaceIndicator = 1; // DXF 72 (tile mode as the file gives it)
  std::int32_t OleVersion = 2;     // DXF 70
  // The byte at offset 120 of a description block read from a file, 0 when none.
  std::uint8_t DescriptionByte = 0;

  void GetBox(TFRect& box) const override {
    box = TFRect{};
    box.Add(Point);
    box.Add(Point1);
  }
  // Files without OLE frames get the frame's rectangle as a closed polyline.
  bool CanBuildChildGroup() const override { return true; }
  bool BuildChildGroup(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override {
    TsgDXFPenLine::AssignEntity(source);
    if (auto* f = dynamic_cast<const TsgDXFOle2Frame*>(&source); f && f != this) {
      Point = f->Point;
      Point1 = f->Point1;
      OleData = f->OleData;
      OleObjectType = f->OleObjectType;
      SpaceIndicator = f->SpaceIndicator;
      OleVersion = f->OleVersion;
      DescriptionByte = f->DescriptionByte;
    }
  }
};

}  // namespace kestrane

// Multiline styles (MLINESTYLE): the parallel elements a multiline draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/objects/dictionary.h"

namespace kestrane {

class TsgDXFLineType;

struct TsgMLineStyleElement {
  double Offset = 0;  // DXF 49
  TsgColorCAD Color;  // DXF 62 / 420
  TsgDXFLineType* LineType = nullptr;
  std::string LineTypeName;  // DXF 6, kept until the linetype is found
};

class TsgMLineStyle : public TsgDXFDictionaryItem {
 public:
  // Flags (DXF 70).
  static constexpr std::int32_t kFillOn = 1;
  static constexpr std::int32_t kShowMiters = 2;

  TsgColorCAD Color;  // fill colour, DXF 62
  std::string Description;  // DXF 3
  double StartAngle = 90;   // DXF 51, degrees
  double EndAngle = 90;     // DXF 52, degrees
  std::vector<TsgMLineStyleElement> Elements;

  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;
};

}  // namespace kestrane

// Multilines (MLINE): a run of vertices drawn as the parallel elements of a multiline style.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/entities/insert_entities.h"

namespace kestrane {

class TsgMLineStyle;

class TsgMVertex {
 public:
  TFPoint Point;           // DXF 11
  TFPoint Direction;       // DXF 12, the segment direction
  TFPoint MiterDirection;  // DXF 13
  // Per style element: the element's parameters (DXF 41) and its area fill
  // parameters (DXF 42), each list in file order.
  struct Element {
    std::vector<double> Params;
    std::vector<double> FillParams;
  };
  std::vector<Element> Elements;
};

// A multiline; as an insert it refers to an anonymous block of its drawn lines.
class TsgCADMLine : public TsgDXFInsert {
 public:
  // Justification (DXF 70).
  static constexpr std::int32_t kTop = 0;
  static constexpr std::int32_t kZero = 1;
  static constexpr std::int32_t kBottom = 2;

  TsgEntityKind EntityKind() const override { return ekMLine; }

  // Point is the start point (DXF 10).
  double Scale = 1;                  // DXF 40
  std::int32_t Justification = kZero;  // DXF 70
  std::int32_t MLineFlags = 1;       // DXF 71: 1 has vertices, 2 closed, 4 no start caps, 8 no end caps
  TsgMLineStyle* Style = nullptr;    // DXF 340 or by the name in DXF 2
  std::string StyleName = "STANDARD";
  THandle StyleHandle = 0;
  std::vector<TsgMVertex> Vertices;

  bool Closed() const { return (MLineFlags & 2) != 0; }
  void GetBox(TFRect& box) const override;
  // Files without multilines get each element as a polyline (or, where the
  // element is broken, a line per piece) and the style's square caps as lines.
  bool CanBuildChildGroup() const override { return true; }
  bool BuildChildGroup(TsgDXFConverter& conv) override;
  // Finds the style by handle or name when none is linked.
  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;
};

}  // namespace kestrane

// What a loaded drawing holds, counted for reports: entities per DXF type
// name in model space, paper spaces and other blocks; layers, blocks, layouts.
#pragma once

#include <map>
#include <string>

#include "model/core/cad_image.h"

namespace kestrane {

struct TDrawingSummary {
  using TCounts = std::map<std::string, int>;  // DXF type name -> entities
  TCounts ModelEntities;
  TCounts PaperEntities;  // all paper space layouts together
  TCounts BlockEntities;  // all blocks that are not layouts together
  int Layers = 0;
  int Blocks = 0;  // blocks that are not layouts
  int Layouts = 0;
};

TDrawingSummary SummarizeDrawing(const TsgCADImage& image);

}  // namespace kestrane

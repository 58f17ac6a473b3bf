// What a loaded drawing holds, counted for reports: entities per DXF type
// name in model space, paper spaces and other blocks; layers, blocks, layouts;
// and the header variables the drawing keeps.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// The value of a header variable as reports show it: texts in UTF-8 (code
// pages, versions and arrow blocks by name), colours as the model keeps them,
// line weights in millimetres; std::monostate for an arrow that is not set.
using THeaderValue = std::variant<std::monostate, bool, std::int32_t, double, std::string, TFPoint, TsgColorCAD>;

struct THeaderVariable {
  std::string_view Name;  // DXF name, "$CECOLOR"
  THeaderValue Value;
};

// Every header variable the drawing database keeps, in the order of its record.
std::vector<THeaderVariable> HeaderVariables(const TsgHeadVarStruct& header);

// The header variables of a load: after a load that succeeded, and after one
// that failed once the reader had read the file's header; none otherwise.
std::optional<std::vector<THeaderVariable>> LoadedHeader(const TsgCADImage& image, bool loaded);

}  // namespace kestrane

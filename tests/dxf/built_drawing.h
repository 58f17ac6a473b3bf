// Drawings built in code for the writer tests, and what their DXF output holds.
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/write/cad_to_dxf.h"
#include "dxf/read/dxf_image.h"
#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/entities/point_entities.h"

namespace kestrane {

// A drawing built in code, completed the way a reader completes its load.
struct BuiltDrawing {
  TsgCADdxfImage image;
  TsgDXFConverter& conv = image.Converter();

  BuiltDrawing() {
    conv.SetLoading(true);
    conv.SetLoading(false);
  }
  template <typename T>
  T& Add(TsgDXFBlock* block = nullptr) {
    auto item = std::make_unique<T>();
    T& ref = *item;
    if (!block) block = conv.ModelSpaceBlock();
    block->AddEntity(std::move(item));
    TsgDXFConverter::Complete(ref, conv);
    return ref;
  }
  TsgDXFLine& AddLine(TFPoint a, TFPoint b, THandle handle = 0) {
    TsgDXFLine& line = Add<TsgDXFLine>();
    if (handle) line.SetHandle(handle);
    line.Point = a;
    line.Point1 = b;
    return line;
  }
  std::string Save(TsgCADFileVersion version) {
    TsgCADtoDXF writer(image);
    writer.SetVersion(version);
    std::ostringstream out;
    writer.SaveToStream(out, "drawing.dxf");
    warnings = writer.Warnings();
    return out.str();
  }
  std::vector<std::string> warnings;
};

// How many entities of each type the ENTITIES section holds (vertices and
// sequence ends included).
inline std::map<std::string, int> EntityTypes(const std::string& dxf) {
  std::map<std::string, int> types;
  const std::string start = "  2\r\nENTITIES\r\n";
  const std::size_t begin = dxf.find(start);
  if (begin == std::string::npos) return types;
  const std::size_t end = dxf.find("  0\r\nENDSEC\r\n", begin);
  std::istringstream in(dxf.substr(begin + start.size(), end - begin - start.size()));
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (code.find_first_not_of(" \r") != std::string::npos && std::stoi(code) == 0) {
      if (!value.empty() && value.back() == '\r') value.pop_back();
      ++types[value];
    }
  }
  return types;
}

}  // namespace kestrane

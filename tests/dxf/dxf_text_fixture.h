// Small DXF files written in a test as "code", "value" pairs, and a drawing saved
// as one DXF version.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>

#include "dxf/read/dxf_image.h"
#include "dxf/write/cad_to_dxf.h"

namespace kestrane {

// Pairs written as "code", "value", ... with LF line ends.
inline std::string Pairs(std::initializer_list<std::string> lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// A file of the given version with `body` in its ENTITIES section.
inline std::string EntitiesFile(const std::string& version, const std::string& body) {
  return Pairs({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", version, "0", "ENDSEC",
                "0", "SECTION", "2", "ENTITIES"}) +
         body + Pairs({"0", "ENDSEC", "0", "EOF"});
}

inline std::string SaveAsDxf(TsgCADImage& image, TsgCADFileVersion version) {
  TsgCADtoDXF writer(image);
  writer.SetVersion(version);
  std::ostringstream out;
  writer.SaveToStream(out, "fixture.dxf");
  return out.str();
}

}  // namespace kestrane

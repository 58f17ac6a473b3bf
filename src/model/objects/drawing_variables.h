// Named drawing variables kept as objects: dictionary variables and the raster and wipe-out display settings.
#pragma once

#include <cstdint>
#include <string>

#include "model/objects/dictionary.h"

namespace kestrane {

// A named variable of the variable dictionary (DICTIONARYVAR); the value is text.
class TsgDXFDictionaryVar : public TsgDXFDictionary {
 public:
  std::string DictValue;    // DXF 1
  std::int32_t SchemaNumber = 0;  // DXF 280
};

// WIPEOUTVARIABLES. The frame setting is the value both file formats store:
// 1 shows the frames of wipe-outs, 0 hides them.
class TsgCADWipeoutVariables : public TsgDXFDictionaryItem {
 public:
  TsgCADWipeoutVariables() { SetName("WIPEOUTVARIABLES"); }
  std::uint8_t DisplayFrame = 1;
  bool FramesShown() const { return DisplayFrame != 0; }
};

// RASTERVARIABLES: the frame setting and the other raster display values.
class TsgCADRasterVariables : public TsgCADWipeoutVariables {
 public:
  TsgCADRasterVariables() { SetName("RASTERVARIABLES"); }
  std::uint8_t DisplayQuality = 1;  // 1 high, 0 draft
  std::uint8_t Units = 0;           // 0 none, 1 mm, 2 cm, 3 m, 4 km, 5 in, 6 ft, 7 yd, 8 mi
  std::int32_t ClassVersion = 0;
};

}  // namespace kestrane

// Text form of the drawing version held in the header.
#include "model/core/header_vars.h"

namespace kestrane {

std::string VersionToText(TsgCADFileVersion version) {
  static constexpr const char* kDigits[kVersionCount] = {"04", "06", "07", "09", "13", "14",
                                                         "15", "18", "21", "24", "27", "32"};
  return std::string("AC10") + (version < kVersionCount ? kDigits[version] : "15");
}

}  // namespace kestrane

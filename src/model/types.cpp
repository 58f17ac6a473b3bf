// Names of the drawing format versions.
#include "model/types.h"

namespace kestrane {

const char* VersionName(TsgCADFileVersion v) {
  static constexpr const char* kNames[kVersionCount] = {
      "acR09", "acR10", "acR11", "acR12", "acR13", "acR14",
      "acR2000", "acR2004", "acR2007", "acR2010", "acR2013"};
  return v < kVersionCount ? kNames[v] : "unknown";
}

}  // namespace kestrane

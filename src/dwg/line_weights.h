// The line-weight index of DWG files (entities and $CELWEIGHT) and the weight it stands for.
#pragma once

#include <array>

#include "model/core/types.h"

namespace kestrane {

// Hundredths of a millimetre for indexes 0 to 23.
inline constexpr std::array<int, 24> kDwgLineWeights = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                                        53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// The weight in millimetres: 24 to 29 and from 32 on by layer, 30 by block, 31 the default.
inline double DwgLineWeight(unsigned index) {
  if (index < kDwgLineWeights.size()) return LineWeightFromHundredths(kDwgLineWeights[index]);
  if (index == 30) return fLineWeightByBlock;
  if (index == 31) return fLineWeightDefault;
  return fLineWeightByLayer;
}

}  // namespace kestrane

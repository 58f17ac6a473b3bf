// The standard arrow blocks: geometry in arrow units, tip at the origin along +X.
#include "model/arrow_blocks.h"

namespace kestrane {

TsgDXFBlock* ObtainArrowBlock(TsgDXFConverter&, TsgDimArrowType) {
  // The geometry needs the line, solid, circle, arc and polyline entities.
  return nullptr;
}

}  // namespace kestrane

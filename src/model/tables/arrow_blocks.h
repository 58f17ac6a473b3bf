// The standard arrow blocks that dimension styles refer to.
#pragma once

#include "model/tables/table_records.h"

namespace kestrane {

class TsgDXFConverter;
class TsgDXFBlock;

// The block of a standard arrow, found in BLOCKS or created there with the
// arrow's geometry and completed. None for _USERARROW and unset codes.
TsgDXFBlock* ObtainArrowBlock(TsgDXFConverter& conv, TsgDimArrowType type);

}  // namespace kestrane

// Draw order after a load: sort-entities tables, else model space by Z.
#include "model/converter.h"

namespace kestrane {

void TsgDXFConverter::ApplyDrawOrder() {
  // Filled in with the sort-entities table class.
}

}  // namespace kestrane

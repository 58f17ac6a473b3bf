// Section containers report their children to the database.
#include "model/core/section.h"

#include "model/core/converter.h"

namespace kestrane {

void TsgDXFSection::Notify(TsgDXFEntity* child, TsgNotifyAction action) {
  TsgDXFTable::Notify(child, action);
  if (TsgDXFConverter* conv = Converter()) conv->SectionChildChanged(*this, *child, action);
}

}  // namespace kestrane

// The built-in languages' texts.
#pragma once

#include "app/locale.h"

namespace kestrane {

void FillEnglish(Tlocalestrings& strings);
void FillFrench(Tlocalestrings& strings);

}  // namespace kestrane

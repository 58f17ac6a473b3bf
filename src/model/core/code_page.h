// Names of Windows code pages: the DXF $DWGCODEPAGE names and the converter names of the platform.
#pragma once

#include <string>
#include <string_view>

namespace kestrane {

// The code page number of a $DWGCODEPAGE name, case ignored: "ANSI_1251" gives
// 1251, "dos866" 866, "ISO8859-5" 28595, "BIG5" 950; names it does not know
// (such as "UTF-8") give 0.
int CodePageFromName(std::string_view name);

// The $DWGCODEPAGE name of a code page; 0 stands for our ANSI code page setting.
std::string CodePageName(int codePage);

// The name under which iconv knows the code page, or an empty view when there
// is none (0 and negative numbers included).
std::string_view IconvCodePageName(int codePage);

}  // namespace kestrane

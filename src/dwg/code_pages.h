// DWG code-page numbers (DWGCODEPAGE of the file header, the code-page byte of
// extended-data texts) and the Windows code pages they stand for.
#pragma once

#include <array>
#include <cstdint>

namespace kestrane {

// Indexed by the DWG number; 0 where the number names no Windows code page.
inline constexpr std::array<std::int32_t, 61> kDwgCodePages = [] {
  std::array<std::int32_t, 61> t{};
  t[28] = 1250;  // ANSI_1250, Central Europe
  t[29] = 1251;  // ANSI_1251, Cyrillic
  t[30] = 1252;  // ANSI_1252, Western Europe
  t[32] = 1253;  // ANSI_1253, Greek
  t[33] = 1254;  // ANSI_1254, Turkish
  t[34] = 1255;  // ANSI_1255, Hebrew
  t[35] = 1256;  // ANSI_1256, Arabic
  t[36] = 1257;  // ANSI_1257, Baltic
  t[37] = 874;   // ANSI_874, Thai
  t[38] = 932;   // ANSI_932, Japanese
  t[39] = 936;   // ANSI_936, Simplified Chinese
  t[40] = 949;   // ANSI_949, Korean
  t[41] = 950;   // ANSI_950, Traditional Chinese
  t[44] = 1258;  // ANSI_1258, Vietnamese
  return t;
}();

// The Windows code page of a DWG code-page number; 0 for numbers outside the table.
inline std::int32_t DwgCodePage(int dwgNumber) {
  return dwgNumber >= 0 && dwgNumber < static_cast<int>(kDwgCodePages.size())
             ? kDwgCodePages[static_cast<size_t>(dwgNumber)]
             : 0;
}

}  // namespace kestrane

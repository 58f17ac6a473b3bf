// The drawing's header variables kept by the model, with their defaults.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/core/types.h"

namespace kestrane {

// Dimension variables shared by the header and every dimension style.
struct TsgDimStyle {
  bool DimAlt = false;
  double DimAltF = 1;
  std::string DimAPost;
  double DimAsz = 0.18;
  bool DimSah = false;
  std::uint8_t DimBlk = 0;  // arrow codes (TsgDimArrowType)
  std::uint8_t DimBlk1 = 0;
  std::uint8_t DimBlk2 = 0;
  std::uint8_t DimLdrBlk = 0;
  double DimCen = 0.09;
  TsgColorCAD DimClrD = ColorFromIndex(clByBlock);
  TsgColorCAD DimClrE = ColorFromIndex(clByBlock);
  TsgColorCAD DimClrT = ColorFromIndex(clByBlock);
  bool DimSD1 = false;
  bool DimSD2 = false;
  bool DimSE1 = false;
  bool DimSE2 = false;
  std::int32_t DimDec = 4;
  double DimExe = 0.18;
  double DimExo = 0.0625;
  double DimGap = 0.0625;
  double DimLFac = 1;
  double DimLwD = fLineWeightByLayer;
  double DimLwE = fLineWeightByLayer;
  std::string DimPost;
  double DimScale = 1;
  std::int32_t DimTad = 0;
  bool DimTih = true;
  std::int32_t DimTix = 0;
  bool DimToh = true;
  double DimTxt = 0.18;

  // Memberwise comparison that takes in each field declared here, including ones added later.
  // Doubles are compared exactly, so 0.18 and a value off by one rounding step count as different.
  friend bool operator==(const TsgDimStyle&, const TsgDimStyle&) = default;
};

struct TsgHeadVarStruct {
  TsgColorCAD CEColor = ColorFromIndex(clByLayer);
  std::string CLayer = "0";
  std::string CELType = "BYLAYER";
  double CELTScale = 1;
  double CELWeight = fLineWeightByLayer;
  std::int32_t CodePage = 0;  // Windows code page; 0 = our ANSI code page setting
  std::string DimStyle = "STANDARD";
  std::string DIMTXSTY = "STANDARD";
  // The dimension values themselves, held by value and starting at the TsgDimStyle defaults.
  // DimStyle above is only a name: setting it leaves these values as they are.
  TsgDimStyle DimProps;
  // Both corners start at the origin, so the default extents are a box of zero size, not an
  // inverted "empty" one. Growing them point by point without a reset would keep the origin
  // inside.
  TFPoint EXTMIN{0, 0, 0};
  TFPoint ExtMax{0, 0, 0};
  std::string TextStyle = "STANDARD";
  double FILLETRAD = 0.5;
  std::int32_t InsUnits = 4;
  double LTScale = 1;
  std::int32_t Measurement = 0;
  std::int32_t PDMODE = 0;
  double PDSIZE = 0;
  double TextSize = 0.18;
  std::int32_t TileMode = 1;
  TFPoint UCSORG{0, 0, 0};
  TFPoint UCSXDir{1, 0, 0};
  TFPoint UCSYDir{0, 1, 0};
  TsgCADFileVersion ACADVer = acR09;
  TFPoint InsBase{0, 0, 0};
  std::int32_t AttributeMode = 1;

  // Covers DimProps through its own operator==. Strings are compared with case, so "Standard"
  // differs from the default "STANDARD".
  friend bool operator==(const TsgHeadVarStruct&, const TsgHeadVarStruct&) = default;
};

// "AC10" and two digits (acR13 gives AC1013).
std::string VersionToText(TsgCADFileVersion version);

}  // namespace kestrane

// Value rules shared by every reader: versions, colours, line weights.
#include <gtest/gtest.h>

#include "model/core/converter.h"
#include "model/core/header_vars.h"
#include "model/core/types.h"

namespace kestrane {
namespace {

TEST(VersionFromText, MapsFileVersionTexts) {
  struct Case { const char* text; int result; TsgCADFileVersion want; };
  const Case kCases[] = {
      {"AC1015", vtOk, acR2000}, {"AC1009", vtOk, acR12},   {"AC1027", vtOk, acR2013},
      {"AC2.10", vtOk, acR09},   {"AC1004", vtOk, acR09},   {"AC1012", vtOk, acR13},
      {"AC1014", vtOk, acR14},   {"AC1032", vtUnknown, acR10}, {"AC1", vtNoVersion, acR10},
      {"AC1000", vtTooOld, acR10}, {"AC2.99", vtTooOld, acR10}, {"XY1015", vtNoVersion, acR10},
  };
  TsgDXFConverter conv;
  for (const Case& c : kCases) {
    TsgCADFileVersion v = acR10;  // sentinel: failures leave it untouched
    EXPECT_EQ(conv.VersionFromText(c.text, v), c.result) << c.text;
    EXPECT_EQ(v, c.want) << c.text;
  }
}

TEST(VersionToText, GivesAc10AndTwoDigits) {
  EXPECT_EQ(VersionToText(acR2000), "AC1015");
  EXPECT_EQ(VersionToText(acR13), "AC1013");
  EXPECT_EQ(VersionToText(acR2013), "AC1027");
}

TEST(Colors, TrueColorIsStoredRedInTheLowByte) {
  const TsgColorCAD c = ColorFromTrueColor(0xFF8000);  // red 255, green 128, blue 0
  EXPECT_EQ(c.Kind, TsgColorCAD::ckTrue);
  EXPECT_EQ(c.Value, 33023);
  EXPECT_EQ(TrueColorToRGB(c), 0xFF8000u);
}

TEST(LineWeights, HundredthsBecomeMillimetresAndSpecialsStay) {
  EXPECT_DOUBLE_EQ(LineWeightFromHundredths(25), 0.25);
  EXPECT_DOUBLE_EQ(LineWeightFromHundredths(0), 0);
  for (double special : {-1.0, -2.0, -3.0}) EXPECT_EQ(LineWeightFromHundredths(special), special);
  EXPECT_EQ(LineWeightToHundredths(0.25), 25);
  EXPECT_EQ(LineWeightToHundredths(-3), -3);
}

}  // namespace
}  // namespace kestrane

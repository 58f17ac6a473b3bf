// Value rules shared by every reader: versions, colours, line weights.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "model/core/converter.h"
#include "model/entities/hatch.h"
#include "model/entities/insert_entities.h"
#include "model/entities/point_entities.h"
#include "model/entities/text_entities.h"
#include "model/entities/viewport.h"
#include "model/core/header_vars.h"
#include "model/core/types.h"

namespace kestrane {
namespace {

TEST(VersionFromText, MapsFileVersionTexts) {
  struct Case { const char* text; int result; TsgCADFileVersion want; };
  const Case kCases[] = {
      {"AC1015", vtOk, acR2000}, {"AC1009", vtOk, acR12},   {"AC1027", vtOk, acR2013},
      {"AC2.10", vtOk, acR09},   {"AC1004", vtOk, acR09},   {"AC1012", vtOk, acR13},
      {"AC1014", vtOk, acR14},   {"AC1032", vtOk, acR2018}, {"AC1099", vtUnknown, acR10}, {"AC1", vtNoVersion, acR10},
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

TEST(Colors, IndexForFilesThatNeedOne) {
  struct Case { TsgColorCAD color; int want; };
  const Case cases[] = {
      {ColorFromIndex(183), 183},
      {ColorFromIndex(clByBlock), clByBlock},
      {ColorFromTrueColor(0x123456, 183), 183},  // the index given beside the true colour
      {ColorFromTrueColor(0xFF0000), 1},
      {ColorFromTrueColor(0xA50000), 12},        // past the first nine colours
      {ColorFromTrueColor(0x343434), 250},       // the greys at the end
      {ColorFromTrueColor(0x7F3F00), 34},
      {ColorFromTrueColor(0xFEFEFE), 7},         // white before its grey twin 255
  };
  for (const Case& c : cases) EXPECT_EQ(NearestColorIndex(c.color), c.want) << c.color.Value;
  EXPECT_EQ(PaletteRGB(8), 0x808080u);
  EXPECT_EQ(PaletteRGB(256), 0u);
}

TEST(LineWeights, EveryEntityLayerKeepsZeroAndTheSpecialValues) {
  const std::unique_ptr<TsgDXFEntity> items[] = {
      std::make_unique<TsgDXFPoint>(), std::make_unique<TsgDXFText>(),
      std::make_unique<TsgDXFShape>(), std::make_unique<TsgDXFViewport>(),
      std::make_unique<TsgDXFLine>(), std::make_unique<TsgDXFInsert>(),
      std::make_unique<TsgCADHatch>()};
  for (const auto& e : items) {
    EXPECT_EQ(e->LineWeight(), fLineWeightByLayer) << e->DxfTypeName();
    for (double w : {0.0, -2.0, -3.0, 0.25, 2.11}) {
      e->SetLineWeight(w);
      EXPECT_DOUBLE_EQ(e->LineWeight(), w) << e->DxfTypeName();
    }
  }
}

TEST(LineWeights, HundredthsBecomeMillimetresAndSpecialsStay) {
  EXPECT_DOUBLE_EQ(LineWeightFromHundredths(25), 0.25);
  EXPECT_DOUBLE_EQ(LineWeightFromHundredths(0), 0);
  for (double special : {-1.0, -2.0, -3.0}) EXPECT_EQ(LineWeightFromHundredths(special), special);
  EXPECT_EQ(LineWeightToHundredths(0.25), 25);
  EXPECT_EQ(LineWeightToHundredths(-3), -3);
}

TEST(Boxes, BoundsAgreeWithFminAndFmax) {
  // Zero signs and NaN decide which of two equal values a box keeps, and
  // printed extents show the sign: the inline bounds answer as the C library
  // does (called through a pointer, so that the compiler cannot fold or
  // reorder the call).
  double (*volatile fmin)(double, double) = std::fmin;
  double (*volatile fmax)(double, double) = std::fmax;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {0.0, -0.0, 1.5, -1.5, inf, -inf, nan, 1e300, -1e300, 5e-324};
  auto same = [](double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
  };
  for (double a : values)
    for (double b : values) {
      EXPECT_TRUE(same(TFRect::Lower(a, b), fmin(a, b))) << a << " " << b;
      EXPECT_TRUE(same(TFRect::Higher(a, b), fmax(a, b))) << a << " " << b;
    }
}

}  // namespace
}  // namespace kestrane

// DXF 2018 output: the 2013 output with the version text of 2018.
#include <gtest/gtest.h>

#include <string>

#include "built_drawing.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/text_entities.h"

namespace kestrane {
namespace {

// A drawing of several kinds written as 2018 and as 2013: the files differ
// in $ACADVER only.
TEST(DxfWriterR2018, Is2013OutputWithItsVersionText) {
  BuiltDrawing d;
  d.AddLine({1, 2.5, 0}, {3, 4, 0});
  d.Add<TsgDXFText>().SetText("note", 0);
  d.Add<TsgDXFMText>().TextValue = "two\\Plines";
  const std::string r2018 = d.Save(acR2018), r2013 = d.Save(acR2013);
  const std::string v2013 = "$ACADVER\r\n  1\r\nAC1027\r\n", v2018 = "$ACADVER\r\n  1\r\nAC1032\r\n";
  const size_t at = r2018.find(v2018);
  ASSERT_NE(at, std::string::npos);
  std::string expected = r2013;
  ASSERT_EQ(expected.find(v2013), at);
  expected.replace(at, v2013.size(), v2018);
  EXPECT_EQ(r2018, expected);
}

}  // namespace
}  // namespace kestrane

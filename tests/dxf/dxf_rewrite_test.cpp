// Writing our own 2013 output again changes nothing but handle values.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/write/cad_to_dxf.h"
#include "dxf/read/dxf_image.h"

namespace kestrane {
namespace {

// Loads a sample drawing, writes it as 2013 DXF, loads that text again and writes it a second
// time, then compares the two outputs line by line. Both must have the same number of lines, and a
// line may differ only if it is a value that is hexadecimal in both. The first output serves as
// the input of the second load, so the test covers reading and writing together.
std::string Write2013(TsgCADdxfImage& image) {
  TsgCADtoDXF writer(image);
  writer.SetVersion(acR2013);
  std::ostringstream out;
  writer.SaveToStream(out, "rewrite.dxf");
  return out.str();
}

// Splits at line feeds only, so a carriage return stays at the end of its line; IsHex drops it
// before looking at the digits.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool IsHex(const std::string& s) {
  std::string t = s;
  if (!t.empty() && t.back() == '\r') t.pop_back();
  if (t.empty()) return false;
  for (char c : t)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

TEST(DxfRewrite, OwnOutputWrittenAgainDiffersOnlyInHandles) {
  TsgCADdxfImage first;
  first.LoadFromFile(std::string(KESTRANE_SOURCE_DIR) + "/examples/floor_plan_2000.dxf");
  const std::string a = Write2013(first);
  TsgCADdxfImage second;
  second.LoadFromStream(a);
  const std::string b = Write2013(second);
  const std::vector<std::string> la = Lines(a), lb = Lines(b);
  // The loop below indexes both lists with one counter, so unequal lengths must stop the test
  // here.
  ASSERT_EQ(la.size(), lb.size());
  for (size_t i = 0; i < la.size(); ++i) {
    if (la[i] == lb[i]) continue;
    // Values only (odd lines), both hexadecimal handles, after the same group code.
    ASSERT_EQ(i % 2, 1u) << "line " << i + 1 << ": " << la[i] << " / " << lb[i];
    EXPECT_TRUE(IsHex(la[i]) && IsHex(lb[i])) << "line " << i + 1 << ": " << la[i] << " / " << lb[i];
  }
}

}  // namespace
}  // namespace kestrane

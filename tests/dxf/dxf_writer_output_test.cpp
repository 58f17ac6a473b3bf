// Tests of the DXF output buffer, the number form against the library's correctly rounded digits, and the set of written handles.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/write/dxf_writer_output.h"
#include "model/export/written_handles.h"
#include "model/core/model_error.h"
#include "model/entities/point_entities.h"

namespace kestrane {
namespace {

// The DXF general form built from the library's 15-digit scientific text.
std::string ReferenceReal(double value) {
  if (value == 0) return "0";
  char sci[40];
  const auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
  const std::string s(sci, r.ptr);
  const std::size_t e = s.find('e');
  std::string sign, digits;
  for (std::size_t i = 0; i < e; ++i) {
    if (s[i] == '-') sign = "-";
    else if (s[i] != '.') digits.push_back(s[i]);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::stoi(s.substr(e + 1));
  const int before = exponent + 1;
  const int n = static_cast<int>(digits.size());
  if (before >= -3 && before <= 15) {
    if (before <= 0) return sign + "0." + std::string(static_cast<std::size_t>(-before), '0') + digits;
    if (before >= n) return sign + digits + std::string(static_cast<std::size_t>(before - n), '0');
    return sign + digits.substr(0, static_cast<std::size_t>(before)) + "." +
           digits.substr(static_cast<std::size_t>(before));
  }
  std::string out = sign + digits.substr(0, 1);
  if (n > 1) out += "." + digits.substr(1);
  return out + "E" + std::to_string(exponent);
}

TEST(DxfWriterOutput, RealsMatchTheCorrectlyRoundedForm) {
  std::vector<double> values = {
      123456789012345.5,  123456789012344.5,  // exact ties: to the even digit
      12345678901234.25,  0.1234567890123455, 9.999999999999999e2, 9.9999999999999995e-5,
      1e-5,               1e15,               4503599627370495.5, 4503599627370496.0,
      9007199254740993.0, 1e-6,               0.00009999999999999999, 1e300,
      5e-324,             std::numeric_limits<double>::max(), std::numeric_limits<double>::min()};
  // Every power of ten in the plain range and its neighbours.
  for (int k = -8; k <= 17; ++k) {
    const double p = std::pow(10.0, k);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300)}) values.push_back(v);
  }
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> exponent(-12, 20);
  std::uniform_int_distribution<std::int64_t> whole(-2000000, 2000000);
  for (int i = 0; i < 100000; ++i) {
    values.push_back(std::pow(10.0, exponent(random)));                 // any digits
    values.push_back(static_cast<double>(whole(random)) / 64);           // binary fractions
    values.push_back(static_cast<double>(whole(random)) / 1000);         // few decimals
    values.push_back(static_cast<double>(whole(random)) * 1.234567890123);
    // Six decimals and their neighbours, the last ones a step off the decimal.
    const double micro = static_cast<double>(whole(random) * 499) / 1e6;
    for (double v : {micro, std::nextafter(micro, 0.0), std::nextafter(micro, 1e300)}) values.push_back(v);
  }
  for (const double v : values) {
    for (const double signed_value : {v, -v}) {
      std::string out;
      ASSERT_TRUE(AppendDxfReal(out, signed_value));
      ASSERT_EQ(out, ReferenceReal(signed_value)) << std::hexfloat << signed_value;
    }
  }
}

TEST(DxfWriterOutput, CodeLinesLongTextsAndPatches) {
  std::ostringstream raw;
  const std::string big(TDxfOutput::kBufferSize + 12345, 'x');
  {
    TDxfOutput out(raw);
    for (int code : {0, 9, 10, 999, 1071, 1072, 5000, -1, -12345})
      out.Code(code);
    const std::uint64_t early = out.Position();
    out.Raw("AAAA");
    out.Raw(big);  // crosses the buffer: the early text is flushed before it is patched
    const std::uint64_t late = out.Position();
    out.Raw("BBBB");
    out.Patch(early, "1234");
    out.Patch(late, "5678");
    out.EndLine();
  }
  const std::string want = "  0\r\n  9\r\n 10\r\n999\r\n1071\r\n1072\r\n5000\r\n -1\r\n-12345\r\n";
  const std::string text = raw.str();
  ASSERT_EQ(text.size(), want.size() + 8 + big.size() + 2);
  EXPECT_EQ(text.substr(0, want.size()), want);
  EXPECT_EQ(text.substr(want.size(), 4), "1234");
  EXPECT_EQ(text.substr(text.size() - 6), "5678\r\n");
  EXPECT_EQ(text.find_first_not_of('x', want.size() + 4), text.size() - 6);
}

// Full buffers are written while the next one fills: many of them arrive in
// order, and a stream that fails is reported by a later write or the flush.
TEST(DxfWriterOutput, BuffersArriveInOrderAndFailuresSurface) {
  std::ostringstream raw;
  std::string want;
  {
    TDxfOutput out(raw);
    for (int i = 0; want.size() < 5 * TDxfOutput::kBufferSize; ++i) {
      const std::string line = std::to_string(i) + "\r\n";
      out.Raw(line);
      want += line;
    }
    out.Patch(0, "9");
    want[0] = '9';
    out.Flush();
    EXPECT_EQ(raw.str(), want) << "all bytes are in the stream after Flush";
  }
  EXPECT_EQ(raw.str(), want);

  // A stream that takes nothing.
  std::ostream broken(nullptr);
  TDxfOutput out(broken);
  const std::string big(TDxfOutput::kBufferSize, 'x');
  EXPECT_THROW(
      {
        out.Raw(big);
        out.Raw(big);
        out.Flush();
      },
      EsgError);
}

// Handles in the page array, far above it, and taken with no object: a second
// claimant always gets the first one's object back, the first one itself.
TEST(DxfWriterOutput, WrittenHandlesKeepTheirFirstObject) {
  TsgDXFLine a, b;
  TWrittenHandles handles;
  const THandle kHandles[] = {0x7FFFFFFFFFFFFFFF, 1, 0x1FF, 0x200, 70000, 0x10000000, 5000};
  bool claimed = false;
  for (THandle h : kHandles) {
    EXPECT_EQ(handles.Claim(h, &a, claimed), &a) << h;
    EXPECT_TRUE(claimed) << h;
  }
  for (THandle h : kHandles) {
    EXPECT_TRUE(handles.Contains(h)) << h;
    EXPECT_EQ(handles.Claim(h, &b, claimed), &a) << h;
    EXPECT_FALSE(claimed) << h;
    EXPECT_EQ(handles.Claim(h, &a, claimed), &a) << h;
    EXPECT_FALSE(handles.Contains(h + 2)) << h;
  }
  EXPECT_EQ(handles.Claim(9, nullptr, claimed), nullptr);
  EXPECT_TRUE(handles.Contains(9));
  EXPECT_EQ(handles.Claim(9, &b, claimed), nullptr);
  EXPECT_FALSE(claimed);
  handles.Clear();
  EXPECT_FALSE(handles.Contains(1));
  EXPECT_FALSE(handles.Contains(0x7FFFFFFFFFFFFFFF));
}

}  // namespace
}  // namespace kestrane

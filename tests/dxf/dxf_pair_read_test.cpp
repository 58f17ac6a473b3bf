// The DXF group-code stream: line ends, number rules, handles, binary pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "dxf/read/dxf_binary_reader.h"
#include "dxf/read/dxf_pair_reader.h"
#include "model/core/model_error.h"

namespace kestrane {
namespace {

// Feeds short texts and byte strings to the two pair readers and checks the code, the value and
// the warnings they give. Next moves to a pair, and the getters then interpret the value of that
// same pair, so each check belongs to the Next before it. In text, a malformed number or code is
// read as 0 with a warning and the reader stays in step with the lines. In binary data, an illegal
// code or a pair cut short throws EsgError, as nothing marks where the next pair would start.
TEST(DxfPairRead, LineEndsReadAlike) {
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    const std::string e = eol;
    // Two empty lines are planted here. The one after LINE stands where a group code is due and is
    // skipped without a warning; the one after code 1 stands where a value is due and counts as
    // that value.
    const std::string text = "  0" + e + "LINE" + e + e + " 10" + e + "1.5" + e + "  1" + e + e + "  0" + e + "EOF" + e;
    TdxfReader r(text);
    r.Next();
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.GetString(), "LINE");
    r.Next();
    EXPECT_EQ(r.Code, 10);
    EXPECT_DOUBLE_EQ(r.GetFloat(), 1.5);
    r.Next();
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.GetString(), "") << "an empty value line is an empty text";
    r.Next();
    EXPECT_TRUE(r.IsEndOfData());
    EXPECT_TRUE(r.Warnings.empty());
  }
}

TEST(DxfPairRead, NumberRules) {
  struct Case {
    const char* value;
    double want;
    bool warns;
  };
  // A comma serves as the decimal point, so "-,25" is -0.25, and a trailing blank or a leading
  // plus is accepted. Trailing letters, "nan", a value too large for a double and an empty line
  // each give 0 and one warning.
  const Case cases[] = {{"1.5e2", 150, false}, {"-,25", -0.25, false}, {"1.5 ", 1.5, false},
                        {"+2", 2, false},      {"1.5x", 0, true},      {"nan", 0, true},
                        {"1e999", 0, true},    {"", 0, true}};
  for (const Case& c : cases) {
    const std::string text = "10\n" + std::string(c.value) + "\n20\n7\n";
    TdxfReader r(text);
    r.Next();
    EXPECT_DOUBLE_EQ(r.GetFloat(), c.want) << c.value;
    r.Next();
    EXPECT_EQ(r.Code, 20) << "stays in step after " << c.value;
    EXPECT_DOUBLE_EQ(r.GetFloat(), 7);
    EXPECT_EQ(r.Warnings.size(), c.warns ? 1u : 0u) << c.value;
  }
}

// Plain decimals take a short path; it must give the very double the general
// conversion gives, and leave every other spelling to the general rules.
TEST(DxfPairRead, PlainDecimalsReadExactly) {
  // The yardstick for the readers: the comma becomes a point and std::from_chars does the rest.
  // from_chars takes no leading plus, so texts with one cannot be added to the list below.
  auto general = [](std::string s) {
    std::replace(s.begin(), s.end(), ',', '.');
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
  };
  // Some entries sit at limits of the double. 9007199254740992 is 2^53 and the integer after it
  // has no double of its own, so it must round. The two long fractions have 22 and 23 decimals,
  // and 10^22 is the largest power of ten a double holds exactly.
  std::vector<std::string> texts = {
      "0.1", "-0", "5.", ".5", "1,5", "1234.567890", "-0.000001", "9007199254740992",
      "9007199254740993", "0.1234567890123456789012", "0.12345678901234567890123",
      "123456789012345678", "1.7976931348623157", "00000000000000000001.5", "2.2250738585072014",
      // Around the widths read sixteen bytes at a time: eight digits on each
      // side of the point and fifteen in all.
      "12345678.1234567", "1234567.12345678", "12345678.12345678", "123456789.5", "0.123456789",
      "99999999.9999999", "12345678", "123456789012345", "1234567890123456", "0.00000000"};
  char buf[64];
  // x runs from about -555 to 555. Near the middle x / 7 gets so small that %.16g switches to an
  // exponent: i = 1500 gives x = 0.00015 and a text ending in e-05, which is not a plain decimal.
  for (int i = 0; i < 3000; ++i) {
    const double x = (i - 1500) * 0.3701 + i * 1e-7;
    texts.emplace_back(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf, "%.6f", x)));
    texts.emplace_back(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf, "%.16g", x / 7)));
  }
  for (const std::string& t : texts) {
    // Starting at 1 keeps an output that was never written from passing as a zero.
    double v = 1;
    ASSERT_TRUE(ParseDxfFloat(t, v)) << t;
    // Comparing bits is stricter than ==, which holds -0 and 0 equal; the text "-0" has to keep
    // its sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(general(t))) << t;
    // The stream parses value lines while it looks for their end: near the
    // end of the data, and with more lines after it.
    for (const std::string& line : {"10\n" + t + "\n", " 10\r\n" + t + "\r\n" + std::string(40, '\n')}) {
      TdxfReader r(line);
      r.Next();
      EXPECT_EQ(std::bit_cast<std::uint64_t>(r.GetFloat()), std::bit_cast<std::uint64_t>(general(t))) << t;
      // Reading the number must leave the text of the value as it was in the file.
      EXPECT_EQ(r.GetString(), t);
      EXPECT_TRUE(r.Warnings.empty()) << t;
    }
  }
  struct Code {
    const char* text;
    int want;
    bool warns;
  };
  // Codes must fit a signed 16-bit integer: 32767 and -32768 are read, one step further gives 0
  // and a warning. Blanks around the digits are accepted, but a blank between them, as in "1 0",
  // is not.
  const Code codes[] = {{"  10", 10, false},   {"-5", -5, false},      {"0010", 10, false},
                        {"32767", 32767, false}, {"-32768", -32768, false}, {"32768", 0, true},
                        {"-32769", 0, true},   {"1000000", 0, true},   {" 10 ", 10, false},
                        {"+3", 3, false},      {"1x", 0, true},        {"-", 0, true},
                        {"330", 330, false},   {"  0", 0, false},      {"1 0", 0, true},
                        {" 1 ", 1, false},     {"-10", -10, false},    {" -1", -1, false},
                        {"0 1", 0, true},      {"1001", 1001, false}};
  for (const Code& c : codes) {
    const std::string text = std::string(c.text) + "\n0\n";  // the reader parses it in place
    TdxfReader r(text);
    r.Next();
    EXPECT_EQ(r.Code, c.want) << c.text;
    EXPECT_EQ(r.Warnings.size(), c.warns ? 1u : 0u) << c.text;
  }
}

TEST(DxfPairRead, IntegersHandlesAndTextFallbacks) {
  // The same text "12abc" stands under a number group and a text group. Under 70 it is an error
  // worth a warning, while under 1 GetFloat takes the leading 12 and GetInteger gives 0.
  TdxfReader r("70\n    12abc\n1\n12abc\n5\n1A2B\n5\n1G\n90\n4294967295\n");
  r.Next();
  EXPECT_EQ(r.GetInteger(), 0);
  ASSERT_EQ(r.Warnings.size(), 1u);
  // Lines count from 1 and the number is that of the value line, not of its code. The value is
  // quoted with its leading blanks.
  EXPECT_EQ(r.Warnings[0], "line 2: group 70 value '    12abc' is not a number, read as 0");
  r.Next();
  EXPECT_DOUBLE_EQ(r.GetFloat(), 12) << "a text value gives its leading number";
  EXPECT_EQ(r.GetInteger(), 0);
  r.Next();
  EXPECT_EQ(r.GetHandle(), 0x1A2Bu);
  r.Next();
  // G is not a hexadecimal digit, so the whole handle is 0 rather than the leading 1.
  EXPECT_EQ(r.GetHandle(), 0u);
  r.Next();
  EXPECT_EQ(static_cast<std::uint32_t>(r.GetInteger()), 0xFFFFFFFFu) << "unsigned 32-bit values keep their bits";
}

// Integer and handle values at the edges of the forms the stream parses in
// place, and just past them, where the general rules decide.
TEST(DxfPairRead, IntegerAndHandleEdges) {
  struct Case {
    const char* pair;
    std::uint64_t want;
    bool warns;
  };
  // Integers are taken from -2147483648 up to 4294967295, the signed and unsigned 32-bit ranges
  // together; one past either end gives 0 and a warning. Handles may have 16 hexadecimal digits,
  // which fill 64 bits, and a 17th makes the value 0.
  const Case cases[] = {{"90\n4294967295", 0xFFFFFFFFu, false},
                        {"90\n4294967296", 0, true},
                        {"90\n-2147483648", 0x80000000u, false},
                        {"90\n-2147483649", 0, true},
                        {"70\n     -12", static_cast<std::uint32_t>(-12), false},
                        {"70\n0000000000012", 12, false},
                        {"70\n12 ", 12, false},
                        {"70\n\t12", 12, false},
                        {"5\nABCDEF0123456789", 0xABCDEF0123456789u, false},
                        {"5\nabcdef", 0xABCDEFu, false},
                        {"5\n1ABCDEF0123456789", 0, true},
                        {"5\n 1F ", 0x1Fu, false},
                        {"5\n1F\r\n", 0x1Fu, false}};
  for (const Case& c : cases) {
    const std::string text = std::string(c.pair) + "\n0\nEOF\n";
    TdxfReader r(text);
    r.Next();
    // The cast to 32 bits lets one unsigned field hold both kinds of result: -12 is compared as
    // 0xFFFFFFF4, not sign-extended to 64 bits.
    const std::uint64_t got = r.Code == 5 ? r.GetHandle() : static_cast<std::uint32_t>(r.GetInteger());
    EXPECT_EQ(got, c.want) << c.pair;
    EXPECT_EQ(r.Warnings.size(), c.warns ? 1u : 0u) << c.pair;
    r.Next();
    EXPECT_TRUE(r.IsEndOfData()) << c.pair;
  }
}

TEST(DxfPairRead, EndOfData) {
  TdxfReader eofSpace("0\nEOF \n");
  eofSpace.Next();
  EXPECT_FALSE(eofSpace.IsEndOfData()) << "\"EOF \" is not the end marker";
  eofSpace.Next();
  EXPECT_TRUE(eofSpace.IsEndOfData());

  // The last value has no line end and still counts. After it the reader supplies a pair of its
  // own, 0 with SEQEND, and further Next calls stay on it.
  TdxfReader noEof("0\nLINE\n8\n0");
  noEof.Next();
  noEof.Next();
  EXPECT_EQ(noEof.GetString(), "0");
  noEof.Next();
  EXPECT_TRUE(noEof.AtEnd());
  EXPECT_EQ(noEof.Code, 0);
  EXPECT_EQ(noEof.GetString(), "SEQEND");
  noEof.Next();
  EXPECT_TRUE(noEof.AtEnd()) << "the end pair stays";
}

std::string Sentinel() { return std::string(kBinaryDxfSentinel); }

// The width of group codes shows in the two bytes after the sentinel. Two zeros are a two-byte
// code 0; a zero followed by "S" is a one-byte code 0 with its text already begun. The explicit
// lengths keep the zero bytes, at which a plain literal would end.
TEST(DxfPairRead, BinaryDetection) {
  int width = 0;
  EXPECT_TRUE(IsBinaryDXF(Sentinel() + std::string("\0\0", 2), width));
  EXPECT_EQ(width, 2);
  EXPECT_TRUE(IsBinaryDXF(Sentinel() + std::string("\0S", 2), width));
  EXPECT_EQ(width, 1);
  EXPECT_FALSE(IsBinaryDXF(Sentinel().substr(0, 21), width)) << "too short: read as ASCII";
  EXPECT_FALSE(IsBinaryDXF("  0\nSECTION\n", width));
  // Line-end conversion damage: CR LF became LF.
  EXPECT_THROW(IsBinaryDXF(std::string("AutoCAD Binary DXF\n\x1a\0\0\0", 23), width), EsgError);
}

TEST(DxfPairRead, BinaryPairs) {
  std::string d;
  // Writes the code low byte first, so 310 (0x0136) becomes 36 01.
  auto code2 = [&](int c) { d += static_cast<char>(c & 0xFF); d += static_cast<char>(c >> 8); };
  code2(0); d += std::string("LINE\0", 5);
  code2(10); double x = 2.5; d.append(reinterpret_cast<const char*>(&x), 8);
  // FE FF is 0xFFFE, which is -2 as a signed 16-bit value.
  code2(70); d += std::string("\xFE\xFF", 2);
  // The first byte, 3, is the length of the chunk; the three bytes after it come back as
  // hexadecimal text.
  code2(310); d += std::string("\x03\x01\xAB\xFF", 4);
  code2(5); d += std::string("1F\0", 3);
  TdxfBinReader r(d, 2);
  r.Next();
  EXPECT_EQ(r.GetString(), "LINE");
  r.Next();
  EXPECT_DOUBLE_EQ(r.GetFloat(), 2.5);
  r.Next();
  EXPECT_EQ(r.GetInteger(), -2);
  r.Next();
  EXPECT_EQ(r.GetString(), "01ABFF");
  r.Next();
  EXPECT_EQ(r.GetHandle(), 0x1Fu);
  // Data that stops between two pairs is a normal end, even without an EOF pair.
  r.Next();
  EXPECT_TRUE(r.IsEndOfData());

  // One-byte codes: 255 escapes an extended data code.
  const std::string ext("\xFF\xE8\x03" "ACAD\0", 8);
  // After the FF the code takes two bytes, low byte first: E8 03 is 0x03E8, or 1000. The literal
  // is split after \x03 because the "A" of "ACAD" would otherwise be taken as another hexadecimal
  // digit.
  TdxfBinReader one(ext, 1);
  one.Next();
  EXPECT_EQ(one.Code, 1000);
  EXPECT_EQ(one.GetString(), "ACAD");
}

TEST(DxfPairRead, BinaryErrors) {
  struct Case {
    std::string data;
    const char* message;
  };
  // The position is hexadecimal and counts the sentinel, although the data here lacks it: 0x16 is
  // 22, the first byte after it. It names the start of the failing pair, not the place where the
  // bytes ran out. E7 03 is code 999.
  const Case cases[] = {{std::string("\xE7\x03", 2), "Illegal group code 999 at 00000016"},
                        {std::string("\x0A\x00\x01\x02", 4), "Data ends inside group 10 at 00000016"},
                        {std::string("\x00\x00LIN", 5), "Data ends inside group 0 at 00000016"}};
  for (const Case& c : cases) {
    TdxfBinReader r(c.data, 2);
    try {
      r.Next();
      ADD_FAILURE() << c.message;
    } catch (const EsgError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace kestrane

// The DXF group-code stream: line ends, number rules, handles, binary pairs.
#include <gtest/gtest.h>

#include <string>

#include "dxf/dxf_binary_reader.h"
#include "dxf/dxf_pair_reader.h"
#include "model/model_error.h"

namespace kestrane {
namespace {

TEST(DxfPairRead, LineEndsReadAlike) {
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    const std::string e = eol;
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

TEST(DxfPairRead, IntegersHandlesAndTextFallbacks) {
  TdxfReader r("70\n    12abc\n1\n12abc\n5\n1A2B\n5\n1G\n90\n4294967295\n");
  r.Next();
  EXPECT_EQ(r.GetInteger(), 0);
  ASSERT_EQ(r.Warnings.size(), 1u);
  EXPECT_EQ(r.Warnings[0], "line 2: group 70 value '    12abc' is not a number, read as 0");
  r.Next();
  EXPECT_DOUBLE_EQ(r.GetFloat(), 12) << "a text value gives its leading number";
  EXPECT_EQ(r.GetInteger(), 0);
  r.Next();
  EXPECT_EQ(r.GetHandle(), 0x1A2Bu);
  r.Next();
  EXPECT_EQ(r.GetHandle(), 0u);
  r.Next();
  EXPECT_EQ(static_cast<std::uint32_t>(r.GetInteger()), 0xFFFFFFFFu) << "unsigned 32-bit values keep their bits";
}

TEST(DxfPairRead, EndOfData) {
  TdxfReader eofSpace("0\nEOF \n");
  eofSpace.Next();
  EXPECT_FALSE(eofSpace.IsEndOfData()) << "\"EOF \" is not the end marker";
  eofSpace.Next();
  EXPECT_TRUE(eofSpace.IsEndOfData());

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
  auto code2 = [&](int c) { d += static_cast<char>(c & 0xFF); d += static_cast<char>(c >> 8); };
  code2(0); d += std::string("LINE\0", 5);
  code2(10); double x = 2.5; d.append(reinterpret_cast<const char*>(&x), 8);
  code2(70); d += std::string("\xFE\xFF", 2);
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
  r.Next();
  EXPECT_TRUE(r.IsEndOfData());

  // One-byte codes: 255 escapes an extended data code.
  const std::string ext("\xFF\xE8\x03" "ACAD\0", 8);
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

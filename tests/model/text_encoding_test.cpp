// Tests of the code page names and the text conversions of model texts.
#include <gtest/gtest.h>

#include <string>

#include "model/core/code_page.h"
#include "model/core/text_encoding.h"

namespace kestrane {
namespace {

TEST(CodePageNames, FromName) {
  struct Case { const char* name; int want; };
  // Case is ignored, and the separator may be an underscore, a hyphen or absent. ISO 8859 parts
  // map to 28590 plus the part, so part 5 gives 28595. Zero means no code page was found, as for a
  // family name without its number.
  const Case cases[] = {
      {"ANSI_1251", 1251}, {"ansi_1252", 1252}, {"ANSI-932", 932}, {"ANSI1250", 1250},
      {"iso8859-5", 28595}, {"ISO_8859-1", 28591}, {"ISO8859", 0}, {"ISO8858-1", 0},
      {"dos866", 866}, {"DOS_437", 437}, {"UTF-8", 0}, {"GB2312", 936}, {"KSC5601", 949},
      {"BIG5", 950}, {"JOHAB", 1361}, {"ASCII", 20127}, {"UTF-16", 1200},
      {"MAC-ROMAN", 10000}, {"", 0}, {"ANSI_", 0}, {"nonsense", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CodePageFromName(c.name), c.want) << c.name;
}

TEST(CodePageNames, NameOfNumberRoundTrips) {
  // Zero stands for the current ANSI code page, so this holds only while that setting is at its
  // default of 1252.
  EXPECT_EQ(CodePageName(0), "ANSI_1252");
  struct Case { int number; const char* want; };
  // A number without a name of its own, such as 4711, is written behind ANSI_ and still reads
  // back. Zero is left out because it would come back as 1252.
  const Case cases[] = {{866, "DOS866"}, {1251, "ANSI_1251"}, {936, "GB2312"},
                        {28595, "ISO8859-5"}, {10000, "MAC-ROMAN"}, {4711, "ANSI_4711"}};
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageName(c.number), c.want) << c.number;
    EXPECT_EQ(CodePageFromName(CodePageName(c.number)), c.number) << c.number;
  }
}

TEST(TextEncoding, AnsiSettingIsOursNotTheLocale) {
  EXPECT_EQ(AnsiCodePage(), 1252);
  EXPECT_EQ(EffectiveCodePage(0), 1252);
  EXPECT_EQ(EffectiveCodePage(1200), 1252);  // no 8-bit converter: the ANSI code page
  // The setting is shared by the whole process. It must be put back below, or later tests that
  // count on 1252 would fail.
  SetAnsiCodePage(1251);
  EXPECT_EQ(CodePageName(0), "ANSI_1251");
  EXPECT_EQ(CodePageToUtf8("\xC6", 0), "\xD0\x96");  // Ж
  // Zero restores the default, and the same byte C6 then reads as another letter.
  SetAnsiCodePage(0);
  EXPECT_EQ(AnsiCodePage(), 1252);
  EXPECT_EQ(CodePageToUtf8("\xC6", 0), "\xC3\x86");  // Æ
}

TEST(TextEncoding, ModelTextToUtf8) {
  struct Case { const char* bytes; int codePage; const char* want; };
  // An escape needs exactly four hex digits after the plus sign; anything else stays as plain
  // text. Two surrogate escapes join into one character, while a lone one becomes U+FFFD.
  const Case cases[] = {
      {"plain", 1251, "plain"},
      {"\xCC\xE8\xF0", 1251, "\xD0\x9C\xD0\xB8\xD1\x80"},                    // Мир
      {"\x8C\xA8\xE0", 866, "\xD0\x9C\xD0\xB8\xD1\x80"},                     // Мир in DOS866
      {"a\\U+03B1b", 1252, "a\xCE\xB1" "b"},                                  // α by escape
      {"\\u+03b1", 1252, "\xCE\xB1"},                                         // lower case escape
      {"\\U+D83D\\U+DE00", 1252, "\xF0\x9F\x98\x80"},                         // surrogate pair
      {"\\U+D83D!", 1252, "\xEF\xBF\xBD!"},                                   // lone surrogate
      {"\\U+12G4 \\U+12", 1252, "\\U+12G4 \\U+12"},                           // not escapes
      {"\\U+0000", 1252, "\\U+0000"},                                         // no NUL inside
      {"\x81", 1252, "\xEF\xBF\xBD"},                                          // undefined byte
      // Shift-JIS: the trail byte 0x5C of 表 must not start an escape.
      {"\x95\x5CU+0041", 932, "\xE8\xA1\xA8U+0041"},
  };
  for (const Case& c : cases) EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.want) << c.bytes;
}

TEST(TextEncoding, Utf8ToModelText) {
  struct Case { const char* utf8; int codePage; const char* want; };
  // Characters the code page lacks become escapes. Those above U+FFFF need two, one for each
  // UTF-16 surrogate. Code page 65001 is UTF-8, so its text passes unchanged.
  const Case cases[] = {
      {"\xD0\x9C\xD0\xB8\xD1\x80", 1251, "\xCC\xE8\xF0"},
      {"\xD0\x9C\xD0\xB8\xD1\x80", 1252, "\\U+041C\\U+0438\\U+0440"},
      {"\xCE\xB1=\xE2\x82\xAC", 1252, "\\U+03B1=\x80"},  // α outside, € inside cp1252
      {"\xF0\x9F\x98\x80", 1252, "\\U+D83D\\U+DE00"},
      {"\xFF" "a", 1252, "\\U+FFFDa"},                   // malformed UTF-8
      {"\xE8\xA1\xA8", 932, "\x95\x5C"},
      {"\xE2\x88\x85", 65001, "\xE2\x88\x85"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codePage), c.want) << c.utf8;
}

TEST(TextEncoding, ReencodingBetweenCodePagesKeepsEveryCharacter) {
  // Code page 1251 has no alpha, so the source text already holds it as an escape.
  const std::string cp1251 = "\xCC\xE8\xF0 \\U+03B1";  // Мир α
  const std::string asLatin = ConvertCodePage(cp1251, 1251, 1252);
  EXPECT_EQ(asLatin, "\\U+041C\\U+0438\\U+0440 \\U+03B1");
  // On the way back the Cyrillic escapes turn into single bytes again, while alpha stays escaped,
  // which gives the exact starting text.
  EXPECT_EQ(ConvertCodePage(asLatin, 1252, 1251), cp1251);
  // Code page 1253 is the reverse case: it has alpha as byte E1 but no Cyrillic.
  EXPECT_EQ(ConvertCodePage(asLatin, 1252, 1253), "\\U+041C\\U+0438\\U+0440 \xE1");
}

TEST(TextEncoding, CanEncodeAndUtf16) {
  EXPECT_TRUE(CodePageCanEncode(1251, U'\u0416'));
  EXPECT_FALSE(CodePageCanEncode(1252, U'\u0416'));
  // Zero means the ANSI code page here too, and 1252 has the euro sign.
  EXPECT_TRUE(CodePageCanEncode(0, U'\u20AC'));
  // A surrogate is half of a UTF-16 pair and not a character, so no code page can encode it.
  EXPECT_FALSE(CodePageCanEncode(1252, 0xD800));
  EXPECT_EQ(Utf16ToCodePage(u"\u041C\u03B1", 1251), "\xCC\\U+03B1");
  EXPECT_EQ(CodePageToUtf16("\xCC\\U+03B1", 1251), u"\u041C\u03B1");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kestrane

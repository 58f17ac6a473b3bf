// Names of Windows code pages: the DXF $DWGCODEPAGE names and the converter names of the platform.
#include "model/core/code_page.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "model/core/text_encoding.h"

namespace kestrane {

namespace {

struct CodePageRow {
  int number;
  std::string_view dxfName;    // $DWGCODEPAGE text
  std::string_view iconvName;  // empty: no 8-bit converter for it
};

// Every code page that has a name of its own. Numbers missing here are named
// "ANSI_" and the number and converted as "CP" and the number.
constexpr std::array kCodePages{
    CodePageRow{437, "DOS437", "CP437"},
    CodePageRow{850, "DOS850", "CP850"},
    CodePageRow{852, "DOS852", "CP852"},
    CodePageRow{855, "DOS855", "CP855"},
    CodePageRow{857, "DOS857", "CP857"},
    CodePageRow{860, "DOS860", "CP860"},
    CodePageRow{861, "DOS861", "CP861"},
    CodePageRow{863, "DOS863", "CP863"},
    CodePageRow{864, "DOS864", "CP864"},
    CodePageRow{865, "DOS865", "CP865"},
    CodePageRow{866, "DOS866", "CP866"},
    CodePageRow{869, "DOS869", "CP869"},
    CodePageRow{874, "ANSI_874", "CP874"},
    CodePageRow{932, "ANSI_932", "CP932"},
    CodePageRow{936, "GB2312", "CP936"},
    CodePageRow{949, "KSC5601", "CP949"},
    CodePageRow{950, "BIG5", "CP950"},
    // UTF-16 cannot hold the 8-bit texts of the model; such drawings use the ANSI code page.
    CodePageRow{1200, "UTF-16", ""},
    CodePageRow{1250, "ANSI_1250", "CP1250"},
    CodePageRow{1251, "ANSI_1251", "CP1251"},
    CodePageRow{1252, "ANSI_1252", "CP1252"},
    CodePageRow{1253, "ANSI_1253", "CP1253"},
    CodePageRow{1254, "ANSI_1254", "CP1254"},
    CodePageRow{1255, "ANSI_1255", "CP1255"},
    CodePageRow{1256, "ANSI_1256", "CP1256"},
    CodePageRow{1257, "ANSI_1257", "CP1257"},
    CodePageRow{1258, "ANSI_1258", "CP1258"},
    CodePageRow{1259, "ANSI_1259", ""},
    CodePageRow{1361, "JOHAB", "JOHAB"},
    CodePageRow{10000, "MAC-ROMAN", "MACINTOSH"},
    CodePageRow{10007, "MAC-CYRILLIC", "MAC-CYRILLIC"},
    CodePageRow{20127, "ASCII", "ASCII"},
    CodePageRow{20866, "KOI8-R", "KOI8-R"},
    CodePageRow{21866, "KOI8-U", "KOI8-U"},
    CodePageRow{28591, "ISO8859-1", "ISO-8859-1"},
    CodePageRow{28592, "ISO8859-2", "ISO-8859-2"},
    CodePageRow{28593, "ISO8859-3", "ISO-8859-3"},
    CodePageRow{28594, "ISO8859-4", "ISO-8859-4"},
    CodePageRow{28595, "ISO8859-5", "ISO-8859-5"},
    CodePageRow{28596, "ISO8859-6", "ISO-8859-6"},
    CodePageRow{28597, "ISO8859-7", "ISO-8859-7"},
    CodePageRow{28598, "ISO8859-8", "ISO-8859-8"},
    CodePageRow{28599, "ISO8859-9", "ISO-8859-9"},
    CodePageRow{28603, "ISO8859-13", "ISO-8859-13"},
    CodePageRow{28605, "ISO8859-15", "ISO-8859-15"},
    CodePageRow{65001, "UTF-8", "UTF-8"},
};

const CodePageRow* FindRow(int number) {
  for (const CodePageRow& row : kCodePages)
    if (row.number == number) return &row;
  return nullptr;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Drops one "_" or "-" at the front.
std::string_view SkipSeparator(std::string_view s) {
  if (!s.empty() && (s.front() == '_' || s.front() == '-')) s.remove_prefix(1);
  return s;
}

// The decimal number at the front of `s` (0 when there is none); `s` is moved past it.
int TakeNumber(std::string_view& s) {
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc()) return 0;
  s.remove_prefix(static_cast<std::size_t>(end - s.data()));
  return value;
}

}  // namespace

int CodePageFromName(std::string_view name) {
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::string_view s = upper;
  for (std::string_view prefix : {std::string_view("ANSI"), std::string_view("DOS")}) {
    if (StartsWith(s, prefix)) {
      std::string_view rest = SkipSeparator(s.substr(prefix.size()));
      return TakeNumber(rest);
    }
  }
  if (StartsWith(s, "ISO")) {
    std::string_view rest = SkipSeparator(s.substr(3));
    if (TakeNumber(rest) != 8859 || rest.empty() || (rest.front() != '_' && rest.front() != '-'))
      return 0;
    rest.remove_prefix(1);
    const int part = TakeNumber(rest);
    return part > 0 ? 28590 + part : 0;
  }
  for (const CodePageRow& row : kCodePages)
    if (row.dxfName == s && !StartsWith(row.dxfName, "UTF-8")) return row.number;
  return 0;
}

std::string CodePageName(int codePage) {
  if (codePage == 0) codePage = AnsiCodePage();
  if (const CodePageRow* row = FindRow(codePage)) return std::string(row->dxfName);
  return "ANSI_" + std::to_string(codePage);
}

std::string_view IconvCodePageName(int codePage) {
  if (const CodePageRow* row = FindRow(codePage)) return row->iconvName;
  return {};
}

}  // namespace kestrane

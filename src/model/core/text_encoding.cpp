// Text conversions between the drawing's code page, UTF-8 and UTF-16, with "\U+XXXX" escapes.
#include "model/core/text_encoding.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "model/core/code_page.h"

namespace kestrane {

namespace {

constexpr int kDefaultAnsiCodePage = 1252;
constexpr int kUtf8CodePage = 65001;
constexpr char32_t kReplacement = 0xFFFD;

// Shared by all threads. Relaxed access is enough because the number stands alone and publishes no
// other data.
std::atomic<int> gAnsiCodePage{kDefaultAnsiCodePage};

// iconv converters per thread, one per code page and direction; a code page
// that iconv cannot open is remembered as such too.
class ConverterCache {
 public:
  ConverterCache() = default;
  // A copy would hold the same iconv descriptors, and both destructors would close them.
  ConverterCache(const ConverterCache&) = delete;
  ConverterCache& operator=(const ConverterCache&) = delete;
  ~ConverterCache() {
    for (const Entry& e : entries_)
      if (e.cd != Invalid()) iconv_close(e.cd);
  }

  // A converter from UTF-8 to the code page (toCodePage) or back; Invalid() when none.
  iconv_t Get(int codePage, bool toCodePage) {
    for (const Entry& e : entries_)
      if (e.codePage == codePage && e.toCodePage == toCodePage) return e.cd;
    iconv_t cd = Invalid();
    const std::string name(IconvCodePageName(codePage));
    if (!name.empty())
      cd = toCodePage ? iconv_open(name.c_str(), "UTF-8") : iconv_open("UTF-8", name.c_str());
    // A failed open is stored as well, so later texts in that code page find the Invalid() entry
    // instead of calling iconv_open again.
    entries_.push_back({codePage, toCodePage, cd});
    return cd;
  }

  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

 private:
  struct Entry {
    int codePage;
    bool toCodePage;
    iconv_t cd;
  };
  std::vector<Entry> entries_;
};

// An iconv descriptor carries conversion state and must not be used by two threads at once, so
// each thread has its own cache. It is destroyed at thread exit, so a descriptor from it must not
// be kept longer or handed to another thread.
ConverterCache& Converters() {
  thread_local ConverterCache cache;
  return cache;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The UTF-16 unit of a "\U+XXXX" escape at the front of `s`, or -1.
int EscapeAt(std::string_view s) {
  // All seven bytes must be present, so the fixed indexes below stay inside the view. The U may be
  // in either case.
  if (s.size() < 7 || s[0] != '\\' || (s[1] != 'U' && s[1] != 'u') || s[2] != '+') return -1;
  int value = 0;
  for (std::size_t i = 3; i < 7; ++i) {
    const int d = HexDigit(s[i]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  // "\U+00E9" gives 0xE9. The result lies in 0 to 0xFFFF and may be half of a surrogate pair,
  // which the caller has to join.
  return value;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = kReplacement;
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    // U+20AC, for example, splits into 2, 0x02 and 0x2C and is written as E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

// Decodes one character at `pos` and moves past it; malformed sequences
// (overlong forms, surrogates, truncation) give U+FFFD for one byte.
char32_t NextUtf8(std::string_view s, std::size_t& pos) {
  // The caller must make sure that pos is below s.size(). Every path moves pos by at least one
  // byte, so loops over a text end.
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len = 0;
  char32_t ch = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, ch = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, ch = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, ch = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (s.size() - pos < len) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    // Only the first byte is given up, so the byte that broke the sequence is decoded afresh: C3
    // 41 yields U+FFFD and then "A".
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    ch = (ch << 6) | (b & 0x3F);
  }
  // The minimum catches overlong forms: C0 AF decodes to 0x2F, which is below 0x80, so C0 is
  // rejected and AF is looked at on the next call.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += len;
  return ch;
}

// Lead bytes of the double-byte code pages: the byte after one belongs to the
// same character and may look like ASCII (a backslash in Shift-JIS, say).
bool IsLeadByte(int codePage, unsigned char b) {
  switch (codePage) {
    case 932:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
      return b >= 0x81 && b <= 0xFE;
    case 1361:
      return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    // UTF-8 belongs here too: its continuation bytes are 0x80 or above, so none can be mistaken
    // for a backslash.
    default:
      return false;
  }
}

// Runs iconv over the whole input, appending to `out`. An input sequence the
// converter rejects is skipped by one byte and reported through `onFailure`
// with the offset of that byte; returns false when any was skipped.
template <typename OnFailure>
bool RunIconv(iconv_t cd, std::string_view in, std::string& out, OnFailure onFailure) {
  // The converter comes from the cache and may still hold state from an earlier text, so it is put
  // back to its initial state first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  bool clean = true;
  char buffer[256];
  while (srcLeft > 0) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Output is kept before the result is examined, because iconv may have converted a good
    // stretch before it stopped at a full buffer or a bad sequence.
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (rc != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (a truncated sequence at the end): skip one byte.
    clean = false;
    onFailure(static_cast<std::size_t>(src - in.data()));
    ++src;
    --srcLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // A call without input writes whatever bytes a stateful encoding needs to return to its initial
  // state.
  char* dst = buffer;
  std::size_t dstLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buffer, static_cast<std::size_t>(dst - buffer));
  return clean;
}

// Appends the code page's bytes for one character; false when it has none.
bool EncodeChar(iconv_t cd, char32_t ch, std::string& out) {
  std::string utf8;
  AppendUtf8(utf8, ch);
  const std::size_t mark = out.size();
  if (RunIconv(cd, utf8, out, [](std::size_t) {})) return true;
  // A failed attempt may have left some bytes behind; cutting back to the mark lets the caller
  // append an escape as if nothing had been tried.
  out.resize(mark);
  return false;
}

void AppendBytesToUtf8(std::string& out, std::string_view run, int codePage) {
  if (run.empty()) return;
  if (codePage == kUtf8CodePage) {
    // Decoded and encoded again instead of copied, so that malformed bytes turn into U+FFFD and
    // the output is valid UTF-8.
    for (std::size_t pos = 0; pos < run.size();) AppendUtf8(out, NextUtf8(run, pos));
    return;
  }
  iconv_t cd = Converters().Get(codePage, false);
  if (cd == ConverterCache::Invalid()) {
    for (char c : run) AppendUtf8(out, static_cast<unsigned char>(c) < 0x80 ? c : kReplacement);
    return;
  }
  // The callback runs after the text before the bad byte has been appended, so each U+FFFD lands
  // in its proper place.
  RunIconv(cd, run, out, [&out](std::size_t) { AppendUtf8(out, kReplacement); });
}

}  // namespace

int AnsiCodePage() { return gAnsiCodePage.load(std::memory_order_relaxed); }

void SetAnsiCodePage(int codePage) {
  // An unavailable page selects 1252; the previous setting is not kept.
  gAnsiCodePage.store(CodePageIsAvailable(codePage) ? codePage : kDefaultAnsiCodePage,
                      std::memory_order_relaxed);
}

bool CodePageIsAvailable(int codePage) {
  if (codePage <= 0) return false;
  if (codePage == kUtf8CodePage) return true;
  // Tests the direction from UTF-8 to the page, and leaves that converter open in this thread's
  // cache for later use.
  return Converters().Get(codePage, true) != ConverterCache::Invalid();
}

int EffectiveCodePage(int codePage) {
  return CodePageIsAvailable(codePage) ? codePage : AnsiCodePage();
}

// A backslash counts as not plain because it may begin an escape. Callers copy plain text
// unchanged, which relies on the code pages agreeing with ASCII below 0x80.
bool IsPlainAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\\') return false;
  return true;
}

void AppendUnicodeEscape(std::string& out, char32_t ch) {
  if (ch > 0x10FFFF) ch = kReplacement;
  // Four digits hold one UTF-16 unit, so larger characters become two escapes: U+1F600 leaves
  // 0xF600 and is written "\U+D83D\U+DE00". Both halves are below 0x10000, so the recursion stops
  // there.
  if (ch >= 0x10000) {
    const char32_t v = ch - 0x10000;
    AppendUnicodeEscape(out, 0xD800 + (v >> 10));
    AppendUnicodeEscape(out, 0xDC00 + (v & 0x3FF));
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\U+";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(ch >> shift) & 0xF]);
}

bool CodePageCanEncode(int codePage, char32_t ch) {
  codePage = EffectiveCodePage(codePage);
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  if (ch < 0x80 || codePage == kUtf8CodePage) return true;
  iconv_t cd = Converters().Get(codePage, true);
  std::string bytes;
  return cd != ConverterCache::Invalid() && EncodeChar(cd, ch, bytes);
}

void AppendCodePageToUtf8(std::string& out, std::string_view bytes, int codePage) {
  if (IsPlainAscii(bytes)) {
    out.append(bytes);
    return;
  }
  codePage = EffectiveCodePage(codePage);
  // Runs of plain bytes are converted whole (double-byte characters stay
  // together); the escapes between them are decoded here.
  std::size_t runStart = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[pos]);
    if (IsLeadByte(codePage, b)) {
      // The second byte is stepped over unseen: in page 932 the pair 95 5C is one character, and
      // its 5C must not be taken for the start of an escape. A lead byte at the very end carries
      // pos one past the text, hence the std::min after the loop.
      pos += 2;
      continue;
    }
    const int unit = b == '\\' ? EscapeAt(bytes.substr(pos)) : -1;
    if (unit < 0) {
      ++pos;
      continue;
    }
    AppendBytesToUtf8(out, bytes.substr(runStart, pos - runStart), codePage);
    pos += 7;
    char32_t ch = static_cast<char32_t>(unit);
    if (ch >= 0xD800 && ch <= 0xDBFF) {
      // A high half is joined with an escape that follows directly: D83D and DE00 give 0x10000 +
      // 0xF400 + 0x200 = 0x1F600. If no low half follows, pos stays put and the next escape is
      // decoded by itself.
      const int low = EscapeAt(bytes.substr(pos));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        ch = 0x10000 + ((ch - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
        pos += 7;
      }
    }
    if (ch == 0) {
      out += "\\U+0000";  // a NUL would cut the text short in every consumer
    } else {
      AppendUtf8(out, ch);  // a lone surrogate becomes U+FFFD
    }
    runStart = pos;
  }
  AppendBytesToUtf8(out, bytes.substr(runStart, std::min(pos, bytes.size()) - runStart), codePage);
}

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
  std::string out;
  out.reserve(bytes.size());
  AppendCodePageToUtf8(out, bytes, codePage);
  return out;
}

void AppendUtf8ToCodePage(std::string& out, std::string_view utf8, int codePage) {
  if (IsPlainAscii(utf8)) {
    out.append(utf8);
    return;
  }
  codePage = EffectiveCodePage(codePage);
  if (codePage == kUtf8CodePage) {
    for (std::size_t pos = 0; pos < utf8.size();) AppendUtf8(out, NextUtf8(utf8, pos));
    return;
  }
  iconv_t cd = Converters().Get(codePage, true);
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[pos]);
    // ASCII, backslashes included, is copied as it is, so an escape already in the text, such as
    // "\U+0000", passes through unchanged.
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++pos;
      continue;
    }
    const char32_t ch = NextUtf8(utf8, pos);
    // What the page cannot hold is written as an escape, which AppendCodePageToUtf8 can read back.
    // U+FFFD takes this way without trying the converter.
    if (cd == ConverterCache::Invalid() || ch == kReplacement || !EncodeChar(cd, ch, out))
      AppendUnicodeEscape(out, ch);
  }
}

std::string Utf8ToCodePage(std::string_view utf8, int codePage) {
  std::string out;
  out.reserve(utf8.size());
  AppendUtf8ToCodePage(out, utf8, codePage);
  return out;
}

std::string ConvertCodePage(std::string_view bytes, int fromCodePage, int toCodePage) {
  // The effective pages are compared, so 0 equals the current ANSI setting. Equal pages return the
  // bytes untouched, with escapes not decoded and malformed bytes kept.
  if (IsPlainAscii(bytes) || EffectiveCodePage(fromCodePage) == EffectiveCodePage(toCodePage))
    return std::string(bytes);
  return Utf8ToCodePage(CodePageToUtf8(bytes, fromCodePage), toCodePage);
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t ch = utf16[i];
    // The bounds test comes before the look at the next unit, so a high surrogate at the end of
    // the text is not read past.
    if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      ch = 0x10000 + ((ch - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, ch);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t ch = NextUtf8(utf8, pos);
    // NextUtf8 returns no surrogates, so values below 0x10000 are complete units and larger ones
    // are split into a high and a low half.
    if (ch >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(ch));
    }
  }
  return out;
}

std::string Utf16ToCodePage(std::u16string_view utf16, int codePage) {
  return Utf8ToCodePage(Utf16ToUtf8(utf16), codePage);
}

// Going through CodePageToUtf8 means that "\U+XXXX" escapes in the bytes are decoded here as well.
std::u16string CodePageToUtf16(std::string_view bytes, int codePage) {
  return Utf8ToUtf16(CodePageToUtf8(bytes, codePage));
}

}  // namespace kestrane

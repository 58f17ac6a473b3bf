// ASCII DXF pair cursor and the number rules shared by both DXF forms.
#include "dxf/read/dxf_pair_reader.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrane {

namespace {

constexpr std::string_view kEndName = "SEQEND";

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, an optional sign and one decimal separator ('.' or ','), an
// optional exponent. Non-finite results are refused.
bool ParseFloatToken(std::string_view t, double& value) {
  if (t.empty()) return false;
  const char first = t[0];
  if (!IsDigit(first) && first != '-' && first != '+' && first != '.' && first != ',') return false;
  char buf[96];
  if (t.size() >= sizeof buf) return false;
  size_t n = 0;
  bool negative = false;
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c == ',') c = '.';
    // from_chars would take "inf", "nan" and hexadecimal forms: allow only decimal text.
    if (!IsDigit(c) && c != '.' && c != 'e' && c != 'E' && c != '-' && c != '+') return false;
    buf[n++] = c;
  }
  if (n == 0) return false;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(buf, buf + n, v, std::chars_format::general);
  if (ec != std::errc() || ptr != buf + n || !std::isfinite(v)) return false;
  value = negative ? -v : v;
  return true;
}

// Fast forms of the number rules for the spellings files almost always use;
// a false answer means "not this simple form", and the general rules decide.

// An optional sign and up to ten digits.
bool SimpleInteger(std::string_view t, std::int32_t& value) {
  size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) i = 1;
  const size_t digits = t.size() - i;
  if (digits == 0 || digits > 10) return false;
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (!IsDigit(t[i])) return false;
    v = v * 10 + (t[i] - '0');
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX)) return false;
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return true;
}

// Nearly every group code is written in three columns, right-aligned ("  0",
// " 10", "330") before its line end: those are read from one word.
bool ThreeColumnCode(const char* p, const char* end, std::int32_t& code) {
  if (end - p < 4) return false;
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  const unsigned b0 = w & 0xFF, b1 = (w >> 8) & 0xFF, b2 = (w >> 16) & 0xFF;
  const unsigned d0 = b0 - '0', d1 = b1 - '0', d2 = b2 - '0';
  const bool blank0 = b0 == ' ', blank1 = b1 == ' ';
  if (!IsLineEnd(static_cast<char>(w >> 24)) || d2 > 9) return false;
  if (!(d1 <= 9 || (blank1 && blank0)) || !(d0 <= 9 || blank0)) return false;
  code = static_cast<std::int32_t>((blank0 ? 0 : d0 * 100) + (blank1 ? 0 : d1 * 10) + d2);
  return true;
}

// Powers of ten that doubles hold exactly.
constexpr double kExactPowersOf10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t kPowersOf10[] = {1,         10,         100,         1000,      10000,
                                         100000,    1000000,    10000000,    100000000};

// The value of the `n` (1 to 8) decimal digits at `p`, eight bytes of which
// may be read. The digits are moved to the top of a little-endian word, zeros
// below them, and combined in pairs, fours and eights by three multiplications
// (the well-known eight-digit method; bytes past the digits leave the word in
// the shift, and a borrow from them only runs upwards, out of it too).
std::uint64_t EightDigits(const char* p, int n) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  w = (w - 0x3030303030303030u) << (8 * (8 - n));
  w = (w * 10) + (w >> 8);
  return (((w & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
          (((w >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
         32;
}

// An optional sign, digits and at most one decimal separator, no exponent.
// With at most 2^53 as the digits' integer and at most 22 decimals, the
// quotient of two exact doubles is the correctly rounded value (Clinger's
// fast path), the same double the general conversion gives.
bool SimpleFloat(std::string_view t, double& value) {
  size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) i = 1;
  std::uint64_t m = 0;
  int digits = 0, decimals = -1;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (IsDigit(c)) {
      if (++digits > 19) return false;
      m = m * 10 + static_cast<std::uint64_t>(c - '0');
      if (decimals >= 0) ++decimals;
    } else if ((c == '.' || c == ',') && decimals < 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  if (digits == 0 || m > (std::uint64_t{1} << 53) || decimals > 22) return false;
  const double v = static_cast<double>(m) / kExactPowersOf10[decimals < 0 ? 0 : decimals];
  value = negative ? -v : v;
  return true;
}

}  // namespace

std::string_view TrimDxfValue(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

bool ParseDxfInteger(std::string_view text, std::int32_t& value) {
  std::string_view t = TrimDxfValue(text);
  if (SimpleInteger(t, value)) return true;
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty() || t[0] == '+') return false;
  // 64-bit first: unsigned 32-bit values (colours, flags) keep their bits.
  std::int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || ptr != t.data() + t.size()) return false;
  if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX)) return false;
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return true;
}

bool ParseDxfFloat(std::string_view text, double& value) {
  const std::string_view t = TrimDxfValue(text);
  return SimpleFloat(t, value) || ParseFloatToken(t, value);
}

bool ParseDxfHandle(std::string_view text, THandle& value) {
  const std::string_view t = TrimDxfValue(text);
  if (t.empty()) return false;
  THandle v = 0;
  const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
  if (ec != std::errc() || ptr != t.data() + t.size()) return false;
  value = v;
  return true;
}

double LeadingDxfFloat(std::string_view text) {
  const std::string_view t = TrimDxfValue(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) ++i;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '-' || t[j] == '+')) ++j;
    if (j < t.size() && IsDigit(t[j])) {
      while (j < t.size() && IsDigit(t[j])) ++j;
      i = j;
    }
  }
  // Back off to the longest prefix that parses ("1e" -> "1", "-." -> none).
  for (; i > 0; --i) {
    double v = 0;
    if (ParseFloatToken(t.substr(0, i), v)) return v;
  }
  return 0;
}

// ---- TdxfReader

TdxfReader::TdxfReader(std::string_view data)
    : begin_(data.data()), end_(data.data() + data.size()), cur_(begin_), pairStart_(begin_) {}

TdxfReader::~TdxfReader() = default;

const char* TdxfReader::LineEnd(const char* p) const {
  // Eight bytes at a time: a byte equal to CR or LF becomes a zero byte of
  // x ^ CR or x ^ LF, and the lowest zero byte of a word is found exactly.
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  while (std::endian::native == std::endian::little && end_ - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t cr = word ^ (kOnes * '\r'), lf = word ^ (kOnes * '\n');
    const std::uint64_t hit = ((cr - kOnes) & ~cr & kHighs) | ((lf - kOnes) & ~lf & kHighs);
    if (hit) return p + std::countr_zero(hit) / 8;
    p += 8;
  }
  while (p < end_ && !IsLineEnd(*p)) ++p;
  return p;
}

// Skips a run of line ends, counting CR LF, LF and a lone CR as one line each.
const char* TdxfReader::SkipLineEnds(const char* p) {
  while (p < end_ && IsLineEnd(*p)) {
    if (*p == '\r' && p + 1 < end_ && p[1] == '\n') ++p;
    ++p;
    ++lines_;
  }
  return p;
}

void TdxfReader::SetEnd() {
  atEnd_ = true;
  Code = 0;
  value_ = kEndName;
  kind_ = TdxfValueKind::vkText;
  cur_ = end_;
}

void TdxfReader::Malformed(std::string_view what) {
  std::string w = "line " + std::to_string(valueLine_) + ": ";
  w += what;
  Warnings.push_back(std::move(w));
}

void TdxfReader::NextText() {
  pairStart_ = cur_;
  if (cur_ >= end_) {
    SetEnd();
    return;
  }
  // Group code line. The usual form, right-aligned digits and the line end,
  // is read in one pass; any other spelling goes through the general rules.
  const char* p = cur_;
  const char* le = p;
  std::int32_t code = 0;
  if (ThreeColumnCode(p, end_, code)) le = p + 3;
  else le = GeneralCode(p, code);
  Code = code;
  p = le;
  if (p < end_ && *p == '\r') ++p;
  if (p < end_ && *p == '\n') ++p;
  ++lines_;
  valueLine_ = lines_ + 1;
  if (p >= end_) {
    // The data ends after a group code: no value follows.
    cur_ = end_;
    value_ = {};
    atEnd_ = true;
    return;
  }
  // Value line. Numbers in their usual spelling are parsed in the pass that
  // finds the line end; anything else goes through the general rules below.
  kind_ = DxfValueKindOf(code);
  le = kind_ == TdxfValueKind::vkText ? LineEnd(p) : PlainNumber(p);
  if (le) {
    value_ = std::string_view(p, static_cast<size_t>(le - p));
    cur_ = SkipLineEnds(le);
    return;
  }
  GeneralValue(p, code);
}

// A group code line in any other spelling: leading spaces, a sign, up to six
// digits; then the general integer rules. Returns the line end.
const char* TdxfReader::GeneralCode(const char* p, std::int32_t& code) {
  const char* le = p;
  while (le < end_ && *le == ' ') ++le;
  const bool negative = le < end_ && *le == '-';
  if (negative) ++le;
  const char* const digits = le;
  code = 0;
  while (le < end_ && IsDigit(*le) && le - digits < 6) code = code * 10 + (*le++ - '0');
  if (le > digits && (le == end_ || IsLineEnd(*le)) && code <= 32767 + (negative ? 1 : 0)) {
    if (negative) code = -code;
    return le;
  }
  le = LineEnd(p);
  const int codeLine = lines_ + 1;
  const std::string_view codeText(p, static_cast<size_t>(le - p));
  if (!ParseDxfInteger(codeText, code) || code < -32768 || code > 32767) {
    valueLine_ = codeLine;
    Malformed("group code '" + std::string(TrimDxfValue(codeText)) + "' is not a number, read as 0");
    code = 0;
  }
  return le;
}

// A value line that is text, or a number in a spelling other than the plain
// one: the general rules, and a warning for what is not a number.
void TdxfReader::GeneralValue(const char* p, int code) {
  const char* const le = LineEnd(p);
  value_ = std::string_view(p, static_cast<size_t>(le - p));
  switch (kind_) {
    case TdxfValueKind::vkInteger:
      if (!ParseDxfInteger(value_, int_)) {
        int_ = 0;
        Malformed("group " + std::to_string(code) + " value '" + std::string(value_) +
                  "' is not a number, read as 0");
      }
      break;
    case TdxfValueKind::vkFloat:
      if (!ParseDxfFloat(value_, float_)) {
        float_ = 0;
        Malformed("group " + std::to_string(code) + " value '" + std::string(value_) +
                  "' is not a number, read as 0");
      }
      break;
    case TdxfValueKind::vkHandle:
      if (!ParseDxfHandle(value_, handle_)) {
        handle_ = 0;
        // An empty handle is the files' way of writing "none".
        if (!TrimDxfValue(value_).empty())
          Malformed("group " + std::to_string(code) + " value '" + std::string(value_) +
                    "' is not a handle, read as 0");
      }
      break;
    case TdxfValueKind::vkText:
      break;
  }
  // The pair stays readable when the data ends here; the next Next gives the end pair.
  cur_ = SkipLineEnds(le);
}

// The value of the kind at `p` when its line is an unpadded decimal real
// (sign, digits, one '.'), integer (leading spaces allowed) or handle, within
// the exact fast forms above; returns the line end, else null.
const char* TdxfReader::PlainNumber(const char* p) {
  const char* q = p;
  switch (kind_) {
    case TdxfValueKind::vkFloat: {
      const bool negative = q < end_ && *q == '-';
      if (negative) ++q;
#if defined(__SSE2__)
      // Most reals are a few digits, a point and a few decimals: the sixteen
      // bytes ahead are classed at once and the digits on each side of the
      // point converted without a branch per character.
      if (end_ - q >= 32) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
        const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
        const unsigned digits = static_cast<unsigned>(_mm_movemask_epi8(digit));
        const unsigned points =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
        const int length = std::countr_zero(~(digits | points));
        const unsigned pointsIn = points & ((1u << length) - 1);
        if (length < 16 && IsLineEnd(q[length]) && (pointsIn & (pointsIn - 1)) == 0) {
          const int whole = pointsIn ? std::countr_zero(pointsIn) : length;
          const int decimals = pointsIn ? length - whole - 1 : 0;
          if (whole <= 8 && decimals <= 8 && whole + decimals >= 1 && whole + decimals <= 15) {
            const std::uint64_t m =
                (whole ? EightDigits(q, whole) : 0) * kPowersOf10[decimals] +
                (decimals ? EightDigits(q + whole + 1, decimals) : 0);
            const double v = static_cast<double>(m) / kExactPowersOf10[decimals];
            float_ = negative ? -v : v;
            return q + length;
          }
        }
      }
#endif
      std::uint64_t m = 0;
      int digits = 0, decimals = -1;
      for (; q < end_; ++q) {
        const char c = *q;
        if (IsDigit(c)) {
          if (++digits > 19) return nullptr;
          m = m * 10 + static_cast<std::uint64_t>(c - '0');
          if (decimals >= 0) ++decimals;
        } else if (c == '.' && decimals < 0) {
          decimals = 0;
        } else {
          break;
        }
      }
      if ((q < end_ && !IsLineEnd(*q)) || digits == 0 || m > (std::uint64_t{1} << 53) || decimals > 22)
        return nullptr;
      const double v = static_cast<double>(m) / kExactPowersOf10[decimals < 0 ? 0 : decimals];
      float_ = negative ? -v : v;
      return q;
    }
    case TdxfValueKind::vkInteger: {
      while (q < end_ && *q == ' ') ++q;
      const bool negative = q < end_ && *q == '-';
      if (negative) ++q;
      const char* const first = q;
      std::int64_t v = 0;
      while (q < end_ && IsDigit(*q) && q - first < 10) v = v * 10 + (*q++ - '0');
      if (q == first || (q < end_ && !IsLineEnd(*q))) return nullptr;
      if (negative) v = -v;
      if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX)) return nullptr;
      int_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
      return q;
    }
    case TdxfValueKind::vkHandle: {
      THandle h = 0;
      for (; q < end_ && q - p < 16; ++q) {
        const char c = *q;
        unsigned d;
        if (IsDigit(c)) d = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else break;
        h = h << 4 | d;
      }
      if (q == p || (q < end_ && !IsLineEnd(*q))) return nullptr;
      handle_ = h;
      return q;
    }
    case TdxfValueKind::vkText:
      break;
  }
  return nullptr;
}

std::int32_t TdxfReader::OtherInteger() {
  if (kind_ == TdxfValueKind::vkInteger) return int_;
  std::int32_t v = 0;
  return ParseDxfInteger(value_, v) ? v : 0;
}

double TdxfReader::OtherFloat() {
  if (kind_ == TdxfValueKind::vkFloat) return float_;
  if (kind_ == TdxfValueKind::vkInteger) return int_;
  return LeadingDxfFloat(value_);
}

THandle TdxfReader::OtherHandle() {
  if (kind_ == TdxfValueKind::vkHandle) return handle_;
  THandle v = 0;
  return ParseDxfHandle(value_, v) ? v : 0;
}

bool TdxfReader::IsEndOfData() const { return atEnd_ || (Code == 0 && value_ == "EOF"); }

}  // namespace kestrane

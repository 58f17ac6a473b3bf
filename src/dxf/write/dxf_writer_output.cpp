// Buffered output of DXF text files: group code lines, the number form, handles, late patches.
#include "dxf/write/dxf_writer_output.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "model/core/model_error.h"

namespace kestrane {

namespace {

constexpr std::uint64_t kPow10[20] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL,
                                      10000000000000000000ULL};

// 1E-6 to 1E16 as doubles, index i for 10^(i - 6).
constexpr double kPow10Double[] = {1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4, 1e5,
                                   1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

// "00" to "99": two digits per step when printing the 15-digit significand.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The 15 significant digits of a positive finite value: `digits` gets them
// (trailing zeros dropped, at least one), the result is the decimal exponent
// of the first one. Rounded to nearest, ties to even, as printf rounds.
struct TDecimal {
  char digits[16];
  std::size_t count;
  int exponent;
};

// Values from 1E-5 to below 1E15 that are not integers above 2^52: value =
// m * 2^-s with s > 0, so value * 10^k (k = 14 - exponent, 0..19) is exact in
// 128 bits and rounds to the 15-digit significand without any library call.
bool ExactDecimal(double value, TDecimal& d) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>(bits >> 52) & 0x7FF;
  if (biased == 0) return false;  // subnormal
  const std::uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int shift = 1075 - biased;  // value = m / 2^shift
  if (shift <= 0 || shift > 90) return false;
  // log10(value) lies in [(52 - shift) * log10(2), (53 - shift) * log10(2)).
  int exponent = ((52 - shift) * 1233) >> 12;  // floor(x * log10(2)) for |x| < 1000
  // The value may hold one digit more than its binary exponent tells; a
  // comparison settles most cases before the first try (the tries below
  // still correct a wrong guess near the inexact negative powers).
  if (exponent >= -6 && exponent < 16 && value >= kPow10Double[exponent + 6 + 1]) ++exponent;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int k = 14 - exponent;
    if (k < 0 || k > 19) return false;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPow10[k];
    const auto whole = static_cast<std::uint64_t>(scaled >> shift);
    if (whole >= kPow10[15]) {
      ++exponent;
      continue;
    }
    if (whole < kPow10[14]) {
      --exponent;
      continue;
    }
    const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    std::uint64_t n = whole;
    if (rest > half || (rest == half && (whole & 1) != 0)) ++n;
    if (n == kPow10[15]) {
      n = kPow10[14];
      ++exponent;
    }
    // Trailing zeros go first, in steps of eight, four, two and one (at most
    // fourteen of them); then the digits left, two at a time from the last.
    std::size_t count = 15;
    if (n % 100000000 == 0) n /= 100000000, count -= 8;
    if (n % 10000 == 0) n /= 10000, count -= 4;
    if (n % 100 == 0) n /= 100, count -= 2;
    if (n % 10 == 0) n /= 10, count -= 1;
    char* at = d.digits + count;
    while (n >= 100) {
      const auto pair = static_cast<std::size_t>(n % 100) * 2;
      n /= 100;
      at -= 2;
      std::memcpy(at, &kDigitPairs[pair], 2);
    }
    if (n >= 10) {
      at -= 2;
      std::memcpy(at, &kDigitPairs[static_cast<std::size_t>(n) * 2], 2);
    } else {
      *--at = static_cast<char>('0' + n);
    }
    d.count = count;
    d.exponent = exponent;
    return true;
  }
  return false;
}

// Every other positive finite value, through the library's correctly rounded
// scientific form "d.dddddddddddddde+X".
void LibraryDecimal(double value, TDecimal& d) {
  char sci[40];
  const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
  const std::string_view s(sci, static_cast<std::size_t>(res.ptr - sci));
  const std::size_t e = s.find('e');
  std::size_t n = 0;
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] != '.') d.digits[n++] = s[i];
  while (n > 1 && d.digits[n - 1] == '0') --n;
  d.count = n;
  d.exponent = 0;
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), d.exponent);
}

}  // namespace

std::size_t FormatDxfReal(char* out, double value, bool& finite) {
  finite = std::isfinite(value);
  if (!finite || value == 0) {
    out[0] = '0';
    return 1;
  }
  char* p = out;
  if (value < 0) {
    *p++ = '-';
    value = -value;
  }
  // Integers below 2^53 print as they are: every one of them has at most 16
  // digits, and those of 15 or fewer are their own 15-digit rounding.
  if (value < 1e15 && value == static_cast<double>(static_cast<std::int64_t>(value))) {
    const auto r = std::to_chars(p, p + 16, static_cast<std::int64_t>(value));
    return static_cast<std::size_t>(r.ptr - out);
  }
  // Most reals of a drawing were typed with a few decimals. When the value
  // is the double nearest to n / 10^6 for an integer n below 10^15, that
  // decimal has at most 15 significant digits and lies closer to the value
  // than half a step of the 15-digit grid: it is the value's rounding, and
  // prints as it is (the product only proposes n; the quotient, correctly
  // rounded, confirms it).
  if (value >= 1e-4 && value < 1e9) {
    const auto n = static_cast<std::uint64_t>(value * 1e6 + 0.5);
    if (static_cast<double>(n) / 1e6 == value) {
      p = std::to_chars(p, p + 16, n / 1000000).ptr;
      if (std::uint64_t fraction = n % 1000000) {
        int digits = 6;
        while (fraction % 10 == 0) fraction /= 10, --digits;
        *p++ = '.';
        for (int i = digits - 1; i >= 0; --i) {
          p[i] = static_cast<char>('0' + fraction % 10);
          fraction /= 10;
        }
        p += digits;
      }
      return static_cast<std::size_t>(p - out);
    }
  }
  TDecimal d;
  if (!ExactDecimal(value, d)) LibraryDecimal(value, d);
  const std::size_t n = d.count;
  const int x = d.exponent + 1;  // digits before the decimal point
  if (x >= -3 && x <= 15) {
    if (x <= 0) {
      *p++ = '0';
      *p++ = '.';
      for (int i = 0; i < -x; ++i) *p++ = '0';
      std::memcpy(p, d.digits, n);
      p += n;
    } else if (static_cast<std::size_t>(x) >= n) {
      std::memcpy(p, d.digits, n);
      p += n;
      for (std::size_t i = n; i < static_cast<std::size_t>(x); ++i) *p++ = '0';
    } else {
      std::memcpy(p, d.digits, static_cast<std::size_t>(x));
      p += x;
      *p++ = '.';
      std::memcpy(p, d.digits + x, n - static_cast<std::size_t>(x));
      p += n - static_cast<std::size_t>(x);
    }
    return static_cast<std::size_t>(p - out);
  }
  *p++ = d.digits[0];
  if (n > 1) {
    *p++ = '.';
    std::memcpy(p, d.digits + 1, n - 1);
    p += n - 1;
  }
  *p++ = 'E';
  const auto r = std::to_chars(p, p + 6, d.exponent);
  return static_cast<std::size_t>(r.ptr - out);
}

bool AppendDxfReal(std::string& out, double value) {
  char text[kMaxDxfRealLength];
  bool finite = true;
  out.append(text, FormatDxfReal(text, value, finite));
  return finite;
}

std::size_t FormatDxfHandle(char* out, THandle handle) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char text[16];
  std::size_t pos = sizeof text;
  do {
    text[--pos] = kHex[handle & 15];
    handle >>= 4;
  } while (handle != 0);
  const std::size_t length = sizeof text - pos;
  std::memcpy(out, text + pos, length);
  return length;
}

void AppendDxfHandle(std::string& out, THandle handle) {
  char text[16];
  out.append(text, FormatDxfHandle(text, handle));
}

namespace {

// The code lines of the codes DXF uses (0 to 1071), each padded to 8 bytes so
// that one fixed-size copy writes any of them.
constexpr int kTabledCodes = 1072;
struct TCodeLine {
  char text[8];
  std::uint8_t length;
};
constexpr auto kCodeLines = [] {
  std::array<TCodeLine, kTabledCodes> lines{};
  for (int code = 0; code < kTabledCodes; ++code) {
    TCodeLine& line = lines[static_cast<std::size_t>(code)];
    char digits[4];
    int count = 0;
    int v = code;
    do {
      digits[count++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    std::size_t pos = 0;
    for (int i = count; i < 3; ++i) line.text[pos++] = ' ';
    while (count > 0) line.text[pos++] = digits[--count];
    line.text[pos++] = '\r';
    line.text[pos++] = '\n';
    line.length = static_cast<std::uint8_t>(pos);
  }
  return lines;
}();

}  // namespace

char* TDxfOutput::PutCode(char* at, int code) {
  if (code >= 0 && code < kTabledCodes) {
    const TCodeLine& line = kCodeLines[static_cast<std::size_t>(code)];
    std::memcpy(at, line.text, sizeof line.text);
    return at + line.length;
  }
  char text[12];
  const auto r = std::to_chars(text, text + sizeof text, code);
  for (auto i = r.ptr - text; i < 3; ++i) *at++ = ' ';
  std::memcpy(at, text, static_cast<std::size_t>(r.ptr - text));
  at += r.ptr - text;
  *at++ = '\r';
  *at++ = '\n';
  return at;
}

TDxfOutput::TDxfOutput(std::ostream& stream)
    : stream_(stream), buffer_(kBufferSize + kMaxReserve), start_(stream.tellp()) {}

TDxfOutput::~TDxfOutput() {
  try {
    Flush();
  } catch (...) {
    // Destruction during unwinding: the first error is the one reported.
  }
  try {
    Wait();
  } catch (...) {
  }
}

void TDxfOutput::Raw(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ >= kBufferSize) HandOn();
    const std::size_t room = kBufferSize - used_;
    const std::size_t part = bytes.size() < room ? bytes.size() : room;
    std::memcpy(buffer_.data() + used_, bytes.data(), part);
    used_ += part;
    bytes.remove_prefix(part);
  }
  if (used_ >= kBufferSize) HandOn();
}

void TDxfOutput::Wait() {
  if (!writing_.valid()) return;
  writing_.get();
  if (!stream_) throw EsgError("Cannot write the DXF output");
}

void TDxfOutput::HandOn() {
  if (used_ == 0) return;
  Wait();
  if (spare_.empty()) spare_.resize(buffer_.size());
  buffer_.swap(spare_);
  const std::size_t size = used_;
  flushed_ += used_;
  used_ = 0;
  // The stream is touched by the writing thread only until Wait.
  const char* data = spare_.data();
  try {
    writing_ = std::async(std::launch::async,
                          [this, data, size] { stream_.write(data, static_cast<std::streamsize>(size)); });
  } catch (const std::system_error&) {
    // No thread to be had: write here.
    stream_.write(data, static_cast<std::streamsize>(size));
    if (!stream_) throw EsgError("Cannot write the DXF output");
  }
}

void TDxfOutput::Flush() {
  HandOn();
  Wait();
}

void TDxfOutput::Patch(std::uint64_t position, std::string_view bytes) {
  if (position >= flushed_) {
    std::memcpy(buffer_.data() + (position - flushed_), bytes.data(), bytes.size());
    return;
  }
  Flush();
  if (start_ == std::streampos(-1)) throw EsgError("The DXF output cannot be patched: not seekable");
  stream_.seekp(start_ + static_cast<std::streamoff>(position));
  stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  stream_.seekp(start_ + static_cast<std::streamoff>(flushed_));
  if (!stream_) throw EsgError("Cannot write the DXF output");
}

}  // namespace kestrane

// Bit-level reader for DWG data streams: the B, BB, BS, BL, BLL, BD, DD, RC, RS, RL, RD, MS, MC, H, TV, TU and CMC codes.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "dwg/dwg_error.h"
#include "model/core/text_encoding.h"
#include "model/core/types.h"

namespace kestrane {

// A position in the data: byte offset times 8 plus the index of the next bit
// in that byte (the most significant bit of a byte comes first). Positions are
// plain numbers, copied freely: an object's main data, string stream and
// handle stream are read through three of them over the same bytes.
using TdwgBitPos = std::uint64_t;

// Field codes for SkipFields.
enum TdwgSkip : std::uint8_t {
  skB, skBB, skBS, skBL, skBD, sk2RD, sk3RD, sk2BD, sk3BD, skRS, skRC, skRL,
  skCMC2004,  // BS, BL and RC of a colour without names
  skBLL
};

// The names that may follow a colour of 2004 and later files.
struct TdwgColorNames {
  std::string Name;
  std::string BookName;
};

// Reads the codes over the memory image of a DWG file. Every read is checked
// against the limit (the end of the section or object being read) and throws
// EReadError instead of passing it; nothing is allocated except for texts.
class TdwgBitReader {
 public:
  TdwgBitReader() = default;
  explicit TdwgBitReader(std::span<const std::uint8_t> image)
      : data_(image.data()), size_(image.size()), limit_(image.size() * 8) {}

  std::span<const std::uint8_t> Image() const { return {data_, size_}; }

  // Reads stop at `endBit`, an absolute position (clamped to the image); `what`
  // names the section or object in errors ("header section") and must outlive
  // the reader (a literal).
  void SetLimit(TdwgBitPos endBit, std::string_view what) {
    limit_ = endBit < size_ * 8 ? endBit : size_ * 8;
    what_ = what;
  }
  TdwgBitPos Limit() const { return limit_; }
  std::string_view LimitName() const { return what_; }

  // --- raw codes

  unsigned ReadB(TdwgBitPos& p) const { return static_cast<unsigned>(ReadBits(p, 1)); }
  unsigned ReadBB(TdwgBitPos& p) const { return static_cast<unsigned>(ReadBits(p, 2)); }
  // A plain three-bit number, first bit highest (the length of a BLL).
  unsigned Read3Bits(TdwgBitPos& p) const { return static_cast<unsigned>(ReadBits(p, 3)); }
  std::uint8_t ReadRC(TdwgBitPos& p) const { return static_cast<std::uint8_t>(ReadBits(p, 8)); }
  std::int32_t ReadRS(TdwgBitPos& p) const { return RawToRS(ReadBits(p, 16)); }
  std::int32_t ReadRL(TdwgBitPos& p) const { return RawToRL(ReadBits(p, 32)); }
  double ReadRD(TdwgBitPos& p) const { return Sanitized(RawToDouble(ReadBits(p, 64))); }

  void ReadRawBytes(TdwgBitPos& p, std::span<std::uint8_t> out) const {
    Need(p, 8 * static_cast<std::uint64_t>(out.size()));
    for (std::uint8_t& b : out) {
      b = static_cast<std::uint8_t>(Peek(p) >> 56);
      p += 8;
    }
  }

  TFPoint Read2RD(TdwgBitPos& p) const {
    const double x = ReadRD(p);
    return {x, ReadRD(p), 0.0};
  }
  TFPoint Read3RD(TdwgBitPos& p) const {
    const double x = ReadRD(p), y = ReadRD(p);
    return {x, y, ReadRD(p)};
  }

  // --- compressed numbers

  // 00 RS, 01 RC, 10 zero, 11 256.
  std::int32_t ReadBS(TdwgBitPos& p) const {
    Need(p, 2);
    const std::uint64_t w = Peek(p);
    switch (w >> 62) {
      case 0:
        Need(p, 18);
        p += 18;
        return RawToRS((w >> 46) & 0xFFFF);
      case 1:
        Need(p, 10);
        p += 10;
        return static_cast<std::int32_t>((w >> 54) & 0xFF);
      case 2: p += 2; return 0;
      default: p += 2; return 256;
    }
  }

  // 00 RL, 01 RC, 10 and 11 zero.
  std::int32_t ReadBL(TdwgBitPos& p) const {
    Need(p, 2);
    const std::uint64_t w = Peek(p);
    switch (w >> 62) {
      case 0:
        Need(p, 34);
        p += 34;
        return RawToRL((w >> 30) & 0xFFFFFFFF);
      case 1:
        Need(p, 10);
        p += 10;
        return static_cast<std::int32_t>((w >> 54) & 0xFF);
      default: p += 2; return 0;
    }
  }

  // A three-bit byte count, then that many bytes, least significant first.
  std::uint64_t ReadBLL(TdwgBitPos& p) const {
    const unsigned n = Read3Bits(p);
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(ReadRC(p)) << (8 * i);
    return v;
  }

  // 00 RD, 01 one, 10 and 11 zero.
  double ReadBD(TdwgBitPos& p) const {
    Need(p, 2);
    const unsigned code = static_cast<unsigned>(Peek(p) >> 62);
    p += 2;
    if (code == 0) return ReadRD(p);
    return code == 1 ? 1.0 : 0.0;
  }
  TFPoint Read2BD(TdwgBitPos& p) const {
    const double x = ReadBD(p);
    return {x, ReadBD(p), 0.0};
  }
  TFPoint Read3BD(TdwgBitPos& p) const {
    const double x = ReadBD(p), y = ReadBD(p);
    return {x, y, ReadBD(p)};
  }

  // A double stored as a change of `def`: 00 unchanged; 01 new low four bytes;
  // 10 new fifth and sixth bytes, then new low four bytes; 11 a whole RD.
  double ReadDD(TdwgBitPos& p, double def) const {
    Need(p, 2);
    const std::uint64_t w = Peek(p);
    std::uint64_t u = std::bit_cast<std::uint64_t>(def);
    switch (w >> 62) {
      case 0: p += 2; return def;
      case 1:
        Need(p, 34);
        p += 34;
        u = (u & 0xFFFFFFFF00000000ull) | static_cast<std::uint32_t>(RawToRL((w >> 30) & 0xFFFFFFFF));
        break;
      case 2: {
        Need(p, 50);
        p += 50;
        const std::uint64_t b5 = (w >> 54) & 0xFF, b6 = (w >> 46) & 0xFF;
        u = (u & 0xFFFF000000000000ull) | (b6 << 40) | (b5 << 32) |
            static_cast<std::uint32_t>(RawToRL((w >> 14) & 0xFFFFFFFF));
        break;
      }
      default: p += 2; return ReadRD(p);
    }
    return Sanitized(std::bit_cast<double>(u));
  }

  // Thickness: from 2000 on a set bit stands for 0.0.
  double ReadBT(TdwgBitPos& p, TsgCADFileVersion version) const {
    if (version >= acR2000 && ReadB(p)) return 0.0;
    return ReadBD(p);
  }
  // Extrusion: from 2000 on a set bit stands for (0, 0, 1).
  TFPoint ReadBE(TdwgBitPos& p, TsgCADFileVersion version) const {
    if (version >= acR2000 && ReadB(p)) return cnstExtrusion;
    return Read3BD(p);
  }

  // Object type of 2010 and later: 00 RC, 01 RC + 0x1F0, 10 and 11 RS.
  std::int32_t ReadOT(TdwgBitPos& p) const {
    switch (ReadBB(p)) {
      case 0: return ReadRC(p);
      case 1: return ReadRC(p) + 0x1F0;
      default: return ReadRS(p);
    }
  }

  // --- byte-aligned codes, read at a byte offset

  // Object size: 16-bit little-endian words of 15 bits each, the high bit
  // announcing another word; words past the third are read and ignored.
  std::int32_t ReadMS(std::uint64_t& byte) const {
    std::uint32_t v = 0;
    for (unsigned k = 0;; ++k) {
      NeedBytes(byte, 2);
      const std::uint32_t word = data_[byte] | (static_cast<std::uint32_t>(data_[byte + 1]) << 8);
      byte += 2;
      if (k < 3) v |= (word & 0x7FFF) << (15 * k);
      if (!(word & 0x8000)) return static_cast<std::int32_t>(v);
    }
  }

  // Signed modular char: 7 bits per byte while the high bit is set; the last
  // byte gives 6 bits and its 0x40 bit is the sign. Five bytes fill 32 bits;
  // a longer run is not a 32-bit value and is refused.
  std::int32_t ReadMC(std::uint64_t& byte) const {
    std::uint32_t v = 0;
    for (unsigned k = 0; k < 5; ++k) {
      NeedBytes(byte, 1);
      const std::uint8_t b = data_[byte++];
      if (b & 0x80) {
        v |= static_cast<std::uint32_t>(b & 0x7F) << (7 * k);
        continue;
      }
      v |= static_cast<std::uint32_t>(b & 0x3F) << (7 * k);
      return static_cast<std::int32_t>((b & 0x40) ? 0u - v : v);
    }
    FailAt(byte - 5, "a modular char longer than 5 bytes");
  }

  // Unsigned modular char: 7 bits per byte while the high bit is set; bits
  // past the 64th are dropped.
  std::uint64_t ReadUMC(std::uint64_t& byte) const {
    std::uint64_t v = 0;
    for (unsigned k = 0;; ++k) {
      NeedBytes(byte, 1);
      const std::uint8_t b = data_[byte++];
      if (7 * k < 64) v |= static_cast<std::uint64_t>(b & 0x7F) << (7 * k);
      if (!(b & 0x80)) return v;
    }
  }

  // --- handle references

  // Code and counter in one byte, then counter bytes, most significant first.
  // Codes 6, 8, 0xA and 0xC are relative to `ref`; the others are absolute.
  THandle ReadH(TdwgBitPos& p, THandle ref, unsigned* codeOut = nullptr) const {
    Need(p, 8);
    const std::uint64_t w = Peek(p);
    const unsigned code = static_cast<unsigned>(w >> 60), n = static_cast<unsigned>(w >> 56) & 0x0F;
    std::uint64_t v = 0;
    if (n <= 7) {
      Need(p, 8 + 8 * n);
      if (n) v = (w << 8) >> (64 - 8 * n);
      p += 8 + 8 * n;
    } else {  // more bytes than a handle has: only the last eight count
      p += 8;
      Need(p, 8 * n);
      for (unsigned i = 0; i < n; ++i) {
        v = (v << 8) | (Peek(p) >> 56);
        p += 8;
      }
    }
    if (codeOut) *codeOut = code;
    switch (code) {
      case 0x6: return ref + 1;
      case 0x8: return ref - 1;
      case 0xA: return ref + v;
      case 0xC: return ref - v;
      default: return v;
    }
  }

  // --- texts

  // 8-bit text in the drawing's code page: BS length, then the bytes; one
  // trailing NUL is dropped.
  void ReadTV(TdwgBitPos& p, std::string& out) const {
    out.clear();
    const std::int32_t n = ReadBS(p);
    if (n <= 0) return;
    Need(p, 8 * static_cast<std::uint64_t>(n));
    out.resize(static_cast<size_t>(n));
    for (char& c : out) {
      c = static_cast<char>(Peek(p) >> 56);
      p += 8;
    }
    if (out.back() == '\0') out.pop_back();
  }
  std::string ReadTV(TdwgBitPos& p) const {
    std::string s;
    ReadTV(p, s);
    return s;
  }

  // UTF-16 text of 2007 and later files (BS count of code units), as a model
  // text of `codePage` with "\U+XXXX" for characters outside it.
  std::string ReadTU(TdwgBitPos& p, int codePage) const {
    const std::int32_t n = ReadBS(p);
    return n > 0 ? ReadUnits(p, static_cast<std::uint32_t>(n), codePage) : std::string();
  }

  // The TU of a class record, read only where the string stream ending at
  // `end` still holds more than a byte: else the text is empty.
  std::string ReadTUBounded(TdwgBitPos& p, TdwgBitPos end, int codePage) const {
    if (p >= end || end - p <= 8) return {};
    const std::int32_t n = ReadBS(p);
    if (n <= 0 || p >= end || end - p <= 8) return {};
    return ReadUnits(p, static_cast<std::uint32_t>(n), codePage);
  }

  // --- colours

  // Colour flags word of 2004 and later: a true colour and a transparency may
  // follow; a colour-book handle comes later with the handles.
  TsgColorCAD ReadENC(TdwgBitPos& p, std::uint32_t flags) const {
    TsgColorCAD color = ColorFromIndex(static_cast<int>(flags & 0x0FFF));
    if ((flags & 0x8000) && !(flags & 0x4000))
      color = ColorFromTrueColor(static_cast<std::uint32_t>(ReadBL(p)) & 0xFFFFFF);
    if (flags & 0x2000) ReadBL(p);  // transparency, not kept
    return color;
  }

  // CMC colour. Before 2004 a BS index. From 2004 an index of 1 to 4095 stays
  // an index, 0 introduces an RGB value with optional names (read with
  // `readText`, which knows where the object's texts are), anything else is a
  // flags word.
  template <class TextReader>
  TsgColorCAD ReadCMC(TdwgBitPos& p, TsgCADFileVersion version, TextReader&& readText,
                      TdwgColorNames* names = nullptr) const {
    const std::int32_t i = ReadBS(p);
    const std::uint32_t u = static_cast<std::uint32_t>(i);
    if (version < acR2004 || (u >= 1 && u <= 4095)) return ColorFromIndex(i);
    if (u != 0) return ReadENC(p, u & 0xFFFF);
    const std::uint32_t c = static_cast<std::uint32_t>(ReadBL(p));
    const std::uint8_t f = ReadRC(p);
    std::string name, book;
    if (f & 1) name = readText();
    if (f & 2) book = readText();
    if (names) *names = {std::move(name), std::move(book)};
    switch (c >> 24) {
      case 0xC1: return ColorFromIndex(clByBlock);
      case 0xC2: return ColorFromTrueColor(c & 0xFFFFFF);
      case 0xC3: return ColorFromIndex(static_cast<int>(c & 0xFFFFFF));
      default: return ColorFromIndex(clByLayer);
    }
  }

  // --- skipping

  // Passes the fields without keeping them. Runs of fixed-size fields are
  // passed in one step.
  void SkipFields(TdwgBitPos& p, std::initializer_list<TdwgSkip> codes) const {
    std::uint64_t fixed = 0;
    auto flush = [&] {
      Advance(p, fixed);
      fixed = 0;
    };
    for (TdwgSkip code : codes) {
      switch (code) {
        case skB: fixed += 1; break;
        case skBB: fixed += 2; break;
        case skRS: fixed += 16; break;
        case skRC: fixed += 8; break;
        case skRL: fixed += 32; break;
        case sk2RD: fixed += 128; break;
        case sk3RD: fixed += 192; break;
        case skBS: flush(); SkipBS(p); break;
        case skBL: flush(); SkipBL(p); break;
        case skBD: flush(); SkipBD(p); break;
        case sk2BD: flush(); SkipBD(p); SkipBD(p); break;
        case sk3BD: flush(); SkipBD(p); SkipBD(p); SkipBD(p); break;
        case skCMC2004:
          flush();
          SkipBS(p);
          SkipBL(p);
          Advance(p, 8);
          break;
        case skBLL: flush(); Advance(p, 8 * Read3Bits(p)); break;
      }
    }
    flush();
  }

  // Moves a position forward by n bits, checked.
  void Advance(TdwgBitPos& p, std::uint64_t n) const {
    Need(p, n);
    p += n;
  }

  // Throws unless n bits from p lie before the limit.
  void Need(TdwgBitPos p, std::uint64_t n) const {
    if (p > limit_ || n > limit_ - p) FailRead(p, n);
  }

  // Throws EReadError "<problem> at byte B of the <what>".
  [[noreturn, gnu::cold, gnu::noinline]] void FailAt(std::uint64_t byte, std::string_view problem) const {
    throw EReadError(std::string(problem) + " at byte " + std::to_string(byte) + " of the " +
                     std::string(what_.empty() ? std::string_view("DWG data") : what_));
  }

  // Values that are NaN or beyond 1e101 in size come from damaged data: 0.0.
  static double Sanitized(double v) { return std::isnan(v) || std::fabs(v) > 1e101 ? 0.0 : v; }

 private:
  // The 64 bits from p, first bit highest; bits past the image read as zero.
  std::uint64_t Peek(TdwgBitPos p) const {
    const std::uint64_t byte = p >> 3;
    const unsigned shift = static_cast<unsigned>(p & 7);
    if (byte + 9 <= size_) {
      std::uint64_t v;
      std::memcpy(&v, data_ + byte, 8);
      if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
      return shift ? (v << shift) | (data_[byte + 8] >> (8 - shift)) : v;
    }
    std::uint64_t v = 0;
    for (unsigned i = 0; i < 8; ++i) v = (v << 8) | (byte + i < size_ ? data_[byte + i] : 0u);
    if (shift) {
      const std::uint64_t next = byte + 8 < size_ ? data_[byte + 8] : 0u;
      v = (v << shift) | (next >> (8 - shift));
    }
    return v;
  }

  // n (1 to 64) bits as a number, first bit highest.
  std::uint64_t ReadBits(TdwgBitPos& p, unsigned n) const {
    Need(p, n);
    const std::uint64_t v = Peek(p) >> (64 - n);
    p += n;
    return v;
  }

  void NeedBytes(std::uint64_t byte, std::uint64_t n) const {
    const std::uint64_t end = limit_ >> 3;
    if (byte > end || n > end - byte) FailRead(byte * 8, n * 8);
  }

  // Raw bytes come in file order: the first is the least significant.
  static std::int32_t RawToRS(std::uint64_t raw16) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(((raw16 & 0xFF) << 8) | (raw16 >> 8)));
  }
  static std::int32_t RawToRL(std::uint64_t raw32) {
    return static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(raw32)));
  }
  static double RawToDouble(std::uint64_t raw64) { return std::bit_cast<double>(__builtin_bswap64(raw64)); }

  void SkipBS(TdwgBitPos& p) const {
    static constexpr unsigned kData[4] = {16, 8, 0, 0};
    Advance(p, kData[ReadBB(p)]);
  }
  void SkipBL(TdwgBitPos& p) const {
    static constexpr unsigned kData[4] = {32, 8, 0, 0};
    Advance(p, kData[ReadBB(p)]);
  }
  void SkipBD(TdwgBitPos& p) const { Advance(p, ReadBB(p) == 0 ? 64 : 0); }

  std::string ReadUnits(TdwgBitPos& p, std::uint32_t n, int codePage) const {
    Need(p, 16 * static_cast<std::uint64_t>(n));
    std::u16string units(n, u'\0');
    for (char16_t& u : units) u = static_cast<char16_t>(static_cast<std::uint16_t>(ReadRS(p)));
    return Utf16ToCodePage(units, codePage);
  }

  [[noreturn, gnu::cold, gnu::noinline]] void FailRead(TdwgBitPos p, std::uint64_t n) const {
    throw EReadError("DWG read error: " + std::to_string(n) + " bits at byte " + std::to_string(p >> 3) +
                     " bit " + std::to_string(p & 7) + " pass the end of the " +
                     std::string(what_.empty() ? std::string_view("DWG data") : what_) + " at byte " +
                     std::to_string(limit_ >> 3) + (limit_ & 7 ? " bit " + std::to_string(limit_ & 7) : ""));
  }

  const std::uint8_t* data_ = nullptr;
  std::uint64_t size_ = 0;
  TdwgBitPos limit_ = 0;
  std::string_view what_;
};

}  // namespace kestrane

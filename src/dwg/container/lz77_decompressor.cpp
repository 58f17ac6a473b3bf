// The LZ77 decompressor of the pages of DWG 2004 and later containers.
#include "dwg/container/lz77_decompressor.h"

#include <cstring>
#include <string>

#include "dwg/dwg_error.h"

namespace kestrane {

namespace {

// The opcodes: below 0x10 a literal run; 0x10 to 0x1F a far match (distance
// from 0x4000 on), 0x11 alone the end mark; 0x20 to 0x3F a near match with a
// two-byte distance; 0x40 and above a short match with a one-byte distance.
constexpr std::uint8_t kEndMark = 0x11;
constexpr std::uint8_t kFarMatch = 0x10;
constexpr std::uint8_t kNearMatch = 0x20;
constexpr std::uint8_t kShortMatch = 0x40;
constexpr std::size_t kFarDistance = 0x4000;

class TLz77Decoder {
 public:
  TLz77Decoder(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, TdwgOutputEnd end)
      : ibeg_(in.data()), ip_(in.data()), iend_(in.data() + in.size()), obeg_(out.data()), op_(out.data()),
        oend_(out.data() + out.size()), cut_(end == TdwgOutputEnd::Cut) {}

  std::size_t Run() {
    // A stream may start with a literal run.
    if (ip_ < iend_ && *ip_ < kFarMatch && !CopyLiterals(LiteralRun(*ip_++))) return Written();
    while (ip_ < iend_) {
      const std::uint8_t op = *ip_++;
      if (op < kFarMatch) {
        if (!CopyLiterals(LiteralRun(op))) break;
        continue;
      }
      if (op == kEndMark) {
        Need(2, "end mark");
        if (ip_[0] != 0 || ip_[1] != 0) throw EdwgError("Unexpected error has occurred while DWG file decompressing");
        ip_ += 2;
        break;
      }
      std::size_t length = 0, distance = 0, literals = 0;
      if (op >= kShortMatch) {
        length = (op >> 4) - 1;
        Need(1, "match");
        distance = (((op >> 2) & 3) | (static_cast<std::size_t>(*ip_++) << 2)) + 1;
        literals = op & 3;
      } else if (op >= kNearMatch) {
        length = op == kNearMatch ? 33 + Extension() : (op & 0x1F) + 2;
        const std::size_t b1 = Byte2(distance);
        distance += 1;
        literals = b1 & 3;
      } else {
        length = (op & 7) == 0 ? 9 + Extension() : (op & 7) + 2;
        const std::size_t b1 = Byte2(distance);
        distance += kFarDistance + (static_cast<std::size_t>(op & 8) << 11);
        literals = b1 & 3;
      }
      if (!CopyMatch(length, distance)) break;
      if (literals && !CopyLiterals(literals)) break;
    }
    return Written();
  }

 private:
  std::size_t Written() const { return static_cast<std::size_t>(op_ - obeg_); }

  [[noreturn]] void Fail(const std::string& what) const {
    throw EReadError("DWG file header is corrupted: compressed page: " + what + " at input byte " +
                     std::to_string(ip_ - ibeg_) + ", output byte " + std::to_string(Written()));
  }
  void Need(std::size_t n, const char* what) const {
    if (static_cast<std::size_t>(iend_ - ip_) < n) Fail(std::string(what) + " passes the end of the input");
  }

  // A length extension: every 0x00 adds 255, the first other byte is added and ends it.
  std::size_t Extension() {
    std::size_t e = 0;
    for (;;) {
      Need(1, "length");
      const std::uint8_t b = *ip_++;
      if (b) return e + b;
      e += 0xFF;
    }
  }

  // The literal count coded by a byte below 0x10.
  std::size_t LiteralRun(std::uint8_t b) { return b ? b + 3u : 18 + Extension(); }

  // The distance bits of the two bytes behind a near or far opcode; returns the first byte.
  std::size_t Byte2(std::size_t& distance) {
    Need(2, "match");
    const std::size_t b1 = ip_[0], b2 = ip_[1];
    ip_ += 2;
    distance = (b1 >> 2) | (b2 << 6);
    return b1;
  }

  // Room for n more output bytes; false when a cut output is full (the bytes
  // that fit are to be written).
  std::size_t Room(std::size_t n, const char* what) const {
    const auto room = static_cast<std::size_t>(oend_ - op_);
    if (n <= room) return n;
    if (!cut_) Fail(std::string(what) + " of " + std::to_string(n) + " bytes passes the end of the output of " +
                    std::to_string(oend_ - obeg_) + " bytes");
    return room;
  }

  // False once a cut output is full.
  bool CopyLiterals(std::size_t n) {
    Need(n, "literal run");
    const std::size_t k = Room(n, "literal run");
    if (k) std::memcpy(op_, ip_, k);  // an empty output has no address to copy to
    op_ += k;
    ip_ += n;
    return !(cut_ && op_ == oend_);
  }

  bool CopyMatch(std::size_t length, std::size_t distance) {
    if (distance > Written())
      Fail("match at distance " + std::to_string(distance) + " reaches before the start of the output");
    const std::size_t k = Room(length, "match");
    const std::uint8_t* from = op_ - distance;
    if (k == 0) {
      // nothing fits: a cut output that is empty
    } else if (k <= distance) {
      std::memcpy(op_, from, k);  // no overlap
    } else {
      // An overlapping match repeats the last `distance` bytes.
      for (std::size_t i = 0; i < k; ++i) op_[i] = from[i];
    }
    op_ += k;
    return !(cut_ && op_ == oend_);
  }

  const std::uint8_t* const ibeg_;
  const std::uint8_t* ip_;
  const std::uint8_t* const iend_;
  std::uint8_t* const obeg_;
  std::uint8_t* op_;
  std::uint8_t* const oend_;
  const bool cut_;
};

}  // namespace

std::size_t DecompressPage(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, TdwgOutputEnd end) {
  return TLz77Decoder(in, out, end).Run();
}

}  // namespace kestrane

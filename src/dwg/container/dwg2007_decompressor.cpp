// The LZ77 scheme of DWG 2007 pages: literal runs in their shuffled byte order and back references.
#include "dwg/container/dwg2007_decompressor.h"

#include <array>
#include <cstring>

namespace kestrane {

namespace {

// A literal run is stored in groups of 32 bytes, each with its four 8-byte
// quarters in reverse order, and a tail of 1 to 31 bytes shuffled as this
// table says: row m - 1 gives, for output bytes 0, 1, 2, ... of a tail of m
// bytes, the input byte (counted from the tail's start) that goes there.
constexpr std::uint8_t kTailOrder[31][31] = {
    {0},
    {1, 0},
    {2, 1, 0},
    {0, 1, 2, 3},
    {4, 0, 1, 2, 3},
    {5, 1, 2, 3, 4, 0},
    {6, 5, 1, 2, 3, 4, 0},
    {0, 1, 2, 3, 4, 5, 6, 7},
    {8, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {10, 9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {12, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {14, 13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 10, 11, 12, 13, 14, 15, 16, 8, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {18, 17, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {22, 21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {26, 25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {29, 28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {30, 26, 27, 28, 29, 18, 19, 20, 21, 22, 23, 24, 25, 10, 11, 12, 13, 14, 15, 16, 17, 2, 3, 4, 5, 6, 7, 8, 9, 1,
     0},
};

// Every row m - 1 of the table takes each of its m input bytes once.
constexpr bool TailOrdersArePermutations() {
  for (int m = 1; m <= 31; ++m) {
    unsigned seen = 0;
    for (int i = 0; i < m; ++i) {
      if (kTailOrder[m - 1][i] >= m) return false;
      seen |= 1u << kTailOrder[m - 1][i];
    }
    if (seen != (1u << m) - 1) return false;
  }
  return true;
}
static_assert(TailOrdersArePermutations());

void CopyLiterals(const std::uint8_t* src, std::uint8_t* dst, size_t n) {
  for (; n >= 32; n -= 32, src += 32, dst += 32) {
    std::memcpy(dst, src + 24, 8);
    std::memcpy(dst + 8, src + 16, 8);
    std::memcpy(dst + 16, src + 8, 8);
    std::memcpy(dst + 24, src, 8);
  }
  if (n == 0) return;
  const std::uint8_t* order = kTailOrder[n - 1];
  for (size_t i = 0; i < n; ++i) dst[i] = src[order[i]];
}

}  // namespace

void TsgDWG2007Decompressor::Reset() {
  length_ = 0;
  offset_ = 0;
  opcode_ = 0;
  stopped_ = false;
}

size_t TsgDWG2007Decompressor::Decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  Reset();
  const std::uint8_t* ip = in.data();
  const std::uint8_t* const iend = ip + in.size();
  std::uint8_t* const obegin = out.data();
  const size_t osize = out.size();
  size_t o = 0;
  auto left = [&] { return static_cast<size_t>(iend - ip); };
  auto stop = [&] {
    stopped_ = true;
    return o;
  };

  if (ip == iend) return 0;
  unsigned op = *ip++;
  size_t literals = 0;
  // A stream may open with a 0x2X byte and three more, the last of which
  // gives the first literal count.
  if ((op & 0xF0) == 0x20) {
    if (left() < 3) return stop();
    literals = ip[2] & 7u;
    ip += 3;
  }

  while (ip < iend) {
    if (literals == 0) {
      // A length byte: 0 to 14 stand for 8 to 22 literals; 15 adds the next
      // byte, and a byte of 255 adds 16-bit values for as long as they are 0xFFFF.
      literals = op + 8u;
      if (op == 0x0F) {
        if (left() < 1) return stop();
        const unsigned b = *ip++;
        literals += b;
        if (b == 0xFF) {
          unsigned v;
          do {
            if (left() < 2) return stop();
            v = ip[0] | (static_cast<unsigned>(ip[1]) << 8);
            ip += 2;
            literals += v;
          } while (v == 0xFFFF);
        }
      }
    }
    if (literals > left() || literals > osize - o) return stop();
    CopyLiterals(ip, obegin + o, literals);
    ip += literals;
    o += literals;
    literals = 0;
    if (ip == iend) break;
    op = *ip++;

    // Matches, as long as no literals come between them.
    for (;;) {
      size_t length, distance;
      unsigned next;
      if (op < 0x10) {
        if (left() < 2) return stop();
        const unsigned c = ip[0], d = ip[1];
        ip += 2;
        length = (op & 0x0Fu) + 19 + ((d >> 3) & 0x10u);
        distance = ((d & 0x78u) << 5) + c + 1;
        next = d;
      } else if (op < 0x20) {
        if (left() < 2) return stop();
        const unsigned c = ip[0], d = ip[1];
        ip += 2;
        length = (op & 0x0Fu) + 3;
        distance = ((d & 0xF8u) << 5) + c + 1;
        next = d;
      } else if (op < 0x30) {
        if (left() < 3) return stop();
        const unsigned c = ip[0], d = ip[1];
        distance = c | (d << 8);
        if (op & 8) {
          if (left() < 4) return stop();
          const unsigned f = ip[2], g = ip[3];
          ip += 4;
          distance += 1;
          length = ((g & 0xF8u) << 8) + 8 * f + (op & 7u) + 256;
          next = g;
        } else {
          const unsigned f = ip[2];
          ip += 3;
          length = (f & 0xF8u) | (op & 7u);
          next = f;
        }
      } else {
        if (left() < 1) return stop();
        const unsigned c = *ip++;
        length = op >> 4;
        distance = ((c & 0xF8u) << 1) + (op & 0x0Fu) + 1;
        next = c;
      }
      length_ = length;
      offset_ = distance;
      opcode_ = static_cast<std::uint8_t>(next);

      if (distance == 0 || distance > o) return stop();
      std::uint8_t* dst = obegin + o;
      const std::uint8_t* src = dst - distance;
      if (length >= distance) {
        // The copy repeats the last `distance` bytes; it may fill the output.
        const size_t n = length <= osize - o ? length : osize - o;
        for (size_t i = 0; i < n; ++i) dst[i] = src[i];
        o += n;
        if (n < length) return stop();
      } else {
        if (length > osize - o) return stop();
        std::memcpy(dst, src, length);
        o += length;
      }

      literals = next & 7u;
      if (literals != 0) break;
      if (ip == iend) return o;
      op = *ip++;
      if (op < 0x10) break;  // a literal length
      if (op >= 0xF0) op &= 0x0F;
    }
  }
  if (literals != 0) stopped_ = true;
  return o;
}

}  // namespace kestrane

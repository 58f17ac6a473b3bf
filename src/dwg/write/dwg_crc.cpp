// The CRC-16 of DWG files (reflected, polynomial 0xA001), table-driven, eight
// bytes per step ("slicing by eight") and one byte per step for the tail.
#include "dwg/write/dwg_crc.h"

#include <array>
#include <cstring>

namespace kestrane {

namespace {

using TCrcTables = std::array<std::array<std::uint16_t, 256>, 8>;

// Table k gives the CRC of a byte followed by k zero bytes.
constexpr TCrcTables kCrcTables = [] {
  TCrcTables t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
    t[0][i] = static_cast<std::uint16_t>(c);
  }
  for (std::size_t k = 1; k < 8; ++k) {
    for (unsigned i = 0; i < 256; ++i) {
      const unsigned prev = t[k - 1][i];
      t[k][i] = static_cast<std::uint16_t>((prev >> 8) ^ t[0][prev & 0xFF]);
    }
  }
  return t;
}();

}  // namespace

std::uint16_t DwgCrc16(std::span<const std::uint8_t> data, std::uint16_t seed) {
  unsigned crc = seed;
  const std::uint8_t* p = data.data();
  std::size_t n = data.size();
  for (; n >= 8; n -= 8, p += 8) {
    std::uint8_t b[8];
    std::memcpy(b, p, 8);
    b[0] ^= static_cast<std::uint8_t>(crc);
    b[1] ^= static_cast<std::uint8_t>(crc >> 8);
    crc = kCrcTables[7][b[0]] ^ kCrcTables[6][b[1]] ^ kCrcTables[5][b[2]] ^ kCrcTables[4][b[3]] ^
          kCrcTables[3][b[4]] ^ kCrcTables[2][b[5]] ^ kCrcTables[1][b[6]] ^ kCrcTables[0][b[7]];
  }
  for (; n > 0; --n, ++p) crc = (crc >> 8) ^ kCrcTables[0][(crc ^ *p) & 0xFF];
  return static_cast<std::uint16_t>(crc);
}

}  // namespace kestrane

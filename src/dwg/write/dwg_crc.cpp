// The CRC-16 of DWG files, table-driven, one byte per step.
#include "dwg/write/dwg_crc.h"

#include <array>

namespace kestrane {

namespace {

constexpr std::array<std::uint16_t, 256> kCrcTable = [] {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
    t[i] = static_cast<std::uint16_t>(c);
  }
  return t;
}();

}  // namespace

std::uint16_t DwgCrc16(std::span<const std::uint8_t> data, std::uint16_t seed) {
  unsigned crc = seed;
  for (const std::uint8_t b : data) crc = (crc >> 8) ^ kCrcTable[(crc ^ b) & 0xFF];
  return static_cast<std::uint16_t>(crc);
}

}  // namespace kestrane

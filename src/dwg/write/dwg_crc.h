// The CRC-16 of DWG files: CRC-16/ARC (reflected polynomial 0xA001) with a seed given by the caller.
#pragma once

#include <cstdint>
#include <span>

namespace kestrane {

// The CRC of `data`, continued from `seed` (0xC0C1 for objects and most
// sections, 0 for the file header). Feeding a buffer in pieces, each piece
// seeded with the result of the one before, gives the CRC of the whole.
std::uint16_t DwgCrc16(std::span<const std::uint8_t> data, std::uint16_t seed);

}  // namespace kestrane

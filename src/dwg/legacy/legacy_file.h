// The fixed parts of a DWG file before R13: the file header, the table
// descriptors, and the bounded little-endian cursor every record is read with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/core/converter.h"
#include "model/core/types.h"

namespace kestrane {

// Where a table's records lie: `Count` records of `RecordSize` bytes from
// `Position` on.
struct Tdwg12TableDesc {
  std::uint16_t RecordSize = 0;
  std::uint16_t Count = 0;
  std::uint32_t Position = 0;
};

// The file header's regions and tables (offsets from the start of the file).
struct Tdwg12FileHeader {
  std::uint32_t EntitiesStart = 0, EntitiesEnd = 0;
  std::uint32_t BlocksStart = 0, BlocksEnd = 0;
  Tdwg12TableDesc Blocks, Layers, LineTypes, VPorts;
};

// Reads and checks the header: regions and tables must lie inside the file.
// After R9 the viewport table descriptor sits at 0x500; R9 files have none.
Tdwg12FileHeader ReadLegacyFileHeader(std::string_view data, TsgCADFileVersion version);

// "0x1A2B": offsets as the reader's messages write them.
std::string OffsetText(std::size_t offset);

// A read position inside one record: reads never pass the record's end; a
// read that would throws EReadError naming the record's offset.
class Tdwg12Cursor {
 public:
  Tdwg12Cursor(std::string_view data, std::size_t recordStart, std::size_t pos, std::size_t end)
      : data_(data), start_(recordStart), pos_(pos), end_(end) {}

  std::size_t Position() const { return pos_; }
  std::size_t RecordStart() const { return start_; }
  std::size_t Remaining() const { return end_ - pos_; }

  std::uint8_t ReadRC() { return static_cast<std::uint8_t>(*Take(1)); }
  std::int16_t ReadRS() { return static_cast<std::int16_t>(ReadU16()); }
  std::uint16_t ReadU16() {
    const char* p = Take(2);
    return static_cast<std::uint16_t>(Byte(p, 0) | Byte(p, 1) << 8);
  }
  std::int32_t ReadRL() {
    const char* p = Take(4);
    return static_cast<std::int32_t>(Byte(p, 0) | Byte(p, 1) << 8 | Byte(p, 2) << 16 |
                                     static_cast<std::uint32_t>(Byte(p, 3)) << 24);
  }
  double ReadRD();
  // 2RD with the given Z, and 3RD.
  TFPoint Read2D(double z) {
    const double x = ReadRD();
    return {x, ReadRD(), z};
  }
  TFPoint Read3D() {
    const double x = ReadRD(), y = ReadRD();
    return {x, y, ReadRD()};
  }
  // An RS length and that many bytes, read whole.
  std::string_view ReadText();
  std::string_view ReadBytes(std::size_t n) { return {Take(n), n}; }
  void Skip(std::size_t n) { Take(n); }

 private:
  static std::uint32_t Byte(const char* p, int i) { return static_cast<unsigned char>(p[i]); }
  const char* Take(std::size_t n);

  std::string_view data_;
  std::size_t start_, pos_, end_;
};

}  // namespace kestrane

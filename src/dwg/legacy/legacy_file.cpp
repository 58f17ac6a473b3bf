// The file header, table descriptors and record cursor of DWG files before R13.
#include "dwg/legacy/legacy_file.h"

#include <bit>
#include <cstdio>

#include "dwg/dwg_error.h"

namespace kestrane {

namespace {

// Offsets of the file header.
constexpr std::size_t kEntitiesStart = 0x14, kEntitiesEnd = 0x18, kBlocksStart = 0x1C,
                      kBlocksEnd = 0x24, kBlockTable = 0x2C, kLayerTable = 0x36,
                      kLineTypeTable = 0x4A, kHeaderSize = 0x54;
// After R9 the viewport table's descriptor lies beyond the header variables.
constexpr std::size_t kVPortTable = 0x500;
constexpr std::size_t kTableDescSize = 10;

// Bytes are joined from the highest address down, so 78 56 34 12 gives 0x12345678 on a host of
// either byte order. The cast to unsigned char keeps bytes above 0x7F from sign-extending over the
// others. The caller must have checked that `at + 4` lies within `d`.
std::uint32_t U32At(std::string_view d, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(d[at + i]);
  return v;
}

std::uint16_t U16At(std::string_view d, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) |
                                    static_cast<unsigned char>(d[at + 1]) << 8);
}

// RS record size, RS record count, RS (not used), RL position of the first record.
Tdwg12TableDesc ReadTableDesc(std::string_view d, std::size_t at, const char* what) {
  Tdwg12TableDesc t;
  t.RecordSize = U16At(d, at);
  t.Count = U16At(d, at + 2);
  t.Position = U32At(d, at + 6);
  // Widened first: two 16-bit values would multiply as int, and 65535 * 65535 overflows that. In
  // the test below, Position is compared with the file size before the subtraction, which
  // therefore cannot wrap.
  const std::uint64_t size = std::uint64_t{t.RecordSize} * t.Count;
  // An empty table's position is not used.
  if (t.Count > 0 && (t.RecordSize == 0 || t.Position > d.size() || size > d.size() - t.Position))
    throw EReadError(std::string("DWG ") + what + " table: " + std::to_string(t.Count) +
                     " records of " + std::to_string(t.RecordSize) + " bytes at offset " +
                     OffsetText(t.Position) + " do not fit in the file of " +
                     std::to_string(d.size()) + " bytes");
  return t;
}

// An empty region (start equal to end) passes. With start <= end, checking only the end against
// the file size bounds both.
void CheckRegion(std::string_view d, std::uint32_t start, std::uint32_t end, const char* what) {
  if (start > end || end > d.size())
    throw EReadError(std::string("DWG ") + what + " region from " + OffsetText(start) + " to " +
                     OffsetText(end) + " does not fit in the file of " +
                     std::to_string(d.size()) + " bytes");
}

}  // namespace

std::string OffsetText(std::size_t offset) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%zX", offset);
  return buf;
}

Tdwg12FileHeader ReadLegacyFileHeader(std::string_view data, TsgCADFileVersion version) {
  // 0x54 is where the linetype descriptor ends (0x4A + 10), so this one check covers every
  // fixed-offset read up to the viewport table.
  if (data.size() < kHeaderSize) throw EReadError("DWG file header is corrupted");
  Tdwg12FileHeader h;
  h.EntitiesStart = U32At(data, kEntitiesStart);
  h.EntitiesEnd = U32At(data, kEntitiesEnd);
  h.BlocksStart = U32At(data, kBlocksStart);
  h.BlocksEnd = U32At(data, kBlocksEnd);
  // A zero end means the blocks run to the end of the file; it must be replaced before
  // CheckRegion, which would reject any nonzero start.
  if (h.BlocksEnd == 0) h.BlocksEnd = static_cast<std::uint32_t>(data.size());
  CheckRegion(data, h.EntitiesStart, h.EntitiesEnd, "entities");
  CheckRegion(data, h.BlocksStart, h.BlocksEnd, "blocks");
  h.Blocks = ReadTableDesc(data, kBlockTable, "block");
  h.Layers = ReadTableDesc(data, kLayerTable, "layer");
  h.LineTypes = ReadTableDesc(data, kLineTypeTable, "linetype");
  // For R9, VPorts keeps its zero Count and so reads as an empty table.
  if (version > acR09) {
    if (data.size() < kVPortTable + kTableDescSize) throw EReadError("DWG file header is corrupted");
    h.VPorts = ReadTableDesc(data, kVPortTable, "viewport");
  }
  return h;
}

// The bits are assembled as an integer first, so the host's byte order does not matter:
// 0x3FF0000000000000 becomes 1.0.
double Tdwg12Cursor::ReadRD() {
  const char* p = Take(8);
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(p[i]);
  return std::bit_cast<double>(v);
}

// The result is a view into the file data, not a copy, and must not outlive it. A zero length
// gives an empty view.
std::string_view Tdwg12Cursor::ReadText() {
  const std::size_t n = ReadU16();
  return ReadBytes(n);
}

const char* Tdwg12Cursor::Take(std::size_t n) {
  // Comparing with the remainder avoids the wrap `pos_ + n` could have, but relies on pos_ <=
  // end_. A failed read throws before pos_ moves.
  if (n > end_ - pos_)
    throw EReadError("DWG record at offset " + OffsetText(start_) + ": a read of " +
                     std::to_string(n) + " bytes at offset " + OffsetText(pos_) +
                     " passes the record's end at " + OffsetText(end_));
  const char* p = data_.data() + pos_;
  pos_ += n;
  return p;
}

}  // namespace kestrane

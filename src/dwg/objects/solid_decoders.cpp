// DWG decoders of the ACIS entities REGION, 3DSOLID and BODY: their solid-model data as text blocks, binary blocks or a record of the 2013 data storage.
#include <algorithm>
#include <span>
#include <string_view>

#include "dwg/objects/data_storage.h"
#include "dwg/objects/entity_decoders.h"
#include "dwg/objects/object_database.h"

namespace kestrane {

namespace {

// The version field of the data, a BS of 1, seen as its first 8 bits.
constexpr std::uint8_t kVersionOneBits = 0x40;
constexpr size_t kBinaryBlock = 1024;
constexpr std::uint8_t kBinaryEnd[] = {0x45, 0x6E, 0x64, 0x0E, 0x02, 0x6F, 0x66, 0x0E, 0x04, 0x41,
                                       0x43, 0x49, 0x53, 0x0D, 0x04, 0x64, 0x61, 0x74, 0x61};
constexpr std::string_view kTextEnd = "End-of-ACIS-data";
constexpr int kBinaryContent = 1;

// The position of `marker` in data[from, end), or none.
std::ptrdiff_t FindMarker(std::span<const std::uint8_t> data, size_t from, std::span<const std::uint8_t> marker) {
  const auto begin = data.begin() + static_cast<std::ptrdiff_t>(std::min(from, data.size()));
  const auto it = std::search(begin, data.end(), marker.begin(), marker.end());
  return it == data.end() ? -1 : it - data.begin();
}

}  // namespace

void TdwgACIS::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFACISEntity& a = M();
  const bool text = R.ReadBB(p) != 0;
  bool done = false;
  if (R2013()) {
    if (const TdwgDataStorage* storage = Db.DataStorage()) {
      const TdwgDataRecord* record = storage->FindRecord(frame_.Handle);
      if (record && record->ContentKind == kBinaryContent) {
        a.SetBinaryData(record->Bytes, a.Version);
        done = true;
      }
    }
  }
  if (!done && R.ReadRC(p) == kVersionOneBits) {
    R.SkipFields(p, {skBD});  // the last two bits of the version field
    if (text) ReadTextBlocks();
    else ReadBinaryBlocks();
  }
  // The handles follow the data wherever the solid-model data ended.
  p = std::max(p, MainDataEnd(frame_));
}

// Blocks of a BL size and as many bytes, until a size of 0. A tab reads as
// a blank and a caret as the caret and a blank.
void TdwgACIS::ReadTextBlocks() {
  TdwgBitPos& p = S.Main;
  std::string all;
  for (;;) {
    const std::uint32_t m = CheckedCount(R.ReadBL(p), 8, "bytes of ACIS text");
    if (m == 0) break;
    R.Need(p, 8 * static_cast<std::uint64_t>(m));
    all.reserve(all.size() + m);
    for (std::uint32_t i = 0; i < m; ++i) {
      const char c = static_cast<char>(R.ReadRC(p));
      if (c == '\t') {
        all += ' ';
      } else {
        all += c;
        if (c == '^') all += ' ';
      }
    }
  }
  std::vector<std::string>& lines = M().Lines();
  const std::string_view s(all);
  for (size_t start = s.find_first_not_of("\r\n"); start != std::string_view::npos;) {
    size_t end = s.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = s.size();
    lines.emplace_back(s.substr(start, end - start));
    start = s.find_first_not_of("\r\n", end);
  }
}

// Blocks of 1024 bytes up to the end marker, the newest block searched with
// an overlap of the marker's length; the data never runs past the object's
// data, where it ends when no marker comes.
void TdwgACIS::ReadBinaryBlocks() {
  TdwgBitPos& p = S.Main;
  const TdwgBitPos end = MainDataEnd(frame_);
  const std::span<const std::uint8_t> textEnd(reinterpret_cast<const std::uint8_t*>(kTextEnd.data()),
                                              kTextEnd.size());
  std::vector<std::uint8_t> data;
  while (p < end && (end - p) >= 8) {
    const size_t n = static_cast<size_t>(std::min<std::uint64_t>(kBinaryBlock, (end - p) / 8));
    const size_t old = data.size();
    data.resize(old + n);
    R.ReadRawBytes(p, std::span<std::uint8_t>(data.data() + old, n));
    std::ptrdiff_t at = FindMarker(data, old > sizeof(kBinaryEnd) ? old - sizeof(kBinaryEnd) : 0, kBinaryEnd);
    size_t markerSize = sizeof(kBinaryEnd);
    if (at < 0) {
      at = FindMarker(data, old > textEnd.size() ? old - textEnd.size() : 0, textEnd);
      markerSize = textEnd.size();
    }
    if (at >= 0) {
      p -= 8 * (data.size() - static_cast<size_t>(at) - markerSize);
      data.resize(static_cast<size_t>(at));
      break;
    }
  }
  M().SetBinaryData(data, M().Version);
}

void TdwgACIS::ResolveEntity() {
  TsgDXFACISEntity& a = M();
  a.PenItem().SetHandle(frame_.Handle);
  a.PenItem().SetVisible(visible_);
}

}  // namespace kestrane

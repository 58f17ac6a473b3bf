// The paged container of DWG 2004 files.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dwg/container/container_image.h"
#include "dwg/container/lz77_decompressor.h"
#include "dwg/container/paged_container.h"
#include "dwg/dwg_error.h"

namespace kestrane {

namespace {

// Fields of the unmasked header that the 2004 container uses.
constexpr std::size_t kPageMapAddressAt = 0x54;
constexpr std::size_t kSectionMapIdAt = 0x5C;

// Section map: a 20-byte head, then descriptions of 96 bytes, each followed
// by its page entries of 16 bytes.
constexpr std::uint64_t kSectionMapHeadSize = 20;
constexpr std::uint64_t kDescriptionSize = 96;
constexpr std::uint64_t kPageEntrySize = 16;
constexpr std::uint64_t kNameAt = 32;
constexpr std::size_t kNameSize = 64;
// The names are compared without their prefix ("AcDb:").
constexpr std::size_t kNamePrefix = 5;
// Section slots of a 2004 file: header, classes, object map, objects, summary.
constexpr int kSlots = 5;
constexpr int kClassesSlot = 1;
// The classes section is 8 bytes shorter than its description says.
constexpr std::uint64_t kClassesExcess = 8;

// Where each page of the page map lies: number → file offset of its head.
class TPageTable {
 public:
  void Add(std::int32_t number, std::uint64_t offset) { pages_.emplace_back(number, offset); }
  void Sort() {
    // A later entry of the same number wins.
    std::stable_sort(pages_.begin(), pages_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  std::optional<std::uint64_t> Find(std::int32_t number) const {
    auto it = std::upper_bound(pages_.begin(), pages_.end(), number,
                               [](std::int32_t n, const auto& e) { return n < e.first; });
    if (it == pages_.begin() || (--it)->first != number) return std::nullopt;
    return it->second;
  }

 private:
  std::vector<std::pair<std::int32_t, std::uint64_t>> pages_;
};

struct TPageEntry {
  std::int32_t Number;
  std::uint32_t DataSize;
};

struct TDescription {
  std::uint64_t Size = 0;
  std::uint32_t MaxPageSize = 0;
  std::uint32_t Compressed = 0;
  std::string Name;
  std::vector<TPageEntry> Pages;
};

TPageTable ReadPageMap(const std::vector<std::uint8_t>& mapPage, std::uint64_t fileSize) {
  const TdwgBytes map(mapPage, "the page map");
  TPageTable table;
  std::uint64_t offset = kPagedHeadSize;
  for (std::uint64_t at = 0; map.Size() - at >= 8;) {
    const std::int32_t number = map.SignedRL(at);
    const std::int32_t size = map.SignedRL(at + 4);
    at += 8;
    if (number >= 0) table.Add(number, offset);
    else at = std::min<std::uint64_t>(at + 16, map.Size());  // a gap: parent, left, right and 0
    if (size >= 0 && static_cast<std::uint64_t>(size) < fileSize) offset += static_cast<std::uint64_t>(size);
  }
  table.Sort();
  return table;
}

std::vector<TDescription> ReadSectionMap(const std::vector<std::uint8_t>& mapPage) {
  const TdwgBytes map(mapPage, "the section map");
  std::vector<TDescription> found(kSlots);
  for (std::uint64_t at = kSectionMapHeadSize; map.Size() - at >= kDescriptionSize;) {
    TDescription d;
    d.Size = map.RLL(at);
    const std::uint32_t pageCount = map.RL(at + 8);
    d.MaxPageSize = map.RL(at + 12);
    d.Compressed = map.RL(at + 20);
    const std::span<const std::uint8_t> name = map.Bytes(at + kNameAt, kNameSize);
    d.Name.assign(reinterpret_cast<const char*>(name.data()),
                  static_cast<std::size_t>(std::find(name.begin(), name.end(), 0) - name.begin()));
    at += kDescriptionSize;
    // The page entries must be in the map; a count that passes it ends the walk.
    if (pageCount > (map.Size() - at) / kPageEntrySize) break;
    for (std::uint32_t i = 0; i < pageCount; ++i, at += kPageEntrySize)
      d.Pages.push_back({map.SignedRL(at), map.RL(at + 4)});
    if (pageCount == 0 || d.Name.size() <= kNamePrefix) continue;
    const std::string_view bare = std::string_view(d.Name).substr(kNamePrefix);
    for (int i = 0; i < kSlots; ++i)
      if (bare == kSectionNames[i].substr(kNamePrefix)) found[i] = std::move(d);
  }
  return found;
}

}  // namespace

TdwgContainerImage ReadR2004Container(std::span<const std::uint8_t> data) {
  const TdwgBytes file(data, "the file");
  const TdwgPagedHeader header = ReadPagedHeader(file);
  const std::uint64_t pageMapAt = header.RL(kPageMapAddressAt) + kPagedHeadSize;
  const TPageTable pages = ReadPageMap(ReadSystemPage(file, pageMapAt, 0, "the page map"), file.Size());

  const auto sectionMapId = static_cast<std::int32_t>(header.RL(kSectionMapIdAt));
  const std::optional<std::uint64_t> sectionMapAt = pages.Find(sectionMapId);
  if (!sectionMapAt) ContainerCorrupted("the page map has no page " + std::to_string(sectionMapId) + " for the section map");
  std::vector<TDescription> sections = ReadSectionMap(ReadSystemPage(file, *sectionMapAt, 0, "the section map"));

  // Each section is as long as its description says (the classes 8 bytes
  // less), but never longer than its pages can hold.
  std::vector<TdwgImageBuilder::TSlot> slots(kSlots);
  std::vector<std::string> oversized(kSlots);
  for (int i = 0; i < kSlots; ++i) {
    TDescription& d = sections[i];
    slots[i].Name = std::string(kSectionNames[i]);
    if (d.Pages.empty()) continue;
    std::uint64_t size = static_cast<std::uint32_t>(d.Size);
    if (i == kClassesSlot) size = size >= kClassesExcess ? size - kClassesExcess : 0;
    if (d.MaxPageSize == 0 || d.MaxPageSize > kMaxSectionPageSize) d.MaxPageSize = kSectionPageSize;
    std::uint64_t present = 0;
    for (const TPageEntry& e : d.Pages) {
      if (!pages.Find(e.Number)) break;
      ++present;
    }
    if (size > present * d.MaxPageSize) {
      oversized[i] = "its " + std::to_string(size) + " bytes do not fit in its " + std::to_string(present) +
                     " pages of at most " + std::to_string(d.MaxPageSize) + " bytes";
      size = 0;
    }
    slots[i].Size = size;
  }

  TdwgImageBuilder image("AC1018", std::move(slots), file.Size());
  for (int i = 0; i < kSlots; ++i) {
    if (!oversized[i].empty()) {
      image.Drop(i, oversized[i]);
      continue;
    }
    const std::span<std::uint8_t> out = image.Slot(i);
    const TDescription& d = sections[i];
    try {
      std::uint64_t done = 0;
      for (const TPageEntry& e : d.Pages) {
        if (done >= out.size()) break;
        const std::optional<std::uint64_t> at = pages.Find(e.Number);
        if (!at) break;  // pages from the first one the page map lacks are not read
        const std::span<const std::uint8_t> in = file.Bytes(*at + kDataPageHeadSize, e.DataSize);
        const std::span<std::uint8_t> page = out.subspan(done, std::min<std::uint64_t>(out.size() - done, d.MaxPageSize));
        if (d.Compressed == 1) std::memcpy(page.data(), in.data(), std::min(in.size(), page.size()));  // stored
        else DecompressPage(in, page, TdwgOutputEnd::Cut);
        done += page.size();
      }
    } catch (const EsgError& e) {
      image.Drop(i, e.what());
    }
  }
  return image.Finish();
}

}  // namespace kestrane

// The paged container of DWG 2010 and 2013 files.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "dwg/container/container_image.h"
#include "dwg/container/lz77_decompressor.h"
#include "dwg/container/paged_container.h"
#include "dwg/dwg_error.h"

namespace kestrane {

namespace {

// The unmasked file header: its ID, constants and the fields of the page map.
constexpr std::string_view kFileId = "AcFssFcAJMB";
// Offsets count from the start of the unmasked header, and CheckedHeader adds 0x80 to name the
// file position in its errors: the constant at 0x0C is reported at 0x8C.
constexpr std::size_t kCrcAt = 0x68;
constexpr std::size_t kLastPageIdAt = 0x28;
constexpr std::size_t kLastPageEndAt = 0x2C;
constexpr std::size_t kPageMapAddressAt = 0x54;
constexpr std::size_t kSectionMapIdAt = 0x5C;
constexpr std::size_t kPageArraySizeAt = 0x60;
// An RL the header must hold at a fixed place; a single difference refuses the whole file.
struct TConstant {
  std::size_t At;
  std::uint32_t Value;
};
constexpr TConstant kConstants[] = {{0x0C, 0}, {0x10, 0x6C}, {0x14, 4}, {0x44, 0x20}, {0x48, 0x80}, {0x4C, 0x40}};

constexpr std::uint32_t kPageMapType = 0x41630E3B;
constexpr std::uint32_t kSectionMapType = 0x4163003B;
constexpr std::uint32_t kDataPageType = 0x4163043B;
// Each word of a data page head is XORed with this and the page's file offset.
constexpr std::uint32_t kDataPageMask = 0x4164536B;

// The section map: a head of count, 2, 0x7400, 0 and count again; then
// descriptions of 96 bytes, each followed by its page entries of 16 bytes.
constexpr std::uint64_t kSectionMapHeadSize = 20;
constexpr std::uint64_t kDescriptionSize = 96;
constexpr std::uint64_t kPageEntrySize = 16;
// The name fills the rest of a description: 32 + 64 = 96 bytes.
constexpr std::uint64_t kNameAt = 32;
constexpr std::size_t kNameSize = 64;
// Behind the six sections of fixed slots, 2013 files keep their data storage.
constexpr std::string_view kDataStorageName = "AcDb:AcDsPrototype_1b";

// Size is the distance to the next page in the file. The length of a data page's content comes
// from its own head instead.
struct TPage {
  std::uint64_t Offset = 0;  // file offset of the page head; 0 where no page was seen
  std::uint64_t Size = 0;
};

// MaxPageSize is the room one decompressed page takes in the slot. Compressed is 2 for compressed
// pages; with other values the pages are copied as they are.
struct TSection {
  std::string Name;
  std::uint32_t MaxPageSize = 0;
  std::uint32_t Compressed = 0;
  std::vector<std::int32_t> Pages;  // page numbers
};

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, so each char goes
           // through unsigned char first.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

TdwgPagedHeader CheckedHeader(const TdwgBytes& file) {
  TdwgPagedHeader h = ReadPagedHeader(file);
  if (std::memcmp(h.Bytes.data(), kFileId.data(), kFileId.size()) != 0)
    ContainerCorrupted("the file header does not hold the ID \"AcFssFcAJMB\"");
  std::memset(h.Bytes.data() + kCrcAt, 0, 4);
  for (const TConstant& c : kConstants)
    if (h.RL(c.At) != c.Value)
      ContainerCorrupted("the file header holds " + std::to_string(h.RL(c.At)) + " at 0x" + HandleHex(c.At + 0x80) +
                         " instead of " + std::to_string(c.Value));
  return h;
}

// Page k of the page map at pages[k].
std::vector<TPage> ReadPageMap(const TdwgBytes& file, const TdwgPagedHeader& h) {
  const std::uint32_t arraySize = h.RL(kPageArraySizeAt);
  // Every page takes at least its head in the file.
  if (arraySize > file.Size() / kSystemPageHeadSize)
    ContainerCorrupted("its section page array of " + std::to_string(arraySize) + " pages does not fit in the file");
  // Indices 0 to arraySize can be filled and one more entry stays unseen: an array size of 10
  // gives entries 0 to 11. Widening comes first so that the sum cannot wrap in 32 bits.
  std::vector<TPage> pages(std::uint64_t{arraySize} + 2);
  const std::vector<std::uint8_t> mapPage =
      ReadSystemPage(file, h.RLL(kPageMapAddressAt) + kPagedHeadSize, kPageMapType, "the page map");
  const TdwgBytes map(mapPage, "the page map");
  // The map stores sizes only, so a page's offset is the sum of all sizes before it, gaps
  // included. After a page of 0x100 bytes and a gap of 0x40, the next page starts 0x140 behind the
  // first.
  std::uint64_t offset = kPagedHeadSize;
  std::int32_t last = 0;
  // The position never passes the map's end, or the unsigned difference would wrap and the loop
  // run on; the std::min below keeps this true for a gap cut short.
  for (std::uint64_t at = 0; map.Size() - at >= 8;) {
    const std::int32_t number = map.SignedRL(at);
    const std::uint32_t size = map.RL(at + 4);
    at += 8;
    if (number < 0) {
      at = std::min<std::uint64_t>(at + 16, map.Size());  // a gap: parent, left, right and 0
    } else {
      if (static_cast<std::uint32_t>(number) > arraySize)
        ContainerCorrupted("the page map has page " + std::to_string(number) + " beyond the page array of " +
                           std::to_string(arraySize));
      // A number listed twice keeps its later entry.
      pages[number] = {offset, size};
    }
    // Gaps count here too, so the last entry may have a negative number, compared below as a
    // signed value.
    last = number;
    offset += size;
  }
  // Both the last number and the summed end must agree with the file header, which catches a map
  // that is cut short or has a wrong size in it.
  if (last != static_cast<std::int32_t>(h.RL(kLastPageIdAt)) || h.RLL(kLastPageEndAt) + kPagedHeadSize != offset)
    ContainerCorrupted("the page map ends with page " + std::to_string(last) + " at byte " + std::to_string(offset) +
                       ", the file header with page " + std::to_string(h.RL(kLastPageIdAt)) + " at byte " +
                       std::to_string(h.RLL(kLastPageEndAt) + kPagedHeadSize));
  return pages;
}

std::vector<TSection> ReadSectionMap(const TdwgBytes& file, const TdwgPagedHeader& h, const std::vector<TPage>& pages,
                                     std::uint64_t pageLimit) {
  const std::uint32_t id = h.RL(kSectionMapIdAt);
  if (id >= pages.size() || pages[id].Offset == 0)
    ContainerCorrupted("the section map is page " + std::to_string(id) + ", which the page map does not give");
  const std::vector<std::uint8_t> mapPage = ReadSystemPage(file, pages[id].Offset, kSectionMapType, "the section map");
  const TdwgBytes map(mapPage, "the section map");
  if (map.RL(4) != 2 || map.RL(8) != kSectionPageSize || map.RL(12) != 0)
    ContainerCorrupted("the section map does not start with 2, 0x7400 and 0");
  std::vector<TSection> sections;
  // The bytes left end this loop, not the count in the head. Each description and its entries are
  // checked against the map before the position moves, so the difference cannot wrap.
  for (std::uint64_t at = kSectionMapHeadSize; map.Size() - at >= kDescriptionSize;) {
    const std::uint32_t count = map.RL(at + 8);
    TSection s;
    s.MaxPageSize = map.RL(at + 12);
    s.Compressed = map.RL(at + 20);
    const std::span<const std::uint8_t> name = map.Bytes(at + kNameAt, kNameSize);
    const auto nul = std::find(name.begin(), name.end(), 0);
    // A name with no NUL in its 64 bytes stays empty, and the section is left out below.
    if (nul != name.end()) s.Name.assign(name.begin(), nul);
    at += kDescriptionSize;
    if (count == 0) continue;
    // With 40 bytes left, two entries fit and a count of 3 is refused.
    if (count > (map.Size() - at) / kPageEntrySize)
      ContainerCorrupted("section " + s.Name + " lists " + std::to_string(count) + " pages, more than its map holds");
    for (std::uint32_t i = 0; i < count; ++i, at += kPageEntrySize) s.Pages.push_back(map.SignedRL(at));
    // Tested only after the entries are passed, so that the position already stands at the next
    // description.
    if (s.Name.empty() || count > pageLimit) continue;
    sections.push_back(std::move(s));
  }
  return sections;
}

// Decompresses or copies the pages of a section into its slot, one slot of the
// maximum page size per compressed page, stored pages back to back.
void ReadSectionPages(const TdwgBytes& file, const TSection& s, const std::vector<TPage>& pages,
                      std::span<std::uint8_t> out) {
  std::uint64_t done = 0;
  for (const std::int32_t k : s.Pages) {
    // Absent pages are passed over without leaving a hole. PresentPages sizes the slot by the same
    // test, and the two must stay alike, or the subspan below could reach past the slot.
    if (k < 0 || static_cast<std::uint64_t>(k) >= pages.size() || pages[k].Offset == 0 || pages[k].Size == 0) continue;
    const std::uint64_t at = pages[k].Offset;
    std::uint32_t head[8];
    // The mask changes with the page's place. At offset 0x100 it is 0x4164526B, so the type
    // 0x4163043B is stored there as 0x00075650.
    for (int w = 0; w < 8; ++w) head[w] = file.RL(at + 4 * w) ^ kDataPageMask ^ static_cast<std::uint32_t>(at);
    if (head[0] != kDataPageType)
      ContainerCorrupted("data page " + std::to_string(k) + " at byte " + std::to_string(at) + " has page type 0x" +
                         HandleHex(head[0]));
    const std::span<const std::uint8_t> in = file.Bytes(at + kDataPageHeadSize, head[2]);
    if (s.Compressed == 2) {
      DecompressPage(in, out.subspan(done, s.MaxPageSize));
      // Moves on by the full page size even if the page filled less, so that the next page lands
      // on its own multiple.
      done += s.MaxPageSize;
    } else {
      if (in.size() > out.size() - done)
        ContainerCorrupted("stored page " + std::to_string(k) + " passes the end of its section");
      std::memcpy(out.data() + done, in.data(), in.size());
      done += in.size();
    }
  }
}

// The pages of a section that the page list has.
std::uint64_t PresentPages(const TSection& s, const std::vector<TPage>& pages) {
  return static_cast<std::uint64_t>(std::count_if(s.Pages.begin(), s.Pages.end(), [&](std::int32_t k) {
    return k >= 0 && static_cast<std::uint64_t>(k) < pages.size() && pages[k].Offset != 0 && pages[k].Size != 0;
  }));
}

}  // namespace

// A failure in the file header, the page map or the section map leaves this function as an
// exception, while an EsgError from a section's pages costs that section alone. The version only
// decides whether the data storage is accepted.
TdwgContainerImage ReadR2010Container(std::span<const std::uint8_t> data, TsgCADFileVersion version) {
  const TdwgBytes file(data, "the file");
  const TdwgPagedHeader header = CheckedHeader(file);
  const std::vector<TPage> pages = ReadPageMap(file, header);
  const std::vector<TSection> sections = ReadSectionMap(file, header, pages, pages.size() - 1);

  // Slots: the six named sections, then each further accepted one.
  std::vector<const TSection*> placed(kSectionNames.size(), nullptr);
  for (const TSection& s : sections) {
    const auto exact = std::find(kSectionNames.begin(), kSectionNames.end(), s.Name);
    if (exact != kSectionNames.end()) {
      // Of two sections with the same exact name the later one takes the slot. The pointer refers
      // into `sections`, which must outlive `placed` unchanged.
      placed[static_cast<std::size_t>(exact - kSectionNames.begin())] = &s;
      continue;
    }
    // Exact names are already placed, so the first test catches names that differ in case alone.
    // They get slots of their own behind the six and do not replace them.
    const bool accepted =
        std::any_of(kSectionNames.begin(), kSectionNames.end(), [&](std::string_view n) { return SameLetters(n, s.Name); }) ||
        (version >= acR2013 && s.Name == kDataStorageName);
    if (accepted) placed.push_back(&s);
  }

  std::vector<TdwgImageBuilder::TSlot> slots(placed.size());
  std::vector<std::string> refused(placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    slots[i].Name = i < kSectionNames.size() ? std::string(kSectionNames[i]) : std::string();
    const TSection* s = placed[i];
    if (!s) continue;
    slots[i].Name = s->Name;
    if (s->MaxPageSize > kMaxSectionPageSize)
      refused[i] = "its pages of " + std::to_string(s->MaxPageSize) + " bytes are larger than " +
                   std::to_string(kMaxSectionPageSize);
    // Three present pages of 0x7400 bytes make a slot of 0x15C00. A refused section takes no room,
    // but keeps its place so that the indices of `slots`, `placed` and `refused` still match.
    slots[i].Size = refused[i].empty() ? PresentPages(*s, pages) * s->MaxPageSize : 0;
  }

  TdwgImageBuilder image("AC1024", std::move(slots), file.Size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (!refused[i].empty()) {
      image.Drop(i, refused[i]);
      continue;
    }
    if (!placed[i]) continue;
    try {
      ReadSectionPages(file, *placed[i], pages, image.Slot(i));
    } catch (const EsgError& e) {
      // The slot may be partly filled by now, so it is dropped as a whole with the reason.
      image.Drop(i, e.what());
    }
  }
  return image.Finish();
}

}  // namespace kestrane

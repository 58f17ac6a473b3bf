// The data-storage section of DWG 2013 files: a small file of segments whose
// data records hold the binary data of objects (solid models), by handle.
#include "dwg/container/segmented_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "dwg/dwg_error.h"

namespace kestrane {

namespace {

// The file header: fourteen RLs, of which three are used.
constexpr std::uint64_t kFileHeaderSize = 56;
// A byte offset, an entry count and a segment number. The last is looked up in the table that the
// first two lead to, so the segment index has to be read before the data index.
constexpr std::uint64_t kSegmentIndexAt = 24;
constexpr std::uint64_t kSegmentCountAt = 32;
constexpr std::uint64_t kDataIndexSegmentAt = 40;

// The segment header: signature, six-letter name, two RLs, RL size, four
// RLs, RL object-data offset in 16-byte units, eight bytes of 0x55.
constexpr std::uint64_t kSegmentHeaderSize = 48;
constexpr std::uint64_t kSegmentNameAt = 2;
constexpr std::size_t kSegmentNameSize = 6;
constexpr std::uint64_t kSegmentSizeAt = 16;
constexpr std::uint64_t kObjectDataAt = 36;
constexpr std::uint64_t kFillAt = 40;
constexpr std::uint8_t kFill = 0x55;

constexpr std::uint64_t kSegmentIndexEntrySize = 12;  // RLL offset, RL size
constexpr std::uint64_t kDataIndexEntrySize = 12;     // RL segment, RL record offset, RL
constexpr std::uint64_t kRecordHeadSize = 20;         // RL, RL, RLL handle, RL data offset
constexpr std::uint64_t kBlobReferenceSize = 32;      // the page count at 8
constexpr std::uint64_t kBlobPageRefSize = 8;         // RL segment number, RL
constexpr std::uint64_t kBlobPageHeadSize = 32;       // RLL, RLL, RL index, RL count, RLL size
// Stands where a record's size is expected and says that a blob reference follows instead of the
// data.
constexpr std::uint32_t kBlobMark = 0xBB106BB1;

// Only skData and skBlob steer the reading here.
enum : int { skOther = 0, skSegIdx = 1, skDatIdx = 2, skData = 3, skSchIdx = 4, skSchDat = 5, skBlob = 6,
             skPrvSav = 7, skFreeSp = 8 };
struct TKindName {
  std::string_view Name;
  int Kind;
};
// The names have exactly the six bytes of the header field, which has no terminator, so a plain
// comparison of views is enough.
constexpr TKindName kSegmentKinds[] = {{"segidx", skSegIdx}, {"datidx", skDatIdx}, {"_data_", skData},
                                       {"schidx", skSchIdx}, {"schdat", skSchDat}, {"blob01", skBlob},
                                       {"prvsav", skPrvSav}, {"freesp", skFreeSp}};

constexpr std::string_view kAcisSignature = "ACIS BinaryFile";
constexpr std::array<std::uint8_t, 4> kPngSignature = {0x89, 'P', 'N', 'G'};

}  // namespace

// An ACIS stream needs at least one byte behind its 15-byte signature, while the four PNG bytes
// suffice alone. Empty data count as dsContentOther.
int DataContentKind(std::span<const std::uint8_t> data) {
  if (data.size() > kAcisSignature.size() && std::memcmp(data.data(), kAcisSignature.data(), kAcisSignature.size()) == 0)
    return dsContentAcis;
  if (data.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin()))
    return dsContentPng;
  return dsContentOther;
}

// Nothing is parsed here; LoadStorage has to run before a record can be found.
TsgSegmentedFile::TsgSegmentedFile(TsgDXFConverter& conv, std::span<const std::uint8_t> section)
    : conv_(conv), bytes_(section.begin(), section.end()) {}

// Little-endian, so the bytes B1 6B 10 BB give 0xBB106BB1. The top byte is widened to unsigned
// before the shift, as it could otherwise reach the sign bit of int.
std::uint32_t TsgSegmentedFile::RL(std::uint64_t at) const {
  if (!Holds(at, 4)) throw TsgDataSegFileError("Segment index is invalid");
  const std::uint8_t* p = bytes_.data() + at;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void TsgSegmentedFile::Warn(THandle handle, const std::string& what) {
  conv_.Warnings.push_back("DWG data storage: the record of $" + HandleHex(handle) + " " + what + "; it keeps no data");
}

TsgSegmentedFile::TSegmentHeader TsgSegmentedFile::ReadSegmentHeader(std::uint64_t offset) const {
  if (!Holds(offset, kSegmentHeaderSize)) throw TsgDataSegFileError("Indexes header read error");
  const std::uint8_t* p = bytes_.data() + offset;
  // The fill bytes at 40 to 47 are the test for a real segment header; the signature in front of
  // the name is not looked at.
  if (std::any_of(p + kFillAt, p + kSegmentHeaderSize, [](std::uint8_t b) { return b != kFill; }))
    throw TsgDataSegFileError("Indexes header read error");
  TSegmentHeader h;
  const std::string_view name(reinterpret_cast<const char*>(p + kSegmentNameAt), kSegmentNameSize);
  for (const TKindName& k : kSegmentKinds)
    if (k.Name == name) h.Kind = k.Kind;
  h.Size = RL(offset + kSegmentSizeAt);
  // Counted from the segment's start: a stored 3 means byte 48, directly behind the header. The
  // product is formed in 64 bits and cannot wrap.
  h.DataOffset = std::uint64_t{RL(offset + kObjectDataAt)} * 16;
  return h;
}

// Clears the results of an earlier call, then goes from the segment table over the data index to
// the data segments, each step using the tables of the one before. Blob segments wait until a
// record refers to one.
void TsgSegmentedFile::LoadStorage() {
  segments_.clear();
  recordOffsets_.clear();
  records_.clear();
  blobPages_.clear();
  blobsRead_ = false;
  if (bytes_.empty()) throw TsgDataSegFileError("Data segment file in not initialized");
  if (!Holds(0, kFileHeaderSize)) throw TsgDataSegFileError("Indexes header read error");
  const std::uint32_t indexAt = RL(kSegmentIndexAt);
  if (indexAt == 0 || indexAt >= bytes_.size()) return;  // a storage without segments
  ReadSegmentIndex(indexAt, RL(kSegmentCountAt));
  ReadDataIndex(RL(kDataIndexSegmentAt));
  for (std::size_t i = 0; i < segments_.size(); ++i)
    if (segments_[i].Kind == skData && !recordOffsets_[i].empty()) ReadDataSegment(i);
  // IndexOf searches by bisection and needs ascending handles. The stable sort keeps records of
  // equal handle in reading order, so the first one read is found.
  std::stable_sort(records_.begin(), records_.end(),
                   [](const TRecord& a, const TRecord& b) { return a.Handle < b.Handle; });
}

void TsgSegmentedFile::ReadSegmentIndex(std::uint64_t offset, std::uint32_t count) {
  // Read for its checks alone: a wrong header raises an error before any entry is used.
  ReadSegmentHeader(offset);
  const std::uint64_t entries = offset + kSegmentHeaderSize;
  // The std::min gives zero room when the entries would start behind the section, where the
  // difference would wrap. With 100 bytes left, 8 entries of 12 bytes fit.
  if (count > (bytes_.size() - std::min<std::uint64_t>(entries, bytes_.size())) / kSegmentIndexEntrySize)
    throw TsgDataSegFileError("Segment index is invalid");
  segments_.resize(count);
  // Kept parallel to segments_: element i lists the records of segment i.
  recordOffsets_.assign(count, {});
  for (std::uint32_t i = 0; i < count; ++i) {
    TSegment& s = segments_[i];
    s.Offset = RLL(entries + kSegmentIndexEntrySize * i);
    s.Size = RL(entries + kSegmentIndexEntrySize * i + 8);
    // A segment outside the section is not read.
    if (s.Offset != 0 && s.Offset < bytes_.size()) s.Kind = ReadSegmentHeader(s.Offset).Kind;
  }
}

void TsgSegmentedFile::ReadDataIndex(std::uint32_t segment) {
  if (segment >= segments_.size()) throw TsgDataSegFileError("Segment index is invalid");
  const std::uint64_t offset = segments_[segment].Offset;
  // Without a data index no record is known, and the storage loads as empty.
  if (offset == 0 || offset >= bytes_.size()) return;
  ReadSegmentHeader(offset);
  const std::uint64_t at = offset + kSegmentHeaderSize;
  const std::uint32_t count = RL(at);
  const std::uint64_t entries = at + 8;
  if (count > (bytes_.size() - std::min<std::uint64_t>(entries, bytes_.size())) / kDataIndexEntrySize)
    throw TsgDataSegFileError("Segment index is invalid");
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t number = RL(entries + kDataIndexEntrySize * i);
    // Entries that name segment 0 are skipped.
    if (number == 0) continue;
    if (number >= segments_.size()) throw TsgDataSegFileError("Segment index is invalid");
    recordOffsets_[number].push_back(RL(entries + kDataIndexEntrySize * i + 4));
  }
}

// Works in two passes: the first collects the records and where their data start, the second
// fetches the data. A record whose data cannot be had stays in the list, so its handle is still
// found.
void TsgSegmentedFile::ReadDataSegment(std::size_t segment) {
  const std::uint64_t offset = segments_[segment].Offset;
  const TSegmentHeader header = ReadSegmentHeader(offset);
  // The segment ends where its header says, and never behind the section.
  const std::uint64_t end = std::min<std::uint64_t>(offset + header.Size, bytes_.size());
  // Records of earlier segments come first in records_: with 5 of them there, dataAt[0] belongs to
  // records_[5]. A skipped head adds to neither list, which keeps the two in step.
  const std::size_t first = records_.size();
  std::vector<std::uint64_t> dataAt;
  for (const std::uint32_t recordOffset : recordOffsets_[segment]) {
    const std::uint64_t head = offset + kSegmentHeaderSize + recordOffset;
    if (!Holds(head, kRecordHeadSize)) {
      conv_.Warnings.push_back("DWG data storage: a record head at byte " + std::to_string(head) +
                               " passes the end of the section");
      continue;
    }
    TRecord r;
    r.Handle = RLL(head + 8);
    records_.push_back(r);
    // Record heads are placed from behind the segment header, but data from the segment's
    // object-data offset: a segment at 0x1000 with object data at 0x40 and a record offset of 0x20
    // gives 0x1060.
    dataAt.push_back(offset + header.DataOffset + RL(head + 16));
  }
  for (std::size_t i = 0; i < dataAt.size(); ++i) {
    // The reference stays valid because nothing in this loop adds to records_; ReadBlobSegments
    // fills blobPages_ only.
    TRecord& r = records_[first + i];
    const std::uint64_t at = dataAt[i];
    if (!Holds(at, 4) || at + 4 > end) {
      Warn(r.Handle, "starts outside its segment");
      continue;
    }
    const std::uint32_t size = RL(at);
    const std::uint64_t behind = at + 4;
    if (size == 0) continue;
    // Four more bytes must follow the data inside the segment: with 100 bytes left, a size of 96
    // is taken and 97 is not. The sum is formed in 64 bits, so a huge size cannot wrap and pass.
    if (std::uint64_t{size} + 4 <= end - behind) {
      r.Data.Bytes = Span(behind, size);
      r.Data.ContentKind = DataContentKind(r.Data.Bytes);
      continue;
    }
    if (size != kBlobMark) {
      Warn(r.Handle, "has " + std::to_string(size) + " bytes, more than its segment holds");
      continue;
    }
    if (!blobsRead_) ReadBlobSegments();
    if (!Holds(behind, kBlobReferenceSize)) {
      Warn(r.Handle, "has a blob reference outside the section");
      continue;
    }
    const std::uint32_t pages = RL(behind + 8);
    const std::uint64_t refs = behind + kBlobReferenceSize;
    if (pages > (bytes_.size() - std::min<std::uint64_t>(refs, bytes_.size())) / kBlobPageRefSize) {
      Warn(r.Handle, "refers to " + std::to_string(pages) + " blob pages, more than the section holds");
      continue;
    }
    if (pages != 1) continue;  // data of more than one page is not taken
    const std::uint32_t number = RL(refs);
    // A number outside the segment table ends the whole load, whereas the cases above only cost
    // one record its data.
    if (number >= segments_.size()) throw TsgDataSegFileError("Segment index is invalid");
    const std::uint64_t blobAt = segments_[number].Offset;
    // blobPages_ is sorted by segment offset and then page index, so this finds the lowest page of
    // the segment, which must be page 0 to be used.
    const auto page = std::lower_bound(blobPages_.begin(), blobPages_.end(), blobAt,
                                       [](const TBlobPage& p, std::uint64_t o) { return p.SegmentOffset < o; });
    if (page != blobPages_.end() && page->SegmentOffset == blobAt && page->PageIndex == 0) {
      r.Data.Bytes = page->Bytes;
      r.Data.ContentKind = DataContentKind(r.Data.Bytes);
    }
  }
}

void TsgSegmentedFile::ReadBlobSegments() {
  // Set before the work, so the segments are read once per load even if they hold no page.
  blobsRead_ = true;
  for (const TSegment& s : segments_) {
    if (s.Kind != skBlob) continue;
    const TSegmentHeader header = ReadSegmentHeader(s.Offset);
    const std::uint64_t end = std::min<std::uint64_t>(s.Offset + header.Size, bytes_.size());
    std::uint64_t at = s.Offset + kSegmentHeaderSize;
    // The page count of the first page record is the number of records; the
    // segment's end ends them in any case.
    std::uint64_t count = 1;
    // The count starts at 1 to let the first page record be read, which then supplies the real
    // one.
    for (std::uint64_t i = 0; i < count && at + kBlobPageHeadSize <= end; ++i) {
      TBlobPage p;
      p.SegmentOffset = s.Offset;
      p.PageIndex = RL(at + 16);
      if (i == 0) count = RL(at + 20);
      const std::uint64_t size = RLL(at + 24);
      at += kBlobPageHeadSize;
      // The loop condition has kept the page head inside the segment, so `end - at` cannot wrap. A
      // page too long ends this segment only; pages already taken and the other segments remain.
      if (size > end - at) {
        conv_.Warnings.push_back("DWG data storage: a blob page at byte " + std::to_string(at) +
                                 " passes the end of its segment");
        break;
      }
      p.Bytes = Span(at, size);
      blobPages_.push_back(p);
      at += size;
    }
  }
  // ReadDataSegment's bisection relies on this order.
  std::stable_sort(blobPages_.begin(), blobPages_.end(), [](const TBlobPage& a, const TBlobPage& b) {
    return a.SegmentOffset != b.SegmentOffset ? a.SegmentOffset < b.SegmentOffset : a.PageIndex < b.PageIndex;
  });
}

int TsgSegmentedFile::IndexOf(THandle handle) const {
  const auto it = std::lower_bound(records_.begin(), records_.end(), handle,
                                   [](const TRecord& r, THandle h) { return r.Handle < h; });
  return it != records_.end() && it->Handle == handle ? static_cast<int>(it - records_.begin()) : -1;
}

// The pointer leads into records_ and is no longer valid after another LoadStorage. A found record
// can still have empty data.
const TdwgDataRecord* TsgSegmentedFile::FindRecord(THandle handle) const {
  const int i = IndexOf(handle);
  return i < 0 ? nullptr : &records_[static_cast<std::size_t>(i)].Data;
}

}  // namespace kestrane

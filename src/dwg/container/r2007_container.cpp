// The container of DWG 2007 files: the Reed-Solomon coded head, the page and section maps, and the data pages unpacked into an R2000-shaped image.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dwg/container/container_image.h"
#include "dwg/container/dwg2007_decompressor.h"
#include "dwg/container/rs_coder.h"
#include "dwg/dwg_error.h"

namespace kestrane {

namespace {

// The head: 1024 bytes at 0x80 hold three interleaved codewords (t = 8).
constexpr std::uint64_t kHeadAt = 0x80;
constexpr std::uint64_t kHeadBytes = 1024;
constexpr std::uint64_t kHeadCodewords = 3;
constexpr size_t kHeadDataSize = 3 * 239;
constexpr size_t kHeaderDataLengthAt = 24;
constexpr size_t kHeaderDataAt = 32;
constexpr size_t kHeaderDataSize = 272;
// Page offsets count from the end of the head.
constexpr std::uint64_t kPagesBase = 0x480;

// Fields of the decompressed header data (RLL each).
constexpr size_t kPagesMapFactorAt = 24;
constexpr size_t kPagesMapOffsetAt = 56;
constexpr size_t kPagesMapCompressedAt = 80;
constexpr size_t kPagesMapSizeAt = 88;
constexpr size_t kPagesMaxIdAt = 104;
constexpr size_t kSectionsMapCompressedAt = 176;
constexpr size_t kSectionsMapIdAt = 192;
constexpr size_t kSectionsMapSizeAt = 200;
constexpr size_t kSectionsMapFactorAt = 216;

constexpr size_t kPagesMapEntrySize = 16;
constexpr size_t kDescriptionSize = 64;
constexpr size_t kPageEntrySize = 56;
constexpr std::uint64_t kReedSolomonEncoding = 4;

// The most output one input byte can give: a five-byte 0x28 match copies at
// most (0xF8 << 8) + 8 * 255 + 7 + 256 = 65791 bytes; everything else less.
constexpr std::uint64_t kMaxExpansion = 65791 / 5 + 1;

constexpr std::array<const char*, 6> kSectionNames = {"AcDb:Header",      "AcDb:Classes",     "AcDb:Handles",
                                                      "AcDb:AcDbObjects", "AcDb:SummaryInfo", "AcDb:Template"};
// The sections the R13 reader cannot do without.
constexpr size_t kRequiredSections = 4;

[[noreturn]] void Corrupted(const std::string& detail) {
  throw EReadError("DWG file header is corrupted: " + detail);
}

std::uint64_t Rll(std::span<const std::uint8_t> data, size_t at) {
  std::uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(data[at + i]) << (8 * i);
  return v;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// One entry of the page list: where a page lies and how long it is.
struct TdwgR2007Page {
  std::uint64_t Size = 0;
  std::uint64_t Offset = 0;  // from kPagesBase
  bool Known = false;
};

// One page of a section, as the sections map lists it.
struct TdwgR2007SectionPage {
  std::int64_t Id = 0;
  std::uint64_t Size = 0;  // uncompressed
  std::uint64_t CompressedSize = 0;
};

// A section as the sections map describes it: the fields of its fixed part
// that the reader uses, its name and its pages.
struct TsgDWG2007Section {
  std::uint64_t Encoding = 0;
  std::string Name;
  std::vector<TdwgR2007SectionPage> Pages;
  bool ExactName = false;
  std::uint64_t Size = 0;  // sum of the pages' uncompressed sizes
};

class TdwgR2007Container {
 public:
  explicit TdwgR2007Container(std::span<const std::uint8_t> file) : file_(file) {}

  TdwgContainerImage Read() {
    const std::vector<std::uint8_t> header = ReadHeaderData();
    auto field = [&](size_t at) { return Rll(header, at); };
    const std::uint64_t maxId = field(kPagesMaxIdAt);
    // Every page of the list takes at least one byte of the file.
    if (maxId > file_.size())
      Corrupted("its page list of " + std::to_string(maxId) + " pages cannot fit in the file");
    maxId_ = maxId;

    const std::vector<std::uint8_t> pagesMap =
        ReadR2007SystemPage(field(kPagesMapOffsetAt), field(kPagesMapFactorAt), field(kPagesMapSizeAt),
                            field(kPagesMapCompressedAt), "pages map");
    ReadPageList(pagesMap);

    const std::uint64_t mapId = field(kSectionsMapIdAt);
    if (mapId > maxId_ || !pages_[mapId].Known)
      Corrupted("the sections map is page " + std::to_string(mapId) + ", which the pages map does not hold");
    const std::vector<std::uint8_t> sectionsMap =
        ReadR2007SystemPage(pages_[mapId].Offset, field(kSectionsMapFactorAt), field(kSectionsMapSizeAt),
                            field(kSectionsMapCompressedAt), "sections map");
    ReadSectionsMap(sectionsMap);
    return BuildImage();
  }

 private:
  // The head's codewords, then the header data they hold.
  std::vector<std::uint8_t> ReadHeaderData() {
    if (file_.size() < kHeadAt + kHeadBytes)
      Corrupted("the file of " + std::to_string(file_.size()) + " bytes is too short for its 2007 head");
    std::array<std::uint8_t, kHeadDataSize> head{};
    SystemPageCoder().DecodeInterleaved(head, file_.subspan(kHeadAt, kHeadBytes), kHeadCodewords);
    const std::uint64_t length = static_cast<std::uint32_t>(Rll(head, kHeaderDataLengthAt));
    if (length > kHeaderDataSize) throw EdwgError("Error in DWG 2007 header");
    std::vector<std::uint8_t> data(kHeaderDataSize);
    TsgDWG2007Decompressor().Decompress(std::span(head).subspan(kHeaderDataAt, length), data);
    return data;
  }

  // A system page: codewords of t = 8 interleaved over the page, holding the
  // compressed data padded to 8 bytes and repeated `factor` times.
  std::vector<std::uint8_t> ReadR2007SystemPage(std::uint64_t offset, std::uint64_t factor, std::uint64_t size,
                                                std::uint64_t compressed, const std::string& what) {
    const std::uint64_t fileSize = file_.size();
    if (compressed > fileSize)
      Corrupted("its " + what + " of " + std::to_string(compressed) + " compressed bytes passes the end of the file");
    const std::uint64_t padded = (compressed + 7) & ~std::uint64_t{7};
    if (factor == 0 || (padded != 0 && factor > fileSize / padded))
      Corrupted("its " + what + " has the correction factor " + std::to_string(factor));
    const TsgRSCoder& coder = SystemPageCoder();
    const std::uint64_t k = static_cast<std::uint64_t>(coder.DataLength());
    const std::uint64_t data = padded * factor;
    const std::uint64_t codewords = (data + k - 1) / k;
    const std::uint64_t stored = (codewords * TsgRSCoder::kBlockSize + 255) & ~std::uint64_t{255};
    if (offset > fileSize || kPagesBase > fileSize - offset || stored > fileSize - kPagesBase - offset)
      Corrupted("its " + what + " of " + std::to_string(stored) + " bytes at page offset " + std::to_string(offset) +
                " passes the end of the file");
    if (size > kMaxExpansion * compressed)
      Corrupted("its " + what + " of " + std::to_string(size) + " bytes cannot come from " +
                std::to_string(compressed) + " compressed bytes");
    std::vector<std::uint8_t> raw(data);
    coder.DecodeInterleaved(raw, file_.subspan(kPagesBase + offset, stored), codewords);
    std::vector<std::uint8_t> out(size);
    TsgDWG2007Decompressor().Decompress(std::span(raw).first(compressed), out);
    return out;
  }

  // Pages lie back to back from kPagesBase; entry |id| of the list gets the
  // page's size and offset. Ids above the pages max id are passed over.
  void ReadPageList(std::span<const std::uint8_t> map) {
    pages_.assign(maxId_ + 2, {});
    std::uint64_t offset = 0;
    for (size_t at = 0; at + kPagesMapEntrySize <= map.size(); at += kPagesMapEntrySize) {
      const std::uint64_t size = Rll(map, at);
      const auto id = static_cast<std::int64_t>(Rll(map, at + 8));
      if (id == std::numeric_limits<std::int64_t>::min()) continue;
      const std::uint64_t index = static_cast<std::uint64_t>(id < 0 ? -id : id);
      if (index > maxId_) continue;
      pages_[index] = {size, offset, true};
      // Saturates at the end of the file: pages found past it cannot be read.
      offset = std::min<std::uint64_t>(offset + std::min<std::uint64_t>(size, file_.size()), file_.size());
    }
  }

  void Warn(std::string text) { warnings_.push_back(std::move(text)); }

  void ReadSectionsMap(std::span<const std::uint8_t> map) {
    size_t at = 0;
    while (map.size() - at >= kDescriptionSize) {
      const std::uint64_t encoding = Rll(map, at + 48);
      const std::uint64_t nameLength = Rll(map, at + 32);
      const auto pageCount = static_cast<std::int64_t>(Rll(map, at + 56));
      at += kDescriptionSize;
      if (nameLength == 0 && pageCount == 0) continue;
      std::string name;
      if (nameLength != 0) {
        if (nameLength > map.size() - at) break;
        // UTF-16LE; section names are plain ASCII.
        for (size_t i = 0; i + 1 < nameLength; i += 2) {
          const unsigned c = map[at + i] | (static_cast<unsigned>(map[at + i + 1]) << 8);
          name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        }
        if (!name.empty() && name.back() == '\0') name.pop_back();
        at += nameLength;
      }
      if (at == map.size()) break;
      const auto known = std::find_if(kSectionNames.begin(), kSectionNames.end(),
                                      [&](const char* n) { return SameTextIgnoringCase(name, n); });
      if (pageCount <= 0) continue;
      const auto count = static_cast<std::uint64_t>(pageCount);
      const bool fits = count <= (map.size() - at) / kPageEntrySize;
      if (count > maxId_ + 1) {
        if (known != kSectionNames.end())
          Warn("section " + name + " lists " + std::to_string(count) + " pages, more than the file holds; not read");
        if (!fits) break;
        at += count * kPageEntrySize;
        continue;
      }
      if (known == kSectionNames.end()) {
        if (!fits) break;
        at += count * kPageEntrySize;
        continue;
      }
      if (!fits) {
        Warn("section " + name + " lists " + std::to_string(count) + " pages, more than the sections map holds");
        break;
      }
      TsgDWG2007Section s;
      s.Encoding = encoding;
      s.Name = name;
      s.ExactName = name == *known;
      for (std::uint64_t i = 0; i < count; ++i, at += kPageEntrySize) {
        TdwgR2007SectionPage p;
        p.Id = static_cast<std::int64_t>(Rll(map, at + 16));
        p.Size = Rll(map, at + 24);
        p.CompressedSize = Rll(map, at + 32);
        s.Pages.push_back(p);
      }
      // A name in other letter case takes the slot unless the exact name has it.
      const auto slot = static_cast<size_t>(known - kSectionNames.begin());
      if (!s.ExactName && sections_[slot].ExactName) continue;
      sections_[slot] = std::move(s);
      found_[slot] = true;
    }
  }

  // Checks what the pages of a section claim before anything is allocated.
  std::string SectionError(TsgDWG2007Section& s) {
    s.Size = 0;
    for (size_t i = 0; i < s.Pages.size(); ++i) {
      const TdwgR2007SectionPage& p = s.Pages[i];
      // Pages do not share bytes, so together they hold at most the file.
      if (p.CompressedSize > file_.size() - compressedTotal_)
        return "the pages of section " + s.Name + " hold more compressed bytes than the file";
      compressedTotal_ += p.CompressedSize;
      if (p.Size > kMaxExpansion * std::max<std::uint64_t>(p.CompressedSize, 1))
        return "page " + std::to_string(i) + " of section " + s.Name + " cannot give " + std::to_string(p.Size) +
               " bytes from " + std::to_string(p.CompressedSize) + " compressed bytes";
      s.Size += p.Size;
      if (s.Size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return "section " + s.Name + " is larger than 2 GB";
    }
    return {};
  }

  // Decompresses one data page into `out`, which is its uncompressed size;
  // returns the number of bytes its data gave.
  size_t ReadR2007DataPage(const TsgDWG2007Section& s, const TdwgR2007SectionPage& p, std::span<std::uint8_t> out) {
    if (p.Id == std::numeric_limits<std::int64_t>::min()) throw EReadError("its page id is not valid");
    const std::uint64_t index = static_cast<std::uint64_t>(p.Id < 0 ? -p.Id : p.Id);
    if (index > maxId_ || !pages_[index].Known)
      throw EReadError("page " + std::to_string(index) + " is not in the pages map");
    const TdwgR2007Page& page = pages_[index];
    const std::uint64_t fileSize = file_.size();
    if (page.Offset > fileSize - kPagesBase || page.Size > fileSize - kPagesBase - page.Offset)
      throw EReadError("page " + std::to_string(index) + " passes the end of the file");
    std::span<const std::uint8_t> bytes = file_.subspan(kPagesBase + page.Offset, page.Size);
    if (s.Encoding == kReedSolomonEncoding) {
      const TsgRSCoder& coder = DataPageCoder();
      const std::uint64_t k = static_cast<std::uint64_t>(coder.DataLength());
      const std::uint64_t codewords = (((p.CompressedSize + 7) & ~std::uint64_t{7}) + k - 1) / k;
      if (codewords * TsgRSCoder::kBlockSize > bytes.size())
        throw EReadError("page " + std::to_string(index) + " of " + std::to_string(bytes.size()) +
                         " bytes cannot hold " + std::to_string(codewords) + " codewords");
      scratch_.resize(codewords * k);
      coder.DecodeInterleaved(scratch_, bytes, codewords);
      bytes = scratch_;
    }
    if (p.CompressedSize > bytes.size())
      throw EReadError("page " + std::to_string(index) + " cannot hold " + std::to_string(p.CompressedSize) +
                       " compressed bytes");
    if (p.Size == p.CompressedSize) {
      std::copy_n(bytes.begin(), p.Size, out.begin());
      return p.Size;
    }
    return decompressor_.Decompress(bytes.first(p.CompressedSize), out);
  }

  TdwgContainerImage BuildImage() {
    for (size_t i = 0; i < kSectionNames.size(); ++i) {
      if (!found_[i]) continue;
      const std::string error = SectionError(sections_[i]);
      if (error.empty()) continue;
      if (i < kRequiredSections) Corrupted(error);
      Warn(error + "; the section is not read");
      found_[i] = false;
    }
    for (size_t i = 0; i < kRequiredSections; ++i)
      if (!found_[i]) Corrupted(std::string("the file has no section ") + kSectionNames[i]);

    std::uint64_t total = TdwgContainerImage::kHeadSize;
    for (size_t i = 0; i < kSectionNames.size(); ++i)
      if (found_[i]) total += sections_[i].Size;
    if (total > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      Corrupted("its sections of " + std::to_string(total) + " bytes are larger than 2 GB");

    TdwgContainerImage result;
    std::vector<std::uint8_t>& image = result.Image;
    image.assign(total, 0);
    std::memcpy(image.data(), "AC1021", 6);
    size_t at = TdwgContainerImage::kHeadSize;
    for (size_t i = 0; i < kSectionNames.size(); ++i) {
      if (!found_[i]) continue;
      const TsgDWG2007Section& s = sections_[i];
      std::uint8_t* record = image.data() + TdwgContainerImage::kRecordsAt + 9 * i;
      record[0] = static_cast<std::uint8_t>(i);
      for (int b = 0; b < 4; ++b) {
        record[1 + b] = static_cast<std::uint8_t>(at >> (8 * b));
        record[5 + b] = static_cast<std::uint8_t>(s.Size >> (8 * b));
      }
      // A page that cannot be read keeps its place as zeros, so that the
      // pages after it stay where they belong.
      for (size_t n = 0; n < s.Pages.size(); ++n) {
        const TdwgR2007SectionPage& p = s.Pages[n];
        std::span<std::uint8_t> out(image.data() + at, p.Size);
        try {
          const size_t produced = ReadR2007DataPage(s, p, out);
          if (produced < out.size())
            Warn("page " + std::to_string(n) + " (id " + std::to_string(p.Id) + ") of section " + s.Name +
                 ": its compressed data breaks off after " + std::to_string(produced) + " of its " +
                 std::to_string(p.Size) + " bytes");
        } catch (const EsgError& e) {
          std::fill(out.begin(), out.end(), std::uint8_t{0});
          Warn("page " + std::to_string(n) + " (id " + std::to_string(p.Id) + ") of section " + s.Name +
               " could not be read (" + e.what() + "); its " + std::to_string(p.Size) + " bytes are left zero");
        }
        at += p.Size;
      }
    }
    result.RecordCount = static_cast<int>(kSectionNames.size());
    result.Warnings = std::move(warnings_);
    return result;
  }

  std::span<const std::uint8_t> file_;
  std::uint64_t maxId_ = 0;
  std::uint64_t compressedTotal_ = 0;  // of the sections checked so far
  std::vector<TdwgR2007Page> pages_;
  std::array<TsgDWG2007Section, kSectionNames.size()> sections_;
  std::array<bool, kSectionNames.size()> found_{};
  std::vector<std::string> warnings_;
  std::vector<std::uint8_t> scratch_;
  TsgDWG2007Decompressor decompressor_;
};

}  // namespace

TdwgContainerImage ReadR2007Container(std::span<const std::uint8_t> file) {
  return TdwgR2007Container(file).Read();
}

}  // namespace kestrane

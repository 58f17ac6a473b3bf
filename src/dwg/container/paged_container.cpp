// What the paged containers of DWG 2004 and 2010 files share: the masked file
// header, bounds-checked reads of the file, system pages and the output image.
#include "dwg/container/paged_container.h"

#include <cstring>

#include "dwg/container/lz77_decompressor.h"
#include "dwg/dwg_error.h"

namespace kestrane {

// Gives the paged container readers their checked input and their output image. Reads go through a
// bounds check that raises EReadError, and on top of it the masked header and the system pages are
// decoded into buffers of their own. The image builder works in a fixed order: its constructor
// lays out and allocates the whole image, callers fill the slots in place or drop them, and Finish
// judges the failures and gives the image away, so it is called once and last.
void ContainerCorrupted(const std::string& detail) { throw EReadError("DWG file header is corrupted: " + detail); }

const std::uint8_t* TdwgBytes::Take(std::uint64_t at, std::uint64_t n) const {
  // Compares n with what is left after `at`, because at + n could wrap around in 64 bits and pass.
  // With 104 bytes, 4 bytes at 100 pass and 5 fail.
  if (at > data_.size() || n > data_.size() - at)
    ContainerCorrupted("read of " + std::to_string(n) + " bytes at byte " + std::to_string(at) + " passes the end of " +
                       std::string(what_) + " (" + std::to_string(data_.size()) + " bytes)");
  return data_.data() + at;
}

TdwgPagedHeader ReadPagedHeader(const TdwgBytes& file) {
  static constexpr std::array<std::uint8_t, kMaskedHeaderSize> kMask = HeaderMask();
  TdwgPagedHeader h;
  const std::span<const std::uint8_t> masked = file.Bytes(kMaskedHeaderAt, kMaskedHeaderSize);
  // XOR with the same mask undoes the masking.
  for (std::size_t i = 0; i < kMaskedHeaderSize; ++i) h.Bytes[i] = masked[i] ^ kMask[i];
  return h;
}

std::vector<std::uint8_t> ReadSystemPage(const TdwgBytes& file, std::uint64_t offset, std::uint32_t expectedType,
                                         std::string_view what) {
  const std::uint32_t type = file.RL(offset);
  const std::uint32_t decompressed = file.RL(offset + 4);
  const std::uint32_t compressed = file.RL(offset + 8);
  const std::uint32_t compression = file.RL(offset + 12);
  const std::string at = std::string(what) + " at byte " + std::to_string(offset);
  if (expectedType != 0 && type != expectedType)
    ContainerCorrupted(at + " has page type 0x" + HandleHex(type) + ", not 0x" + HandleHex(expectedType));
  if (expectedType != 0 && compression != 2)
    ContainerCorrupted(at + " has compression type " + std::to_string(compression) + ", not 2");
  const std::span<const std::uint8_t> in = file.Bytes(offset + kSystemPageHeadSize, compressed);
  // Checked before the allocation, so a damaged size field cannot reserve gigabytes. The product
  // is 64-bit; 10 compressed bytes may claim at most 256 * 11 = 2816.
  if (decompressed > kMaxExpansion * (std::uint64_t{compressed} + 1))
    ContainerCorrupted(at + " claims " + std::to_string(decompressed) + " bytes decompressed from " +
                       std::to_string(compressed));
  std::vector<std::uint8_t> page(decompressed);
  const std::size_t n = DecompressPage(in, page, expectedType == 0 ? TdwgOutputEnd::Cut : TdwgOutputEnd::Exact);
  // A stream that ends early leaves a shorter page, so callers walking it by size do not take the
  // zero padding for entries.
  page.resize(n);
  return page;
}

TdwgImageBuilder::TdwgImageBuilder(std::string_view versionText, std::vector<TSlot> slots, std::uint64_t fileSize)
    : slots_(std::move(slots)), offsets_(slots_.size()), failures_(slots_.size()) {
  // Sections start behind the last 9-byte locator even when the slots need more room than the
  // fixed head.
  const std::uint64_t head =
      std::max<std::uint64_t>(TdwgContainerImage::kHeadSize, TdwgContainerImage::kRecordsAt + 9 * slots_.size());
  std::uint64_t total = head;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    offsets_[i] = total;
    // A slot without a size takes no space, so the next one gets the same offset.
    if (slots_[i].Size) total += *slots_[i].Size;
  }
  // The seekers and sizes of the locators are 32-bit.
  if (total - head > kMaxExpansion * fileSize || total > 0x7FFFFFFF)
    ContainerCorrupted("its sections claim " + std::to_string(total - head) + " bytes, more than " +
                       std::to_string(fileSize) + " bytes of pages hold");
  // Zero filling leaves the locators of missing slots and all bytes not yet written at zero.
  image_.Image.assign(total, 0);
  image_.RecordCount = static_cast<int>(slots_.size());
  std::memcpy(image_.Image.data(), versionText.data(), std::min<std::size_t>(versionText.size(), 6));
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].Size) continue;
    std::uint8_t* r = image_.Image.data() + TdwgContainerImage::kRecordsAt + 9 * i;
    const auto seeker = static_cast<std::uint32_t>(offsets_[i]);
    const auto size = static_cast<std::uint32_t>(*slots_[i].Size);
    r[0] = static_cast<std::uint8_t>(i);
    for (int b = 0; b < 4; ++b) {
      // Lowest byte first: a seeker of 0x1234 is stored as 34 12 00 00.
      r[1 + b] = static_cast<std::uint8_t>(seeker >> (8 * b));
      r[5 + b] = static_cast<std::uint8_t>(size >> (8 * b));
    }
  }
}

std::span<std::uint8_t> TdwgImageBuilder::Slot(std::size_t i) {
  if (!slots_[i].Size) return {};
  // Points into the image itself, which is not resized after the constructor.
  return {image_.Image.data() + offsets_[i], static_cast<std::size_t>(*slots_[i].Size)};
}

void TdwgImageBuilder::Drop(std::size_t i, const std::string& why) {
  // Only the locator is cleared; the section's bytes keep their place, so the offsets of the other
  // slots still hold.
  std::memset(image_.Image.data() + TdwgContainerImage::kRecordsAt + 9 * i, 0, 9);
  // The reason must not be empty, since Finish takes an empty one for success.
  failures_[i] = why;
}

TdwgContainerImage TdwgImageBuilder::Finish() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const std::string name = slots_[i].Name.empty() && i < kSectionNames.size() ? std::string(kSectionNames[i])
                                                                                 : slots_[i].Name;
    // A slot of size 0 counts as present, so a dropped one is reported below with its reason.
    if (static_cast<int>(i) < kRequiredSections && !slots_[i].Size)
      ContainerCorrupted("the file has no section " + name);
    if (failures_[i].empty()) continue;
    if (static_cast<int>(i) < kRequiredSections)
      ContainerCorrupted("section " + name + " could not be read: " + failures_[i]);
    image_.Warnings.push_back("DWG section " + name + " could not be read: " + failures_[i]);
  }
  return std::move(image_);
}

}  // namespace kestrane

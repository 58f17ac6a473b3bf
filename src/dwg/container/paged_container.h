// What the paged containers of DWG 2004 and 2010 files share: the masked file
// header, bounds-checked reads of the file, system pages and the output image.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/container/container_image.h"

namespace kestrane {

// A container address counts from the end of the fixed head of the file.
constexpr std::uint64_t kPagedHeadSize = 0x100;
// The masked part of the file header and the bytes it takes.
constexpr std::uint64_t kMaskedHeaderAt = 0x80;
constexpr std::size_t kMaskedHeaderSize = 0x6C;
// A system page starts with type, decompressed size, compressed size,
// compression type and checksum.
constexpr std::uint64_t kSystemPageHeadSize = 20;
// A data page starts with a masked head of eight 32-bit words.
constexpr std::uint64_t kDataPageHeadSize = 0x20;
// The largest decompressed page the container writers use, and what a
// description may claim at most (its pages are allocated in advance).
constexpr std::uint32_t kSectionPageSize = 0x7400;
constexpr std::uint32_t kMaxSectionPageSize = 0x100000;
// No LZ77 stream of these pages decodes to more than 255 bytes per input byte
// (a length extension adds 255 per byte): the bound for every size claimed.
constexpr std::uint64_t kMaxExpansion = 256;

// The published generator of the header mask: value := value * 214013 +
// 2531011 from 1, each mask byte bits 16 to 23 of the value.
constexpr std::array<std::uint8_t, kMaskedHeaderSize> HeaderMask() {
  std::array<std::uint8_t, kMaskedHeaderSize> mask{};
  std::uint32_t value = 1;
  for (std::uint8_t& b : mask) {
    value = value * 214013u + 2531011u;
    b = static_cast<std::uint8_t>(value >> 16);
  }
  return mask;
}

[[noreturn]] void ContainerCorrupted(const std::string& detail);

// Little-endian reads over a block of bytes (the file or a decompressed
// system page), each checked against its end.
class TdwgBytes {
 public:
  TdwgBytes(std::span<const std::uint8_t> data, std::string_view what) : data_(data), what_(what) {}
  std::size_t Size() const { return data_.size(); }
  std::span<const std::uint8_t> Data() const { return data_; }
  std::uint32_t RL(std::uint64_t at) const {
    const std::uint8_t* p = Take(at, 4);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
  std::int32_t SignedRL(std::uint64_t at) const { return static_cast<std::int32_t>(RL(at)); }
  std::uint64_t RLL(std::uint64_t at) const { return RL(at) | (static_cast<std::uint64_t>(RL(at + 4)) << 32); }
  std::span<const std::uint8_t> Bytes(std::uint64_t at, std::uint64_t n) const { return {Take(at, n), n}; }

 private:
  const std::uint8_t* Take(std::uint64_t at, std::uint64_t n) const;
  std::span<const std::uint8_t> data_;
  std::string_view what_;
};

// The unmasked file header of 2004 and later files, offsets from 0x80.
struct TdwgPagedHeader {
  std::array<std::uint8_t, kMaskedHeaderSize> Bytes{};
  std::uint32_t RL(std::size_t at) const {
    return Bytes[at] | (Bytes[at + 1] << 8) | (Bytes[at + 2] << 16) | (static_cast<std::uint32_t>(Bytes[at + 3]) << 24);
  }
  std::uint64_t RLL(std::size_t at) const { return RL(at) | (static_cast<std::uint64_t>(RL(at + 4)) << 32); }
};
TdwgPagedHeader ReadPagedHeader(const TdwgBytes& file);

// A system page (page map or section map) decompressed. `expectedType` 0
// takes any type and compression (2004 files, cut to their decompressed size);
// otherwise the type must match and the page be compressed.
std::vector<std::uint8_t> ReadSystemPage(const TdwgBytes& file, std::uint64_t offset, std::uint32_t expectedType,
                                         std::string_view what);

// Section names in the order of their section-locator records.
inline constexpr std::array<std::string_view, 6> kSectionNames = {
    "AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects", "AcDb:SummaryInfo", "AcDb:Template"};
// The sections without which no drawing can be read (records 0 to 3).
constexpr int kRequiredSections = 4;

// The R2000-shaped image under construction: the head with one locator per
// slot, then every present slot's bytes in slot order, zero until filled.
class TdwgImageBuilder {
 public:
  struct TSlot {
    std::string Name;                   // the section's name in the section map
    std::optional<std::uint64_t> Size;  // the bytes to reserve; none without section
  };
  // Raises "DWG file header is corrupted" when the sizes together pass what
  // `fileSize` bytes of pages can decode to.
  TdwgImageBuilder(std::string_view versionText, std::vector<TSlot> slots, std::uint64_t fileSize);
  // The bytes of slot i (empty for a missing slot).
  std::span<std::uint8_t> Slot(std::size_t i);
  // Forgets slot i after its section failed: its locator becomes zero.
  void Drop(std::size_t i, const std::string& why);
  // The image; "DWG file header is corrupted" with the section's name when one
  // of the first four sections is missing or failed. Other failed sections are
  // warnings.
  TdwgContainerImage Finish();

 private:
  TdwgContainerImage image_;
  std::vector<TSlot> slots_;
  std::vector<std::uint64_t> offsets_;
  std::vector<std::string> failures_;  // per slot, empty when none
};

}  // namespace kestrane

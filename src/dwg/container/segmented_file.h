// The data-storage section of DWG 2013 files: a small file of segments whose
// data records hold the binary data of objects (solid models), by handle.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dwg/objects/data_storage.h"
#include "model/core/converter.h"
#include "model/core/model_error.h"

namespace kestrane {

// "Data segment file in not initialized", "Indexes header read error",
// "Segment index is invalid": the storage cannot be read; the load ends.
class TsgDataSegFileError : public EsgError {
 public:
  using EsgError::EsgError;
};

// Content kinds of a data record.
enum : int { dsContentOther = 0, dsContentAcis = 1, dsContentPng = 3 };

class TsgSegmentedFile : public TdwgDataStorage {
 public:
  // Copies the section's bytes; records whose data cannot be taken are
  // reported to the converter's warnings.
  TsgSegmentedFile(TsgDXFConverter& conv, std::span<const std::uint8_t> section);

  // Reads the indexes and every data record.
  void LoadStorage();

  // The index of the record of `handle`, -1 when there is none.
  int IndexOf(THandle handle) const;
  const TdwgDataRecord& GetRecord(int index) const { return records_[static_cast<std::size_t>(index)].Data; }
  std::size_t RecordCount() const { return records_.size(); }
  const TdwgDataRecord* FindRecord(THandle handle) const override;

 private:
  // The header of every segment: its name's kind, its size and where its
  // object data starts.
  struct TSegmentHeader {
    int Kind = 0;
    std::uint64_t Size = 0;
    std::uint64_t DataOffset = 0;  // bytes from the segment start
  };
  struct TSegment {
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
    int Kind = 0;
  };
  struct TRecord {
    THandle Handle = 0;
    TdwgDataRecord Data;
  };
  struct TBlobPage {
    std::uint64_t SegmentOffset = 0;
    std::uint32_t PageIndex = 0;
    std::span<const std::uint8_t> Bytes;
  };

  std::uint32_t RL(std::uint64_t at) const;
  std::uint64_t RLL(std::uint64_t at) const { return RL(at) | (std::uint64_t{RL(at + 4)} << 32); }
  bool Holds(std::uint64_t at, std::uint64_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
  TSegmentHeader ReadSegmentHeader(std::uint64_t offset) const;
  void ReadSegmentIndex(std::uint64_t offset, std::uint32_t count);
  void ReadDataIndex(std::uint32_t segment);
  void ReadDataSegment(std::size_t segment);
  void ReadBlobSegments();
  void Warn(THandle handle, const std::string& what);
  std::span<const std::uint8_t> Span(std::uint64_t at, std::uint64_t n) const { return {bytes_.data() + at, n}; }

  TsgDXFConverter& conv_;
  std::vector<std::uint8_t> bytes_;
  std::vector<TSegment> segments_;
  std::vector<std::vector<std::uint32_t>> recordOffsets_;  // per segment number
  std::vector<TRecord> records_;
  std::vector<TBlobPage> blobPages_;
  bool blobsRead_ = false;
};

// The content kind of a block of data: ACIS binary data, a PNG picture or other.
int DataContentKind(std::span<const std::uint8_t> data);

}  // namespace kestrane

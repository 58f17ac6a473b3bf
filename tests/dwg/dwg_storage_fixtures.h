// Test fixtures: the data storage of DWG 2013 and later files (segments,
// data index, data and blob records), built in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dwg_paged_fixtures.h"

namespace kestrane::testing {

// A storage file: its header, a segment index, a data index, one data
// segment and one blob segment, each segment with its 48-byte header.
struct TStorage {
  struct TRecordSpec {
    std::uint64_t Handle;
    std::string Inline;        // inline data
    std::uint32_t BlobPages = 0;  // a blob reference of this many pages instead
  };
  std::vector<TRecordSpec> Records;
  std::vector<std::string> BlobPages = {"ACIS BinaryFile from a blob"};
  bool WithIndex = true;
  bool BadFill = false;
  bool DataIndexOfSegment0 = false;
};

inline std::string StorageSegment(const char* name, const std::string& body, bool badFill = false) {
  std::string s = "\x01\x02";
  s += std::string(name, 6);
  PutRL(s, 0), PutRL(s, 0);
  PutRL(s, static_cast<std::uint32_t>(48 + body.size()));
  for (int i = 0; i < 4; ++i) PutRL(s, 0);
  PutRL(s, 0);  // object data at the segment start
  s += std::string(8, '\x55');
  if (badFill) s[47] = '\x56';
  return s + body;
}

inline std::string StorageBytes(const TStorage& t) {
  // Segment numbers: 1 index, 2 data index, 3 data, 4 blob.
  std::string blob;
  for (std::size_t i = 0; i < t.BlobPages.size(); ++i) {
    PutRLL(blob, 0), PutRLL(blob, 0);
    PutRL(blob, static_cast<std::uint32_t>(i)), PutRL(blob, static_cast<std::uint32_t>(t.BlobPages.size()));
    PutRLL(blob, t.BlobPages[i].size());
    blob += t.BlobPages[i];
  }
  std::string heads, data;
  const std::size_t headsSize = 20 * t.Records.size();
  for (const TStorage::TRecordSpec& r : t.Records) {
    PutRL(heads, 0), PutRL(heads, 0), PutRLL(heads, r.Handle);
    PutRL(heads, static_cast<std::uint32_t>(48 + headsSize + data.size()));  // from the segment start
    if (r.BlobPages) {
      PutRL(data, 0xBB106BB1);
      std::string ref(32, '\0');
      SetRL(ref, 8, r.BlobPages);
      data += ref;
      for (std::uint32_t p = 0; p < r.BlobPages; ++p) PutRL(data, 4), PutRL(data, 0);
    } else {
      PutRL(data, static_cast<std::uint32_t>(r.Inline.size()));
      data += r.Inline;
    }
  }
  data += std::string(8, '\0');  // room behind the last record
  const std::string dataSeg = StorageSegment("_data_", heads + data);
  std::string datIdxBody;
  PutRL(datIdxBody, static_cast<std::uint32_t>(t.Records.size() + (t.DataIndexOfSegment0 ? 1 : 0))), PutRL(datIdxBody, 0);
  if (t.DataIndexOfSegment0) PutRL(datIdxBody, 0), PutRL(datIdxBody, 0), PutRL(datIdxBody, 0);
  for (std::size_t i = 0; i < t.Records.size(); ++i)
    PutRL(datIdxBody, 3), PutRL(datIdxBody, static_cast<std::uint32_t>(20 * i)), PutRL(datIdxBody, 0);
  const std::string datIdx = StorageSegment("datidx", datIdxBody);
  const std::string blobSeg = StorageSegment("blob01", blob);
  const std::uint64_t idxAt = 56, idxSize = 48 + 12 * 5;
  const std::uint64_t datIdxAt = idxAt + idxSize, dataAt = datIdxAt + datIdx.size(), blobAt = dataAt + dataSeg.size();
  std::string idxBody;
  const std::uint64_t offsets[5][2] = {{0, 0}, {idxAt, idxSize}, {datIdxAt, datIdx.size()}, {dataAt, dataSeg.size()},
                                       {blobAt, blobSeg.size()}};
  for (const auto& [o, s] : offsets) PutRLL(idxBody, o), PutRL(idxBody, static_cast<std::uint32_t>(s));
  std::string file(56, '\0');
  SetRL(file, 24, t.WithIndex ? static_cast<std::uint32_t>(idxAt) : 0);
  SetRL(file, 32, 5);
  SetRL(file, 40, 2);
  return file + StorageSegment("segidx", idxBody, t.BadFill) + datIdx + dataSeg + blobSeg;
}

}  // namespace kestrane::testing

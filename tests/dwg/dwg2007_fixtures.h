// Test-side writers of the DWG 2007 container: literal-only compressed streams, interleaved Reed-Solomon codewords, and whole small files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dwg/container/rs_coder.h"

namespace kestrane {

using TBytes = std::vector<std::uint8_t>;

// The order a literal run is stored in: quarters of each 32-byte group
// reversed, and the tail shuffled. `order` gives, for each output byte of
// a tail of m bytes, the stored byte that goes there.
inline TBytes StoreLiterals(const TBytes& plain) {
  static const std::map<size_t, std::vector<int>> kTail = {
      {1, {0}},
      {2, {1, 0}},
      {3, {2, 1, 0}},
      {4, {0, 1, 2, 3}},
      {5, {4, 0, 1, 2, 3}},
      {6, {5, 1, 2, 3, 4, 0}},
      {7, {6, 5, 1, 2, 3, 4, 0}},
      {8, {0, 1, 2, 3, 4, 5, 6, 7}},
      {12, {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7}},
      {14, {13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0}},
      {16, {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},
  };
  TBytes stored(plain.size());
  size_t at = 0;
  for (; plain.size() - at >= 32; at += 32)
    for (size_t q = 0; q < 4; ++q)
      for (size_t i = 0; i < 8; ++i) stored[at + 24 - 8 * q + i] = plain[at + 8 * q + i];
  const size_t m = plain.size() - at;
  if (m == 0) return stored;
  const std::vector<int>& order = kTail.at(m);  // the tests use these tail lengths
  for (size_t i = 0; i < m; ++i) stored[at + static_cast<size_t>(order[i])] = plain[at + i];
  return stored;
}

// The length byte (and its extension) of a run of n >= 8 literals.
inline TBytes LengthBytes(size_t n) {
  TBytes s;
  if (n < 23) {
    s.push_back(static_cast<std::uint8_t>(n - 8));
  } else if (n < 23 + 255) {
    s = {0x0F, static_cast<std::uint8_t>(n - 23)};
  } else {
    const size_t v = n - 23 - 255;  // below 0xFFFF in the tests
    s = {0x0F, 0xFF, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  }
  return s;
}

// One literal run holding all of `plain` (at least 8 bytes), in the 2007 scheme.
inline TBytes LiteralStream(const TBytes& plain) {
  TBytes s = LengthBytes(plain.size());
  const TBytes stored = StoreLiterals(plain);
  s.insert(s.end(), stored.begin(), stored.end());
  return s;
}

// `data` cut into `codewords` blocks of k bytes (zero padded), each encoded,
// byte i of block j stored at j + i * codewords.
inline TBytes Interleave(const TsgRSCoder& coder, const TBytes& data, size_t codewords) {
  const size_t k = static_cast<size_t>(coder.DataLength());
  TBytes out(codewords * TsgRSCoder::kBlockSize);
  for (size_t j = 0; j < codewords; ++j) {
    std::array<std::uint8_t, TsgRSCoder::kBlockSize> block{};
    for (size_t i = 0; i < k && j * k + i < data.size(); ++i) block[i] = data[j * k + i];
    coder.EncodeBlock(block);
    for (size_t i = 0; i < block.size(); ++i) out[j + i * codewords] = block[i];
  }
  return out;
}

inline void PutRll(TBytes& b, size_t at, std::uint64_t v) {
  if (b.size() < at + 8) b.resize(at + 8);
  for (size_t i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A small DWG 2007 file: its sections, each cut into pages of the given sizes.
struct T2007Page {
  TBytes Data;
  bool Compressed = true;  // a literal stream, else stored as is
  std::int64_t Id = 0;     // 0: the next free id
  std::int64_t MapId = 0;  // when not 0, the id the sections map names instead
  std::uint64_t MapSize = 0;  // when not 0, the uncompressed size the sections map gives
  TBytes Stream = {};         // when set, the compressed bytes stored for Data
};
struct T2007Section {
  std::string Name;
  std::vector<T2007Page> Pages;
  std::uint64_t Encoding = 4;
};

class T2007FileBuilder {
 public:
  std::vector<T2007Section> Sections;
  // Raw descriptions written before the sections (name, page count), each
  // with its page entries left zero.
  std::vector<std::pair<std::u16string, std::uint64_t>> ExtraDescriptions;
  // Overrides of the header data fields (offset -> value) and the compressed
  // length stored in the head (0: the stream's own).
  std::map<size_t, std::uint64_t> HeaderFields;
  std::uint32_t HeadLength = 0;
  // The header data as a stream of exactly 272 bytes: a run of its first 270.
  bool LongHeaderStream = false;

  TBytes Build() {
    const TsgRSCoder& sys = SystemPageCoder();
    const TsgRSCoder& dat = DataPageCoder();
    struct TPlaced {
      std::int64_t Id;
      TBytes Stored;
    };
    std::vector<TPlaced> pages;
    std::int64_t nextId = 1;
    auto place = [&](TBytes stored, std::int64_t id) {
      if (id == 0) id = nextId;
      nextId = std::max(nextId, (id < 0 ? -id : id) + 1);
      stored.resize((stored.size() + 255) / 256 * 256);
      pages.push_back({id, std::move(stored)});
      return id;
    };

    // Data pages and the sections map.
    TBytes map;
    for (const auto& [name, count] : ExtraDescriptions) {
      const size_t at = map.size();
      map.resize(at + 64);
      PutRll(map, at + 32, name.size() * 2);
      PutRll(map, at + 56, count);
      for (char16_t c : name) {
        map.push_back(static_cast<std::uint8_t>(c));
        map.push_back(static_cast<std::uint8_t>(c >> 8));
      }
      map.resize(map.size() + 56 * count);
    }
    for (const T2007Section& s : Sections) {
      std::u16string name(s.Name.begin(), s.Name.end());
      name.push_back(u'\0');
      const size_t at = map.size();
      map.resize(at + 64);
      std::uint64_t total = 0;
      for (const T2007Page& p : s.Pages) total += p.Data.size();
      PutRll(map, at, total);
      PutRll(map, at + 8, 0x7400);
      PutRll(map, at + 32, name.size() * 2);
      PutRll(map, at + 48, s.Encoding);
      PutRll(map, at + 56, s.Pages.size());
      for (char16_t c : name) {
        map.push_back(static_cast<std::uint8_t>(c));
        map.push_back(static_cast<std::uint8_t>(c >> 8));
      }
      std::uint64_t offset = 0;
      for (const T2007Page& p : s.Pages) {
        const TBytes body = !p.Stream.empty() ? p.Stream : p.Compressed ? LiteralStream(p.Data) : p.Data;
        TBytes stored = body;
        if (s.Encoding == 4) {
          const size_t k = static_cast<size_t>(dat.DataLength());
          stored = Interleave(dat, body, ((body.size() + 7) / 8 * 8 + k - 1) / k);
        }
        const std::int64_t id = place(std::move(stored), p.Id);
        const size_t e = map.size();
        map.resize(e + 56);
        PutRll(map, e, offset);
        PutRll(map, e + 8, p.Data.size());
        PutRll(map, e + 16, static_cast<std::uint64_t>(p.MapId ? p.MapId : id));
        PutRll(map, e + 24, p.MapSize ? p.MapSize : p.Data.size());
        PutRll(map, e + 32, body.size());
        offset += p.Data.size();
      }
    }
    // Zeros after the descriptions are empty ones; a whole number of 32-byte
    // groups keeps the literal runs free of tails.
    map.resize((map.size() + 31) / 32 * 32);
    TBytes header(272);
    const TBytes mapStream = LiteralStream(map);
    const std::int64_t mapId = place(SystemPage(sys, mapStream), 0);
    PutRll(header, 176, mapStream.size());
    PutRll(header, 192, static_cast<std::uint64_t>(mapId));
    PutRll(header, 200, map.size());
    PutRll(header, 216, 1);

    // The pages map comes last, behind every page it lists.
    TBytes pagesMap;
    std::uint64_t offset = 0;
    for (const TPlaced& p : pages) {
      PutRll(pagesMap, pagesMap.size(), p.Stored.size());
      PutRll(pagesMap, pagesMap.size(), static_cast<std::uint64_t>(p.Id));
      offset += p.Stored.size();
    }
    pagesMap.resize((pagesMap.size() + 31) / 32 * 32);
    const TBytes pagesStream = LiteralStream(pagesMap);
    PutRll(header, 24, 1);
    PutRll(header, 56, offset);
    PutRll(header, 80, pagesStream.size());
    PutRll(header, 88, pagesMap.size());
    PutRll(header, 104, static_cast<std::uint64_t>(nextId - 1));
    for (const auto& [at, v] : HeaderFields) PutRll(header, at, v);

    TBytes file(0x80, 0);
    const char* version = "AC1021";
    std::copy(version, version + 6, file.begin());
    TBytes headData(3 * 239);
    // The fields used end at byte 224; the rest decompresses to zeros.
    const TBytes headerStream = LiteralStream(TBytes(header.begin(), header.begin() + (LongHeaderStream ? 270 : 224)));
    const std::uint32_t length = HeadLength ? HeadLength : static_cast<std::uint32_t>(headerStream.size());
    for (size_t i = 0; i < 4; ++i) headData[24 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    std::copy(headerStream.begin(), headerStream.end(), headData.begin() + 32);
    TBytes head = Interleave(sys, headData, 3);
    head.resize(1024);
    file.insert(file.end(), head.begin(), head.end());
    for (const TPlaced& p : pages) file.insert(file.end(), p.Stored.begin(), p.Stored.end());
    const TBytes pm = SystemPage(sys, pagesStream);
    file.insert(file.end(), pm.begin(), pm.end());
    return file;
  }

  // A system page with correction factor 1: the stream padded to 8 bytes, in
  // interleaved codewords of t = 8, the whole rounded up to 256 bytes.
  static TBytes SystemPage(const TsgRSCoder& sys, const TBytes& stream) {
    const size_t k = static_cast<size_t>(sys.DataLength());
    const size_t w = (stream.size() + 7) / 8 * 8;
    TBytes stored = Interleave(sys, stream, (w + k - 1) / k);
    stored.resize((stored.size() + 255) / 256 * 256);
    return stored;
  }
};

}  // namespace kestrane

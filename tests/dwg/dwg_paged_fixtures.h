// Test fixtures: DWG 2004 and 2010 paged files built in memory, their pages
// stored as literal runs of the LZ77 page format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrane::testing {

inline void PutRL(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
inline void PutRLL(std::string& s, std::uint64_t v) {
  PutRL(s, static_cast<std::uint32_t>(v));
  PutRL(s, static_cast<std::uint32_t>(v >> 32));
}
inline void SetRL(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// `data` as one literal run and the end mark; at least 4 bytes, or none.
inline std::string Lz77Literals(const std::string& data) {
  std::string s;
  const std::size_t n = data.size();
  if (n >= 4 && n <= 18) {
    s += static_cast<char>(n - 3);
  } else if (n > 18) {
    s += '\0';
    std::size_t e = n - 18;
    for (; e > 255; e -= 255) s += '\0';
    s += static_cast<char>(e);
  }
  return s + data + std::string("\x11\x00\x00", 3);
}

struct TPagedSection {
  std::string Name;
  std::string Data;               // split into pages of PageSize
  std::uint64_t SizeField = 0;    // the size the description gives; 0: that of Data
  std::uint32_t PageCountField = 0xFFFFFFFF;  // the page count it gives; all ones: the real one
  std::uint32_t PageSize = 0x7400;
  std::int32_t FirstPageNumber = 0;  // 0: numbered after the previous pages
  std::uint32_t MaxSizeField = 0;    // the maximum page size it gives; 0: PageSize
};

struct TPagedFile {
  std::string Version = "AC1024";
  std::vector<TPagedSection> Sections;
  std::int32_t PageArraySizeField = -1;  // -1: the real one
  std::uint32_t SecurityFlags = 0;
};

inline std::string SystemPage(std::uint32_t type, const std::string& data) {
  std::string s;
  const std::string packed = Lz77Literals(data);
  PutRL(s, type);
  PutRL(s, static_cast<std::uint32_t>(data.size()));
  PutRL(s, static_cast<std::uint32_t>(packed.size()));
  PutRL(s, 2);
  PutRL(s, 0);
  return s + packed;
}

// The whole file: the fixed head, the data pages of every section, the
// section map and the page map last.
inline std::string PagedFile(const TPagedFile& f) {
  std::string file = f.Version;
  file.resize(0x100, '\0');
  SetRL(file, 0x18, f.SecurityFlags);
  std::vector<std::pair<std::int32_t, std::uint32_t>> pageMap;  // number, size
  std::string sectionMap;
  PutRL(sectionMap, static_cast<std::uint32_t>(f.Sections.size()));
  PutRL(sectionMap, 2), PutRL(sectionMap, 0x7400), PutRL(sectionMap, 0);
  PutRL(sectionMap, static_cast<std::uint32_t>(f.Sections.size()));
  std::int32_t number = 0;
  for (std::size_t si = 0; si < f.Sections.size(); ++si) {
    const TPagedSection& sec = f.Sections[si];
    std::string entries;
    std::uint32_t pages = 0;
    if (sec.FirstPageNumber) number = sec.FirstPageNumber - 1;
    for (std::size_t at = 0; at < sec.Data.size(); at += sec.PageSize, ++pages) {
      const std::string packed = Lz77Literals(sec.Data.substr(at, sec.PageSize));
      const std::uint32_t offset = static_cast<std::uint32_t>(file.size());
      std::string head;
      const std::uint32_t words[8] = {0x4163043B, static_cast<std::uint32_t>(si), static_cast<std::uint32_t>(packed.size()),
                                      sec.PageSize, static_cast<std::uint32_t>(at), 0, 0, 0};
      for (std::uint32_t w : words) PutRL(head, w ^ 0x4164536B ^ offset);
      file += head + packed;
      pageMap.emplace_back(++number, static_cast<std::uint32_t>(head.size() + packed.size()));
      PutRL(entries, static_cast<std::uint32_t>(number));
      PutRL(entries, static_cast<std::uint32_t>(packed.size()));
      PutRLL(entries, at);
    }
    PutRLL(sectionMap, sec.SizeField ? sec.SizeField : sec.Data.size());
    PutRL(sectionMap, sec.PageCountField == 0xFFFFFFFF ? pages : sec.PageCountField);
    PutRL(sectionMap, sec.MaxSizeField ? sec.MaxSizeField : sec.PageSize);
    PutRL(sectionMap, 1), PutRL(sectionMap, 2), PutRL(sectionMap, static_cast<std::uint32_t>(si)), PutRL(sectionMap, 0);
    std::string name = sec.Name;
    name.resize(64, '\0');
    sectionMap += name + entries;
  }
  const std::string sectionPage = SystemPage(0x4163003B, sectionMap);
  const std::int32_t sectionMapId = ++number;
  pageMap.emplace_back(sectionMapId, static_cast<std::uint32_t>(sectionPage.size()));
  const std::uint64_t sectionMapAt = file.size();
  file += sectionPage;
  // The page map lists itself last; its size is known before its contents.
  const std::int32_t pageMapId = ++number;
  std::string mapData;
  const std::size_t mapSize = SystemPage(0, std::string(8 * (pageMap.size() + 1), 'x')).size();
  pageMap.emplace_back(pageMapId, static_cast<std::uint32_t>(mapSize));
  for (const auto& [n, size] : pageMap) PutRL(mapData, static_cast<std::uint32_t>(n)), PutRL(mapData, size);
  const std::uint64_t pageMapAt = file.size();
  file += SystemPage(0x41630E3B, mapData);
  (void)sectionMapAt;

  std::string h("AcFssFcAJMB\0", 12);
  h.resize(0x6C, '\0');
  SetRL(h, 0x10, 0x6C), SetRL(h, 0x14, 4), SetRL(h, 0x24, 1);
  SetRL(h, 0x28, static_cast<std::uint32_t>(pageMapId));
  SetRL(h, 0x2C, static_cast<std::uint32_t>(file.size() - 0x100));
  SetRL(h, 0x44, 0x20), SetRL(h, 0x48, 0x80), SetRL(h, 0x4C, 0x40);
  SetRL(h, 0x50, static_cast<std::uint32_t>(pageMapId));
  SetRL(h, 0x54, static_cast<std::uint32_t>(pageMapAt - 0x100));
  SetRL(h, 0x5C, static_cast<std::uint32_t>(sectionMapId));
  SetRL(h, 0x60, f.PageArraySizeField >= 0 ? static_cast<std::uint32_t>(f.PageArraySizeField)
                                           : static_cast<std::uint32_t>(pageMapId));
  std::uint32_t value = 1;
  for (std::size_t i = 0; i < h.size(); ++i) {
    value = value * 214013u + 2531011u;
    file[0x80 + i] = static_cast<char>(h[i] ^ static_cast<char>(value >> 16));
  }
  return file;
}

}  // namespace kestrane::testing

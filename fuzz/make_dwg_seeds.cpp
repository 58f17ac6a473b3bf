// Writes the seeds of the DWG fuzz targets: DWG 2000 files of our writer as they are and repacked in the paged and 2007 containers, small files before R13, and streams for the decoders alone.
//
// Usage: kestrane_make_dwg_seeds SEEDS_FOLDER DWG2000_FILE...
//        kestrane_make_dwg_seeds --regressions FOLDER
// The second form writes the hand-made regression inputs of the DWG targets.
// Each DWG 2000 file gives one seed per container; its sections are taken
// from its locators and its objects re-addressed from the start of their
// section, as the containers keep them. The headers stay in the 2000 layout,
// so the later versions read them only in part: the seeds are meant to reach
// the containers' code with real section data, not to load as drawings.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dwg/container/rs_coder.h"
#include "dwg2007_fixtures.h"
#include "dwg_object_fixtures.h"
#include "dwg_fuzz_entry.h"
#include "dwg_paged_fixtures.h"
#include "dwg_storage_fixtures.h"
#include "legacy_fixtures.h"

namespace fs = std::filesystem;
using namespace kestrane;
using kestrane::fuzz::TDwgReaderPath;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
  std::printf("%7zu  %s\n", bytes.size(), (folder / name).c_str());
}

std::string Str(const TBytes& b) { return {b.begin(), b.end()}; }
TBytes Vec(const std::string& s) { return {s.begin(), s.end()}; }

std::uint32_t RL(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s.at(at + static_cast<std::size_t>(i)));
  return v;
}

std::uint64_t ReadUMC(const std::string& s, std::size_t& at) {
  std::uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<std::uint8_t>(s.at(at++));
    v |= std::uint64_t{b & 0x7Fu} << shift;
    if (!(b & 0x80)) return v;
  }
}

std::int64_t ReadMC(const std::string& s, std::size_t& at) {
  std::uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<std::uint8_t>(s.at(at++));
    if (b & 0x80) {
      v |= std::uint64_t{b & 0x7Fu} << shift;
      continue;
    }
    v |= std::uint64_t{b & 0x3Fu} << shift;
    return (b & 0x40) ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  }
}

void PutUMC(std::string& s, std::uint64_t v) {
  do {
    const auto b = static_cast<char>(v & 0x7F);
    v >>= 7;
    s += v ? static_cast<char>(b | 0x80) : b;
  } while (v);
}

void PutMC(std::string& s, std::int64_t value) {
  std::uint64_t v = value < 0 ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
  while (v >= 0x40) {
    s += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  s += static_cast<char>(v | (value < 0 ? 0x40 : 0));
}

// The sections of a DWG 2000 file as the containers hold them.
struct TSections {
  std::string Header, Classes, Map, Objects;
};

TSections SectionsOf(const std::string& file) {
  std::string locators[3];
  const std::uint32_t count = RL(file, 0x15);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = 25 + 9 * i;
    const int number = static_cast<std::uint8_t>(file.at(at));
    if (number <= 2) locators[number] = file.substr(RL(file, at + 1), RL(file, at + 5));
  }
  TSections s{locators[0], locators[1], {}, {}};
  // The map's pairs: handle and file offset, deltas from the block start.
  std::vector<std::pair<std::uint64_t, std::int64_t>> pairs;
  const std::string& map = locators[2];
  for (std::size_t cur = 0; cur + 2 <= map.size();) {
    const std::size_t size = static_cast<std::uint8_t>(map[cur]) << 8 | static_cast<std::uint8_t>(map[cur + 1]);
    if (size <= 2) break;
    const std::size_t end = cur + size;
    cur += 2;
    std::uint64_t handle = 0;
    std::int64_t location = 0;
    while (cur < end) {
      handle += ReadUMC(map, cur);
      location += ReadMC(map, cur);
      pairs.emplace_back(handle, location);
    }
    cur = end + 2;
  }
  std::int64_t first = static_cast<std::int64_t>(file.size()), last = 0;
  for (const auto& [h, loc] : pairs) first = std::min(first, loc), last = std::max(last, loc);
  // Each object: MS size, its data, a CRC; the region up to the last one's end.
  std::size_t at = static_cast<std::size_t>(last);
  std::size_t lastSize = 0;
  for (int shift = 0;; shift += 15) {  // MS: 16-bit words, the high bit continues
    const std::size_t w = static_cast<std::uint8_t>(file.at(at)) | static_cast<std::uint8_t>(file.at(at + 1)) << 8;
    at += 2;
    lastSize |= (w & 0x7FFF) << shift;
    if (!(w & 0x8000)) break;
  }
  s.Objects = file.substr(static_cast<std::size_t>(first), at + lastSize + 2 - static_cast<std::size_t>(first));
  // Blocks of at most 2032 bytes of pairs, offsets from the objects' start.
  std::string block;
  std::uint64_t handle = 0;
  std::int64_t location = 0;
  auto flush = [&] {
    const std::size_t size = block.size() + 2;
    s.Map += static_cast<char>(size >> 8);
    s.Map += static_cast<char>(size & 0xFF);
    s.Map += block + std::string(2, '\0');
    block.clear();
    handle = 0, location = 0;
  };
  for (const auto& [h, loc] : pairs) {
    PutUMC(block, h - handle);
    PutMC(block, loc - first - location);
    handle = h, location = loc - first;
    if (block.size() > 2020) flush();
  }
  if (!block.empty()) flush();
  s.Map += std::string("\x00\x02\x00\x00", 4);
  return s;
}

// A data storage of one data record and one record in a blob of one page.
std::string DataStorage() {
  const std::string acis = "ACIS BinaryFile of the seed";
  testing::TStorage t;
  t.Records = {{0x2A, acis}, {0x2B, "", 1}};
  t.BlobPages = {acis};
  return testing::StorageBytes(t);
}

std::string PagedSeed(const TSections& s, const char* version) {
  testing::TPagedFile f;
  f.Version = version;
  f.Sections = {{"AcDb:Header", s.Header}, {"AcDb:Classes", s.Classes}, {"AcDb:Handles", s.Map},
                {"AcDb:AcDbObjects", s.Objects}};
  if (std::string(version) >= "AC1027") f.Sections.push_back({"AcDb:AcDsPrototype_1b", DataStorage()});
  return fuzz::InputForFile(testing::PagedFile(f), TDwgReaderPath::Paged);
}

// Pages of at most 0x7400 bytes, each a whole number of 32-byte groups.
std::vector<T2007Page> Pages2007(std::string data) {
  data.resize(std::max<std::size_t>(32, (data.size() + 31) / 32 * 32), '\0');
  std::vector<T2007Page> pages;
  for (std::size_t at = 0; at < data.size(); at += 0x7400) pages.push_back({Vec(data.substr(at, 0x7400))});
  return pages;
}

std::string R2007Seed(const TSections& s) {
  T2007FileBuilder f;
  f.Sections = {{"AcDb:Header", Pages2007(s.Header)},
                {"AcDb:Classes", Pages2007(s.Classes)},
                {"AcDb:Handles", Pages2007(s.Map)},
                {"AcDb:AcDbObjects", Pages2007(s.Objects)},
                {"AcDb:Template", {{Vec(std::string("\x00\x00\x01\x00", 4) + std::string(28, '\0')), false}}}};
  return fuzz::InputForFile(Str(f.Build()), TDwgReaderPath::R2007);
}

void LegacySeeds(const fs::path& folder) {
  using namespace legacy_test;
  struct TVersion {
    const char* text;
    TsgCADFileVersion version;
    const char* name;
  };
  const TVersion kVersions[] = {{"AC1009", acR12, "r12"}, {"AC1006", acR10, "r10"}, {"AC2.10", acR09, "r9"}};
  for (const TVersion& v : kVersions) {
    LegacyFile f;
    f.VersionText = v.text;
    f.Version = v.version;
    f.Layers.Records = {f.Layer("0", 7), f.Layer("OFF", -3, 1)};
    f.LineTypes.Records = {f.LineType("CONTINUOUS", {}), f.LineType("DASHED", {1, -0.5})};
    f.Blocks.Records = {f.BlockRecord(0, "B", 0)};
    f.BlocksRegion = Entity(12, 0, Head().P2(1, 1)) + Entity(3, 0, Head().P2(0, 0).RD(2)) +
                     Entity(15, 0, Head().P2(0, 0).RD(1).Text("3").Text("PROMPT").Text("T").RC(0)) + EndBlk();
    const bool r9 = v.version == acR09;
    f.EntitiesRegion = (r9 ? Entity(1, 0, Head().P2(1, 2).P2(4, 5)) : Entity(1, 0, Head().P3(1, 2, 3).P3(4, 5, 6))) +
                       Entity(8, 0, Head(0, 1).P2(0, 0).RD(1).RD(0).RD(1.5)) +
                       Entity(19, 4, Head().RD(5)) + Entity(20, 0, Head().P2(1, 2)) +
                       Entity(20, 0, Head(0x08).P2(3, 4).RC(0)) + SeqEnd() +
                       Entity(14, 0, Head(0x30).RS(0).P2(10, 20).RS(3).RS(4)) +
                       Entity(14, 0x80, Head(0x05).RS(0).P2(1, 2).RD(2).RD(1.5707963267948966)) +
                       Entity(16, 0, Head().P2(0, 0).RD(1).Text("V").Text("T").RC(0)) + SeqEnd();
    Write(folder, std::string("drawing_") + v.name + ".bin", fuzz::InputForFile(f.Build(), TDwgReaderPath::Legacy));
  }
}

void DecoderSeeds(const fs::path& seeds) {
  auto withSize = [](char first, std::size_t size, const std::string& stream) {
    std::string s(1, first);
    s += static_cast<char>(size & 0xFF);
    s += static_cast<char>(size >> 8);
    return s + stream;
  };
  // Page streams: literals, matches of each opcode form, the end mark.
  const std::string ten = "0123456789";
  Write(seeds / "dwg_lz77", "literals.bin", withSize(0, 40, testing::Lz77Literals("literal bytes of one page run")));
  Write(seeds / "dwg_lz77", "matches.bin",
        withSize(1, 64, "\x07" + ten + "\x45\x02Z" + std::string("\x94\x00\x01wxyz\x20\x01\x00\x00\x11\x00\x00", 14)));
  Write(seeds / "dwg_lz77", "long_run.bin",
        withSize(0, 600, std::string("\0\0\0\x05", 4) + std::string(533, 'a') + std::string("\x12\x05\x00Q", 4)));
  // 2007 streams: the literal forms and the match forms.
  std::string lit(32, '\0');
  for (std::size_t i = 0; i < lit.size(); ++i) lit[i] = static_cast<char>('a' + i % 26);
  Write(seeds / "dwg2007_lz77", "literals.bin", std::string("\x00\x02", 2) + Str(LiteralStream(Vec(lit))));
  Write(seeds / "dwg2007_lz77", "matches.bin",
        std::string("\x00\x04", 2) + Str(LiteralStream(Vec(lit + lit + "01"))) +
            std::string("\x31\x10\x20\x00\x00\x02" "ab\x51\x00\xF2\x01\x00\x29\x00\x00\x00\x00\x22\x01\x00\x08", 22));
  Write(seeds / "dwg2007_lz77", "long_length.bin", std::string("\x20\x01", 2) + Str(LiteralStream(TBytes(288, 'q'))));
  // Reed-Solomon: two codewords of each coder, one with damaged bytes.
  for (const bool system : {false, true}) {
    const TsgRSCoder& coder = system ? SystemPageCoder() : DataPageCoder();
    TBytes data(300);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    TBytes coded = Interleave(coder, data, 2);
    const std::string name = system ? "system" : "data";
    // Coder, two codewords (the count less one), 300 bytes wanted.
    const std::string params = std::string(1, system ? '\x01' : '\x00') + std::string("\x01\x2C\x01", 3);
    Write(seeds / "dwg_reed_solomon", name + ".bin", params + Str(coded));
    coded[3] ^= 0x5A, coded[40] ^= 0x11, coded[41] ^= 0x01;
    Write(seeds / "dwg_reed_solomon", name + "_damaged.bin", params + Str(coded));
  }
  Write(seeds / "dwg_data_storage", "records.bin", DataStorage());
}

// A DICTIONARY of 2000 with its owner and its entries (keys "E0", "E1", ...).
std::string DictionaryObject(std::uint64_t handle, std::uint64_t owner, const std::vector<std::uint64_t>& entries) {
  testing::TBitWriter head, body, handles;
  head.BS(42);
  body.H(handle);
  body.BS(0);  // no extended data
  body.BL(0);  // reactors
  body.BL(static_cast<std::uint32_t>(entries.size()));
  body.BS(1), body.RC(0);  // cloning flag, not hard owner
  for (std::size_t i = 0; i < entries.size(); ++i) body.TV("E" + std::to_string(i));
  handles.H(owner, 4);
  handles.H(0, 3);  // no extended dictionary
  for (const std::uint64_t e : entries) handles.H(e, 2);
  testing::TBitWriter all;
  testing::AppendBits(all, head);
  all.RL(static_cast<std::uint32_t>(head.BitCount() + 32 + body.BitCount()));
  testing::AppendBits(all, body);
  testing::AppendBits(all, handles);
  return testing::ObjectBytes(all.Text());
}

void RegressionInputs(const fs::path& folder) {
  // Two dictionaries, each naming the other as its owner: the entry is placed
  // in the first, which must then not be placed in its own entry.
  const std::string file = testing::DwgFileWithObjects(
      testing::THeaderFixture{}, {{0x50, DictionaryObject(0x50, 0x51, {0x51})}, {0x51, DictionaryObject(0x51, 0x50, {})}});
  Write(folder / "r2000_dwg", "dictionaries_owning_each_other.bin", fuzz::InputForFile(file, TDwgReaderPath::R2000));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--regressions") {
    RegressionInputs(argv[2]);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SEEDS_FOLDER DWG2000_FILE...\n", argv[0]);
    return 2;
  }
  const fs::path seeds = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string file = ReadAll(argv[i]);
    const std::string stem = fs::path(argv[i]).stem().string();
    if (!file.starts_with("AC1015")) {
      std::fprintf(stderr, "%s is no DWG 2000 file\n", argv[i]);
      return 1;
    }
    Write(seeds / "r2000_dwg", stem + "_2000.bin", fuzz::InputForFile(file, TDwgReaderPath::R2000));
    if (i == 2) {  // the older texts in front of the first one
      for (const char pick : {'\x01', '\x02'})
        Write(seeds / "r2000_dwg", stem + (pick == 1 ? "_r14.bin" : "_r13.bin"),
              pick + fuzz::InputForFile(file, TDwgReaderPath::R2000).substr(1));
    }
    const TSections sections = SectionsOf(file);
    for (const char* version : {"AC1018", "AC1024", "AC1027", "AC1032"})
      Write(seeds / "paged_dwg", stem + "_" + version + ".bin", PagedSeed(sections, version));
    Write(seeds / "r2007_dwg", stem + ".bin", R2007Seed(sections));
  }
  LegacySeeds(seeds / "legacy_dwg");
  DecoderSeeds(seeds);
  return 0;
}

// The 2004, 2010 and 2013 DWG files of the shared corpus: unpacked by their
// containers and read up to their objects, headers equal to those of their
// DXF twins; a password flag and a cut file are refused.
#include <gtest/gtest.h>

#include "dwg_corpus_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/drawing_summary.h"
#include "dwg/code_pages.h"
#include "dwg/container/segmented_file.h"
#include "dwg/dwg_image.h"
#include "dwg/dwg_reader.h"
#include "dwg/objects/object_database.h"
#include "dxf/read/dxf_image.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

const std::pair<const char*, TsgCADFileVersion> kPagedFolders[] = {
    {"AC1018", acR2004}, {"AC1024", acR2010}, {"AC1027", acR2013}};

// The DWGCODEPAGE of each file, from the notes column of MANIFEST.tsv.
std::map<std::string, int> ManifestCodePages() {
  std::map<std::string, int> pages;
  std::ifstream in(Corpus() / "MANIFEST.tsv");
  const std::string key = "dwg-codepage=";
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(key);
    if (at != std::string::npos) pages[line.substr(0, line.find('\t'))] = std::stoi(line.substr(at + key.size()));
  }
  return pages;
}

std::string LoadError(TsgCADImage& image, const std::string& data) {
  try {
    image.LoadFromStream(data);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(loaded)";
}

// Each file's container gives the header, classes and object map, and every
// object of the map lies where the map says. Under the sanitizers one file in
// three is read.
TEST(DwgPagedCorpus, FilesAreReadUpToTheirObjects) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  const std::map<std::string, int> codePages = ManifestCodePages();
  const bool sample = SanitizerBuild();
  int files = 0, index = 0, storages = 0;
  for (const auto& [folder, version] : kPagedFolders) {
    for (const fs::path& file : FilesIn(Corpus() / "dwg" / folder)) {
      if (sample && index++ % 3 != 0) continue;
      ++files;
      const std::string name = "dwg/" + std::string(folder) + "/" + file.filename().string();
      const std::string data = ReadFile(file);
      TsgDXFConverter conv(true);
      TdwgReader reader(conv, data, version);
      ASSERT_NO_THROW(reader.ReadSections()) << name;
      EXPECT_TRUE(reader.HeaderRead()) << name;
      EXPECT_EQ(conv.HeadVarStruct.CodePage, DwgCodePage(codePages.at(name))) << name;
      EXPECT_EQ(std::string(reader.Image().begin(), reader.Image().begin() + 6),
                version == acR2004 ? "AC1018" : "AC1024") << name;
      const TdwgObjectMap& map = reader.ObjectMap();
      ASSERT_GT(map.Count(), 50u) << name;
      EXPECT_GT(reader.HandSeed(), map[map.Count() - 1].Handle) << name;
      // Every file has classes from 500 on (not always LAYOUT: t1.dwg was
      // saved by another program).
      EXPECT_GT(reader.Classes().Size(), 0u) << name;
      EXPECT_TRUE(conv.Warnings.empty()) << name << ": " << conv.Warnings.front();
      if (reader.DataStorage()) ++storages;

      // Every entry points at an object that starts with its size, (from
      // 2010 on the size of its handle stream,) its type and its own handle.
      TdwgBitReader bits(reader.Image());
      size_t wrong = 0;
      for (const ObjectMapEntry& e : map.Entries()) {
        std::uint64_t at = static_cast<std::uint64_t>(e.Location);
        const std::int32_t size = bits.ReadMS(at);
        if (version >= acR2010) bits.ReadUMC(at);
        bits.SetLimit((at + static_cast<std::uint64_t>(size)) * 8, "object");
        TdwgBitPos p = at * 8;
        if (version >= acR2010) {
          bits.ReadOT(p);
        } else {
          bits.ReadBS(p);
          bits.ReadRL(p);  // size in bits
        }
        if (bits.ReadH(p, 0) != e.Handle) ++wrong;
        bits.SetLimit(reader.Image().size() * 8, "image");
      }
      EXPECT_EQ(wrong, 0u) << name << ": objects whose own handle is not that of their map entry";
    }
  }
  EXPECT_GT(files, 0);
  if (!sample) {
    EXPECT_EQ(storages, 13);
  }  // the 2013 files that keep a data storage
}

std::string Show(const THeaderValue& v) {
  std::ostringstream s;
  std::visit([&s](const auto& x) {
    using T = std::decay_t<decltype(x)>;
    if constexpr (std::is_same_v<T, TFPoint>) s << x.X << "," << x.Y << "," << x.Z;
    else if constexpr (std::is_same_v<T, TsgColorCAD> || std::is_same_v<T, std::monostate>) s << "?";
    else s << x;
  }, v);
  return s.str();
}

// Values of the header section that our DXF reader also gets from the DXF
// twin of a drawing, as for the files before 2004: names and arrow blocks
// come from objects; the handle seeds differ.
TEST(DwgPagedCorpus, HeaderEqualsThatOfTheDxfTwin) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  const std::vector<std::string_view> fromObjects = {"$CLAYER",  "$CELTYPE", "$TEXTSTYLE", "$DIMSTYLE",
                                                     "$DIMTXSTY", "$DIMBLK",  "$DIMBLK1",   "$DIMBLK2",
                                                     "$DIMLDRBLK", "$HANDSEED"};
  // Values the twins hold otherwise, each checked against an independent
  // reading of the DWG file: the twins were saved on their own (another
  // DIMCEN, extents of their own, the code page of the saving program);
  // 2004 files keep MEASUREMENT in no section the reader reads.
  struct TTwin {
    const char* dwg;
    const char* dxf;
    std::vector<std::string_view> differ;
  };
  const TTwin kTwins[] = {
      {"dwg/AC1018/Leader.dwg", "dxf/AC1018/Leader.dxf", {"$MEASUREMENT"}},
      {"dwg/AC1018/Underlay.dwg", "dxf/AC1018/Underlay.dxf", {"$MEASUREMENT", "$DIMCEN"}},
      {"dwg/AC1018/material.dwg", "dxf/AC1018/material.dxf", {"$MEASUREMENT"}},
      {"dwg/AC1024/example_2010.dwg", "dxf/AC1024/example_2010.dxf", {"$DIMCEN"}},
      {"dwg/AC1024/gh209_1.dwg", "dxf/AC1024/gh209_1.dxf", {"$DWGCODEPAGE", "$EXTMIN", "$EXTMAX"}},
      {"dwg/AC1027/gh109_1.dwg", "dxf/AC1027/gh109_1.dxf", {"$DWGCODEPAGE", "$EXTMIN", "$EXTMAX"}},
  };
  for (const auto& [path, twin, differ] : kTwins) {
    const std::string data = ReadFile(Corpus() / path);
    const TsgCADFileVersion version = data.starts_with("AC1018") ? acR2004 : data.starts_with("AC1024") ? acR2010 : acR2013;
    TsgDXFConverter conv(true);
    conv.HeadVarStruct.ACADVer = version;
    TdwgReader reader(conv, data, version);
    reader.ReadSections();
    TsgCADdxfImage dxf;
    ASSERT_EQ(LoadError(dxf, ReadFile(Corpus() / twin)), "(loaded)") << twin;
    const auto a = HeaderVariables(conv.HeadVarStruct);
    const auto b = HeaderVariables(dxf.Converter().HeadVarStruct);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::find(fromObjects.begin(), fromObjects.end(), a[i].Name) != fromObjects.end()) continue;
      if (std::find(differ.begin(), differ.end(), a[i].Name) != differ.end()) continue;
      auto close = [](double x, double y) { return std::fabs(x - y) <= 1e-13 * std::max(1.0, std::fabs(x)); };
      bool same = a[i].Value == b[i].Value;
      if (const auto* x = std::get_if<double>(&a[i].Value)) same = close(*x, std::get<double>(b[i].Value));
      if (const auto* x = std::get_if<TFPoint>(&a[i].Value)) {
        const TFPoint& y = std::get<TFPoint>(b[i].Value);
        same = close(x->X, y.X) && close(x->Y, y.Y) && close(x->Z, y.Z);
      }
      EXPECT_TRUE(same) << path << " " << a[i].Name << " " << Show(a[i].Value) << " / " << Show(b[i].Value);
    }
  }
}

// Damage anywhere in a paged file (its masked header, page and section maps,
// compressed pages, the data storage) ends the reading of its sections with
// one of the readers' errors or reads it, never a crash.
TEST(DwgPagedCorpus, DamagedFilesFailCleanly) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  const size_t step = SanitizerBuild() ? 331 : 47;
  for (const auto& [name, version] : {std::pair{"AC1018/Line.dwg", acR2004}, std::pair{"AC1024/Line.dwg", acR2010},
                                      std::pair{"AC1027/Line.dwg", acR2013}}) {
    const std::string good = ReadFile(Corpus() / "dwg" / name);
    int failed = 0;
    for (size_t i = 0x80; i < good.size(); i += step) {
      for (const char b : {'\x00', '\xFF'}) {
        if (good[i] == b) continue;
        std::string bad = good;
        bad[i] = b;
        TsgDXFConverter conv;
        TdwgReader reader(conv, bad, version);
        try {
          reader.ReadSections();
        } catch (const EsgError&) {
          ++failed;
        }
      }
    }
    EXPECT_GT(failed, 0) << name;
  }
}

TEST(DwgPagedCorpus, PasswordAndCutFilesAreRefused) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  std::string locked = ReadFile(Corpus() / "dwg" / "AC1018" / "Line.dwg");
  locked[0x18] = '\x01';
  const fs::path folder = fs::temp_directory_path() / ("kestrane-paged-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path copy = folder / "Line.dwg";
  std::ofstream(copy, std::ios::binary) << locked;
  TsgDWGImage image;
  std::string error = "(loaded)";
  try {
    image.LoadFromFile(copy);
  } catch (const std::exception& e) {
    error = e.what();
  }
  fs::remove_all(folder);
  EXPECT_EQ(error, "Encrypted by password");
  EXPECT_FALSE(image.HeaderRead());

  TsgDWGImage cut;
  EXPECT_EQ(LoadError(cut, ReadFile(Corpus() / "bad" / "truncated50_Underlay.dwg")),
            "DWG file header is corrupted: read of 4 bytes at byte 70112 passes the end of the file (35206 bytes)");
}

}  // namespace
}  // namespace kestrane

// The DWG files of the shared corpus: R13 to 2000 files read up to their objects, twins of DXF files give the same header, other versions and damaged files are refused.
#include <gtest/gtest.h>

#include "dwg_corpus_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/drawing_summary.h"
#include "dwg/code_pages.h"
#include "dwg/dwg_image.h"
#include "dwg/dwg_reader.h"
#include "dxf/read/dxf_image.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

const std::pair<const char*, TsgCADFileVersion> kReadFolders[] = {
    {"AC1012", acR13}, {"AC1014", acR14}, {"AC1015", acR2000}};

std::string LoadError(TsgCADImage& image, const fs::path& file) {
  try {
    image.LoadFromFile(file);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(loaded)";
}

// Each file is read up to its objects: the version, the code page of its
// header, and an object map whose every entry points at an object that
// starts with its size, its type and its own handle.
TEST(DwgCorpus, R13To2000FilesAreReadUpToTheirObjects) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  const std::map<std::string, std::string> notes = ManifestNotes();
  int files = 0;
  for (const auto& [folder, version] : kReadFolders) {
    for (const fs::path& file : FilesIn(Corpus() / "dwg" / folder)) {
      ++files;
      const std::string name = "dwg/" + std::string(folder) + "/" + file.filename().string();
      TsgDWGImage image;
      EXPECT_EQ(LoadError(image, file), "(loaded)") << name;
      EXPECT_TRUE(image.HeaderRead()) << name;
      EXPECT_EQ(image.VersionText(), folder) << name;
      const TsgHeadVarStruct& h = image.Converter().HeadVarStruct;
      EXPECT_EQ(h.ACADVer, version) << name;
      const std::string codePage = NoteValue(notes.at(name), "dwg-codepage=");
      ASSERT_FALSE(codePage.empty()) << name;
      EXPECT_EQ(h.CodePage, DwgCodePage(std::stoi(codePage))) << name;

      const std::string data = ReadFile(file);
      TsgDXFConverter conv;
      TdwgReader reader(conv, data, version);
      reader.ReadSections();
      const TdwgObjectMap& map = reader.ObjectMap();
      EXPECT_GT(map.Count(), 50u) << name;
      EXPECT_GT(reader.HandSeed(), map[map.Count() - 1].Handle) << name;
      TdwgBitReader bits(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
      size_t wrong = 0;
      for (const ObjectMapEntry& e : map.Entries()) {
        std::uint64_t at = static_cast<std::uint64_t>(e.Location);
        const std::int32_t size = bits.ReadMS(at);
        bits.SetLimit((at + static_cast<std::uint64_t>(size)) * 8, "object");
        TdwgBitPos p = at * 8;
        bits.ReadBS(p);                        // type
        if (version >= acR2000) bits.ReadRL(p);  // size in bits
        if (bits.ReadH(p, 0) != e.Handle) ++wrong;
        bits.SetLimit(data.size() * 8, "file");
      }
      EXPECT_EQ(wrong, 0u) << name << ": objects whose own handle is not that of their map entry";
      // Every file of these releases has classes from 500 on, LAYOUT among them from 2000.
      EXPECT_GT(reader.Classes().Size(), 0u) << name;
      if (version >= acR2000) {
        EXPECT_GE(reader.Classes().NumberOfName("AcDbLayout"), 500) << name;
      }
    }
  }
  EXPECT_EQ(files, 28);
}

// Values of the header section that our DXF reader also gets from the DXF
// twin of a drawing, the names the header gives by handle included. The
// handle seeds differ: each twin was saved on its own, with its own new handles.
TEST(DwgCorpus, HeaderEqualsThatOfTheDxfTwin) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  const std::vector<std::string_view> fromObjects = {"$CLAYER",  "$CELTYPE", "$TEXTSTYLE", "$DIMSTYLE",
                                                     "$DIMTXSTY", "$DIMBLK",  "$DIMBLK1",   "$DIMBLK2",
                                                     "$DIMLDRBLK"};
  int twins = 0;
  for (const auto& [path, notes] : ManifestNotes()) {
    const std::string twin = NoteValue(notes, "same drawing as: ");
    if (!path.starts_with("dwg/AC1015/") || twin.empty()) continue;
    ++twins;
    TsgDWGImage dwg;
    LoadError(dwg, Corpus() / path);
    TsgCADdxfImage dxf;
    ASSERT_EQ(LoadError(dxf, Corpus() / twin), "(loaded)") << twin;
    const auto a = HeaderVariables(dwg.Converter().HeadVarStruct);
    const auto b = HeaderVariables(dxf.Converter().HeadVarStruct);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::find(fromObjects.begin(), fromObjects.end(), a[i].Name) != fromObjects.end()) continue;
      // DXF writes 16 significant digits.
      auto close = [](double x, double y) { return std::fabs(x - y) <= 1e-13 * std::max(1.0, std::fabs(x)); };
      bool same = a[i].Value == b[i].Value;
      if (const auto* x = std::get_if<double>(&a[i].Value)) same = close(*x, std::get<double>(b[i].Value));
      if (const auto* x = std::get_if<TFPoint>(&a[i].Value)) {
        const TFPoint& y = std::get<TFPoint>(b[i].Value);
        same = close(x->X, y.X) && close(x->Y, y.Y) && close(x->Z, y.Z);
      }
      EXPECT_TRUE(same) << path << " " << a[i].Name;
    }
  }
  EXPECT_EQ(twins, 3);
}

TEST(DwgCorpus, OtherVersionsAreRefused) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  struct TCase {
    fs::path folder;
    const char* message;
  };
  // Versions after 2018 are new; drawings before Release 9 old.
  const TCase kCases[] = {
      {Corpus() / "bad" / "unknown_version_AC1099.dwg", "Unsupported new DWG version ID: \"AC1099\""},
      {Corpus() / "dwg" / "AC1.40", "Unsupported old DWG version ID: \"AC1.40\""},
  };
  for (const TCase& c : kCases) {
    const std::vector<fs::path> files =
        fs::is_directory(c.folder) ? FilesIn(c.folder) : std::vector<fs::path>{c.folder};
    EXPECT_FALSE(files.empty()) << c.folder;
    for (const fs::path& file : files) {
      TsgDWGImage image;
      EXPECT_EQ(LoadError(image, file), c.message) << file;
      EXPECT_FALSE(image.HeaderRead()) << file;
    }
  }
}

TEST(DwgCorpus, DamagedFilesFailClearly) {
  const fs::path bad = Corpus() / "bad";
  if (!fs::is_directory(bad)) GTEST_SKIP() << "no corpus";
  struct TCase {
    const char* file;
    const char* message;  // the whole message, or its start when it ends in ':'
  };
  const TCase kCases[] = {
      {"unknown_version_AC1099.dwg", "Unsupported new DWG version ID: \"AC1099\""},
      {"garbage_version.dwg", "Unsupported old DWG version ID: \"Z\\x01Q\\xFFx#\""},
      {"zero_bytes.dwg", "DWG file is empty"},
      {"random_bytes.dwg", "Unsupported old DWG version ID: \"\\xAE\\x0A\\xB0\\xFA\\xEEL\""},
      {"truncated50_Arc.dwg", "DWG file header is corrupted:"},
  };
  for (const TCase& c : kCases) {
    TsgDWGImage image;
    const std::string error = LoadError(image, bad / c.file);
    const std::string want = c.message;
    if (want.back() == ':')
      EXPECT_EQ(error.rfind(want, 0), 0u) << c.file << ": " << error;
    else
      EXPECT_EQ(error, want) << c.file;
  }
  // The cut file still has its header, which lies before the cut.
  TsgDWGImage image;
  LoadError(image, bad / "truncated50_Arc.dwg");
  EXPECT_TRUE(image.HeaderRead());
  EXPECT_EQ(image.Converter().HeadVarStruct.InsUnits, 1);
}

// Damage inside the sections of real files (header, classes, object map)
// ends each load with a reader error or the usual end, never a crash.
TEST(DwgCorpus, DamagedSectionsFailCleanly) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  const char* san = std::getenv("KESTRANE_SANITIZER_BUILD");
  const size_t step = san && std::string(san) == "1" ? 7 : 1;
  for (const auto& [name, version] : {std::pair{"AC1015/Arc.dwg", acR2000}, std::pair{"AC1014/v.dwg", acR14}}) {
    const std::string good = ReadFile(Corpus() / "dwg" / name);
    TsgDXFConverter conv;
    TdwgReader reader(conv, good, version);
    reader.ReadSections();
    int loads = 0;
    for (const TdwgSectionLocator& l : reader.Locators()) {
      const size_t end = std::min<size_t>(static_cast<size_t>(l.Seeker) + static_cast<size_t>(l.Size), good.size());
      for (size_t i = static_cast<size_t>(l.Seeker); i < end; i += step) {
        for (const char b : {'\x00', '\xFF'}) {
          if (good[i] == b) continue;
          std::string bad = good;
          bad[i] = b;
          TsgDWGImage image;
          try {
            image.LoadFromStream(bad);
          } catch (const EsgError&) {
          }
          ++loads;
        }
      }
    }
    EXPECT_GT(loads, 100) << name;
  }
}

}  // namespace
}  // namespace kestrane

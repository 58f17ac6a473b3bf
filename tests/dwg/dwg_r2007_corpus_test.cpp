// The 2007 DWG files of the shared corpus unpacked by their container: header variables, classes, an object map whose entries frame their objects, and the objects decoded.
#include <gtest/gtest.h>

#include "dwg_corpus_files.h"
#include "dwg_drawing_checks.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/drawing_summary.h"
#include "dwg/code_pages.h"
#include "dwg/container/container_image.h"
#include "dwg/dwg_error.h"
#include "dwg/dwg_image.h"
#include "dwg/dwg_reader.h"
#include "dwg/objects/object_database.h"
#include "dxf/read/dxf_image.h"
#include "dxf/write/cad_to_dxf.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string_view Text(const std::vector<std::uint8_t>& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// The sections of an unpacked image read as the R13 reader reads them.
struct TUnpacked {
  std::vector<std::uint8_t> Image;
  TsgDXFConverter Conv{true};
  std::unique_ptr<TdwgReader> Reader;

  // The bytes of record i.
  std::span<const std::uint8_t> Section(int i) const {
    TdwgBitPos p = (TdwgContainerImage::kRecordsAt + 9 * static_cast<std::uint64_t>(i)) * 8;
    const TdwgBitReader bits(Image);
    bits.ReadRC(p);
    const auto seeker = static_cast<std::uint32_t>(bits.ReadRL(p));
    return std::span(Image).subspan(seeker, static_cast<std::uint32_t>(bits.ReadRL(p)));
  }

  explicit TUnpacked(const std::string& file) {
    TdwgContainerImage unpacked = ReadR2007Container(Bytes(file));
    EXPECT_TRUE(unpacked.Warnings.empty());
    Image = std::move(unpacked.Image);
    // What the file header gives before the container is opened.
    Conv.HeadVarStruct.ACADVer = acR2007;
    const auto byte = [&](size_t i) { return static_cast<std::uint8_t>(file[i]); };
    Conv.HeadVarStruct.CodePage = DwgCodePage(byte(0x13) | byte(0x14) << 8);
    Reader = std::make_unique<TdwgReader>(Conv, Text(Image), acR2007);
    for (int i = 0; i < unpacked.RecordCount; ++i) {
      TdwgBitPos p = (TdwgContainerImage::kRecordsAt + 9 * static_cast<std::uint64_t>(i)) * 8;
      const TdwgBitReader bits(Image);
      const unsigned number = bits.ReadRC(p);
      const std::int64_t seeker = bits.ReadRL(p), size = bits.ReadRL(p);
      if (number == 0) Reader->ReadHeaderVariables(seeker, size);
      if (number == 1) Reader->ReadClasses(seeker, size);
      if (number == 2) Reader->ReadObjectMap(seeker, size);
    }
  }
};

std::string ValueText(const THeaderValue& v) {
  if (const auto* x = std::get_if<double>(&v)) return std::to_string(*x);
  if (const auto* x = std::get_if<std::int32_t>(&v)) return std::to_string(*x);
  if (const auto* x = std::get_if<bool>(&v)) return *x ? "true" : "false";
  if (const auto* x = std::get_if<std::string>(&v)) return *x;
  if (const auto* x = std::get_if<TFPoint>(&v))
    return std::to_string(x->X) + "," + std::to_string(x->Y) + "," + std::to_string(x->Z);
  return "?";
}

const fs::path kFolder = fs::path("dwg") / "AC1021";

TEST(DwgR2007Corpus, SectionsAreReadUpToTheObjects) {
  if (!fs::is_directory(Corpus() / kFolder)) GTEST_SKIP() << "no corpus";
  const std::map<std::string, std::string> notes = ManifestNotes();
  int files = 0;
  for (const fs::path& file : FilesIn(Corpus() / kFolder)) {
    ++files;
    const std::string name = (kFolder / file.filename()).generic_string();
    TUnpacked u(ReadFile(file));
    const TdwgReader& reader = *u.Reader;
    EXPECT_TRUE(reader.HeaderRead()) << name;
    const std::string codePage = NoteValue(notes.at(name), "dwg-codepage=");
    ASSERT_FALSE(codePage.empty()) << name;
    EXPECT_EQ(u.Conv.HeadVarStruct.CodePage, DwgCodePage(std::stoi(codePage))) << name;

    const TdwgObjectMap& map = reader.ObjectMap();
    ASSERT_GT(map.Count(), 50u) << name;
    EXPECT_GT(reader.HandSeed(), map[map.Count() - 1].Handle) << name;
    EXPECT_GE(reader.Classes().NumberOfName("AcDbLayout"), 500) << name;

    // Every entry frames an object that begins with its type, its size in
    // bits and its own handle.
    TdwgBitReader bits(u.Image);
    size_t wrong = 0;
    for (const ObjectMapEntry& e : map.Entries()) {
      std::uint64_t at = static_cast<std::uint64_t>(e.Location);
      const std::int32_t size = bits.ReadMS(at);
      bits.SetLimit((at + static_cast<std::uint64_t>(size)) * 8, "object");
      TdwgBitPos p = at * 8;
      bits.ReadBS(p);
      bits.ReadRL(p);
      if (bits.ReadH(p, 0) != e.Handle) ++wrong;
      bits.SetLimit(u.Image.size() * 8, "file");
    }
    EXPECT_EQ(wrong, 0u) << name;
  }
  EXPECT_EQ(files, 12);
}

// The header of each drawing with a DXF twin gives what our DXF reader gets
// from the twin, but for the names that come from objects and:
// - the extents: the twins were saved with extents computed anew, where
//   several DWG files keep empty ones (1E+20 and 1E-20, as an independent
//   reader finds too);
// - MEASUREMENT, which comes from the template section (checked here from
//   its bytes);
// - DIMCEN of example_2007, 2.5 in the DWG and in the twin's header, which our
//   DXF reader gives as 0.09.
TEST(DwgR2007Corpus, HeaderEqualsThatOfTheDxfTwin) {
  if (!fs::is_directory(Corpus() / kFolder)) GTEST_SKIP() << "no corpus";
  const std::vector<std::string_view> fromObjects = {"$CLAYER",  "$CELTYPE", "$TEXTSTYLE", "$DIMSTYLE",
                                                     "$DIMTXSTY", "$DIMBLK",  "$DIMBLK1",   "$DIMBLK2",
                                                     "$DIMLDRBLK", "$EXTMIN", "$EXTMAX", "$MEASUREMENT"};
  int twins = 0;
  for (const auto& [path, notes] : ManifestNotes()) {
    const std::string twin = NoteValue(notes, "same drawing as: ");
    if (!path.starts_with("dwg/AC1021/") || twin.empty()) continue;
    ++twins;
    TUnpacked u(ReadFile(Corpus() / path));
    TsgCADdxfImage dxf;
    dxf.LoadFromFile(Corpus() / twin);
    // The template: an RS length n, n UTF-16 characters, an RS measurement.
    const std::span<const std::uint8_t> tpl = u.Section(5);
    ASSERT_GE(tpl.size(), 2u) << path;
    const size_t n = tpl[0] | tpl[1] << 8;
    ASSERT_GE(tpl.size(), 2 * n + 4) << path;
    EXPECT_EQ((tpl[2 + 2 * n] | tpl[3 + 2 * n]) != 0 ? 1 : 0, dxf.Converter().HeadVarStruct.Measurement) << path;
    const auto a = HeaderVariables(u.Conv.HeadVarStruct);
    const auto b = HeaderVariables(dxf.Converter().HeadVarStruct);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::find(fromObjects.begin(), fromObjects.end(), a[i].Name) != fromObjects.end()) continue;
      if (path.ends_with("example_2007.dwg") && a[i].Name == "$DIMCEN") continue;
      auto close = [](double x, double y) { return std::fabs(x - y) <= 1e-13 * std::max(1.0, std::fabs(x)); };
      bool same = a[i].Value == b[i].Value;
      if (const auto* x = std::get_if<double>(&a[i].Value)) same = close(*x, std::get<double>(b[i].Value));
      if (const auto* x = std::get_if<TFPoint>(&a[i].Value)) {
        const TFPoint& y = std::get<TFPoint>(b[i].Value);
        same = close(x->X, y.X) && close(x->Y, y.Y) && close(x->Z, y.Z);
      }
      EXPECT_TRUE(same) << path << " " << a[i].Name << ": " << ValueText(a[i].Value) << " / " << ValueText(b[i].Value);
    }
  }
  EXPECT_EQ(twins, 9);
}

// The objects of every file decode with the decoders there are, without a
// failure. Under the sanitizers one file in three is enough.
TEST(DwgR2007Corpus, ObjectsDecodeWithoutFailure) {
  if (!fs::is_directory(Corpus() / kFolder)) GTEST_SKIP() << "no corpus";
  const bool sample = SanitizerBuild();
  int index = 0;
  for (const fs::path& file : FilesIn(Corpus() / kFolder)) {
    if (sample && index++ % 3 != 0) continue;
    const std::string name = file.filename().string();
    TUnpacked u(ReadFile(file));
    u.Conv.SetLoading(true);
    const TdwgDataBase& objects = u.Reader->BuildDrawing();
    u.Conv.SetLoading(false);
    EXPECT_FALSE(objects.Failed()) << name << ": " << objects.FirstErrorMessage() << " " << objects.FailureDetail();
    EXPECT_EQ(objects.Visited(), u.Reader->ObjectMap().Count()) << name;
    std::uint64_t mismatches = 0;
    for (const std::uint64_t m : objects.DataSizeMismatches()) mismatches += m;
    EXPECT_EQ(mismatches, 0u) << name;
  }
}

// The image without the bytes of the summary section, whose page is stored
// without Reed-Solomon coding.
std::vector<std::uint8_t> CodedSections(std::vector<std::uint8_t> image) {
  const std::uint8_t* r = image.data() + TdwgContainerImage::kRecordsAt + 9 * 4;
  const std::uint32_t seeker = r[1] | r[2] << 8 | r[3] << 16 | static_cast<std::uint32_t>(r[4]) << 24;
  const std::uint32_t size = r[5] | r[6] << 8 | r[7] << 16 | static_cast<std::uint32_t>(r[8]) << 24;
  std::fill_n(image.begin() + seeker, size, std::uint8_t{0});
  return image;
}

// One wrong byte anywhere in a real file is corrected by the codewords it
// falls in: the image stays the same. Runs of random bytes end the read
// with the container's error or a warning, never a crash.
TEST(DwgR2007Corpus, DamagedBytes) {
  const fs::path path = Corpus() / kFolder / "Arc.dwg";
  if (!fs::exists(path)) GTEST_SKIP() << "no corpus";
  const std::string good = ReadFile(path);
  const std::vector<std::uint8_t> want = CodedSections(ReadR2007Container(Bytes(good)).Image);
  const size_t stride = SanitizerBuild() ? 211 : 31;
  for (size_t i = 0; i < good.size(); i += stride) {
    std::string bad = good;
    bad[i] = static_cast<char>(~bad[i]);
    EXPECT_EQ(CodedSections(ReadR2007Container(Bytes(bad)).Image), want) << "byte " << i;
  }
  std::mt19937 rng(21);
  int failed = 0;
  for (int trial = 0; trial < (SanitizerBuild() ? 40 : 200); ++trial) {
    std::string bad = good;
    const size_t at = rng() % good.size();
    for (size_t i = at; i < std::min(good.size(), at + 2048); ++i) bad[i] = static_cast<char>(rng());
    try {
      ReadR2007Container(Bytes(bad));
    } catch (const EsgError&) {
      ++failed;
    }
  }
  EXPECT_GT(failed, 0);
}

// Every 2007 drawing loads, converts to DXF 2013 and R12, and reads back with
// its layers (and, from 2013, its counts); ezdxf reads each output without
// audit errors. Under the sanitizers one drawing in three.
TEST(DwgR2007Corpus, ConvertsToDxf2013AndR12) {
  if (!fs::is_directory(Corpus() / kFolder)) GTEST_SKIP() << "no corpus";
  const fs::path out = fs::temp_directory_path() / "kestrane_r2007_drawings";
  fs::remove_all(out);
  fs::create_directories(out);
  std::vector<fs::path> outputs;
  size_t n = 0;
  for (const fs::path& file : FilesIn(Corpus() / kFolder)) {
    if (SanitizerBuild() && n++ % 3 != 0) continue;
    const std::string name = file.filename().string();
    TsgDWGImage dwg;
    ASSERT_EQ(LoadError(dwg, file), "") << name;
    EXPECT_TRUE(dwg.Warnings().empty()) << name << ": " << dwg.Warnings().front();
    const TDrawingSummary s = SummarizeDrawing(dwg);
    EXPECT_GT(s.ModelEntities.size(), 0u) << name;
    for (const auto& [version, tag] : {std::pair{acR2013, "2013"}, std::pair{acR12, "R12"}}) {
      const fs::path target = out / (file.stem().string() + "_" + tag + ".dxf");
      {
        TsgCADtoDXF writer(dwg);
        writer.SetVersion(version);
        writer.SaveToFile(target);
      }
      outputs.push_back(target);
      TsgCADdxfImage back;
      ASSERT_EQ(LoadError(back, target), "") << name << " " << tag;
      const TDrawingSummary b = SummarizeDrawing(back);
      EXPECT_EQ(b.Layers, s.Layers) << name << " " << tag;
      if (version != acR2013) continue;
      EXPECT_EQ(b.Blocks, s.Blocks) << name;
      EXPECT_EQ(b.Layouts, s.Layouts) << name;
    }
  }
  const std::map<std::string, int> audit = EzdxfAuditErrors(outputs, "r2007");
  if (audit.empty()) GTEST_SKIP() << "ezdxf is not available";
  for (const fs::path& f : outputs) {
    const auto it = audit.find(f.string());
    ASSERT_NE(it, audit.end()) << f;
    EXPECT_EQ(it->second, 0) << f;
  }
}

// The nine drawings with a DXF twin hold the twin's entities, kind by kind,
// but for the kinds the reader has no decoder for (their objects are proxy
// entities) and tables (inserts of their blocks).
TEST(DwgR2007Corpus, CountsEqualThoseOfTheDxfTwin) {
  if (!fs::is_directory(Corpus() / kFolder)) GTEST_SKIP() << "no corpus";
  // Per drawing, the twin's kinds that the DWG load gives as proxy entities.
  const std::map<std::string, std::vector<std::string>> kProxies = {
      {"Helix", {"HELIX"}},
  };
  int twins = 0;
  for (const auto& [path, notes] : ManifestNotes()) {
    const std::string twin = NoteValue(notes, "same drawing as: ");
    if (!path.starts_with("dwg/AC1021/") || twin.empty()) continue;
    ++twins;
    const std::string stem = fs::path(path).stem().string();
    TsgDWGImage dwg;
    ASSERT_EQ(LoadError(dwg, Corpus() / path), "") << path;
    TsgCADdxfImage dxf;
    ASSERT_EQ(LoadError(dxf, Corpus() / twin), "") << twin;
    TDrawingSummary a = SummarizeDrawing(dwg), b = SummarizeDrawing(dxf);
    if (const auto it = kProxies.find(stem); it != kProxies.end())
      for (const std::string& kind : it->second)
        if (b.ModelEntities.count(kind) && --b.ModelEntities[kind] == 0) b.ModelEntities.erase(kind);
    // A DWG table is read as the insert of its anonymous block.
    if (const auto it = b.ModelEntities.find("ACAD_TABLE"); it != b.ModelEntities.end()) {
      b.ModelEntities["INSERT"] += it->second;
      b.ModelEntities.erase(it);
    }
    if (const auto it = kProxies.find(stem); it != kProxies.end()) {
      EXPECT_EQ(a.ModelEntities["ACAD_PROXY_ENTITY"], static_cast<int>(it->second.size())) << path;
      a.ModelEntities.erase("ACAD_PROXY_ENTITY");
    }
    EXPECT_EQ(a.ModelEntities, b.ModelEntities) << path;
    EXPECT_EQ(a.PaperEntities, b.PaperEntities) << path;
    EXPECT_EQ(a.Layers, b.Layers) << path;
    EXPECT_EQ(a.Layouts, b.Layouts) << path;
  }
  EXPECT_EQ(twins, 9);
}

// A file cut in half loses the pages its maps point at.
TEST(DwgR2007Corpus, TruncatedFileFailsClearly) {
  const fs::path file = Corpus() / "bad" / "truncated50_Polyline.dwg";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
  TsgDWGImage image;
  std::string error = "(loaded)";
  try {
    image.LoadFromFile(file);
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_EQ(error.rfind("DWG file header is corrupted: ", 0), 0u) << error;
}

}  // namespace
}  // namespace kestrane

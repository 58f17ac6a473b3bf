// The 2018 DWG files of the shared corpus: every drawing loads, converts to
// DXF 2013, 2018 and R12 that ezdxf reads without audit errors, and the
// drawings the corpus also has as DXF files hold what their twins hold.
#include <gtest/gtest.h>

#include "dwg_corpus_files.h"
#include "dwg_drawing_checks.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/drawing_summary.h"
#include "dwg/dwg_image.h"
#include "dxf/read/dxf_image.h"
#include "model/core/converter.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/text_entities.h"
#include "model/tables/block.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolder = "dwg/AC1032";

// Every drawing converts to DXF 2013, 2018 and R12. Each output reads back
// with the drawing's layers; the 2013 and 2018 outputs also with its blocks,
// layouts and entity counts (unless the drawing holds kinds written as their
// parts); the 2018 output says AC1032. Under the sanitizers one drawing in three.
TEST(DwgR2018Corpus, ConvertsToDxf2013And2018AndR12) {
  if (!fs::is_directory(Corpus() / kFolder)) GTEST_SKIP() << "no corpus";
  const fs::path out = fs::temp_directory_path() / "kestrane_r2018_drawings";
  fs::remove_all(out);
  fs::create_directories(out);
  std::vector<fs::path> outputs;
  size_t n = 0;
  for (const fs::path& file : FilesIn(Corpus() / kFolder)) {
    if (SanitizerBuild() && n++ % 3 != 0) continue;
    const std::string name = file.filename().string();
    TsgDWGImage dwg;
    ASSERT_EQ(LoadError(dwg, file), "") << name;
    EXPECT_EQ(dwg.VersionText(), "AC1032") << name;
    EXPECT_EQ(dwg.Converter().HeadVarStruct.ACADVer, acR2018) << name;
    const TDrawingSummary s = SummarizeDrawing(dwg);
    const bool decomposed = HasDecomposedKinds(s.ModelEntities) || HasDecomposedKinds(s.PaperEntities) ||
                            HasDecomposedKinds(s.BlockEntities);
    for (const auto& [version, suffix] :
         {std::pair{acR2013, "2013"}, std::pair{acR2018, "2018"}, std::pair{acR12, "R12"}}) {
      const fs::path target = out / (file.stem().string() + "_" + suffix + ".dxf");
      WriteDxf(dwg, version, target);
      outputs.push_back(target);
      TsgCADdxfImage back;
      ASSERT_EQ(LoadError(back, target), "") << name << " " << suffix;
      const TDrawingSummary b = SummarizeDrawing(back);
      EXPECT_EQ(b.Layers, s.Layers) << name << " " << suffix;
      if (version == acR12) continue;
      EXPECT_EQ(back.VersionText(), version == acR2018 ? "AC1032" : "AC1027") << name;
      EXPECT_EQ(b.Blocks, s.Blocks) << name << " " << suffix;
      EXPECT_EQ(b.Layouts, s.Layouts) << name << " " << suffix;
      if (decomposed) continue;
      EXPECT_EQ(b.ModelEntities, s.ModelEntities) << name << " " << suffix;
      EXPECT_EQ(b.PaperEntities, s.PaperEntities) << name << " " << suffix;
      EXPECT_EQ(b.BlockEntities, s.BlockEntities) << name << " " << suffix;
    }
  }
  const std::map<std::string, int> audit = EzdxfAuditErrors(outputs, "r2018_drawing");
  if (audit.empty()) GTEST_SKIP() << "ezdxf is not available";
  for (const fs::path& f : outputs) {
    const auto it = audit.find(f.string());
    ASSERT_NE(it, audit.end()) << f;
    EXPECT_EQ(it->second, 0) << f;
  }
}

// ezdxf's model-space counts per type of DXF files, by file; empty when
// ezdxf cannot be run.
std::map<std::string, TDrawingSummary::TCounts> EzdxfModelCounts(const std::vector<fs::path>& files) {
  std::map<std::string, TDrawingSummary::TCounts> result;
  const fs::path list = fs::temp_directory_path() / "kestrane_r2018_twins_list.txt";
  {
    std::ofstream out(list);
    for (const fs::path& f : files) out << f.string() << "\n";
  }
  const std::string command =
      "/usr/bin/python3 " KESTRANE_SHARED_DIR "/tools/ezsum.py - < \"" + list.string() + "\" 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::string text;
  for (int c; (c = fgetc(pipe)) != EOF;) text.push_back(static_cast<char>(c));
  pclose(pipe);
  const std::regex fileRe("\"file\": \"([^\"]*)\""), entitiesRe("\"entities\": \\{([^}]*)\\}"),
      countRe("\"([^\"]+)\": (\\d+)");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch f, e;
    if (!std::regex_search(line, f, fileRe) || !std::regex_search(line, e, entitiesRe)) continue;
    TDrawingSummary::TCounts& counts = result[f[1]];
    const std::string body = e[1];
    for (std::sregex_iterator it(body.begin(), body.end(), countRe), end; it != end; ++it)
      counts[(*it)[1]] = std::stoi((*it)[2]);
  }
  return result;
}

// The texts of the TEXT, MTEXT and attribute entities of model space and of
// the blocks, in file order per container.
std::multiset<std::string> Texts(TsgCADImage& image) {
  std::multiset<std::string> texts;
  auto take = [&](TsgDXFEntity& container) {
    for (int i = 0; i < container.Count(); ++i) {
      TsgDXFEntity* e = container.Items(i);
      if (auto* m = dynamic_cast<TsgDXFMText*>(e)) texts.insert(m->TextValue);
      else if (auto* a = dynamic_cast<TsgDXFAttdef*>(e)) texts.insert(a->Value());
      else if (auto* t = dynamic_cast<TsgDXFText*>(e)) texts.insert(t->Text());
    }
  };
  TsgDXFConverter& conv = image.Converter();
  if (TsgDXFGroup* blocks = conv.Sections(msBlocks))
    for (int i = 0; i < blocks->Count(); ++i) take(*blocks->Items(i));
  return texts;
}

// The drawings MANIFEST names a DXF twin of: model-space counts per type
// equal ezdxf's reading of the twin, texts, layers, blocks and layouts those
// of our reading of it; the differences known are the twins' own (checked
// against an independent reading of the DWG files).
TEST(DwgR2018Corpus, TwinsHoldTheSameDrawing) {
  if (!fs::is_directory(Corpus() / kFolder)) GTEST_SKIP() << "no corpus";
  // Kinds of the twin that a DWG load without their decoder gives as proxy
  // entities.
  const std::map<std::string, std::vector<std::string>> kProxies = {
      {"Leader", {"MULTILEADER"}}, {"LiveSection1", {"SECTIONOBJECT"}}};
  // The twin of Leader has a layer "0 @ 1" the DWG lacks; that of
  // BLOCKPOLARPARAMETER lacks four anonymous blocks of the dynamic block's
  // other states that the DWG holds.
  const std::map<std::string, std::pair<int, int>> kTwinExtraLayersAndBlocks = {
      {"Leader", {1, 0}}, {"BLOCKPOLARPARAMETER", {0, -4}}};
  std::vector<std::pair<std::string, std::string>> twins;
  for (const auto& [path, notes] : ManifestNotes()) {
    const std::string twin = NoteValue(notes, "same drawing as: ");
    if (path.starts_with(std::string(kFolder) + "/") && !twin.empty()) twins.emplace_back(path, twin);
  }
  ASSERT_EQ(twins.size(), 9u);
  std::vector<fs::path> twinFiles;
  for (const auto& t : twins) twinFiles.push_back(Corpus() / t.second);
  const std::map<std::string, TDrawingSummary::TCounts> ezdxf = EzdxfModelCounts(twinFiles);
  for (const auto& [path, twin] : twins) {
    const std::string stem = fs::path(path).stem().string();
    TsgDWGImage dwg;
    ASSERT_EQ(LoadError(dwg, Corpus() / path), "") << path;
    TsgCADdxfImage dxf;
    ASSERT_EQ(LoadError(dxf, Corpus() / twin), "") << twin;
    TDrawingSummary a = SummarizeDrawing(dwg), b = SummarizeDrawing(dxf);
    if (const auto it = ezdxf.find((Corpus() / twin).string()); it != ezdxf.end()) {
      TDrawingSummary::TCounts theirs = it->second;
      if (const auto p = kProxies.find(stem); p != kProxies.end()) {
        for (const std::string& kind : p->second) {
          if (a.ModelEntities.count(kind) || !theirs.count(kind)) continue;
          if (--theirs[kind] == 0) theirs.erase(kind);
          ++theirs["ACAD_PROXY_ENTITY"];
        }
      }
      EXPECT_EQ(a.ModelEntities, theirs) << path;
    }
    EXPECT_EQ(Texts(dwg), Texts(dxf)) << path;
    const auto extra = kTwinExtraLayersAndBlocks.find(stem);
    const auto [layers, blocks] = extra != kTwinExtraLayersAndBlocks.end() ? extra->second : std::pair{0, 0};
    EXPECT_EQ(a.Layers + layers, b.Layers) << path;
    EXPECT_EQ(a.Blocks + blocks, b.Blocks) << path;
    EXPECT_EQ(a.Layouts, b.Layouts) << path;
  }
}

// The fields 2018 adds inside objects, read where the drawings put them: an
// attribute's type and embedded multiline text (whose text is the value of a
// multi-line attribute) before its tag and flags; the column block after a
// multiline text, whose columns are reported as not kept.
TEST(DwgR2018Corpus, AttributesAndColumnsOf2018) {
  const fs::path file = Corpus() / kFolder / "sample_AC1032.dwg";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
  TsgDWGImage dwg;
  ASSERT_EQ(LoadError(dwg, file), "");
  // Tag -> (flags, value) of the attribute definitions and of the attributes.
  std::map<std::string, std::pair<int, std::string>> defs, attribs;
  auto take = [&](TsgDXFEntity& container, auto& self) -> void {
    for (int i = 0; i < container.Count(); ++i) {
      TsgDXFEntity* e = container.Items(i);
      if (auto* a = dynamic_cast<TsgDXFAttdef*>(e)) {
        auto& into = dynamic_cast<TsgDXFAttrib*>(e) ? attribs : defs;
        into[a->Tag()] = {a->Flags(), a->Value()};
      } else if (dynamic_cast<TsgDXFInsert*>(e) && !dynamic_cast<TsgDXFMText*>(e)) {
        self(*e, self);
      }
    }
  };
  TsgDXFGroup* blocks = dwg.Converter().Sections(msBlocks);
  ASSERT_NE(blocks, nullptr);
  for (int i = 0; i < blocks->Count(); ++i) take(*blocks->Items(i), take);
  using V = std::pair<int, std::string>;
  EXPECT_EQ(defs["PRESET_ATT"], (V{8, ""}));
  EXPECT_EQ(defs["CONSTANT_ATT"], (V{2, ""}));
  EXPECT_EQ(defs["VERIFY_ATT"], (V{4, ""}));
  EXPECT_EQ(attribs["MULTI_LINE_ATT"], (V{0, "my multi line text for the attrrib"}));
  EXPECT_EQ(attribs["PRESET_ATT"], (V{0, "hello"}));
  EXPECT_EQ(attribs["VERIFY_ATT"], (V{0, "bla bla"}));

  // The multiline text $3EC keeps its columns.
  const TsgDXFMText* columns = nullptr;
  for (int i = 0; i < blocks->Count(); ++i)
    for (int k = 0; k < blocks->Items(i)->Count(); ++k)
      if (auto* m = dynamic_cast<const TsgDXFMText*>(blocks->Items(i)->Items(k)); m && m->Handle() == 0x3EC)
        columns = m;
  ASSERT_NE(columns, nullptr);
  EXPECT_TRUE(columns->Columns.Given);
  EXPECT_GT(columns->Columns.Type, 0);
  EXPECT_GT(columns->Columns.Count, 0);
}

}  // namespace
}  // namespace kestrane

// Whole R13 to 2000 drawings of the corpus: loaded, written as DXF 2013 and
// R12, read back, checked by ezdxf, and compared with their DXF twins.
#include <gtest/gtest.h>

#include "dwg_corpus_files.h"
#include "dwg_drawing_checks.h"

#include <cmath>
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
#include "dxf/write/cad_to_dxf.h"
#include "model/core/group.h"
#include "model/objects/dictionary.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

const char* const kFolders[] = {"AC1012", "AC1014", "AC1015"};

TEST(DwgDrawingCorpus, ConvertsToDxf2013AndR12) { CheckDxfConversions(kFolders, "dwg_drawing"); }

// A drawing of DWG code page 29 (Cyrillic): R12 names its code page, 2013 is UTF-8.
TEST(DwgDrawingCorpus, CodePage29) {
  const fs::path file = Corpus() / "dwg" / "AC1015" / "triple_circles.dwg";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
  TsgDWGImage dwg;
  ASSERT_EQ(LoadError(dwg, file), "");
  const fs::path r12 = fs::temp_directory_path() / "kestrane_cp29_r12.dxf";
  WriteDxf(dwg, acR12, r12);
  EXPECT_NE(ReadFile(r12).find("$DWGCODEPAGE\r\n  3\r\nANSI_1251\r\n"), std::string::npos);
  const fs::path r2013 = fs::temp_directory_path() / "kestrane_cp29_2013.dxf";
  WriteDxf(dwg, acR2013, r2013);
  TsgCADdxfImage back;
  ASSERT_EQ(LoadError(back, r2013), "");
  EXPECT_EQ(back.Converter().HeadVarStruct.CodePage, 1251);
}

// The entities of a DXF text by handle: their groups, codes and values.
using TRecord = std::vector<std::pair<int, std::string>>;
std::map<std::string, TRecord> EntitiesByHandle(const std::string& dxf) {
  std::map<std::string, TRecord> out;
  std::istringstream in(dxf);
  std::string code, value;
  bool entities = false;
  TRecord current;
  std::string handle;
  auto flush = [&] {
    if (!handle.empty()) out[handle] = current;
    current.clear();
    handle.clear();
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int c = std::stoi(code);
    if (c == 2 && value == "ENTITIES") entities = true;
    if (!entities) continue;
    if (c == 0) {
      flush();
      if (value == "ENDSEC") break;
    }
    if (c == 5) handle = value;
    current.emplace_back(c, value);
  }
  flush();
  return out;
}

// Groups of values: points, distances, angles, texts, colours, linetype, line weight.
bool Compared(int code) {
  return (code >= 10 && code <= 59) || code == 1 || code == 62 || code == 420 || code == 6 || code == 370 ||
         code == 8 || code == 0 || (code >= 70 && code <= 79);
}

// A text of spaces only is stored as such in a DWG file; the DXF reader trims it.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool SameValue(int code, const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (code == 1) return Trimmed(a) == Trimmed(b);
  if (code >= 10 && code <= 59) {
    const double x = std::stod(a), y = std::stod(b);
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
  }
  return false;
}

TRecord Values(const TRecord& r) {
  TRecord v;
  for (const auto& g : r)
    if (Compared(g.first) && !(g.first == 1 && Trimmed(g.second).empty())) v.push_back(g);
  return v;
}

// Names of a table's records. Styles of shape files have no name in either
// format: a DWG load names them "SHAPE" and a number, a DXF load merges them
// into STANDARD; they are left out.
std::set<std::string> Names(const TsgDXFEntity* table) {
  std::set<std::string> names;
  for (int i = 0; table && i < table->Count(); ++i) {
    const std::string name = UpperName(table->Items(i)->GetName());
    if (!(name.starts_with("SHAPE") && (table->Items(i)->Flags() & 1))) names.insert(name);
  }
  return names;
}

// The three drawings the corpus also has as DXF files: the same counts per
// kind in model space, and entity by entity (by handle) the same values as
// our DXF writer gives them, within 1e-9.
TEST(DwgDrawingCorpus, TwinsMatchEntityByEntity) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  for (const char* name : {"entities-2d", "Leader", "PolyLine3D"}) {
    TsgDWGImage dwg;
    ASSERT_EQ(LoadError(dwg, Corpus() / "dwg" / "AC1015" / (std::string(name) + ".dwg")), "") << name;
    TsgCADdxfImage twin;
    ASSERT_EQ(LoadError(twin, Corpus() / "dxf" / "AC1015" / (std::string(name) + ".dxf")), "") << name;
    TDrawingSummary a = SummarizeDrawing(dwg), b = SummarizeDrawing(twin);
    // Kinds the load reports as not read are left out of both.
    for (const std::string& w : dwg.Warnings()) {
      const size_t end = w.find(" entities are not read");
      if (end == std::string::npos) continue;
      const std::string kind = w.substr(0, end);
      for (TDrawingSummary* d : {&a, &b}) {
        d->ModelEntities.erase(kind);
        d->PaperEntities.erase(kind);
        d->BlockEntities.erase(kind);
      }
    }
    EXPECT_EQ(a.ModelEntities, b.ModelEntities) << name;
    EXPECT_EQ(a.PaperEntities, b.PaperEntities) << name;
    EXPECT_EQ(a.BlockEntities, b.BlockEntities) << name;
    EXPECT_EQ(a.Layers, b.Layers) << name;
    EXPECT_EQ(a.Blocks, b.Blocks) << name;
    EXPECT_EQ(a.Layouts, b.Layouts) << name;

    const auto ours = EntitiesByHandle(DxfText(dwg));
    const auto theirs = EntitiesByHandle(DxfText(twin));
    int matched = 0;
    for (const auto& [handle, record] : ours) {
      const auto it = theirs.find(handle);
      // Leaders are compared with the entities of their own decoder.
      if (it == theirs.end() || record.front().second == "LEADER") continue;
      ++matched;
      const TRecord x = Values(record), y = Values(it->second);
      bool same = x.size() == y.size();
      for (size_t i = 0; same && i < x.size(); ++i)
        same = x[i].first == y[i].first && SameValue(x[i].first, x[i].second, y[i].second);
      if (same) continue;
      std::string shown;
      for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const std::string l = i < x.size() ? std::to_string(x[i].first) + "=" + x[i].second : "-";
        const std::string r = i < y.size() ? std::to_string(y[i].first) + "=" + y[i].second : "-";
        if (l != r) shown += "  " + l + " | " + r + "\n";
      }
      ADD_FAILURE() << name << " entity " << handle << " differs:\n" << shown;
    }
    EXPECT_GT(matched, 0) << name;
  }
}

// The tables of entities-2d are those of its twin.
TEST(DwgDrawingCorpus, TablesOfEntities2dEqualTheTwin) {
  const fs::path file = Corpus() / "dwg" / "AC1015" / "entities-2d.dwg";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
  TsgDWGImage dwg;
  ASSERT_EQ(LoadError(dwg, file), "");
  TsgCADdxfImage twin;
  ASSERT_EQ(LoadError(twin, Corpus() / "dxf" / "AC1015" / "entities-2d.dxf"), "");
  for (const TsgModelSection s : {msLayers, msLineTypes, msTextStyles, msDimStyles, msBlocks})
    EXPECT_EQ(Names(dwg.Converter().Sections(s)), Names(twin.Converter().Sections(s))) << ModelSectionName(s);
  std::vector<std::string> a, b;
  for (int i = 0; i < dwg.Converter().LayoutCount(); ++i) a.emplace_back(dwg.Converter().Layouts(i)->GetName());
  for (int i = 0; i < twin.Converter().LayoutCount(); ++i) b.emplace_back(twin.Converter().Layouts(i)->GetName());
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace kestrane

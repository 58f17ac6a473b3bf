// DWG 2000 writing over the corpus: every drawing that loads is written as
// DWG, read back by our DWG reader with its entities (the kinds an AutoCAD 2000
// file cannot hold as their parts), re-written as DXF 2013 that ezdxf reads
// without audit errors, and keeps the common properties of its entities.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/drawing_summary.h"
#include "dwg/dwg_drawing_checks.h"
#include "dwg/line_weights.h"
#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/entities/dwg_entity_encoder.h"
#include "dwg/write/entities/entity_types.h"
#include "dwg/write/objects/dwg_object_writer.h"
#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/entities/acis_entities.h"
#include "model/objects/dictionary.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using TCounts = TDrawingSummary::TCounts;

std::string DwgBytes(TsgCADImage& image, std::vector<std::string>* warnings = nullptr) {
  TsgCADtoDWG writer(image);
  writer.SetObjectWriter(CreateDwgObjectWriter(CreateDwgEntityEncoder()));
  std::ostringstream out;
  writer.SaveToStream(out, "drawing.dwg");
  if (warnings) *warnings = writer.Warnings();
  return out.str();
}

// What an entity is counted as once written: its own name, the names of the
// members of its replacement group (the curves of solid models as polylines),
// or a point.
void CountWritten(TsgDXFEntity& e, TsgDXFConverter& conv, TCounts& counts, bool inSolid = false, int depth = 0) {
  const TsgDWGRoad road = depth > 16 ? TsgDWGRoad::wrInvisiblePoint : DwgRoadOf(e);
  if (road == TsgDWGRoad::wrInvisiblePoint) {
    ++counts["POINT"];
    return;
  }
  if (road == TsgDWGRoad::wrObject) {
    const TsgEntityKind kind = e.EntityKind();
    if (inSolid && (kind == ekCircle || kind == ekArc || kind == ekEllipse)) {
      ++counts["POLYLINE"];
      return;
    }
    ++counts[kind == ekAcadTable ? "INSERT" : kind == ekHelix ? "SPLINE" : std::string(e.DxfTypeName())];
    return;
  }
  TsgDXFGroup* group = e.ChildGroup();
  bool built = false;
  if ((!group || group->Count() == 0) && e.CanBuildChildGroup()) {
    e.BuildChildGroup(conv);
    group = e.ChildGroup();
    built = group && group != static_cast<TsgDXFEntity*>(&e);
  }
  TCounts members;
  const bool solid = inSolid || dynamic_cast<const TsgBrepEntity*>(&e) != nullptr;
  if (group)
    for (int i = 0; i < group->Count(); ++i)
      if (TsgDXFEntity* m = group->Items(i)) CountWritten(*m, conv, members, solid, depth + 1);
  if (members.empty()) ++members["POINT"];
  for (const auto& [name, n] : members) counts[name] += n;
  if (built) e.FreeChildGroup();
}

struct TExpected {
  TCounts Model, Paper, Blocks;
};

// The summary of the drawing as its DWG form should read: the entities of model
// space, the current paper space and the other blocks, as written.
TExpected ExpectedCounts(TsgCADImage& image) {
  TsgDXFConverter& conv = image.Converter();
  TExpected x;
  // Which block feeds which count follows the summary: model, the layouts, the other blocks.
  auto count = [&](TsgDXFBlock& block, TCounts& into) {
    for (int i = 0; i < block.Count(); ++i)
      if (TsgDXFEntity* e = block.Items(i)) CountWritten(*e, conv, into);
  };
  TsgDXFBlock* model = conv.ModelSpaceBlock();
  if (model) count(*model, x.Model);
  std::set<const TsgDXFBlock*> layoutBlocks{model};
  for (int i = 0; i < conv.LayoutCount(); ++i) {
    TsgDXFLayout* layout = conv.Layouts(i);
    TsgDXFBlock* block = layout ? layout->BlockIfAny() : nullptr;
    if (block && layoutBlocks.insert(block).second) count(*block, x.Paper);
  }
  for (int i = 0; i < conv.Sections(msBlocks)->Count(); ++i) {
    auto* block = dynamic_cast<TsgDXFBlock*>(conv.Sections(msBlocks)->Items(i));
    if (block && !block->IsLayoutBlock() && !layoutBlocks.count(block)) count(*block, x.Blocks);
  }
  return x;
}

// Paper-space counts of a written drawing: an overall viewport may have been added.
void ExpectPaper(TCounts got, TCounts want, const std::string& name) {
  if (got["VIEWPORT"] == want["VIEWPORT"] + 1) --got["VIEWPORT"];
  std::erase_if(got, [](const auto& kv) { return kv.second == 0; });
  std::erase_if(want, [](const auto& kv) { return kv.second == 0; });
  EXPECT_EQ(got, want) << name << " paper space";
}

// The common properties of an entity as a text, as an AutoCAD 2000 file can
// hold them: a true colour may come back as the index kept beside it or the
// nearest palette index, a line weight as the nearest weight of the file's codes.
std::string Properties(const TsgDXFEntity& e, bool asWritten) {
  const TsgColorCAD c = e.GetColorCAD();
  std::ostringstream s;
  if (c.Kind != TsgColorCAD::ckTrue) s << "index " << c.Value;
  else if (asWritten) s << "index " << (c.Index != TsgColorCAD::kNoIndex ? c.Index : NearestColorIndex(c));
  else s << "true " << c.Value;
  const TsgDXFLineType* lt = e.LineType();
  s << " lt " << (lt ? UpperName(lt->GetName()) : std::string("BYLAYER")) << " lw ";
  double weight = e.LineWeight();
  if (asWritten) weight = DwgLineWeight(static_cast<unsigned>(TsgCADtoDWG::LineWeightCode(true, weight)));
  s << weight;
  return s.str();
}

// The properties of the entities written as themselves, by handle: as held,
// and as the file can hold them.
std::map<THandle, std::pair<std::string, std::string>> PropertiesByHandle(TsgCADImage& image) {
  std::map<THandle, std::pair<std::string, std::string>> m;
  if (TsgDXFBlock* model = image.Converter().ModelSpaceBlock())
    for (int i = 0; i < model->Count(); ++i)
      if (const TsgDXFEntity* e = model->Items(i); e && e->Handle() && DwgRoadOf(*e) == TsgDWGRoad::wrObject)
        m[e->Handle()] = {Properties(*e, false), Properties(*e, true)};
  return m;
}

// ezdxf's reading of DXF files: audit errors (-1: not read) and model-space
// counts per type, by file; empty when ezdxf cannot be run.
struct TEzdxf {
  int AuditErrors = -1;
  TCounts Model;
};
std::map<std::string, TEzdxf> EzdxfReading(const std::vector<fs::path>& files) {
  std::map<std::string, TEzdxf> result;
  const fs::path list = fs::temp_directory_path() / "kestrane_dwg_write_corpus_list.txt";
  {
    std::ofstream o(list);
    for (const fs::path& f : files) o << f.string() << "\n";
  }
  const std::string command =
      "/usr/bin/python3 " KESTRANE_SHARED_DIR "/tools/ezsum.py - < \"" + list.string() + "\" 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  const std::regex fileRe("\"file\": \"([^\"]*)\""), okRe("\"ok\": true"), auditRe("\"audit_errors\": (\\d+)"),
      entitiesRe("\"entities\": \\{([^}]*)\\}"), pairRe("\"([^\"]+)\": (\\d+)");
  std::string line;
  for (int c; (c = fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    std::smatch f, a, e;
    if (std::regex_search(line, f, fileRe)) {
      TEzdxf& r = result[f[1]];
      if (std::regex_search(line, okRe) && std::regex_search(line, a, auditRe)) r.AuditErrors = std::stoi(a[1]);
      if (std::regex_search(line, e, entitiesRe)) {
        const std::string body = e[1];
        for (std::sregex_iterator it(body.begin(), body.end(), pairRe), end; it != end; ++it)
          r.Model[(*it)[1]] = std::stoi((*it)[2]);
      }
    }
    line.clear();
  }
  pclose(pipe);
  return result;
}

TEST(DwgWriteCorpus, EveryDrawingThatLoadsIsWrittenAsDwg2000AndReadsBack) {
  if (!fs::is_directory(Corpus() / "dxf")) GTEST_SKIP() << "no corpus";
  const fs::path out = fs::temp_directory_path() / "kestrane_dwg_write_corpus";
  fs::remove_all(out);
  fs::create_directories(out);
  std::vector<fs::path> reexports;
  std::map<fs::path, TCounts> dwgCounts;
  std::map<fs::path, fs::path> sources;  // re-export: its source
  int written = 0, n = 0;
  for (const char* root : {"dxf", "dwg"}) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(Corpus() / root))
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      if (SanitizerBuild() && n++ % 6 != 0) continue;
      const bool dxf = std::string(root) == "dxf";
      const std::string name = fs::relative(file, Corpus()).string();
      std::unique_ptr<TsgCADImage> source;
      if (dxf) source = std::make_unique<TsgCADdxfImage>();
      else source = std::make_unique<TsgDWGImage>();
      if (!LoadError(*source, file).empty()) continue;  // only drawings our readers load
      const auto before = PropertiesByHandle(*source);
      const TExpected want = ExpectedCounts(*source);
      std::string dwg;
      ASSERT_NO_THROW(dwg = DwgBytes(*source)) << name;
      ++written;
      ASSERT_EQ(dwg.substr(0, 6), "AC1015") << name;
      TsgDWGImage back;
      try {
        back.LoadFromStream(dwg);
      } catch (const std::exception& e) {
        ADD_FAILURE() << name << ": " << e.what();
        continue;
      }
      const TDrawingSummary got = SummarizeDrawing(back);
      EXPECT_EQ(got.ModelEntities, want.Model) << name << " model space";
      ExpectPaper(got.PaperEntities, want.Paper, name);
      EXPECT_EQ(got.BlockEntities, want.Blocks) << name << " blocks";
      if (!dxf) continue;
      // DXF to DWG to DXF: our reading of the re-export, and ezdxf's below.
      const fs::path target = out / (file.parent_path().filename().string() + "_" + file.stem().string() + ".dxf");
      WriteDxf(back, acR2013, target);
      reexports.push_back(target);
      sources[target] = file;
      dwgCounts[target] = got.ModelEntities;
      TsgCADdxfImage again;
      ASSERT_EQ(LoadError(again, target), "") << name;
      EXPECT_EQ(SummarizeDrawing(again).ModelEntities, got.ModelEntities) << name << " DXF re-export";
      const auto after = PropertiesByHandle(again);
      for (const auto& [handle, props] : before) {
        const auto it = after.find(handle);
        if (it == after.end()) continue;  // the handle was taken by an object the file needs
        const std::string& got = it->second.first;
        if (got != props.first) {
          EXPECT_EQ(got, props.second) << name << " entity " << std::hex << handle;
        }
      }
    }
  }
  EXPECT_GT(written, 0);
  // ezdxf finds no fault in a re-export that it does not find in its source
  // (a drawing whose blocks insert each other stays so).
  const std::map<std::string, TEzdxf> ezdxf = EzdxfReading(reexports);
  if (ezdxf.empty()) GTEST_SKIP() << "ezdxf is not available";
  std::vector<fs::path> faulty;
  for (const auto& [file, reading] : ezdxf)
    if (reading.AuditErrors > 0) faulty.push_back(sources[file]);
  const std::map<std::string, TEzdxf> sourceReading = EzdxfReading(faulty);
  for (const fs::path& f : reexports) {
    const auto it = ezdxf.find(f.string());
    ASSERT_NE(it, ezdxf.end()) << f;
    const auto source = sourceReading.find(sources[f].string());
    const int allowed = source != sourceReading.end() && source->second.AuditErrors > 0 ? source->second.AuditErrors : 0;
    EXPECT_GE(it->second.AuditErrors, 0) << f;
    EXPECT_LE(it->second.AuditErrors, allowed) << f;
    EXPECT_EQ(it->second.Model, dwgCounts[f]) << f << " ezdxf's counts";
  }
}

}  // namespace
}  // namespace kestrane

// The hatches, leaders, tolerances, viewports, pictures, solids, proxies and tables of the shared corpus's DWG files from R13 on: each decodes without a failure and ends its data where the file's data size says; the leaders of Leader.dwg equal those of its DXF twin.
#include <gtest/gtest.h>

#include "dwg_corpus_files.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dwg/dwg_reader.h"
#include "dwg/objects/object_database.h"
#include "dxf/read/dxf_image.h"
#include "model/core/entity_kind.h"
#include "model/core/section.h"
#include "model/entities/leader_entity.h"
#include "model/tables/block.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

// The kinds of these decoders.
constexpr int kKinds[] = {34, 37, 38, 39, 45, 46, 54, 74, 78, 83, 84, 85, 87, 88};

// R13 to 2000 drawings load with every entity read (no "not read yet"
// warning); the drawings of the paged containers (2004 to 2013) are read too,
// as their objects have the same fields.
TEST(DwgAreaEntitiesCorpus, DecodeToTheEndOfTheirData) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  const std::pair<const char*, TsgCADFileVersion> folders[] = {
      {"AC1012", acR13},  {"AC1014", acR14},  {"AC1015", acR2000}, {"AC1018", acR2004},
      {"AC1021", acR2007}, {"AC1024", acR2010}, {"AC1027", acR2013}};
  const bool sample = SanitizerBuild();
  int index = 0;
  std::uint64_t decoded = 0;
  for (const auto& [folder, version] : folders) {
    for (const fs::path& file : FilesIn(Corpus() / "dwg" / folder)) {
      if (sample && index++ % 3 != 0) continue;
      const std::string name = std::string(folder) + "/" + file.filename().string();
      const std::string data = ReadFile(file);
      TsgDXFConverter conv(true);
      TdwgReader reader(conv, data, version);
      reader.ReadSections();
      conv.SetLoading(true);
      const TdwgDataBase& objects = reader.BuildDrawing();
      conv.SetLoading(false);
      EXPECT_FALSE(objects.Failed()) << name << ": " << objects.FirstErrorMessage() << " "
                                     << objects.FailureDetail();
      if (version <= acR2000) {
        for (const std::string& w : conv.Warnings)
          EXPECT_EQ(w.find("not read yet"), std::string::npos) << name << ": " << w;
      }
      for (const int kind : kKinds) {
        decoded += objects.DecodedByKind()[kind];
        EXPECT_EQ(objects.DataSizeMismatches()[kind], 0u)
            << name << ": objects of kind " << kind << " whose fields end before or after their data";
      }
    }
  }
  EXPECT_GT(decoded, 0u);
}

// Entities of a space block counted by DXF type name, as the DWG reader
// keeps them: an ACAD table as an INSERT of its block, an entity of a class
// the reader does not know (a MULTILEADER) as a proxy entity.
std::map<std::string, int> CountsOf(const TsgDXFConverter& conv, bool paper) {
  std::map<std::string, int> n;
  const TsgDXFBlock* b = conv.FindBlock(paper ? "*PAPER_SPACE" : "*MODEL_SPACE");
  for (int i = 0; b && i < b->Count(); ++i) {
    const TsgEntityKind k = b->Items(i)->EntityKind();
    std::string name(EntityKindDxfName(k == ekAcadTable ? ekInsert : k));
    if (name == "MULTILEADER") name = "ACAD_PROXY_ENTITY";
    ++n[name];
  }
  return n;
}

// Drawings whose DXF twin the corpus names: the entities of each space
// counted by type are those of the twin.
TEST(DwgAreaEntitiesCorpus, SpaceCountsEqualTheDxfTwins) {
  const char* const kTwins[][2] = {{"dwg/AC1015/Leader.dwg", "dxf/AC1015/Leader.dxf"},
                                   {"dwg/AC1015/PolyLine3D.dwg", "dxf/AC1015/PolyLine3D.dxf"},
                                   {"dwg/AC1015/entities-2d.dwg", "dxf/AC1015/entities-2d.dxf"}};
  int compared = 0;
  for (const auto& [dwgName, dxfName] : kTwins) {
    const fs::path dwg = Corpus() / dwgName, dxf = Corpus() / dxfName;
    if (!fs::exists(dwg) || !fs::exists(dxf)) continue;
    const std::string data = ReadFile(dwg);
    TsgDXFConverter conv(true);
    TdwgReader reader(conv, data, acR2000);
    reader.ReadSections();
    conv.SetLoading(true);
    const TdwgDataBase& objects = reader.BuildDrawing();
    conv.SetLoading(false);
    ASSERT_FALSE(objects.Failed()) << dwgName << ": " << objects.FailureDetail();
    TsgCADdxfImage twin;
    twin.LoadFromFile(dxf.string());
    for (const bool paper : {false, true})
      EXPECT_EQ(CountsOf(conv, paper), CountsOf(twin.Converter(), paper)) << dwgName << (paper ? " paper" : " model");
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no corpus";
}

// The leaders of a drawing's model space, in order.
std::vector<const TsgDXFLeader*> Leaders(const TsgDXFConverter& conv) {
  std::vector<const TsgDXFLeader*> out;
  const TsgDXFBlock* b = conv.FindBlock("*MODEL_SPACE");
  for (int i = 0; b && i < b->Count(); ++i)
    if (const auto* l = dynamic_cast<const TsgDXFLeader*>(b->Items(i))) out.push_back(l);
  return out;
}

TEST(DwgAreaEntitiesCorpus, LeadersEqualTheirDxfTwin) {
  const fs::path dwg = Corpus() / "dwg" / "AC1015" / "Leader.dwg";
  const fs::path dxf = Corpus() / "dxf" / "AC1015" / "Leader.dxf";
  if (!fs::exists(dwg) || !fs::exists(dxf)) GTEST_SKIP() << "no corpus";
  const std::string data = ReadFile(dwg);
  TsgDXFConverter conv(true);
  TdwgReader reader(conv, data, acR2000);
  reader.ReadSections();
  conv.SetLoading(true);
  const TdwgDataBase& objects = reader.BuildDrawing();
  conv.SetLoading(false);
  ASSERT_FALSE(objects.Failed()) << objects.FailureDetail();

  TsgCADdxfImage twin;
  twin.LoadFromFile(dxf.string());

  const auto got = Leaders(conv);
  const auto want = Leaders(twin.Converter());
  ASSERT_EQ(got.size(), want.size());
  ASSERT_FALSE(got.empty());
  for (size_t i = 0; i < got.size(); ++i) {
    const TsgDXFLeader& a = *got[i];
    const TsgDXFLeader& b = *want[i];
    EXPECT_EQ(a.Handle(), b.Handle()) << i;
    EXPECT_EQ(a.Arrowhead, b.Arrowhead) << "leader " << i;
    EXPECT_EQ(a.LeaderPathType, b.LeaderPathType) << "leader " << i;
    ASSERT_EQ(a.ControlPoints.size(), b.ControlPoints.size()) << "leader " << i;
    for (size_t k = 0; k < a.ControlPoints.size(); ++k) {
      EXPECT_NEAR(a.ControlPoints[k].X, b.ControlPoints[k].X, 1e-9) << "leader " << i << " vertex " << k;
      EXPECT_NEAR(a.ControlPoints[k].Y, b.ControlPoints[k].Y, 1e-9) << "leader " << i << " vertex " << k;
      EXPECT_NEAR(a.ControlPoints[k].Z, b.ControlPoints[k].Z, 1e-9) << "leader " << i << " vertex " << k;
    }
    ASSERT_NE(a.DimStyle(), nullptr) << "leader " << i;
    ASSERT_NE(b.DimStyle(), nullptr) << "leader " << i;
    EXPECT_EQ(a.DimStyle()->GetName(), b.DimStyle()->GetName()) << "leader " << i;
  }
}

}  // namespace
}  // namespace kestrane

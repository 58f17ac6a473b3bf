// Whole 2004, 2010 and 2013 drawings of the corpus: loaded, written as DXF
// 2013 and R12, read back, checked by ezdxf, and compared with their DXF twins.
#include <gtest/gtest.h>

#include "dwg_corpus_files.h"
#include "dwg_drawing_checks.h"

#include <cstdio>
#include <filesystem>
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

namespace kestrane {
namespace {

namespace fs = std::filesystem;

const char* const kFolders[] = {"AC1018", "AC1024", "AC1027"};

TEST(DwgPagedDrawing, ConvertsToDxf2013AndR12) { CheckDxfConversions(kFolders, "paged_drawing"); }

// The texts of TEXT and MTEXT entities in a DXF 2013 text (UTF-8), sorted.
std::multiset<std::string> Texts(const std::string& dxf) {
  std::multiset<std::string> texts;
  std::istringstream in(dxf);
  std::string code, value, kind;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int c = std::stoi(code);
    if (c == 0) kind = value;
    else if (c == 1 && (kind == "TEXT" || kind == "MTEXT")) texts.insert(value);
  }
  return texts;
}

// The drawings the corpus also has as DXF files: the same entity counts in
// model space and the same layers, blocks and layouts.
TEST(DwgPagedDrawing, TwinsHoldTheSameEntities) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  const char* const kTwins[] = {"AC1018/Leader", "AC1018/Underlay", "AC1018/material",
                                "AC1024/example_2010", "AC1024/gh209_1", "AC1027/gh109_1"};
  for (const char* name : kTwins) {
    TsgDWGImage dwg;
    ASSERT_EQ(LoadError(dwg, Corpus() / "dwg" / (std::string(name) + ".dwg")), "") << name;
    TsgCADdxfImage twin;
    ASSERT_EQ(LoadError(twin, Corpus() / "dxf" / (std::string(name) + ".dxf")), "") << name;
    TDrawingSummary a = SummarizeDrawing(dwg), b = SummarizeDrawing(twin);
    // Classes the DWG reader has no kind for load as proxy entities. A DWG
    // table loads as the block reference of its block.
    a.ModelEntities.erase("ACAD_PROXY_ENTITY");
    b.ModelEntities.erase("ACAD_PROXY_ENTITY");
    if (const auto t = b.ModelEntities.find("ACAD_TABLE"); t != b.ModelEntities.end()) {
      b.ModelEntities["INSERT"] += t->second;
      b.ModelEntities.erase(t);
    }
    EXPECT_EQ(a.ModelEntities, b.ModelEntities) << name;
    EXPECT_EQ(a.PaperEntities, b.PaperEntities) << name;
    EXPECT_EQ(a.BlockEntities, b.BlockEntities) << name;
    EXPECT_EQ(a.Layers, b.Layers) << name;
    EXPECT_EQ(a.Blocks, b.Blocks) << name;
    EXPECT_EQ(a.Layouts, b.Layouts) << name;
  }
}

// gh109_1.dwg is in code page 936; its twin declares another code page, so
// their bytes differ, but both give the same texts in Unicode.
TEST(DwgPagedDrawing, TextsOfCodePage936EqualThoseOfTheTwin) {
  const fs::path file = Corpus() / "dwg" / "AC1027" / "gh109_1.dwg";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
  TsgDWGImage dwg;
  ASSERT_EQ(LoadError(dwg, file), "");
  EXPECT_EQ(dwg.Converter().HeadVarStruct.CodePage, 936);
  TsgCADdxfImage twin;
  ASSERT_EQ(LoadError(twin, Corpus() / "dxf" / "AC1027" / "gh109_1.dxf"), "");
  const std::multiset<std::string> ours = Texts(DxfText(dwg)), theirs = Texts(DxfText(twin));
  EXPECT_GT(ours.size(), 10u);
  EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace kestrane

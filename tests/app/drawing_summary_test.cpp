// Counting what a drawing holds: entities per space and block, layers, blocks, layouts; the header variables it keeps.
#include "app/drawing_summary.h"

#include <gtest/gtest.h>

#include <set>

#include "dwg/dwg_fixtures.h"
#include "dwg/dwg_image.h"
#include "model/tables/table_records.h"
#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/core/group.h"

namespace kestrane {
namespace {

class TBareImage : public TsgCADImage {
 public:
  std::string_view FormatName() const override { return "dxf"; }
};

class TKindEntity : public TsgDXFEntity {
 public:
  explicit TKindEntity(TsgEntityKind kind) : kind_(kind) {}
  TsgEntityKind EntityKind() const override { return kind_; }

 private:
  TsgEntityKind kind_;
};

void Add(TsgDXFEntity& block, std::initializer_list<TsgEntityKind> kinds) {
  for (TsgEntityKind kind : kinds) block.AddEntity(std::make_unique<TKindEntity>(kind));
}

TEST(DrawingSummary, CountsEntitiesOfModelSpacePaperSpacesAndOtherBlocks) {
  TBareImage image;
  TsgDXFConverter& conv = image.Converter();
  // A new database holds "Model" and "Layout1".
  ASSERT_EQ(conv.LayoutCount(), 2);
  auto layout2 = std::make_unique<TsgDXFLayout>();
  layout2->SetName("Layout2");
  conv.AddLayout(std::move(layout2));
  Add(*conv.LayoutBlock(*conv.Layouts(0)), {ekLine, ekCircle, ekLine});
  Add(*conv.LayoutBlock(*conv.Layouts(1)), {ekText});
  Add(*conv.LayoutBlock(*conv.Layouts(2)), {ekLine});
  auto bolt = std::make_unique<TsgDXFBlock>();
  bolt->SetName("BOLT");
  Add(*bolt, {ekCircle, ekLine});
  conv.Sections(msBlocks)->AddEntity(std::move(bolt));
  conv.ObtainLayer("0");
  conv.ObtainLayer("Walls");

  const TDrawingSummary s = SummarizeDrawing(image);

  using Counts = TDrawingSummary::TCounts;
  EXPECT_EQ(s.ModelEntities, (Counts{{"CIRCLE", 1}, {"LINE", 2}}));
  EXPECT_EQ(s.PaperEntities, (Counts{{"LINE", 1}, {"TEXT", 1}}));
  EXPECT_EQ(s.BlockEntities, (Counts{{"CIRCLE", 1}, {"LINE", 1}}));
  EXPECT_EQ(s.Layers, 2);
  EXPECT_EQ(s.Blocks, 1);
  EXPECT_EQ(s.Layouts, 3);
}

TEST(DrawingSummary, CountsALargeModelSpaceInPieces) {
  // Enough entities to be counted in pieces (on two threads where there are
  // two), with kinds changing within and across the pieces.
  TBareImage image;
  TsgDXFEntity& model = *image.Converter().LayoutBlock(*image.Converter().Layouts(0));
  const TsgEntityKind kinds[] = {ekLine, ekLine, ekCircle, ekText, ekLine, ekArc, ekArc};
  for (int i = 0; i < 30001; ++i) model.AddEntity(std::make_unique<TKindEntity>(kinds[i % 7]));
  const TDrawingSummary s = SummarizeDrawing(image);
  using Counts = TDrawingSummary::TCounts;
  EXPECT_EQ(s.ModelEntities, (Counts{{"ARC", 8571}, {"CIRCLE", 4286}, {"LINE", 12858}, {"TEXT", 4286}}));
}

const THeaderValue* Find(const std::vector<THeaderVariable>& vars, std::string_view name) {
  for (const THeaderVariable& v : vars)
    if (v.Name == name) return &v.Value;
  return nullptr;
}

TEST(DrawingSummary, HeaderVariablesUnderTheirDxfNames) {
  TsgHeadVarStruct h;
  h.CodePage = 1251;
  h.CLayer = "\xD1\xF2\xE5\xED\xE0";  // "Стена" in code page 1251
  h.ACADVer = acR2000;
  h.DimProps.DimBlk1 = datNotSet;
  h.DimProps.DimBlk2 = datDot;
  h.CEColor = ColorFromTrueColor(0x123456);
  const std::vector<THeaderVariable> vars = HeaderVariables(h);

  // Every field of the record once, by its DXF name.
  std::set<std::string_view> names;
  for (const THeaderVariable& v : vars) {
    EXPECT_TRUE(v.Name.starts_with("$")) << v.Name;
    names.insert(v.Name);
  }
  EXPECT_EQ(names.size(), vars.size());
  EXPECT_EQ(vars.size(), 56u);

  EXPECT_EQ(*Find(vars, "$CLAYER"), THeaderValue(std::string("\u0421\u0442\u0435\u043D\u0430")));
  EXPECT_EQ(*Find(vars, "$DWGCODEPAGE"), THeaderValue(std::string("ANSI_1251")));
  EXPECT_EQ(*Find(vars, "$ACADVER"), THeaderValue(std::string("AC1015")));
  EXPECT_EQ(*Find(vars, "$DIMBLK"), THeaderValue(std::string("_CLOSEDFILLED")));
  EXPECT_EQ(*Find(vars, "$DIMBLK1"), THeaderValue(std::monostate{}));
  EXPECT_EQ(*Find(vars, "$DIMBLK2"), THeaderValue(std::string("_DOT")));
  EXPECT_EQ(*Find(vars, "$CECOLOR"), THeaderValue(h.CEColor));
  EXPECT_EQ(*Find(vars, "$DIMTIH"), THeaderValue(true));
  EXPECT_EQ(*Find(vars, "$CELWEIGHT"), THeaderValue(-1.0));
  EXPECT_EQ(*Find(vars, "$UCSYDIR"), THeaderValue(TFPoint{0, 1, 0}));
  EXPECT_EQ(*Find(vars, "$ATTMODE"), THeaderValue(std::int32_t{1}));
}

// A failed load reports its header only when the reader got that far.
TEST(DrawingSummary, HeaderOfAFailedLoad) {
  TBareImage dxf;
  EXPECT_TRUE(LoadedHeader(dxf, true));
  EXPECT_FALSE(LoadedHeader(dxf, false));  // nothing read: the record holds the defaults
  dxf.Converter().HeadVarStruct.TextSize = 2.5;
  EXPECT_TRUE(LoadedHeader(dxf, false));

  TsgDWGImage dwg;
  EXPECT_THROW(dwg.LoadFromStream("AC1099"), std::exception);
  EXPECT_FALSE(LoadedHeader(dwg, false));
  // The object map's section moved past the end of the file: the load fails
  // after the header section was read.
  std::string file = testing::DwgFile(testing::THeaderFixture{});
  const auto rl = [&file](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(file[at + i]);
    return v;
  };
  const std::uint32_t records = rl(0x15);
  for (std::uint32_t r = 0; r < records; ++r) {
    const std::size_t at = 25 + 9 * r;
    if (file[at] == 2) file.replace(at + 1, 4, "\xF0\xFF\xFF\x7F", 4);
  }
  EXPECT_THROW(dwg.LoadFromStream(file), std::exception);
  const auto header = LoadedHeader(dwg, false);
  ASSERT_TRUE(header);
  EXPECT_EQ(*Find(*header, "$TEXTSIZE"), THeaderValue(0.25));
}

}  // namespace
}  // namespace kestrane

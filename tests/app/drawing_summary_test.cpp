// Counting what a drawing holds: entities per space and block, layers, blocks, layouts.
#include "app/drawing_summary.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kestrane

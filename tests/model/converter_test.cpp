// The database: standard items, layouts, deferred handle numbering.
#include <gtest/gtest.h>

#include <set>

#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/core/section.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

TEST(Converter, NewDatabaseHasSectionsDictionariesAndTwoLayouts) {
  TsgDXFConverter conv;
  EXPECT_NE(conv.Sections(msTables), nullptr);
  EXPECT_NE(conv.Sections(msBlocks), nullptr);
  EXPECT_NE(conv.Sections(msObjects), nullptr);
  EXPECT_NE(conv.Sections(msLayouts), nullptr);
  EXPECT_NE(conv.Sections(msImageDefs), nullptr);
  EXPECT_NE(conv.Sections(msMLineStyles), nullptr);
  EXPECT_EQ(conv.Sections(msLayers), nullptr);  // tables come from readers
  ASSERT_EQ(conv.LayoutCount(), 2);
  EXPECT_EQ(conv.Layouts(0)->GetName(), "Model");
  EXPECT_EQ(conv.Layouts(1)->GetName(), "Layout1");
  EXPECT_EQ(conv.MaxHandle(), 0u);
}

TEST(Converter, EnsureStandardItemsOnAnEmptyDatabase) {
  TsgDXFConverter conv(true);
  conv.SetLoading(true);
  conv.SetLoading(false);
  for (const char* lt : {"BYLAYER", "BYBLOCK", "CONTINUOUS"})
    EXPECT_NE(conv.FindLineType(lt), nullptr) << lt;
  EXPECT_NE(conv.Sections(msTextStyles)->FindEntityByName("STANDARD"), nullptr);
  EXPECT_NE(conv.Sections(msDimStyles)->FindEntityByName("STANDARD"), nullptr);
  for (TsgModelSection s : {msTables, msBlocks, msLineTypes, msLayers, msTextStyles, msDimStyles,
                            msBlockRecords, msViewPorts})
    EXPECT_NE(conv.Sections(s), nullptr) << ModelSectionName(s);
  ASSERT_EQ(conv.LayoutCount(), 1);  // the empty "Layout1" is dropped
  EXPECT_EQ(conv.Layouts(0)->GetName(), "Model");
  EXPECT_EQ(conv.ModelSpaceBlock()->GetName(), "*MODEL_SPACE");
}

TEST(Converter, LayoutBlocksAreNamedByPosition) {
  EXPECT_EQ(TsgDXFConverter::LayoutBlockName(0), "*MODEL_SPACE");
  EXPECT_EQ(TsgDXFConverter::LayoutBlockName(1), "*PAPER_SPACE");
  EXPECT_EQ(TsgDXFConverter::LayoutBlockName(2), "*PAPER_SPACE0");
}

// Loads items the way readers do: each one completed as it is finished.
struct FakeLoad {
  TsgDXFConverter conv{true};
  THandle next = 1;
  FakeLoad() {
    conv.SetLoading(true);
    conv.CreateStandardTables();
  }
  // The file gives every container its handle, as real files do.
  void HandleTree(TsgDXFEntity& item) {
    if (item.NeedsHandle() && item.Handle() == 0) {
      item.SetHandle(next++);
      TsgDXFConverter::Complete(item, conv);
    }
    for (int i = 0; i < item.Count(); ++i) HandleTree(*item.Items(i));
  }
  TsgDXFLayer* AddLayer(const std::string& name, THandle handle) {
    TsgDXFLayer* layer = conv.ObtainLayer(name);
    layer->SetHandle(handle);
    TsgDXFConverter::Complete(*layer, conv);
    return layer;
  }
};

TEST(Handles, FileWithoutHandlesIsNumberedInCompletionOrder) {
  FakeLoad load;
  std::vector<TsgDXFLayer*> layers;
  for (int i = 0; i < 3; ++i) layers.push_back(load.AddLayer("L" + std::to_string(i), 0));
  load.conv.SetLoading(false);
  // Every item that needs a handle has one; all distinct.
  std::set<THandle> seen;
  for (TsgDXFLayer* l : layers) {
    EXPECT_NE(l->Handle(), 0u);
    seen.insert(l->Handle());
  }
  EXPECT_EQ(seen.size(), layers.size());
  EXPECT_LT(layers[0]->Handle(), layers[1]->Handle());
  EXPECT_LT(layers[1]->Handle(), layers[2]->Handle());
}

TEST(Handles, MissingHandlesGoAboveTheFilesLargest) {
  FakeLoad load;
  // A file with handles also holds the standard items.
  for (const char* lt : {"BYLAYER", "BYBLOCK", "CONTINUOUS"}) load.conv.ObtainLineType(lt);
  load.conv.ObtainTextStyle("STANDARD");
  load.conv.ObtainDimStyle("STANDARD");
  load.HandleTree(load.conv.Root());
  while (load.next <= 100) load.AddLayer("L" + std::to_string(load.next), load.next), ++load.next;
  // Three items without handles, completed before the file's largest is known.
  std::vector<TsgDXFLayer*> fresh;
  for (int i = 0; i < 3; ++i) fresh.push_back(load.AddLayer("N" + std::to_string(i), 0));
  // The remaining standard items get theirs after these three.
  load.conv.SetLoading(false);
  EXPECT_EQ(fresh[0]->Handle(), 101u);
  EXPECT_EQ(fresh[1]->Handle(), 102u);
  EXPECT_EQ(fresh[2]->Handle(), 103u);
  EXPECT_GE(load.conv.MaxHandle(), 103u);
}

}  // namespace
}  // namespace kestrane

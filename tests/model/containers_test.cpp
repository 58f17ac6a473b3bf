// Containers: ownership, refusal, the case-insensitive name index.
#include <gtest/gtest.h>

#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

// Checks that containers own their children, keep a case-insensitive name index in step with them
// and free a child they refuse. Each test builds its own table or converter, moves items in
// through unique_ptr and keeps a raw pointer to compare identity afterwards. Later assertions rely
// on earlier steps, since renaming, completing and clearing all act on the same container.
TEST(Table, LookupIgnoresCaseAndFollowsRenames) {
  TsgDXFTable table;
  auto layer = std::make_unique<TsgDXFLayer>();
  layer->SetName("Walls");
  TsgDXFLayer* raw = layer.get();
  ASSERT_EQ(table.AddEntity(std::move(layer)), 0);
  EXPECT_EQ(table.FindEntityByName("WALLS"), raw);
  EXPECT_EQ(raw->Owner(), &table);
  // Renamed while the table owns it: the index must drop the old key and gain the new one without
  // a second insertion.
  raw->SetName("Doors");
  EXPECT_EQ(table.FindEntityByName("walls"), nullptr);
  EXPECT_EQ(table.FindEntityByName("doors"), raw);
  // Deletion hands ownership back, so raw stays valid for as long as back holds the layer.
  std::unique_ptr<TsgDXFEntity> back = table.DeleteEntity(0);
  EXPECT_EQ(back.get(), raw);
  EXPECT_EQ(table.FindEntityByName("doors"), nullptr);
  EXPECT_EQ(back->Owner(), nullptr);
}

TEST(Converter, ObtainLayerIgnoresLetterCase) {
  TsgDXFConverter conv;
  TsgDXFLayer* a = conv.ObtainLayer("Hidden");
  TsgDXFLayer* b = conv.ObtainLayer("HIDDEN");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(conv.Sections(msLayers)->Count(), 1);
}

TEST(Block, SealedBlockRefusesChildrenAndFreesThem) {
  TsgDXFConverter conv;
  auto* rec = static_cast<TsgDXFBlockRecord*>(conv.ObtainTableItem("B1", msBlockRecords));
  ASSERT_NE(rec, nullptr);
  TsgDXFBlock& block = rec->Block();
  EXPECT_EQ(conv.FindBlock("b1"), &block);
  block.AfterLoad(conv);  // completion seals it
  ASSERT_TRUE(block.Sealed());
  EXPECT_EQ(block.AddEntity(std::make_unique<TsgDXFGroup>()), -1);
  EXPECT_EQ(block.Count(), 0);
  // FindOrCreateChild frees what the container refused and answers none.
  EXPECT_EQ(conv.FindOrCreateChild(&block, [] { return std::make_unique<TsgDXFLayer>(); }, "X"),
            nullptr);
  block.ClearChildren();  // reopens it
  EXPECT_EQ(block.AddEntity(std::make_unique<TsgDXFGroup>()), 0);
}

TEST(BlockRecords, AreAViewOfTheBlocksSection) {
  TsgDXFConverter conv;
  conv.CreateStandardTables();
  TsgDXFGroup* records = conv.Sections(msBlockRecords);
  ASSERT_NE(records, nullptr);
  auto block = std::make_unique<TsgDXFBlock>();
  block->SetName("Door");
  TsgDXFBlock* raw = block.get();
  // The table is given a block, not a record: the block becomes findable as a block, and the table
  // lists the block's own record.
  EXPECT_GE(records->AddEntity(std::move(block)), 0);
  EXPECT_EQ(conv.FindBlock("DOOR"), raw);
  EXPECT_EQ(records->Items(records->IndexOfName("door")), &raw->BlockRecord());
}

}  // namespace
}  // namespace kestrane

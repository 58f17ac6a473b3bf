// Loading DXF structure: sections, layout blocks, tables, blocks, errors and
// the bad-input rules.
#include <gtest/gtest.h>

#include <string>

#include "dxf/read/dxf_image.h"
#include "model/tables/block.h"
#include "model/objects/dictionary.h"
#include "model/core/model_error.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

// Joins pairs written as "code", "value", ... with LF line ends.
std::string Dxf(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) {
    s += l;
    s += '\n';
  }
  return s;
}

// The file has no tables and no blocks, so both space blocks and the layer "Walls" have to come
// from the entities alone. The 67 group with value 1 puts the CIRCLE in paper space; the LINE
// without it goes to model space.
TEST(DxfStructureRead, EntitiesOnlyFile) {
  TsgCADdxfImage image;
  image.LoadFromStream(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "Walls", "0", "CIRCLE",
                            "67", "1", "0", "ENDSEC", "0", "EOF"}));
  TsgDXFConverter& conv = image.Converter();
  TsgDXFBlock* model = conv.ModelSpaceBlock();
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(SameName(model->GetName(), "*MODEL_SPACE"));
  ASSERT_EQ(model->Count(), 1);
  EXPECT_EQ(model->Items(0)->DxfTypeName(), "LINE");
  ASSERT_NE(model->Items(0)->Layer(), nullptr);
  EXPECT_EQ(model->Items(0)->Layer()->GetName(), "Walls");
  TsgDXFBlock* paper = conv.FindBlock("*PAPER_SPACE");
  ASSERT_NE(paper, nullptr);
  ASSERT_EQ(paper->Count(), 1);
  EXPECT_EQ(paper->Items(0)->DxfTypeName(), "CIRCLE");
  // Without a HEADER section there is no $ACADVER, and the version text stays empty.
  EXPECT_TRUE(image.VersionText().empty());
}

// ENTITIES comes before TABLES here, so the LINE names layer "Later" before its record is read.
// The loader must join the two, not end up with two layers of one name.
TEST(DxfStructureRead, TablesBlocksAndForwardReferences) {
  TsgCADdxfImage image;
  image.LoadFromStream(Dxf({
      "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1032", "9", "$HANDSEED", "5", "FF", "0", "ENDSEC",
      "0", "SECTION", "2", "ENTITIES", "0", "LINE", "5", "20", "8", "Later", "0", "ENDSEC",
      "0", "SECTION", "2", "TABLES",
      "0", "TABLE", "2", "LAYER",
      "0", "LAYER", "2", "Later", "70", "0", "62", "-5", "6", "CONTINUOUS",
      "0", "LAYER", "2", "Later", "70", "0", "62", "3",
      "0", "ENDTAB",
      "0", "TABLE", "2", "BLOCK_RECORD",
      "0", "BLOCK_RECORD", "5", "1F", "2", "Door",
      "0", "BLOCK_RECORD", "5", "2A", "2", "",
      "0", "ENDTAB", "0", "ENDSEC",
      "0", "SECTION", "2", "BLOCKS",
      "0", "BLOCK", "330", "1F", "2", "Other", "10", "1", "20", "2", "30", "0",
      "0", "ARC", "0", "ENDBLK",
      "0", "ENDSEC", "0", "EOF"}));
  TsgDXFConverter& conv = image.Converter();
  EXPECT_EQ(image.VersionText(), "AC1032");
  EXPECT_EQ(conv.HeadVarStruct.ACADVer, acR2018);
  // The largest handle used in the file is 2A, so the FF must come from $HANDSEED.
  EXPECT_GE(conv.MaxHandle(), 0xFFu);

  auto* layer = dynamic_cast<TsgDXFLayer*>(conv.Table(msLayers)->FindByName("Later"));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(conv.ModelSpaceBlock()->Items(0)->Layer(), layer) << "the forward reference is the record";
  // The first record has colour -5: the minus sign turns the layer off and 5 is its colour. The
  // second record, with colour 3, would have left it on.
  EXPECT_FALSE(layer->IsOn()) << "the first record stays; the duplicate is dropped";
  EXPECT_EQ(layer->GetColorCAD().Value, 5);

  TsgDXFBlock* door = conv.FindBlock("Door");
  ASSERT_NE(door, nullptr) << "the BLOCK joins its record by handle and takes its name";
  EXPECT_EQ(door->Count(), 1);
  EXPECT_EQ(door->BasePoint, (TFPoint{1, 2, 0}));
  EXPECT_EQ(door->BlockRecord().Handle(), 0x1Fu);
  EXPECT_EQ(conv.FindBlock("Other"), nullptr);
  // A block record with an empty name is given one made of "*U$" and its handle, here 2A.
  EXPECT_NE(conv.FindBlock("*U$2A"), nullptr);
}

// The count runs over the whole file: one AECC_COGO_POINT in block B and two in ENTITIES make 3.
// The unread object in OBJECTS adds no line, which the comparison of the full list proves.
TEST(DxfStructureRead, EntityKindsNotReadAreReported) {
  TsgCADdxfImage image;
  image.LoadFromStream(Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "0", "AECC_COGO_POINT",
                            "8", "0", "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                            "0", "AECC_COGO_POINT", "8", "0", "0", "LINE", "0", "AECC_COGO_POINT", "0",
                            "POINTCLOUD", "0", "ENDSEC", "0", "SECTION", "2", "OBJECTS", "0",
                            "ACAD_EVALUATION_GRAPH", "0", "ENDSEC", "0", "EOF"}));
  // Entities a drawing would lose are named; objects kept for nothing are not.
  const std::vector<std::string> want = {"AECC_COGO_POINT entities are not read: 3",
                                         "POINTCLOUD entities are not read: 1"};
  EXPECT_EQ(image.Warnings(), want);
  // The LINE between two unread entities is still loaded, so skipping one does not swallow its
  // neighbour.
  EXPECT_EQ(image.Converter().ModelSpaceBlock()->Count(), 1);
}

TEST(DxfStructureRead, BadInputFails) {
  struct Case {
    std::string data;
    const char* contains;
  };
  // Group 66 with value 1 announces that vertices follow, and no sequence here is ever closed, so
  // each POLYLINE opens inside the one before it. 200 levels are past the depth the loader
  // accepts, and it must answer with an error.
  std::string deep = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 200; ++i) deep += "0\nPOLYLINE\n66\n1\n";
  const Case cases[] = {
      {"", "empty"},
      {Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1"}), "DXF read error on line 8: "},
      {Dxf({"EXTENTS,1", "0.0,8.0", "LIMITS,1", "0,12"}), "not a DXF"},
      {deep, "nest deeper"},
      {std::string("AutoCAD Binary DXF\n\x1a\0\0\0", 23), "DXF read error on line 0"},
      {std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string("\0\0SECTION\0\xE7\x03", 12),
       "DXF read error on line 0: SECTION\r\nIllegal group code 999 at 00000020"}};
  for (const Case& c : cases) {
    TsgCADdxfImage image;
    try {
      image.LoadFromStream(c.data);
      // Reached only when the load did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << "loaded: " << c.contains;
    } catch (const EsgError& e) {
      EXPECT_NE(std::string(e.what()).find(c.contains), std::string::npos) << e.what();
    }
  }
}

TEST(DxfStructureRead, MalformedNumberWarnsAndLoads) {
  TsgCADdxfImage image;
  // The section is closed by ENDSEC and only EOF is absent, so the load gives a warning. A file
  // that stops before ENDSEC fails, as the second case of BadInputFails shows.
  image.LoadFromStream(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "12.5abc", "0", "ENDSEC"}));
  ASSERT_EQ(image.Warnings().size(), 2u);
  // In a number group the leading 12.5 is not kept: the whole value becomes 0.
  EXPECT_EQ(image.Warnings()[0], "line 8: group 10 value '12.5abc' is not a number, read as 0");
  // A missing EOF after the last ENDSEC loads, with a word that the file may be cut short.
  EXPECT_EQ(image.Warnings()[1], "the file ends without EOF: it may have been cut short");
  EXPECT_EQ(image.Converter().ModelSpaceBlock()->Count(), 1);
}

// Layout blocks without LAYOUT objects get layouts named by their place among
// the layout blocks (the record of *Paper_Space2 came first); a
// LAYOUT finds its block through the block record handle; an empty paper
// space block loses its layout at the end of the load and goes with it.
TEST(DxfStructureRead, LayoutsForLayoutBlocks) {
  // Builds one BLOCK with a single entity; an empty entity name leaves the block empty, as
  // *Paper_Space1 needs.
  const auto block = [](const char* name, const char* entity) {
    std::string s = "0\nBLOCK\n2\n" + std::string(name) + "\n";
    if (*entity) s += "0\n" + std::string(entity) + "\n";
    return s + "0\nENDBLK\n";
  };
  TsgCADdxfImage image;
  image.LoadFromStream(Dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "BLOCK_RECORD",
                            "0", "BLOCK_RECORD", "5", "1F", "2", "*Paper_Space2", "0", "ENDTAB",
                            "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS"}) +
                       block("*Model_Space", "LINE") + block("*Paper_Space", "CIRCLE") +
                       block("*Paper_Space0", "ARC") + block("*Paper_Space1", "") +
                       block("*Paper_Space2", "POINT") + block("Door", "LINE") +
                       Dxf({"0", "ENDSEC", "0", "SECTION", "2", "OBJECTS", "0", "LAYOUT", "5", "40",
                            "1", "Sheet A", "330", "1F", "0", "ENDSEC", "0", "EOF"}));
  TsgDXFConverter& conv = image.Converter();
  struct Want { const char* layout; const char* block; };
  // The record of *Paper_Space2 counts first, so *Paper_Space is second and *Paper_Space0 third,
  // which gives Layout2 and Layout3. *Paper_Space2 itself is called "Sheet A", because the 330 of
  // that LAYOUT names its record 1F.
  const Want want[] = {{"Model", "*Model_Space"}, {"Layout2", "*Paper_Space"},
                       {"Sheet A", "*Paper_Space2"}, {"Layout3", "*Paper_Space0"}};
  ASSERT_EQ(conv.LayoutCount(), 4);
  for (int i = 0; i < 4; ++i) {
    TsgDXFLayout* l = conv.Layouts(i);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetName(), want[i].layout) << i;
    ASSERT_NE(l->BlockIfAny(), nullptr) << i;
    EXPECT_EQ(l->BlockIfAny()->GetName(), want[i].block) << i;
    EXPECT_TRUE(l->BlockIfAny()->IsLayoutBlock()) << i;
  }
  // The block without entities is gone, while Door below stays, as an ordinary block without a
  // layout.
  EXPECT_EQ(conv.FindBlock("*Paper_Space1"), nullptr);
  ASSERT_NE(conv.FindBlock("Door"), nullptr);
  EXPECT_FALSE(conv.FindBlock("Door")->IsLayoutBlock());
}

// A dimension naming the style "_DOT" that the file lacks leaves the
// drawing with the standard dot arrow block.
TEST(DxfStructureRead, MissingArrowStyleMakesArrowBlock) {
  TsgCADdxfImage image;
  image.LoadFromStream(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "DIMENSION", "3", "_DOT",
                            "0", "ENDSEC", "0", "EOF"}));
  // The input has neither TABLES nor BLOCKS, so a block found under this name was made during the
  // load.
  EXPECT_NE(image.Converter().FindBlock("_DOT"), nullptr);
}

}  // namespace
}  // namespace kestrane

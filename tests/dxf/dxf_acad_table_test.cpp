// Tables (ACAD_TABLE) read and written again: the layout, the cells in the
// form of each version, the table style the table refers to, and the block
// reference that stands for the table before 2004.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dxf/read/dxf_image.h"
#include "dxf/write/cad_to_dxf.h"
#include "model/core/converter.h"
#include "model/entities/acad_table.h"
#include "model/objects/table_style.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

// Builds small DXF drawings as text, loads them and checks the table entity both in the loaded
// model and after it has been saved in other releases and loaded again. Drawing puts a given table
// between the blocks, records and objects it refers to, and the two table strings share one layout
// from TableStart but differ in the form of their cells. Save, Table and ExpectSameTable then
// carry the round trips. Hexadecimal handles tie the parts together: 40 is the table, 30 the
// record of *T1, 34 that of MARK and 50 the style, so a handle changed in one string must change
// wherever it is used.
std::string Pairs(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) {
    s += l;
    // Input lines end in a bare line feed, whereas saved files are searched with CR LF. The tests
    // that replace part of a table string depend on this form.
    s += '\n';
  }
  return s;
}

// A drawing of one table: its block *T1 (a line), a block MARK that a block
// cell shows, and the table style "Standard" (handle 50) in its dictionary.
// The table entity itself is given, in the form of the version named.
std::string Drawing(const char* version, const std::string& table) {
  // The version goes in as $ACADVER, so the caller must pass cells in the form of that version.
  // Codes and values alternate, and one string too many or too few would shift all the pairs after
  // it.
  return Pairs({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", version, "0", "ENDSEC",
                "0", "SECTION", "2", "TABLES",
                "0", "TABLE", "2", "STYLE", "0", "STYLE", "5", "11", "2", "Standard", "70", "0",
                "40", "0", "41", "1", "0", "ENDTAB",
                "0", "TABLE", "2", "BLOCK_RECORD",
                "0", "BLOCK_RECORD", "5", "1F", "2", "*Model_Space",
                "0", "BLOCK_RECORD", "5", "1E", "2", "*Paper_Space",
                "0", "BLOCK_RECORD", "5", "30", "2", "*T1",
                "0", "BLOCK_RECORD", "5", "34", "2", "MARK", "0", "ENDTAB", "0", "ENDSEC",
                "0", "SECTION", "2", "BLOCKS",
                "0", "BLOCK", "5", "31", "330", "30", "8", "0", "2", "*T1", "70", "1",
                "10", "0", "20", "0", "30", "0", "3", "*T1",
                "0", "LINE", "5", "33", "330", "30", "8", "0", "10", "0", "20", "0", "30", "0",
                "11", "7", "21", "0", "31", "0",
                "0", "ENDBLK", "5", "32", "330", "30", "8", "0",
                "0", "BLOCK", "5", "35", "330", "34", "8", "0", "2", "MARK", "70", "0",
                "10", "0", "20", "0", "30", "0", "3", "MARK",
                "0", "CIRCLE", "5", "37", "330", "34", "8", "0", "10", "0", "20", "0", "30", "0",
                "40", "1",
                "0", "ENDBLK", "5", "36", "330", "34", "8", "0", "0", "ENDSEC",
                "0", "SECTION", "2", "ENTITIES"}) +
         table +
         Pairs({"0", "ENDSEC", "0", "SECTION", "2", "OBJECTS",
                "0", "DICTIONARY", "5", "C", "100", "AcDbDictionary", "3", "ACAD_TABLESTYLE", "350", "4F",
                "0", "DICTIONARY", "5", "4F", "330", "C", "100", "AcDbDictionary", "281", "1",
                "3", "Standard", "350", "50",
                "0", "TABLESTYLE", "5", "50", "330", "4F", "100", "AcDbTableStyle", "3", "plain",
                "70", "0", "71", "0", "40", "0.06", "41", "0.06", "280", "0", "281", "1",
                "7", "Standard", "140", "0.18", "170", "2", "62", "0", "63", "7", "283", "0",
                "274", "-2", "284", "1", "64", "0", "279", "35", "289", "0", "69", "3",
                "7", "Standard", "140", "0.25", "170", "5", "62", "1", "63", "7", "283", "1",
                "7", "Standard", "140", "0.2", "170", "8", "62", "2", "63", "7", "283", "0",
                "0", "ENDSEC", "0", "EOF"});
}

// The table's block reference part and layout: 2 rows of heights 1.5 and 1,
// 2 columns of widths 4 and 3, an X scale of 2 (group 41 before the table
// part, a margin after it) and table-level overrides.
std::string TableStart() {
  // The counts in 91 and 92 must agree with the two heights in 141, the two widths in 142 and the
  // four cells that each table string appends.
  return Pairs({"0", "ACAD_TABLE", "5", "40", "330", "1F", "100", "AcDbEntity", "8", "0",
                "100", "AcDbBlockReference", "2", "*T1", "10", "1", "20", "2", "30", "0", "41", "2",
                "100", "AcDbTable", "342", "50", "343", "30", "11", "1", "21", "0", "31", "0",
                "90", "22", "91", "2", "92", "2", "93", "24", "94", "0", "95", "0", "96", "0",
                "40", "0.5", "41", "0.25", "140", "0.3", "140", "0.4", "140", "0.35",
                "141", "1.5", "141", "1.0", "142", "4.0", "142", "3.0"});
}

// Files before 2007: a title over both columns, the merged cell under it, a
// text cell with style overrides and a block cell.
const std::string kTable2004 = TableStart() + Pairs({
    "171", "1", "172", "0", "173", "0", "174", "0", "175", "2", "176", "1", "177", "32", "178", "0",
    "145", "0.0", "1", "Title", "140", "0.4",
    "171", "1", "172", "0", "173", "1", "174", "0", "175", "1", "176", "1", "177", "0", "178", "0",
    "145", "0.0", "1", "",
    "171", "1", "172", "9", "173", "0", "174", "0", "175", "1", "176", "1", "177", "-4384", "178", "0",
    "145", "0.0", "3", "Cell ", "1", "text", "170", "5", "63", "165", "64", "1", "283", "1",
    "279", "40", "69", "3", "278", "50", "68", "4",
    "171", "2", "172", "0", "173", "0", "174", "1", "175", "1", "176", "1", "177", "1", "178", "0",
    "145", "0.0", "340", "34", "144", "0.5", "179", "0", "170", "1"});

// Files from 2007: the same title and merged cell, then a real and a point
// value with their formats (group 140 inside a value is the value, not a
// text height; 11 is the point, not the table's direction).
const std::string kTable2010 = TableStart() + Pairs({
    "171", "1", "172", "0", "173", "0", "174", "0", "175", "2", "176", "1", "91", "262176", "178", "0",
    "145", "0.0", "140", "0.4", "92", "0", "301", "CELL_VALUE", "93", "6", "90", "4", "1", "Title",
    "94", "0", "300", "", "302", "Title", "304", "ACVALUE_END",
    "171", "1", "172", "0", "173", "1", "174", "0", "175", "1", "176", "1", "91", "0", "178", "0",
    "145", "0.0", "92", "0", "301", "CELL_VALUE", "93", "7", "90", "0", "94", "0", "300", "",
    "302", "", "304", "ACVALUE_END",
    "171", "1", "172", "0", "173", "0", "174", "0", "175", "1", "176", "1", "91", "262144", "178", "0",
    "145", "0.0", "92", "0", "301", "CELL_VALUE", "93", "4", "90", "2", "140", "35.0", "94", "32",
    "300", "%lu2%pr2%ps[,%]", "302", "35.00%", "304", "ACVALUE_END",
    "171", "1", "172", "0", "173", "0", "174", "0", "175", "1", "176", "1", "91", "262144", "178", "0",
    "145", "0.0", "92", "0", "301", "CELL_VALUE", "93", "6", "90", "32", "11", "1.0", "21", "2.0",
    "31", "3.0", "94", "0", "300", "", "302", "1, 2, 3", "304", "ACVALUE_END"});

// A new writer serves each call, so one image can be saved in several versions in turn. The result
// is the whole file as text, to be searched or loaded again.
std::string Save(TsgCADdxfImage& image, TsgCADFileVersion version) {
  TsgCADtoDXF writer(image);
  writer.SetVersion(version);
  std::ostringstream out;
  writer.SaveToStream(out, "table.dxf");
  return out.str();
}

// Finds a model space entity by its handle. Entities inside other blocks, such as the line of *T1,
// are not searched. The pointer refers into the image and must not outlive it.
TsgDXFEntity* Entity(TsgCADdxfImage& image, THandle handle) {
  TsgDXFBlock* model = image.Converter().ModelSpaceBlock();
  // The null test comes first, so a drawing without a model space block gives null and Count is
  // not called.
  for (int i = 0; model && i < model->Count(); ++i)
    if (model->Items(i)->Handle() == handle) return model->Items(i);
  return nullptr;
}

// The handle is the one TableStart gives in group 5. A missing entity and an entity of another
// class, such as the INSERT written for older releases, both give null, so callers assert before
// they use the result.
TsgDXFAcadTable* Table(TsgCADdxfImage& image) {
  return dynamic_cast<TsgDXFAcadTable*>(Entity(image, 0x40));
}

// Everything a table holds, compared value by value; `shown`: b is of a
// version before 2007, where a cell holds the text it shows and no value.
void ExpectSameTable(const TsgDXFAcadTable& a, const TsgDXFAcadTable& b, bool shown,
                     const std::string& where) {
  // Puts the source and target release into the message of each failure below, since this helper
  // runs for many pairs of them.
  SCOPED_TRACE(where);
  EXPECT_EQ(a.Point, b.Point);
  EXPECT_EQ(a.PScale, b.PScale);
  EXPECT_EQ(a.TableFlags, b.TableFlags);
  EXPECT_EQ(a.OverrideFlags, b.OverrideFlags);
  EXPECT_EQ(a.HorizontalCellMargin, b.HorizontalCellMargin);
  EXPECT_EQ(a.VerticalCellMargin, b.VerticalCellMargin);
  EXPECT_EQ(a.StyleOverrideGroups.Count(), b.StyleOverrideGroups.Count());
  // Doubles are compared exactly, here and for the widths, so a height such as 1.5 must come
  // through its text form without change.
  EXPECT_EQ(a.RowHeights, b.RowHeights);
  EXPECT_EQ(a.ColumnWidths, b.ColumnWidths);
  // The loop indexes both lists by the size of the first, so the sizes must agree before it. A
  // failed assertion leaves this helper only, and the calling test goes on.
  ASSERT_EQ(a.Cells.size(), b.Cells.size());
  for (std::size_t i = 0; i < a.Cells.size(); ++i) {
    const TsgAcadTableCell& x = a.Cells[i];
    const TsgAcadTableCell& y = b.Cells[i];
    SCOPED_TRACE("cell " + std::to_string(i));
    EXPECT_EQ(x.CellType, y.CellType);
    // OverrideFlags of the cells is not compared here, because a 2004 file holds only 16 bits of
    // it: 262176 comes back as 32.
    EXPECT_EQ(x.Flags, y.Flags);
    EXPECT_EQ(x.Merged, y.Merged);
    EXPECT_EQ(x.AutoFit, y.AutoFit);
    EXPECT_EQ(x.ColumnSpan, y.ColumnSpan);
    EXPECT_EQ(x.RowSpan, y.RowSpan);
    // The condition is (shown and Read), then the choice. A real value of 35.0 is thus expected as
    // its formatted text "35.00%" in a 2004 file, while a cell whose value was not read is
    // compared by its plain text.
    EXPECT_EQ(shown && x.Value.Read ? x.Value.FormattedText : x.Text, y.Text);
    EXPECT_EQ(x.BlockRecordHandle, y.BlockRecordHandle);
    EXPECT_EQ(x.BlockScale, y.BlockScale);
    // These are lists of group codes, and comparing vectors includes the order, so the same
    // overrides written in another order would fail.
    EXPECT_EQ(x.StyleOverrides, y.StyleOverrides);
    EXPECT_EQ(x.Style.TextHeight, y.Style.TextHeight);
    EXPECT_EQ(x.Style.Alignment, y.Style.Alignment);
    EXPECT_EQ(x.Style.FillColor, y.Style.FillColor);
    EXPECT_EQ(x.Style.ContentColor, y.Style.ContentColor);
    EXPECT_EQ(x.Style.FillOn, y.Style.FillOn);
    for (int k = 0; k < TsgAcadTableCellStyle::kBorderCount; ++k) {
      EXPECT_EQ(x.Style.Borders[k].Color, y.Style.Borders[k].Color) << "border " << k;
      EXPECT_EQ(x.Style.Borders[k].LineWeight, y.Style.Borders[k].LineWeight) << "border " << k;
    }
  }
}

// Only loads and does not save, so a failure here points to the reader and not to the writer.
TEST(DxfAcadTable, ReadsLayoutCellsAndOverrides) {
  TsgCADdxfImage image;
  image.LoadFromStream(Drawing("AC1018", kTable2004));
  TsgDXFAcadTable* t = Table(image);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->PScale.X, 2) << "41 before the table part is the scale";
  EXPECT_EQ(t->VerticalCellMargin, 0.25) << "41 in the table part is a margin";
  EXPECT_EQ(t->StyleOverrideGroups.Count(), 5);
  ASSERT_NE(t->Block(), nullptr);
  EXPECT_EQ(t->Block()->GetName(), "*T1");
  EXPECT_EQ(t->RowHeights, (std::vector<double>{1.5, 1.0}));
  EXPECT_EQ(t->ColumnWidths, (std::vector<double>{4.0, 3.0}));
  // Two rows of two cells, stored row by row. The cell covered by the title still has its own
  // entry, so index 2 is the first cell of the second row.
  ASSERT_EQ(t->Cells.size(), 4u);
  EXPECT_EQ(t->Cells[0].ColumnSpan, 2);
  EXPECT_EQ(t->Cells[2].Text, "Cell text") << "3 then 1, in file order";
  // Group 177 holds -4384 in the source, and 65536 - 4384 = 61152, which is 0xEEE0.
  EXPECT_EQ(t->Cells[2].OverrideFlags, 0xEEE0) << "the 16-bit flags, unsigned";
  // Group 279 gives hundredths of a millimetre, so 40 becomes 0.4. The comparison allows for
  // rounding in that conversion.
  EXPECT_DOUBLE_EQ(t->Cells[2].Style.Borders[5].LineWeight, 0.4);
  EXPECT_EQ(t->Cells[2].Style.Borders[5].Color.Value, 3);
  // The codes stand in file order. Groups 145, 3 and 1 of the same cell are missing from the list
  // because they are not style overrides.
  EXPECT_EQ(t->Cells[2].StyleOverrides,
            (std::vector<std::int16_t>{170, 63, 64, 283, 279, 69, 278, 68}));
  EXPECT_EQ(t->Cells[3].CellType, TsgAcadTableCell::kBlockCell);
  EXPECT_EQ(t->Cells[3].BlockRecordHandle, 0x34u);
  // Group 342 of the table holds the handle 50, which is looked up in the converter of the image
  // the table was loaded into.
  const TsgDXFAcadTableStyle* style = t->FindTableStyle(image.Converter());
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->Handle(), 0x50u);
  // Table styles give their cell styles as data, title, header.
  EXPECT_EQ(style->CellStyle(TsgDXFAcadTableStyle::kTitleRow).TextHeight, 0.25);
  // The three cell styles have the heights 0.18, 0.25 and 0.2, all different, so two styles taken
  // in the wrong order would show here.
  EXPECT_EQ(style->CellStyle(TsgDXFAcadTableStyle::kHeaderRow).TextHeight, 0.2);
  EXPECT_DOUBLE_EQ(style->CellStyle(TsgDXFAcadTableStyle::kDataRow).Borders[5].LineWeight, 0.35);
}

// Between CELL_VALUE and ACVALUE_END the codes 90, 11, 140 and 300 have another meaning than
// outside. The reader has to know when it is inside a value, and the checks look at the fields
// that would be overwritten if it did not.
TEST(DxfAcadTable, CellValuesOfNewerFilesAreNotStyleValues) {
  TsgCADdxfImage image;
  image.LoadFromStream(Drawing("AC1024", kTable2010));
  TsgDXFAcadTable* t = Table(image);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Cells.size(), 4u);
  EXPECT_EQ(t->TableFlags, 22) << "90 inside a value is its data type";
  // The point in the last cell has 1, 2 and 3 in groups 11, 21 and 31. Taken for the table's
  // direction, it would replace (1, 0, 0).
  EXPECT_EQ(t->HorizontalDirection, (TFPoint{1, 0, 0}));
  EXPECT_EQ(t->Cells[0].Text, "Title");
  // The title's 140 stands before its value begins, so this one is a real text height.
  EXPECT_EQ(t->Cells[0].Style.TextHeight, 0.4);
  const TsgAcadTableCell& real = t->Cells[2];
  EXPECT_TRUE(real.Attributes.empty()) << "300 inside a value is its format";
  EXPECT_TRUE(real.StyleOverrides.empty());
  // The 35.0 in group 140 belongs to the value. The height is 0.18, as in the data cell style, the
  // first of the three in Drawing.
  EXPECT_EQ(real.Style.TextHeight, 0.18);
  EXPECT_EQ(real.Value.DataType, 2);
  EXPECT_EQ(real.Value.Format, "%lu2%pr2%ps[,%]");
  EXPECT_EQ(real.Value.FormattedText, "35.00%");
  ASSERT_EQ(real.Value.Data.Count(), 1);
  EXPECT_EQ(real.Value.Data.AsDouble(0), 35.0);
  ASSERT_EQ(t->Cells[3].Value.Data.Count(), 1);
  EXPECT_EQ(t->Cells[3].Value.Data.AsPoint(0), (TFPoint{1, 2, 3}));
}

// One target release and what the table must become in it. The form is null where no table is
// written, so it has to be tested before it is searched for.
struct VersionCase {
  TsgCADFileVersion version;
  bool table;       // written as ACAD_TABLE, else as INSERT of its block
  const char* form; // the cell group that marks the version's cell form
};
// In the 2004 form the cell flags are in group 177, where the later form uses 91, so 177 marks the
// older cells. The line breaks keep it from matching part of a longer number.
constexpr VersionCase kVersions[] = {
    {acR12, false, nullptr},      {acR14, false, nullptr},     {acR2000, false, nullptr},
    {acR2004, true, "\n177\r\n"}, {acR2007, true, "CELL_VALUE"}, {acR2010, true, "CELL_VALUE"},
    {acR2013, true, "CELL_VALUE"}};

TEST(DxfAcadTable, WrittenAndReadBackPerVersion) {
  for (const char* source : {"AC1018", "AC1024"}) {
    TsgCADdxfImage image;
    // Index 5 is the last character of the version: '8' in AC1018 picks the older cells, '4' in
    // AC1024 the newer.
    image.LoadFromStream(Drawing(source, source[5] == '8' ? kTable2004 : kTable2010));
    // This pointer stays in use through all seven saves below, so saving must not replace the
    // table in the source image.
    const TsgDXFAcadTable* t = Table(image);
    ASSERT_NE(t, nullptr);
    for (const VersionCase& c : kVersions) {
      const std::string where = std::string(source) + " as " + ReleaseLabel(c.version);
      const std::string dxf = Save(image, c.version);
      // The handle group right after the name ties the match to the entity itself, not to some
      // other place where the name may stand, and keeps ACAD_TABLESTYLE from matching.
      EXPECT_EQ(dxf.find("ACAD_TABLE\r\n  5\r\n") != std::string::npos, c.table) << where;
      if (c.form) {
        EXPECT_NE(dxf.find(c.form), std::string::npos) << where;
      }
      TsgCADdxfImage back;
      back.LoadFromStream(dxf);
      if (!c.table) {
        // The block reference keeps the table's place and block.
        const auto* insert = dynamic_cast<const TsgDXFInsert*>(Entity(back, c.version >= acR13 ? 0x40 : 0));
        // For R12 the lookup is made with handle 0 and its result is not examined. That case
        // covers the missing ACAD_TABLE and a load of the saved file.
        if (c.version >= acR13) {
          ASSERT_NE(insert, nullptr) << where;
          // The kind is checked besides the class, because the cast alone would also accept a
          // class derived from the insert.
          EXPECT_EQ(insert->EntityKind(), ekInsert) << where;
          ASSERT_NE(insert->Block(), nullptr) << where;
          // The block *T1 holds one line in Drawing, so the count shows that its content was
          // written too.
          EXPECT_EQ(insert->Block()->Count(), 1) << where;
        }
        continue;
      }
      const TsgDXFAcadTable* u = Table(back);
      ASSERT_NE(u, nullptr) << where;
      // Of the releases that get this far only 2004 is before 2007, so only there are the shown
      // texts expected instead of the values.
      ExpectSameTable(*t, *u, c.version < acR2007, where);
      // The style reference resolves to the style, under its own handle, in
      // the ACAD_TABLESTYLE dictionary.
      const TsgDXFAcadTableStyle* style = u->FindTableStyle(back.Converter());
      ASSERT_NE(style, nullptr) << where;
      EXPECT_EQ(style->Handle(), 0x50u) << where;
      // This is group 3 of the style object. The name "Standard" stands in the dictionary entry
      // that points to it.
      EXPECT_EQ(style->Description, "plain") << where;
      // Comes from group 281, which is 1 in Drawing, while 280 beside it is 0, so mixing up the
      // two would fail.
      EXPECT_TRUE(style->HeaderSuppressed) << where;
      EXPECT_EQ(style->CellStyle(TsgDXFAcadTableStyle::kTitleRow).TextHeight, 0.25) << where;
      EXPECT_TRUE(style->CellStyle(TsgDXFAcadTableStyle::kTitleRow).FillOn) << where;
      EXPECT_EQ(style->CellStyle(TsgDXFAcadTableStyle::kHeaderRow).Alignment, 8) << where;
      // Group 289 of the data cell style is 0, which hides this border although it has a line
      // weight and a colour.
      EXPECT_FALSE(style->CellStyle(TsgDXFAcadTableStyle::kDataRow).Borders[5].Visible) << where;
      ASSERT_NE(u->Block(), nullptr) << where;
      EXPECT_EQ(u->Block()->GetName(), "*T1") << where;
    }
  }
}

// Runs a chain of two saves: the 2010 drawing goes to 2013 and is loaded, and that result goes to
// 2004. The older file is therefore made from values the writer itself has written.
TEST(DxfAcadTable, ValuesSurviveNewerVersionsAndShowFormattedInOlder) {
  TsgCADdxfImage image;
  image.LoadFromStream(Drawing("AC1024", kTable2010));
  TsgCADdxfImage again;
  again.LoadFromStream(Save(image, acR2013));
  const TsgDXFAcadTable* t = Table(again);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Cells.size(), 4u);
  const TsgAcadTableCellValue& v = t->Cells[2].Value;
  EXPECT_EQ(v.DataType, 2);
  // Flags and UnitType are groups 93 and 94 inside the value, 4 and 32 in the third cell of
  // kTable2010.
  EXPECT_EQ(v.Flags, 4);
  EXPECT_EQ(v.UnitType, 32);
  EXPECT_EQ(v.Format, "%lu2%pr2%ps[,%]");
  EXPECT_EQ(v.FormattedText, "35.00%");
  ASSERT_EQ(v.Data.Count(), 1);
  EXPECT_EQ(v.Data.AsDouble(0), 35.0);
  // 262144 is 0x40000, above the reach of 16 bits, so it shows that the newer form writes the
  // flags in full.
  EXPECT_EQ(t->Cells[2].OverrideFlags, 262144);

  // Before 2007 a cell holds only the text it shows.
  TsgCADdxfImage older;
  older.LoadFromStream(Save(again, acR2004));
  const TsgDXFAcadTable* o = Table(older);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->Cells.size(), 4u);
  EXPECT_EQ(o->Cells[0].Text, "Title");
  EXPECT_EQ(o->Cells[2].Text, "35.00%");
  EXPECT_EQ(o->Cells[3].Text, "1, 2, 3");
  EXPECT_EQ(o->Cells[0].OverrideFlags, 32) << "the low 16 bits of 262176";
}

TEST(DxfAcadTable, OlderCellsGetValuesAndLongTextsGoInPieces) {
  std::string table = kTable2004;
  // 600 bytes make two full pieces of 250 and a last one of 100.
  const std::string longText(600, 'x');
  // The 7 counts "Title" and the line feeds around it, and both line feeds are put back so that
  // the pairs stay aligned. The source holds the long text undivided, in a single group 1.
  table.replace(table.find("\nTitle\n"), 7, "\n" + longText + "\n");
  TsgCADdxfImage image;
  image.LoadFromStream(Drawing("AC1018", table));
  for (const TsgCADFileVersion version : {acR2004, acR2013}) {
    const std::string dxf = Save(image, version);
    // The text goes in pieces of 250 bytes (the shown text of a value, 302, in one).
    EXPECT_NE(dxf.find("\n  3\r\n" + std::string(250, 'x') + "\r\n"), std::string::npos) << ReleaseLabel(version);
    // The check is limited to the older form because group 302 of a newer value holds all 600
    // bytes on one line.
    if (version < acR2007) {
      EXPECT_EQ(dxf.find(std::string(251, 'x')), std::string::npos) << ReleaseLabel(version);
    }
    TsgCADdxfImage back;
    back.LoadFromStream(dxf);
    const TsgDXFAcadTable* t = Table(back);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Cells.size(), 4u);
    EXPECT_EQ(t->Cells[0].Text, longText) << ReleaseLabel(version);
    EXPECT_EQ(t->Cells[2].Text, "Cell text") << ReleaseLabel(version);
    // The source cells have no values, so the writer has to make a text value from the text of the
    // cell, with the same text as its shown form.
    if (version == acR2013) {
      EXPECT_EQ(t->Cells[2].Value.DataType, TsgAcadTableCell::kTextValue);
      EXPECT_EQ(t->Cells[2].Value.FormattedText, "Cell text");
    }
  }
}

TEST(DxfAcadTable, TableWithoutItsStyleIsItsBlock) {
  std::string table = kTable2004;
  // No object in Drawing has the handle 77, so the style cannot be found. The replaced text is 7
  // characters long, line feeds included.
  table.replace(table.find("342\n50\n"), 7, "342\n77\n");
  TsgCADdxfImage image;
  image.LoadFromStream(Drawing("AC1018", table));
  const std::string dxf = Save(image, acR2013);
  EXPECT_EQ(dxf.find("ACAD_TABLE\r\n  5\r\n"), std::string::npos);
  TsgCADdxfImage back;
  back.LoadFromStream(dxf);
  // The block reference takes over the handle of the table, so the same lookup finds it.
  const TsgDXFEntity* e = Entity(back, 0x40);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->EntityKind(), ekInsert);
}

}  // namespace
}  // namespace kestrane

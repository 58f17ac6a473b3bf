// Reading the OBJECTS section: dictionaries name their objects, and image
// definitions, multiline styles, table styles, sort tables, fields,
// variables and layouts with their plot settings reach the database.
#include <gtest/gtest.h>

#include <string>

#include "dxf/read/dxf_image.h"
#include "model/tables/block.h"
#include "model/objects/dictionary.h"
#include "model/objects/drawing_variables.h"
#include "model/objects/field.h"
#include "model/objects/mline_style.h"
#include "model/objects/plot_settings.h"
#include "model/entities/raster_entities.h"
#include "model/objects/sort_entities.h"
#include "model/objects/table_style.h"

namespace kestrane {
namespace {

// Loads one small DXF text before each test and checks what its OBJECTS section left in the
// database. Pairs ends each string with a line feed, SetUp hands the joined text to the image, and
// the tests reach the result through the image's converter. They either look an object up by name
// or let Only pick it by type from a group. The strings must alternate group code and value,
// because one string too few or too many shifts all pairs after it. gtest builds a new fixture for
// each test, so no test sees what another one loaded.
std::string Pairs(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) {
    s += l;
    s += '\n';
  }
  return s;
}

// Walks the group in order and returns the first member whose dynamic type is T; later matches are
// not looked at. A null group gives null just like a group without a match, so a missing section
// fails the caller's ASSERT_NE instead of crashing the test.
template <class T>
T* Only(TsgDXFEntity* group) {
  if (!group) return nullptr;
  for (int i = 0; i < group->Count(); ++i)
    if (auto* t = dynamic_cast<T*>(group->Items(i))) return t;
  return nullptr;
}

class DxfObjectRead : public ::testing::Test {
 protected:
  // The objects refer to each other by hexadecimal handle, so a changed handle must be changed at
  // both ends: the IMAGE's 340 names IMAGEDEF 90, and the LAYOUT's last 330 names block record 1E.
  // Order inside an object matters too, since several codes repeat and mean different things
  // before and after a subclass marker or a leading code.
  void SetUp() override {
    image.LoadFromStream(Pairs({
        "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "BLOCK_RECORD",
        "0", "BLOCK_RECORD", "5", "1F", "2", "*Model_Space",
        "0", "BLOCK_RECORD", "5", "1E", "2", "*Paper_Space", "0", "ENDTAB", "0", "ENDSEC",
        "0", "SECTION", "2", "ENTITIES",
        "0", "LINE", "5", "A1", "0", "LINE", "5", "A2", "0", "CIRCLE", "5", "A3", "67", "1",
        "0", "IMAGE", "5", "A4", "340", "90", "0", "ENDSEC",
        "0", "SECTION", "2", "OBJECTS",
        "0", "DICTIONARY", "5", "C", "3", "ACAD_IMAGE_DICT", "350", "80", "3", "ACAD_LAYOUT", "350", "81",
        "0", "DICTIONARY", "5", "80", "3", "site plan", "350", "90",
        "0", "IMAGEDEF", "5", "90", "330", "80", "100", "AcDbRasterImageDef", "90", "0",
        "1", "pics/site.png", "10", "640", "20", "480", "11", "0.5", "21", "0.5", "280", "1", "281", "5",
        "0", "MLINESTYLE", "5", "91", "100", "AcDbMlineStyle", "2", "WALL", "70", "1", "3", "two faces",
        "62", "3", "51", "90", "52", "90", "71", "2",
        "49", "0.5", "62", "1", "6", "DASHED", "49", "-0.5", "62", "256", "6", "BYLAYER",
        "0", "TABLESTYLE", "5", "92", "100", "AcDbTableStyle", "280", "0", "3", "plain", "70", "0",
        "71", "0", "40", "0.1", "41", "0.2", "280", "1", "281", "0",
        "7", "Standard", "140", "0.3", "170", "5", "62", "2", "63", "4", "283", "1",
        "274", "25", "284", "0", "64", "6",
        "7", "Standard", "140", "0.4",
        "0", "SORTENTSTABLE", "5", "93", "330", "94", "100", "AcDbSortentsTable", "330", "1F",
        "331", "A1", "5", "B0", "331", "A2", "5", "10",
        "0", "FIELD", "5", "95", "100", "AcDbField", "1", "AcVar", "2", "\\AcVar ", "3", "Date",
        "91", "63", "301", "12/15/2026",
        "0", "DICTIONARYVAR", "5", "96", "100", "DictionaryVariables", "280", "0", "1", "2.5",
        "0", "RASTERVARIABLES", "5", "97", "100", "AcDbRasterVariables", "90", "0", "70", "0",
        "71", "1", "72", "3",
        "0", "LAYOUT", "5", "81", "100", "AcDbPlotSettings", "1", "A3 setup", "2", "plotter.pc3",
        "4", "ISO_A3", "40", "7.5", "44", "420", "45", "297", "72", "1", "73", "1",
        "100", "AcDbLayout", "1", "Sheet", "70", "1", "71", "1", "13", "1", "23", "2", "33", "3",
        "330", "1E",
        "0", "ENDSEC", "0", "EOF"}));
  }
  TsgCADdxfImage image;
};

// The IMAGEDEF carries no name of its own. Dictionary 80 pairs the text "site plan" with handle
// 90, and that entry is where GetName gets its answer.
TEST_F(DxfObjectRead, ImageDefinitionNamedByItsDictionary) {
  TsgDXFConverter& conv = image.Converter();
  auto* def = Only<TsgDXFImageDef>(conv.Sections(msImageDefs));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->GetName(), "site plan");
  EXPECT_EQ(def->FileName, "pics/site.png");
  EXPECT_EQ(def->Size.X, 640);
  EXPECT_EQ(def->Size.Y, 480);
  EXPECT_EQ(def->PixelSize.X, 0.5);
  EXPECT_EQ(def->ResolutionUnits, 5);
  // The IMAGE has no 67 group, so it lies in model space. It is read in ENTITIES, before IMAGEDEF
  // 90 appears in OBJECTS, so the link has to survive a reference to an object not yet read.
  auto* picture = Only<TsgDXFImageEnt>(conv.ModelSpaceBlock());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->ImageDef(), def) << "the image finds its definition by handle";
}

// Each 49 opens a new element, and the 62 and 6 after it belong to that element. The input has
// three 62 groups: 3 goes to the style, 1 to the first element and 256 to the second.
TEST_F(DxfObjectRead, MultilineStyleElementsInFileOrder) {
  TsgDXFGroup* styles = image.Converter().Sections(msMLineStyles);
  ASSERT_NE(styles, nullptr);
  auto* style = dynamic_cast<TsgMLineStyle*>(styles->FindEntityByName("WALL"));
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->Description, "two faces");
  EXPECT_EQ(style->Flags(), 1);
  EXPECT_EQ(style->Color.Value, 3) << "the 62 before 71 is the fill colour";
  // This must be an ASSERT, because the lines below index both elements.
  ASSERT_EQ(style->Elements.size(), 2u);
  EXPECT_EQ(style->Elements[0].Offset, 0.5);
  EXPECT_EQ(style->Elements[0].Color.Value, 1);
  EXPECT_EQ(style->Elements[0].LineTypeName, "DASHED");
  EXPECT_EQ(style->Elements[1].Offset, -0.5);
  EXPECT_EQ(style->Elements[1].Color.Value, 256);
}

// Each group 7 starts the next cell style, so the first 140 (0.3) belongs to the data row and the
// second (0.4) to the title row. Group 280 also comes twice: the 0 straight after the subclass
// marker is not the title flag, the later 1 is.
TEST_F(DxfObjectRead, TableStyleAndCellStyles) {
  auto* ts = Only<TsgDXFAcadTableStyle>(image.Converter().Sections(msTableStyles));
  ASSERT_NE(ts, nullptr);
  EXPECT_EQ(ts->Description, "plain");
  EXPECT_EQ(ts->HorizontalCellMargin, 0.1);
  EXPECT_EQ(ts->VerticalCellMargin, 0.2);
  EXPECT_TRUE(ts->TitleSuppressed) << "the 280 after the flags";
  const TsgAcadTableCellStyle& data = ts->CellStyle(TsgDXFAcadTableStyle::kDataRow);
  EXPECT_EQ(data.TextHeight, 0.3);
  EXPECT_EQ(data.Alignment, 5);
  EXPECT_EQ(data.ContentColor.Value, 2);
  EXPECT_TRUE(data.FillOn);
  // Group 274 holds hundredths, so 25 is read as 0.25. The 284 and 64 after it give the same
  // border its visibility and colour.
  EXPECT_EQ(data.Borders[0].LineWeight, 0.25);
  EXPECT_FALSE(data.Borders[0].Visible);
  EXPECT_EQ(data.Borders[0].Color.Value, 6);
  EXPECT_EQ(ts->CellStyle(TsgDXFAcadTableStyle::kTitleRow).TextHeight, 0.4)
      << "the cell styles come as data, title, header";
}

// Group 5 has two roles here: before the subclass marker it is the table's own handle, 93, and
// after each 331 it is the sort handle of that entity. The pairs are therefore A1 with B0 and A2
// with 10. Group 330 changes in the same way, from 94 before the marker to 1F after it.
TEST_F(DxfObjectRead, SortTableOrdersModelSpace) {
  TsgDXFConverter& conv = image.Converter();
  auto* table = Only<TsgDXFSortEntsTable>(conv.SortEntsDictionary());
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->PairCount(), 2u);
  EXPECT_EQ(table->EntityHandles[0], 0xA1u);
  EXPECT_EQ(table->SortHandles[0], 0xB0u);
  EXPECT_EQ(table->BlockRecordHandle, 0x1Fu) << "the owner after the subclass marker";
  TsgDXFBlock* model = conv.ModelSpaceBlock();
  // Model space also holds the IMAGE, which has no pair in the table, so the test asks for at
  // least two entities and checks only the first.
  ASSERT_GE(model->Count(), 2);
  EXPECT_EQ(model->Items(0)->Handle(), 0xA2u) << "A2 drawn as 10 comes before A1 drawn as B0";
}

TEST_F(DxfObjectRead, FieldsAndVariables) {
  TsgDXFConverter& conv = image.Converter();
  auto* field = Only<TsgDXFField>(conv.FieldList());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->EvaluatorID, "AcVar");
  // The code is group 2, "\AcVar " with its trailing blank, followed directly by group 3, "Date".
  // The blank between the words comes from the file, not from the joining.
  EXPECT_EQ(field->FieldCode, "\\AcVar Date") << "group 3 continues the code";
  EXPECT_EQ(field->EvaluationOptions, 63);
  EXPECT_EQ(field->ValueString, "12/15/2026");
  auto* raster = Only<TsgCADRasterVariables>(conv.Sections(msObjects));
  ASSERT_NE(raster, nullptr);
  EXPECT_FALSE(raster->FramesShown());
  EXPECT_EQ(raster->Units, 3);
  // No dictionary in the input lists variable 96, yet it is found in the group of this name. The
  // section pointer can be used directly because the raster check above has passed, and Only
  // returns null for a null group.
  auto* var = Only<TsgDXFDictionaryVar>(conv.Sections(msObjects)->FindEntityByName("AcDbVariableDictionary"));
  ASSERT_NE(var, nullptr);
  EXPECT_EQ(var->DictValue, "2.5");
}

TEST_F(DxfObjectRead, LayoutTakesPlotSettingsAndItsBlock) {
  TsgDXFConverter& conv = image.Converter();
  // The input has one LAYOUT object but the count is two: model space has a layout as well, and
  // "Sheet" follows it at index 1.
  ASSERT_EQ(conv.LayoutCount(), 2);
  TsgDXFLayout* sheet = conv.Layouts(1);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetName(), "Sheet");
  EXPECT_EQ(sheet->TabOrder, 1);
  EXPECT_EQ(sheet->UCSOrigin, (TFPoint{1, 2, 3}));
  ASSERT_NE(sheet->BlockIfAny(), nullptr);
  EXPECT_EQ(sheet->BlockIfAny()->GetName(), "*Paper_Space");
  // The one entity is CIRCLE A3, which its 67 group with value 1 sends to paper space.
  EXPECT_EQ(sheet->BlockIfAny()->Count(), 1);
  // Group 1 occurs twice in the LAYOUT: after AcDbPlotSettings it is the page setup name, after
  // AcDbLayout the layout name checked above. Mixing up the two parts would swap these texts.
  const TsgPlotSettingsData& p = sheet->PlotSettings().Data();
  EXPECT_EQ(p.PageSetupName, "A3 setup") << "group 1 of the plot settings part";
  EXPECT_EQ(p.PrinterName, "plotter.pc3");
  EXPECT_EQ(p.PaperSize, "ISO_A3");
  EXPECT_EQ(p.UnprintableMarginLeft, 7.5);
  EXPECT_EQ(p.PlotPaperWidth, 420);
  EXPECT_EQ(p.PlotRotation, 1);
}

}  // namespace
}  // namespace kestrane

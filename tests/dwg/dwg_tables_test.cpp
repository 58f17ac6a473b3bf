// Table entries and non-graphical objects of 2000 files built bit by bit: the
// naming, placing and field rules that matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dwg/dwg_reader.h"
#include "dwg/objects/object_database.h"
#include "dwg_object_fixtures.h"
#include "model/core/section.h"
#include "model/objects/dictionary.h"
#include "model/objects/mline_style.h"
#include "model/objects/sort_entities.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

using testing::DwgFileWithObjects;
using testing::EntityObject;
using testing::TBitWriter;
using testing::TClassFixture;
using testing::THeaderFixture;
using testing::TObjectFixture;

using TFields = std::function<void(TBitWriter&)>;

// A non-graphical object of a 2000 file: type, data size, own handle, no
// extended data unless given, no reactors, the fields and the handles.
std::string Object(int type, std::uint64_t handle, const TFields& data, const TFields& handles,
                   const std::string& xdata = {}, std::uint64_t app = 0) {
  TBitWriter w;
  w.BS(type);
  w.RL(0);
  w.H(handle);
  if (!xdata.empty()) {
    w.BS(static_cast<std::int32_t>(xdata.size()));
    w.H(app, 5);
    w.Bytes(xdata);
  }
  w.BS(0);  // end of extended data
  w.BL(0);  // reactors
  data(w);
  handles(w);
  return testing::ObjectBytes(w.Text());
}

// The common fields of a table entry: name and flags.
void Entry(TBitWriter& w, const std::string& name) { w.TV(name), w.B(false), w.BS(0), w.B(false); }

// Owner, extended dictionary and external-reference block of a table entry.
void EntryHandles(TBitWriter& w, std::uint64_t owner = 0) { w.H(owner, 4), w.H(0, 3), w.H(0, 5); }

struct TDrawing {
  std::unique_ptr<std::string> File;
  std::unique_ptr<TsgDXFConverter> Conv;
  std::unique_ptr<TdwgReader> Reader;
};

TDrawing Build(const std::vector<TObjectFixture>& objects, const std::vector<TClassFixture>& classes = {}) {
  TDrawing d;
  d.File = std::make_unique<std::string>(DwgFileWithObjects(THeaderFixture{}, objects, classes));
  d.Conv = std::make_unique<TsgDXFConverter>(true);
  d.Reader = std::make_unique<TdwgReader>(*d.Conv, *d.File, acR2000);
  d.Reader->ReadSections();
  d.Conv->SetLoading(true);
  TdwgDataBase& db = d.Reader->BuildDrawing();
  EXPECT_FALSE(db.Failed()) << db.FailureDetail();
  d.Conv->SetLoading(false);
  return d;
}

TsgDXFEntity* ObjectWithHandle(const TsgDXFEntity* container, THandle h) {
  for (int i = 0; container && i < container->Count(); ++i)
    if (container->Items(i)->Handle() == h) return container->Items(i);
  return nullptr;
}

// A block record "*D" that is the 7th entry of the block control becomes the
// anonymous block "*D6"; a named record keeps its name.
TEST(DwgTables, AnonymousBlockNamesTakeTheirPosition) {
  auto record = [](std::uint64_t h, const std::string& name) {
    return TObjectFixture{h, Object(49, h, [name](TBitWriter& w) {
      Entry(w, name);
      w.B(false), w.B(false), w.B(false), w.B(false);  // anonymous, attributes, xref, overlay
      w.B(true);                                        // loaded
      w.Point3BD(0, 0, 0);
      w.TV("");     // xref path
      w.RC(0);      // no inserts
      w.TV("");     // description
      w.BL(0);      // preview
    }, [](TBitWriter& w) {
      EntryHandles(w, 0x01);
      w.H(0, 3);              // block entity
      w.H(0, 4), w.H(0, 4);   // first and last entity
      w.H(0, 3);              // block end
      w.H(0, 5);              // layout
    })};
  };
  std::vector<TObjectFixture> objects = {
      {0x01, Object(48, 0x01, [](TBitWriter& w) { w.BL(7); }, [](TBitWriter& w) {
         w.H(0, 4), w.H(0, 3);
         for (std::uint64_t h = 0x30; h < 0x37; ++h) w.H(h, 2);
         w.H(0x1F, 5), w.H(0x1E, 5);
       })},
      record(0x30, "NAMED"),
      record(0x36, "*D"),
  };
  const TDrawing d = Build(objects);
  TsgDXFBlock* named = d.Conv->FindBlock("NAMED");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->Flags() & 1, 0);
  TsgDXFBlock* dim = d.Conv->FindBlock("*D6");
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->Flags() & 1, 1);
  EXPECT_EQ(dim->BlockRecord().Handle(), 0x36u);
}

// Each text dash of a linetype takes the text that starts at the offset its
// shape number gives in the text area.
TEST(DwgTables, LinetypeTextDashesKeepTheirOwnTexts) {
  std::string area(256, '\0');
  area.replace(0, 4, std::string("GAS\0", 4));
  area.replace(4, 3, std::string("HW\0", 3));
  const std::vector<TObjectFixture> objects = {
      {0x40, Object(57, 0x40, [&](TBitWriter& w) {
         Entry(w, "GAS_HW");
         w.TV("Gas and hot water");
         w.BD(2.0), w.RC(65);
         w.RC(2);
         for (const int offset : {0, 4}) {
           w.BD(1.0), w.BS(offset), w.RD(0.1), w.RD(-0.05), w.BD(0.1), w.BD(0), w.BS(2);
         }
         w.Bytes(area);
       }, [](TBitWriter& w) {
         EntryHandles(w);
         w.H(0, 5), w.H(0, 5);  // text styles of the dashes
       })},
  };
  const TDrawing d = Build(objects);
  TsgDXFLineType* lt = d.Conv->FindLineType("GAS_HW");
  ASSERT_NE(lt, nullptr);
  const auto& e = lt->Lines().Elements();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].Text, "GAS");
  EXPECT_EQ(e[1].Text, "HW");
  EXPECT_EQ(e[0].ShapeNumber, 0);
  EXPECT_EQ(e[1].ShapeNumber, 0);
  EXPECT_DOUBLE_EQ(e[1].XOffset, 0.1);
}

// ACAD extended data of a text style: in the highest byte of group 1071,
// bit 24 is italic and bit 25 bold; 1000 is the TrueType family.
TEST(DwgTables, StyleFontFlagsOfExtendedData) {
  struct TCase {
    std::uint32_t Bits;
    std::uint8_t FontStyle;  // bit 0 italic, bit 1 bold
  };
  for (const TCase c : {TCase{0x01000000, 1}, TCase{0x02000000, 2}, TCase{0x03000022, 3}, TCase{0x22, 0}}) {
    TBitWriter x;
    x.RC(0), x.RS(5), x.RC(0), x.Bytes("Arial");  // 1000: text
    x.RC(71), x.RL(static_cast<std::int64_t>(c.Bits));
    const std::vector<TObjectFixture> objects = {
        {0x12, testing::AppIdObject(0x12, "ACAD")},
        {0x40, Object(53, 0x40, [](TBitWriter& w) {
           Entry(w, "ROMANS");
           w.B(false), w.B(false);
           w.BD(0), w.BD(1), w.BD(0), w.RC(0), w.BD(2.5);
           w.TV("arial.ttf"), w.TV("");
         }, [](TBitWriter& w) { EntryHandles(w); }, x.Text(), 0x12)},
    };
    const TDrawing d = Build(objects);
    auto* style = dynamic_cast<TsgDXFStyle*>(d.Conv->Sections(msTextStyles)->FindEntityByName("ROMANS"));
    ASSERT_NE(style, nullptr) << std::hex << c.Bits;
    EXPECT_EQ(style->FontStyle, c.FontStyle) << std::hex << c.Bits;
    EXPECT_EQ(style->FontName, "Arial");
    EXPECT_EQ(style->PrimaryFont, "arial.ttf");
  }
}

// Multiline style flags: the file's 1 and 2, 32 and 64, 512 and 1024 stand
// for each other's DXF bits.
TEST(DwgTables, MultilineStyleFlagsAreExchanged) {
  struct TCase {
    std::int32_t File, Model;
  };
  for (const TCase c : {TCase{1, 2}, TCase{2, 1}, TCase{32, 64}, TCase{64, 32}, TCase{1024, 512}, TCase{16, 16}}) {
    const std::vector<TObjectFixture> objects = {
        {0x40, Object(73, 0x40, [&](TBitWriter& w) {
           w.TV("TWO"), w.TV("");
           w.BS(c.File);
           w.BS(256);  // fill colour
           w.BD(1.5707963267948966), w.BD(1.5707963267948966);
           w.RC(1);
           w.BD(0.5), w.BS(1), w.BS(32767);
         }, [](TBitWriter& w) { w.H(0, 4), w.H(0, 3); })},
    };
    const TDrawing d = Build(objects);
    auto* style = dynamic_cast<TsgMLineStyle*>(ObjectWithHandle(d.Conv->Sections(msMLineStyles), 0x40));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->Flags(), c.Model) << c.File;
    ASSERT_EQ(style->Elements.size(), 1u);
    EXPECT_EQ(style->Elements[0].LineTypeName, "BYLAYER");
    EXPECT_DOUBLE_EQ(style->StartAngle, 90);
  }
}

// A dictionary owned by a layer (its extension dictionary) is placed in the
// objects section; a sort-entities table always goes to "SORTENTS".
TEST(DwgTables, DictionaryOfALayerAndSortTablesArePlacedInObjects) {
  const std::vector<TObjectFixture> objects = {
      {0x40, Object(51, 0x40, [](TBitWriter& w) {
         Entry(w, "WALLS");
         w.BS(16 | (29 << 5));  // plotted, line weight by layer
         w.BS(3);               // colour
       }, [](TBitWriter& w) { EntryHandles(w), w.H(0, 5), w.H(0, 5); })},
      {0x41, Object(42, 0x41, [](TBitWriter& w) {
         w.BL(0), w.BS(1), w.RC(0);
       }, [](TBitWriter& w) { w.H(0x40, 4), w.H(0, 3); })},
      {0x42, Object(500, 0x42, [](TBitWriter& w) {
         w.BL(2);
         w.H(0x90, 0), w.H(0x80, 0);  // sort handles
       }, [](TBitWriter& w) {
         w.H(0x41, 4), w.H(0, 3);
         w.H(0x1F, 4);                // block owner: model space
         w.H(0x50, 0), w.H(0x51, 0);  // entities
       })},
  };
  const TDrawing d = Build(objects, {{500, "SORTENTSTABLE"}});
  TsgDXFGroup* objectsSection = d.Conv->Sections(msObjects);
  EXPECT_NE(ObjectWithHandle(objectsSection, 0x41), nullptr);
  TsgDXFEntity* sortents = d.Conv->SortEntsDictionary();
  ASSERT_NE(sortents, nullptr);
  auto* table = dynamic_cast<TsgDXFSortEntsTable*>(ObjectWithHandle(sortents, 0x42));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->PairCount(), 2u);
  EXPECT_EQ(table->EntityHandles[0], 0x50u);
  EXPECT_EQ(table->SortHandles[0], 0x90u);
  EXPECT_EQ(table->BlockRecordHandle, 0x1Fu);
  auto* layer = dynamic_cast<TsgDXFLayer*>(d.Conv->Sections(msLayers)->FindEntityByName("WALLS"));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetColorCAD().Value, 3);
}

// Two layouts whose block record is the paper-space record share its block.
TEST(DwgTables, TwoLayoutsShareThePaperSpaceBlock) {
  auto layout = [](std::uint64_t h, const std::string& name) {
    return TObjectFixture{h, Object(500, h, [name](TBitWriter& w) {
      w.TV("setup"), w.TV("printer");
      w.BS(0);
      for (int i = 0; i < 6; ++i) w.BD(0);
      w.TV("A4");
      w.BD(0), w.BD(0);
      w.BS(1), w.BS(0), w.BS(5);
      w.BD(0), w.BD(0), w.BD(0), w.BD(0);
      w.TV("");
      w.BD(1), w.BD(1);
      w.TV("");
      w.BS(16), w.BD(1), w.BD(0), w.BD(0);
      w.TV(name);
      w.BS(1), w.BS(0);
      w.Point3BD(0, 0, 0);
      w.RD(0), w.RD(0), w.RD(12), w.RD(9);
      w.Point3BD(0, 0, 0), w.Point3BD(1, 0, 0), w.Point3BD(0, 1, 0);
      w.BD(0), w.BS(0);
      w.Point3BD(0, 0, 0), w.Point3BD(0, 0, 0);
    }, [](TBitWriter& w) {
      w.H(0, 4), w.H(0, 3);
      w.H(0x1E, 5);  // the paper-space record
      w.H(0, 5), w.H(0, 5), w.H(0, 5);
    })};
  };
  const std::vector<TObjectFixture> objects = {
      layout(0x40, "Sheet A"),
      layout(0x41, "Sheet B"),
      {0x42, EntityObject({.Type = 19, .Handle = 0x42, .Mode = 1, .Data = [](TBitWriter& w) {
                             w.B(true), w.RD(0), w.BB(0), w.RD(0), w.BB(0), w.B(true), w.B(true);
                           }})},
  };
  const TDrawing d = Build(objects, {{500, "LAYOUT"}});
  TsgDXFBlock* paper = d.Conv->FindBlock("*PAPER_SPACE");
  ASSERT_NE(paper, nullptr);
  int sharing = 0;
  for (int i = 0; i < d.Conv->LayoutCount(); ++i) {
    TsgDXFLayout* l = d.Conv->Layouts(i);
    if (l->Handle() == 0x40 || l->Handle() == 0x41) {
      EXPECT_EQ(l->BlockIfAny(), paper) << l->GetName();
      ++sharing;
    }
  }
  EXPECT_EQ(sharing, 2);
  EXPECT_EQ(paper->Count(), 1);
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// Entities of a kind whose decoder is still to come are counted and reported
// per kind, in the words of the DXF reader.
TEST(DwgTables, EntitiesNotReadAreReportedPerKind) {
  std::vector<TObjectFixture> objects;
  for (std::uint64_t h = 0x40; h < 0x43; ++h)
    objects.push_back({h, EntityObject({.Type = 43, .Handle = h, .Data = [](TBitWriter& w) { w.BS(1); }})});
  const TDrawing d = Build(objects);
  EXPECT_NE(std::find(d.Conv->Warnings.begin(), d.Conv->Warnings.end(), "OLEFRAME entities are not read yet: 3"),
            d.Conv->Warnings.end());
}

}  // namespace
}  // namespace kestrane

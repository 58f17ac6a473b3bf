// The reader of DWG files before R13 on small files built byte by byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dwg/dwg_error.h"
#include "dwg/dwg_image.h"
#include "dwg/legacy/legacy_drawing.h"
#include "legacy_fixtures.h"
#include "model/core/converter.h"
#include "model/entities/insert_entities.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/text_entities.h"
#include "model/entities/viewport.h"
#include "model/objects/dictionary.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

using legacy_test::Bytes;
using legacy_test::Entity;
using legacy_test::Head;
using legacy_test::LegacyFile;

// A file with layer "0" and nothing else.
LegacyFile R12File() {
  LegacyFile f;
  f.Layers.Records = {f.Layer("0", 7)};
  return f;
}

LegacyFile R10File() {
  LegacyFile f;
  f.VersionText = "AC1006";
  f.Version = acR10;
  f.Layers.Records = {f.Layer("0", 7)};
  return f;
}

struct Loaded {
  std::unique_ptr<TsgDWGImage> Image = std::make_unique<TsgDWGImage>();
  TsgDXFConverter& Conv() { return Image->Converter(); }
  TsgDXFBlock& Model() { return *Conv().ModelSpaceBlock(); }
  template <class T>
  T& ModelItem(int i) {
    auto* e = dynamic_cast<T*>(Model().Items(i));
    if (!e) throw std::runtime_error("model space item " + std::to_string(i) + " has another class");
    return *e;
  }
};

Loaded Load(const LegacyFile& f) {
  Loaded l;
  l.Image->LoadFromStream(f.Build());
  return l;
}

// The layout blocks the reader itself ends with, before the database drops
// empty paper spaces.
std::vector<std::string> LayoutBlockNames(const LegacyFile& f) {
  TsgDXFConverter conv(true);
  conv.SetLoading(true);
  const std::string data = f.Build();
  Tdwg12Reader reader(conv, data, f.Version);
  reader.ReadSections();
  reader.BuildDrawing();
  std::vector<std::string> names;
  for (TsgDXFBlock* b : reader.LayoutList()) names.emplace_back(b ? b->GetName() : "(none)");
  return names;
}

TEST(LegacyReader, LayoutBlocksFromTheBlockTable) {
  LegacyFile none = R12File();
  EXPECT_EQ(LayoutBlockNames(none), (std::vector<std::string>{"*[Model]", "*[Layout1]"}));

  // "$MODEL_SPACE" and "$PAPER_SPACE": a paper-space line (extra byte bit 4,
  // layout index 1) goes to *[Layout1], a plain one to *[Model].
  LegacyFile spaces = R12File();
  spaces.Blocks.Records = {spaces.BlockRecord(0, "$MODEL_SPACE", 0x40000000u | 0xFFFFFF),
                           spaces.BlockRecord(0, "$PAPER_SPACE", 0x40000000u | 0xFFFFFF)};
  spaces.EntitiesRegion = Entity(1, 0x40, Head().RC(4).RS(1).P3(1, 2, 3).P3(4, 5, 6)) +
                          Entity(1, 0, Head().P3(0, 0, 0).P3(1, 1, 1));
  EXPECT_EQ(LayoutBlockNames(spaces), (std::vector<std::string>{"*[Model]", "*[Layout1]"}));
  Loaded l = Load(spaces);
  ASSERT_GE(l.Conv().LayoutCount(), 2);
  TsgDXFBlock* paper = l.Conv().Layouts(1)->Block();
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(paper->GetName(), "*[Layout1]");
  ASSERT_EQ(paper->Count(), 1);
  EXPECT_EQ(static_cast<TsgDXFLine*>(paper->Items(0))->Point1.Z, 6);
  EXPECT_EQ(l.Model().GetName(), "*[Model]");
  EXPECT_EQ(l.Model().Count(), 1);
}

// A layout index beyond the layouts puts the entity in model space, with a warning.
TEST(LegacyReader, LayoutIndexOutsideTheListGoesToModelSpace) {
  LegacyFile f = R12File();
  f.EntitiesRegion = Entity(1, 0x40, Head().RC(4).RS(7).P3(1, 2, 3).P3(4, 5, 6));
  Loaded l = Load(f);
  EXPECT_EQ(l.Model().Count(), 1);
  ASSERT_EQ(l.Image->Warnings().size(), 1u);
  EXPECT_NE(l.Image->Warnings()[0].find("layout index 7"), std::string::npos) << l.Image->Warnings()[0];
}

TEST(LegacyReader, TableRecords) {
  LegacyFile f = R12File();
  f.Blocks.Records = {f.BlockRecord(0, "A", 0), f.BlockRecord(0, "B", 0), f.BlockRecord(0, "C", 0),
                      f.BlockRecord(0, "D", 0), f.BlockRecord(0, "E", 0),
                      f.BlockRecord(1, "*X", 0x3FFFFFFF), f.BlockRecord(0x80, "ANY", 0x3FFFFFFF)};
  std::vector<double> fifteen;
  for (int i = 1; i <= 15; ++i) fifteen.push_back(i % 2 ? i : -i);
  f.LineTypes.Records = {f.LineType("CONTINUOUS", {}), f.LineType("DASHED", fifteen)};
  f.Layers.Records = {f.Layer("0", 7), f.Layer("OFF", -3, 1)};
  Loaded l = Load(f);
  TsgDXFConverter& conv = l.Conv();
  // The anonymous record read sixth takes the number 5; "*U" names take theirs.
  EXPECT_NE(conv.FindBlock("*X5"), nullptr);
  EXPECT_NE(conv.FindBlock("*U6"), nullptr);
  auto* layer = static_cast<TsgDXFLayer*>(conv.Table(msLayers)->FindEntityByName("OFF"));
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->IsOn());
  EXPECT_EQ(layer->GetColorCAD(), ColorFromIndex(3));
  ASSERT_NE(layer->LineType(), nullptr);
  EXPECT_EQ(layer->LineType()->GetName(), "DASHED");
  const auto& dashes = layer->LineType()->Lines().Elements();
  ASSERT_EQ(dashes.size(), 12u);
  EXPECT_EQ(dashes[11].Dash, -12);
}

// After R9 a LINE (and a POINT) without flags bit 4 stores 3D points; with it
// 2D points at the enclosing elevation. R9 lines are always 2D.
TEST(LegacyReader, LinePointsByVersionAndFlag) {
  struct Case {
    const char* name;
    LegacyFile file;
    std::string record;
    TFPoint want0, want1;
  };
  const LegacyFile r12 = R12File();
  LegacyFile r9 = R12File();
  r9.VersionText = "AC2.10";
  r9.Version = acR09;
  const Case cases[] = {
      {"R12 3D", r12, Entity(1, 0, Head().P3(1, 2, 3).P3(4, 5, 6)), {1, 2, 3}, {4, 5, 6}},
      {"R12 2D", r12, Entity(1, 4, Head().P2(1, 2).P2(4, 5)), {1, 2, 0}, {4, 5, 0}},
      {"R9 2D", r9, Entity(1, 0, Head().P2(1, 2).P2(4, 5)), {1, 2, 0}, {4, 5, 0}},
      {"R9 elevation", r9, Entity(1, 4, Head().RD(7).P2(1, 2).P2(4, 5)), {1, 2, 7}, {4, 5, 7}},
  };
  for (const Case& c : cases) {
    LegacyFile f = c.file;
    f.EntitiesRegion = c.record;
    Loaded l = Load(f);
    ASSERT_EQ(l.Model().Count(), 1) << c.name;
    const TsgDXFLine& line = l.ModelItem<TsgDXFLine>(0);
    EXPECT_EQ(line.Point, c.want0) << c.name;
    EXPECT_EQ(line.Point1, c.want1) << c.name;
  }
}

TEST(LegacyReader, PolylineElevationAndFaceRecords) {
  LegacyFile f = R12File();
  // A 2D polyline at elevation 5: its vertices take Z 5.
  f.EntitiesRegion = Entity(19, 4, Head().RD(5)) + Entity(20, 0, Head().P2(1, 2)) +
                     Entity(20, 0, Head(0x08).P2(3, 4).RC(0)) + legacy_test::SeqEnd() +
                     // A polyface: a face record (flags 128) with option bit 0x100 has four indices.
                     Entity(19, 0, Head(0x01).RC(64)) + Entity(20, 0, Head(0x08).P3(0, 0, 0).RC(192)) +
                     Entity(20, 0, Head(0x128).RC(128).RS(1).RS(2).RS(-3).RS(4)) +
                     legacy_test::SeqEnd();
  Loaded l = Load(f);
  ASSERT_EQ(l.Model().Count(), 2);
  const auto& pl = l.ModelItem<TsgDXFPolyline>(0);
  ASSERT_EQ(pl.Count(), 2);
  EXPECT_EQ(pl.Vertex(0)->Point, (TFPoint{1, 2, 5}));
  EXPECT_EQ(pl.Vertex(1)->Point, (TFPoint{3, 4, 5}));
  const auto& face = *l.ModelItem<TsgDXFPolyline>(1).Vertex(1);
  EXPECT_EQ(face.Flags(), 128);
  EXPECT_EQ(face.FaceIndex(1), 1);
  EXPECT_EQ(face.FaceIndex(3), -3);
  EXPECT_EQ(face.FaceIndex(4), 4);
}

TEST(LegacyReader, InsertArraysAndBlocks) {
  LegacyFile f = R12File();
  f.Blocks.Records = {f.BlockRecord(0, "B", 0)};
  // The block holds a circle and an attribute definition (default "3",
  // prompt, tag "T"); the second insert has an attribute (value "V", tag "T").
  f.BlocksRegion = Entity(12, 0, Head().P2(1, 1)) + Entity(3, 0, Head().P2(0, 0).RD(2)) +
                   Entity(15, 0, Head().P2(0, 0).RD(1).Text("3").Text("PROMPT").Text("T").RC(0)) +
                   legacy_test::EndBlk();
  f.EntitiesRegion = Entity(14, 0, Head(0x30).RS(0).P2(10, 20).RS(3).RS(4)) +
                     Entity(14, 0x80, Head(0x05).RS(0).P2(1, 2).RD(2).RD(1.5707963267948966)) +
                     Entity(16, 0, Head().P2(0, 0).RD(1).Text("V").Text("T").RC(0)) +
                     legacy_test::SeqEnd();
  Loaded l = Load(f);
  ASSERT_EQ(l.Model().Count(), 2);
  auto* array = dynamic_cast<TsgCADMInsert*>(l.Model().Items(0));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->ColumnCount(), 3);
  EXPECT_EQ(array->RowCount(), 4);
  ASSERT_NE(array->Block(), nullptr);
  EXPECT_EQ(array->Block()->GetName(), "B");
  ASSERT_EQ(array->Block()->Count(), 2);
  const auto& def = static_cast<const TsgDXFAttdef&>(*array->Block()->Items(1));
  EXPECT_EQ(def.Value(), "3");
  EXPECT_EQ(def.Tag(), "T");
  EXPECT_EQ(array->Block()->BasePoint, (TFPoint{1, 1, 0}));
  const auto& plain = l.ModelItem<TsgDXFInsert>(1);
  EXPECT_EQ(dynamic_cast<const TsgCADMInsert*>(&plain), nullptr);
  EXPECT_EQ(plain.PScale, (TFPoint{2, 1, 1}));
  EXPECT_NEAR(plain.Angle(), 90, 1e-4);
  ASSERT_EQ(plain.Count(), 1);
  const auto& att = static_cast<const TsgDXFAttrib&>(*plain.Items(0));
  EXPECT_EQ(att.Value(), "V");
  EXPECT_EQ(att.Tag(), "T");
}

// The next record starts at start plus length, whatever the fields read; a
// text longer than 256 bytes is kept whole and the fields after it follow it.
TEST(LegacyReader, RecordLengthAndLongTexts) {
  LegacyFile f = R12File();
  const std::string longText(300, 'x');
  f.EntitiesRegion = Entity(1, 0, Head().P3(1, 1, 1).P3(2, 2, 2).Zeros(20)) +
                     Entity(7, 0, Head(0x01).P2(0, 0).RD(2.5).Text(longText).RD(3.141592653589793));
  Loaded l = Load(f);
  ASSERT_EQ(l.Model().Count(), 2);
  EXPECT_EQ(l.ModelItem<TsgDXFLine>(0).Point1, (TFPoint{2, 2, 2}));
  const auto& text = l.ModelItem<TsgDXFText>(1);
  EXPECT_EQ(text.Text(), longText);
  EXPECT_NEAR(text.Rotation, 180, 1e-9);
}

TEST(LegacyReader, R10FileReadsViewportTable) {
  LegacyFile f = R10File();
  Bytes vp;
  vp.Zeros(32).P3(1, 2, 3).P3(0, 0, 0).RD(0).RD(50).P2(7, 8).RD(1.5).Zeros(26).RC(1000 % 256).Zeros(69);
  f.VPorts.Records = {legacy_test::TableRecord(0, "*ACTIVE", vp, false)};
  f.EntitiesRegion = Entity(1, 4, Head().P2(1, 2).P2(3, 4));
  Loaded l = Load(f);
  auto* active = static_cast<TsgDXFVport*>(l.Conv().Table(msViewPorts)->FindEntityByName("*ACTIVE"));
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->ViewTarget, (TFPoint{1, 2, 3}));
  EXPECT_EQ(active->ViewDirection(), (TFPoint{0, 0, 1}));
  EXPECT_EQ(active->ViewHeight, 50);
  EXPECT_EQ(active->ViewCenterPoint, (TFPoint{7, 8, 0}));
  EXPECT_EQ(l.ModelItem<TsgDXFLine>(0).Point1, (TFPoint{3, 4, 0}));
}

// Framing faults end the load with an error naming the record's offset.
TEST(LegacyReader, BrokenFramingIsAnError) {
  struct Case {
    const char* name;
    std::function<void(LegacyFile&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"length shorter than header", [](LegacyFile& f) { f.EntitiesRegion = Entity(1, 0, Head(), 5); },
       "is shorter than its header"},
      {"length past region", [](LegacyFile& f) { f.EntitiesRegion = Entity(1, 0, Head(), 200); },
       "reaches past the region's end"},
      {"fields past record", [](LegacyFile& f) { f.EntitiesRegion = Entity(1, 0, Head().P2(1, 1)); },
       "passes the record's end"},
      {"missing SEQEND",
       [](LegacyFile& f) { f.EntitiesRegion = Entity(19, 0, Head()) + Entity(20, 0, Head().P2(0, 0)); },
       "no SEQEND"},
      {"missing ENDBLK",
       [](LegacyFile& f) {
         f.Blocks.Records = {f.BlockRecord(0, "B", 0)};
         f.BlocksRegion = Entity(12, 0, Head().P2(0, 0)) + Entity(3, 0, Head().P2(0, 0).RD(1));
       },
       "no ENDBLK"},
      {"nesting",
       [](LegacyFile& f) {
         for (int i = 0; i < 12; ++i) f.EntitiesRegion += Entity(19, 0, Head());
       },
       "nest deeper than"},
      {"table past file",
       [](LegacyFile& f) { f.Layers.Records.assign(1, std::string(3, '\0')); f.Layers.RecordSize = 3; },
       "layer table"},
  };
  for (const Case& c : cases) {
    LegacyFile f = R12File();
    c.change(f);
    std::string data = f.Build();
    if (std::string_view(c.name) == "table past file") data[0x38] = 100;  // count 100
    TsgDWGImage image;
    try {
      image.LoadFromStream(data);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// A block that inserts itself, directly or through another, loads with the
// reference skipped and a warning.
TEST(LegacyReader, BlocksInsertingThemselves) {
  LegacyFile f = R12File();
  f.Blocks.Records = {f.BlockRecord(0, "A", 0), f.BlockRecord(0, "B", 0)};
  const std::string a = Entity(12, 0, Head().P2(0, 0)) + Entity(14, 0, Head().RS(1).P2(0, 0)) +
                        legacy_test::EndBlk();
  f.Blocks.Records[1] = f.BlockRecord(0, "B", static_cast<std::uint32_t>(a.size()));
  f.BlocksRegion = a + Entity(12, 0, Head().P2(0, 0)) + Entity(14, 0, Head().RS(0).P2(0, 0)) +
                   legacy_test::EndBlk();
  f.EntitiesRegion = Entity(14, 0, Head().RS(0).P2(0, 0));
  Loaded l = Load(f);
  EXPECT_EQ(l.Model().Count(), 1);
  bool warned = false;
  for (const std::string& w : l.Image->Warnings()) warned |= w.find("refers to itself") != std::string::npos;
  EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// A paper-space viewport takes its view from its extended data: reals are
// twist, height, centre X and Y; points target and direction; the fifth
// integer a layout number, 1 in the first paper space standing for a new one.
TEST(LegacyReader, ViewportExtendedData) {
  LegacyFile f = R12File();
  Bytes x;
  x.RC(1).RC(4).Raw("ACAD").RC(0)       // application name
      .RC(70).RS(16)                        // integers 0 to 3
      .RC(40).RD(0).RC(40).RD(12).RC(40).RD(3).RC(40).RD(4)
      .RC(10).P3(1, 2, 3).RC(10).P3(0, 0, 1)
      .RC(70).RS(0).RC(70).RS(0).RC(70).RS(0)
      .RC(70).RS(1)                         // the layout number
      .RC(3).RD(0);                         // a frozen layer's handle
  Bytes body = Head();
  body.RC(2 | 4).RS(static_cast<int>(x.s.size())).Raw(x.s).RS(1);  // extra byte, data, layout 1
  body.P3(5, 5, 0).RD(10).RD(8).RS(2);
  f.EntitiesRegion = Entity(24, 0x40, body);
  EXPECT_EQ(LayoutBlockNames(f), (std::vector<std::string>{"*[Model]", "*[Layout1]", "*[Layout2]"}));
  Loaded l = Load(f);
  ASSERT_GE(l.Conv().LayoutCount(), 2);
  TsgDXFBlock* paper = l.Conv().Layouts(1)->Block();
  ASSERT_EQ(paper->Count(), 1);
  const auto& vp = static_cast<const TsgDXFViewport&>(*paper->Items(0));
  EXPECT_EQ(vp.PSpaceWidth, 10);
  EXPECT_EQ(vp.StatusField, 2);
  EXPECT_EQ(vp.MSpaceHeight, 12);
  EXPECT_EQ(vp.MSpaceCenter, (TFPoint{3, 4, 0}));
  EXPECT_EQ(vp.ViewTarget, (TFPoint{1, 2, 3}));
  EXPECT_EQ(vp.FrozenLayers.size(), 1u);
  // Data cut inside an item keep what was read, with a warning.
  Bytes cut = Head();
  cut.RC(2 | 4).RS(5).RC(40).RD(0).RS(1).P3(5, 5, 0).RD(10).RD(8).RS(2);
  // The size says 5 bytes: the RD of code 40 does not fit in them.
  f.EntitiesRegion = Entity(24, 0x40, cut);
  Loaded c = Load(f);
  ASSERT_FALSE(c.Image->Warnings().empty());
  EXPECT_NE(c.Image->Warnings()[0].find("extended data"), std::string::npos);
}

}  // namespace
}  // namespace kestrane

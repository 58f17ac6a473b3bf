// DWG objects decoded from files built in memory: entity fields by kind and version, common entity data, chains of children, failures of one object and broken framing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "dwg/dwg_image.h"
#include "dwg/dwg_reader.h"
#include "dwg/objects/object_database.h"
#include "dwg_object_fixtures.h"
#include "model/core/section.h"
#include "model/objects/dictionary.h"
#include "model/entities/circular_entities.h"
#include "model/entities/construction_lines.h"
#include "model/entities/dimension_entity.h"
#include "model/entities/insert_entities.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/text_entities.h"
#include "model/tables/block.h"

namespace kestrane {
namespace {

using testing::DwgFileWithObjects;
using testing::EntityObject;
using testing::TBitWriter;
using testing::TEntityFixture;
using testing::THeaderFixture;
using testing::TObjectFixture;

// A file decoded through the reader; the database keeps what was placed.
struct TDecoded {
  // The file's bytes, the converter and the reader sit behind unique_ptr so that their addresses
  // stay the same when a TDecoded is moved out of Decode. The reader is built from references to
  // the other two. Members are destroyed in reverse order, so the reader goes first, then the
  // converter, then the bytes; keep this order of declaration.
  std::unique_ptr<std::string> File;
  std::unique_ptr<TsgDXFConverter> Conv;
  std::unique_ptr<TdwgReader> Reader;
  // Not owned: it points at the database that BuildDrawing returns by reference, so use it just
  // while this struct, and the Reader in it, is alive.
  TdwgDataBase* Objects = nullptr;

  // The entity of a handle in a space block.
  TsgDXFEntity* Find(THandle h, bool paper = false) const {
    // Both spaces are looked up by block name. A missing block gives nullptr, the same as a
    // missing handle, so a test that expects nullptr cannot tell the two apart. An entity placed
    // in another block, such as a vertex inside its polyline, is not found here either.
    TsgDXFBlock* b = Conv->FindBlock(paper ? "*PAPER_SPACE" : "*MODEL_SPACE");
    for (int i = 0; b && i < b->Count(); ++i)
      if (b->Items(i)->Handle() == h) return b->Items(i);
    return nullptr;
  }
};

// Builds a file around the objects, then takes it through the reader in two steps: ReadSections
// first, as BuildDrawing works from the object map and classes read there, then BuildDrawing
// between the two SetLoading calls. The version goes both into the file's header and to the
// reader, and the two must agree. A broken object does not throw here: the failure stays in
// Objects, where tests read Failed, FirstErrorMessage and FailureDetail.
TDecoded Decode(const std::vector<TObjectFixture>& objects, TsgCADFileVersion version = acR2000,
                std::function<void(int, size_t, size_t)> progress = {}) {
  TDecoded d;
  THeaderFixture header;
  header.Version = version;
  d.File = std::make_unique<std::string>(DwgFileWithObjects(header, objects));
  d.Conv = std::make_unique<TsgDXFConverter>(true);
  d.Reader = std::make_unique<TdwgReader>(*d.Conv, *d.File, version);
  d.Reader->ReadSections();
  d.Conv->SetLoading(true);
  d.Objects = &d.Reader->BuildDrawing(std::move(progress));
  d.Conv->SetLoading(false);
  return d;
}

// The handle goes into the object map and into the object's own bytes from the same field, and the
// file takes the entity's version, so a fixture with Version acR14 is framed and read as R14
// throughout.
TDecoded DecodeOne(const TEntityFixture& e) { return Decode({{e.Handle, EntityObject(e)}}, e.Version); }

// Loads through TsgDWGImage, the whole path, where the failure of an object comes out as an
// exception, unlike Decode, which leaves it in the database. A load that ends well gives the
// marker "(loaded)", which callers compare with literally.
std::string LoadError(const std::string& file) {
  TsgDWGImage image;
  try {
    image.LoadFromStream(file);
  } catch (const std::exception& x) {
    return x.what();
  }
  return "(loaded)";
}

// Degrees in one radian. The file stores angles in radians, the entities hold degrees.
constexpr double kDeg = 180.0 / std::numbers::pi;

void ExpectPoint(const TFPoint& got, const TFPoint& want, const std::string& what) {
  EXPECT_DOUBLE_EQ(got.X, want.X) << what;
  EXPECT_DOUBLE_EQ(got.Y, want.Y) << what;
  EXPECT_DOUBLE_EQ(got.Z, want.Z) << what;
}

// ---- fields of the kinds, written as the format stores them

TEST(DwgObjects, EntityFieldsByKind) {
  // One case writes the fields of a kind bit by bit, in file order, and checks the decoded entity.
  // The check may cast statically because the type number in the fixture fixes the class that the
  // decoder makes; a case whose type and cast disagree would read the wrong object.
  struct TCase {
    const char* what;
    TEntityFixture entity;
    std::function<void(TsgDXFEntity&)> check;
  };
  const TCase kCases[] = {
      {"2000 line with z-is-zero: no z read, both ends at z 0",
       {.Type = 19, .Data = [](TBitWriter& w) {
          w.B(true), w.RD(1.5), w.BB(3), w.RD(4.0), w.RD(2.5), w.BB(0);  // x1, x2 as RD, y1, y2 unchanged
          w.B(true), w.B(true);  // thickness 0, extrusion (0, 0, 1)
        }},
       [](TsgDXFEntity& e) {
         auto& l = static_cast<TsgDXFLine&>(e);
         ExpectPoint(l.Point, {1.5, 2.5, 0}, "start");
         ExpectPoint(l.Point1, {4.0, 2.5, 0}, "end");
       }},
      {"R14 line: two 3BD",
       {.Type = 19, .Version = acR14, .Data = [](TBitWriter& w) {
          w.Point3BD(1, 2, 3), w.Point3BD(4, 5, 6), w.BD(0.5), w.Point3BD(0, 0, 1);
        }},
       [](TsgDXFEntity& e) {
         auto& l = static_cast<TsgDXFLine&>(e);
         ExpectPoint(l.Point1, {4, 5, 6}, "end");
         EXPECT_EQ(l.Thickness, 0.5);
       }},
      {"arc angles in degrees",
       {.Type = 17, .Data = [](TBitWriter& w) {
          // After centre and radius come two single bits, for thickness and extrusion at their
          // defaults, then the angles in radians: pi / 2 must come out as 90 and pi as 180.
          w.Point3BD(1, 1, 0), w.BD(2.0), w.B(true), w.B(true), w.BD(std::numbers::pi / 2), w.BD(std::numbers::pi);
        }},
       [](TsgDXFEntity& e) {
         auto& a = static_cast<TsgDXFArc&>(e);
         EXPECT_DOUBLE_EQ(a.Radius(), 2.0);
         EXPECT_DOUBLE_EQ(a.StartAngle, 90.0);
         EXPECT_DOUBLE_EQ(a.EndAngle, 180.0);
       }},
      {"2000 text with data flags 0xFF: insertion point, height and text only",
       {.Type = 1, .Data = [](TBitWriter& w) {
          // A set bit in the first byte means that a field is left out. With 0xFF the elevation,
          // alignment point, angles, width factor and the three trailing shorts are all absent, so
          // the decoder has to supply defaults: z 0, width factor 1, rotation 0. The text style is
          // a handle, null here, and is written by Handles because handles follow the data.
          w.RC(0xFF), w.RD(3.0), w.RD(4.0), w.B(true), w.B(true), w.RD(2.5), w.TV("Hi");
        }, .Handles = [](TBitWriter& w) { w.H(0, 5); }},
       [](TsgDXFEntity& e) {
         auto& t = static_cast<TsgDXFText&>(e);
         ExpectPoint(t.Point, {3, 4, 0}, "insertion");
         ExpectPoint(t.Point1, cnstFPointUnset, "alignment");  // none: default alignment
         EXPECT_EQ(t.Height, 2.5);
         EXPECT_EQ(t.Text(), "Hi");
         EXPECT_EQ(t.WidthFactor, 1.0);
         EXPECT_EQ(t.Rotation, 0.0);
       }},
      {"2000 text with every field",
       {.Type = 1, .Data = [](TBitWriter& w) {
          // With no flag set each field is present. The elevation 7 comes first and serves as z of
          // both points. The alignment point is stored against the insertion point (1, 2): code 0
          // keeps x at 1, code 3 is followed by a full double, 5, giving (1, 5, 7).
          w.RC(0x00), w.RD(7.0), w.RD(1.0), w.RD(2.0), w.BB(0), w.BB(3), w.RD(5.0);  // x2 unchanged... y2 new
          w.B(true), w.B(true), w.RD(0.25), w.RD(std::numbers::pi / 6), w.RD(1.0), w.RD(0.8), w.TV("Ab");
          w.BS(2), w.BS(1), w.BS(3);
        }, .Handles = [](TBitWriter& w) { w.H(0, 5); }},
       [](TsgDXFEntity& e) {
         auto& t = static_cast<TsgDXFText&>(e);
         ExpectPoint(t.Point, {1, 2, 7}, "insertion");
         ExpectPoint(t.Point1, {1, 5, 7}, "alignment");
         // 0.25 radians is about 14.32 degrees. The conversion may round differently from the
         // decoder's, hence a tolerance here and for the rotation, where pi / 6 should give 30.
         EXPECT_NEAR(t.ObliqueAngle(), 0.25 * kDeg, 1e-12);
         EXPECT_NEAR(t.Rotation, 30.0, 1e-12);
         EXPECT_EQ(t.WidthFactor, 0.8);
         EXPECT_EQ(t.GenerationFlags, 2);
         EXPECT_EQ(t.HAlign, 1);
         EXPECT_EQ(t.VAlign, 3);
       }},
      {"insert with scale code 2: (x, x, x)",
       {.Type = 7, .Data = [](TBitWriter& w) {
          // Code 2 is followed by one double that serves all three axes, so 3.0 gives (3, 3, 3).
          // The last bit says that no attributes follow; with it set, the insert would need
          // further handles.
          w.Point3BD(1, 2, 0), w.BB(2), w.RD(3.0), w.BD(0), w.Point3BD(0, 0, 1), w.B(false);
        }, .Handles = [](TBitWriter& w) { w.H(0, 5); }},
       [](TsgDXFEntity& e) { ExpectPoint(static_cast<TsgDXFInsert&>(e).PScale, {3, 3, 3}, "scale"); }},
      {"insert with scale code 1: (1, y, z)",
       {.Type = 7, .Data = [](TBitWriter& w) {
          // Code 1 fixes x at 1 and stores y and z as doubles with a default of 1: code 0 leaves y
          // at 1, code 3 brings the full value 2.0 for z. The result is (1, 1, 2).
          w.Point3BD(1, 2, 0), w.BB(1), w.BB(0), w.BB(3), w.RD(2.0), w.BD(0), w.Point3BD(0, 0, 1), w.B(false);
        }, .Handles = [](TBitWriter& w) { w.H(0, 5); }},
       [](TsgDXFEntity& e) { ExpectPoint(static_cast<TsgDXFInsert&>(e).PScale, {1, 1, 2}, "scale"); }},
      {"angular 3-point dimension: type 5 in the flags",
       {.Type = 23, .Data = [](TBitWriter& w) {
          // The two lines up to the measurement and the point after it are common to the three
          // dimension cases; the points of the kind follow. The flag byte 1 has its low bit set,
          // which keeps 128 out of the resulting flags.
          w.Point3BD(0, 0, 1), w.RD(1), w.RD(2), w.BD(0), w.RC(1), w.TV(""), w.BD(0), w.BD(0);
          w.Point3BD(1, 1, 1), w.BD(0), w.BS(5), w.BS(1), w.BD(1), w.BD(9), w.RD(0), w.RD(0);
          w.Point3BD(1, 0, 0), w.Point3BD(2, 0, 0), w.Point3BD(3, 0, 0), w.Point3BD(4, 0, 0);
        }, .Handles = [](TBitWriter& w) { w.H(0, 5), w.H(0, 5); }},
       [](TsgDXFEntity& e) {
         auto& d = static_cast<TsgDXFDimension&>(e);
         // The 5 is not stored in the flag byte, which holds 1: the decoder derives it from the
         // object type 23. Of the four points that follow the common fields, the first becomes
         // DefPoint and the last RadDefPoint.
         EXPECT_EQ(d.Flags(), 5);
         ExpectPoint(d.DefPoint, {1, 0, 0}, "10");
         ExpectPoint(d.RadDefPoint, {4, 0, 0}, "15");
       }},
      {"linear dimension keeps its rotation and text rotation; text position not default",
       {.Type = 21, .Data = [](TBitWriter& w) {
          // The flag byte is 0 here, and its clear low bit is what turns into 128 in Flags(); the
          // linear kind itself adds 0. The pi / 4 in the common fields is the text's rotation,
          // while the pi / 2 at the end of the kind's own fields is the dimension's, so the test
          // would notice the two being exchanged.
          w.Point3BD(0, 0, 1), w.RD(1), w.RD(2), w.BD(0), w.RC(0), w.TV("<>"), w.BD(std::numbers::pi / 4), w.BD(0);
          w.Point3BD(1, 1, 1), w.BD(0), w.BS(5), w.BS(1), w.BD(1), w.BD(9), w.RD(0), w.RD(0);
          w.Point3BD(1, 0, 0), w.Point3BD(2, 0, 0), w.Point3BD(3, 0, 0), w.BD(0), w.BD(std::numbers::pi / 2);
        }, .Handles = [](TBitWriter& w) { w.H(0, 5), w.H(0, 5); }},
       [](TsgDXFEntity& e) {
         auto& d = static_cast<TsgDXFDimension&>(e);
         EXPECT_EQ(d.Flags(), 128);
         EXPECT_DOUBLE_EQ(d.Angle(), 90.0);
         EXPECT_DOUBLE_EQ(d.TextRotation, 45.0);
         EXPECT_EQ(d.TextOverride, "<>");
         ExpectPoint(d.LinDefPoint1, {1, 0, 0}, "13");
       }},
      {"diameter dimension: the point of group 15 comes first",
       {.Type = 26, .Data = [](TBitWriter& w) {
          w.Point3BD(0, 0, 1), w.RD(1), w.RD(2), w.BD(0), w.RC(1), w.TV(""), w.BD(0), w.BD(0);
          w.Point3BD(1, 1, 1), w.BD(0), w.BS(5), w.BS(1), w.BD(1), w.BD(9), w.RD(0), w.RD(0);
          // The x values are the group codes the points should land in: 15 is read first and goes
          // to RadDefPoint, 10 second and goes to DefPoint. Reading them in the order of the
          // angular case would exchange them.
          w.Point3BD(15, 0, 0), w.Point3BD(10, 0, 0), w.BD(0);
        }, .Handles = [](TBitWriter& w) { w.H(0, 5), w.H(0, 5); }},
       [](TsgDXFEntity& e) {
         auto& d = static_cast<TsgDXFDimension&>(e);
         EXPECT_EQ(d.Flags(), 3);
         ExpectPoint(d.DefPoint, {10, 0, 0}, "10");
         ExpectPoint(d.RadDefPoint, {15, 0, 0}, "15");
       }},
      {"2000 ray and its direction",
       {.Type = 40, .Data = [](TBitWriter& w) { w.Point3BD(1, 2, 3), w.Point3BD(0, 1, 0); }},
       [](TsgDXFEntity& e) {
         ExpectPoint(static_cast<TsgDXFRay&>(e).Point, {1, 2, 3}, "base");
         ExpectPoint(static_cast<TsgDXFRay&>(e).Direction(), {0, 1, 0}, "direction");
       }},
      {"xline",
       {.Type = 41, .Data = [](TBitWriter& w) { w.Point3BD(0, 0, 0), w.Point3BD(1, 0, 0); }},
       [](TsgDXFEntity& e) { EXPECT_EQ(e.EntityKind(), ekXline); }},
      {"mesh with M density 6 and N density 0",
       {.Type = 30, .Data = [](TBitWriter& w) {
          // The counts are M 3 and N 4, the densities M 6 and N 0. A density other than zero
          // replaces the count and a zero one leaves it, so the mesh is 6 by 4. Bit 1 of the first
          // short closes it.
          w.BS(1), w.BS(0), w.BS(3), w.BS(4), w.BS(6), w.BS(0);
        }, .Handles = [](TBitWriter& w) { w.H(0, 4), w.H(0, 4), w.H(0, 3); }},
       [](TsgDXFEntity& e) {
         auto& p = static_cast<TsgDXFPolyline&>(e);
         EXPECT_EQ(p.MeshM, 6);
         EXPECT_EQ(p.MeshN, 4);
         EXPECT_TRUE(p.Closed());
       }},
      {"lightweight polyline with 3 points and 5 bulges",
       {.Type = 77, .Data = [](TBitWriter& w) {
          // 0x10 says that a bulge count is present, 0x200 that the polyline is closed. The first
          // point is two raw doubles; each later coordinate is stored against the point before.
          // The second point is a new x of 1 with y unchanged at 0, the third is new in both, (2,
          // 2).
          w.BS(0x10 | 0x200), w.BL(3), w.BL(5);
          w.RD(0), w.RD(0), w.BB(3), w.RD(1), w.BB(0), w.BB(3), w.RD(2), w.BB(3), w.RD(2);
          // Five bulges for three points: the first three belong to vertices and the two 9.0 are
          // surplus. The decoder still has to read past them, or the fields would end before the
          // data size and the mismatch check below would count it.
          for (double b : {0.5, 0.25, 0.125, 9.0, 9.0}) w.BD(b);
        }},
       [](TsgDXFEntity& e) {
         auto& p = static_cast<TsgDXFLWPolyline&>(e);
         ASSERT_EQ(p.Count(), 3);
         EXPECT_TRUE(p.Closed());
         EXPECT_EQ(p.Vertex(2)->Bulge(), 0.125);
         ExpectPoint(p.Vertex(1)->Point, {1, 0, 0}, "second");
         ExpectPoint(p.Vertex(2)->Point, {2, 2, 0}, "third");
       }},
  };
  for (const TCase& c : kCases) {
    const TDecoded d = DecodeOne(c.entity);
    EXPECT_FALSE(d.Objects->Failed()) << c.what << ": " << d.Objects->FailureDetail();
    // The values alone do not prove the decoder right: one that reads a field too many or too few
    // at the end could still pass the checks. The mismatch counter, indexed by kind, compares the
    // place where the fields end with the data size the object states.
    EXPECT_EQ(d.Objects->DataSizeMismatches()[c.entity.Type], 0u) << c.what;
    TsgDXFEntity* e = d.Find(c.entity.Handle);
    ASSERT_NE(e, nullptr) << c.what;
    c.check(*e);
  }
}

// ---- common data

TEST(DwgObjects, EntityModesPlaceInTheSpaces) {
  TEntityFixture model{.Handle = 0x40, .Mode = 2, .Data = [](TBitWriter& w) { w.Point3BD(0, 0, 0), w.BD(1), w.B(1), w.B(1); }};
  // The fixture defaults to type 19, but the fields above are those of a circle: centre, radius
  // and two default bits. The type has to be set before the copy below, so that both entities take
  // it.
  model.Type = 18;
  TEntityFixture paper = model;
  paper.Handle = 0x41;
  paper.Mode = 1;
  const TDecoded d = Decode({{0x40, EntityObject(model)}, {0x41, EntityObject(paper)}});
  EXPECT_NE(d.Find(0x40, false), nullptr);
  EXPECT_NE(d.Find(0x41, true), nullptr);
  // The entity of paper space must not turn up in model space too. Together with the two checks
  // above, this pins the mode bits to one block each.
  EXPECT_EQ(d.Find(0x41, false), nullptr);
  // Until the file's layouts are read, the spaces are those of the layouts
  // "Model" and "Layout1".
  ASSERT_EQ(d.Conv->LayoutCount(), 2);
  EXPECT_EQ(d.Conv->Layouts(0)->BlockIfAny(), d.Conv->FindBlock("*MODEL_SPACE"));
  EXPECT_EQ(d.Conv->Layouts(1)->GetName(), "Layout1");
  EXPECT_EQ(d.Conv->Layouts(1)->BlockIfAny(), d.Conv->FindBlock("*PAPER_SPACE"));
}

TEST(DwgObjects, LineWeightIndexes) {
  // The file holds an index, not a width. Index 8 must give 0.30 mm and 23 the widest tested,
  // 2.11, while 29, 30 and 31 are no widths and come out as -1, -2 and -3.
  const std::pair<unsigned, double> kCases[] = {{23, 2.11}, {29, -1}, {30, -2}, {31, -3}, {8, 0.30}};
  for (const auto& [index, mm] : kCases) {
    TEntityFixture e{.Type = 27, .LineWeight = index, .Data = [](TBitWriter& w) {
                       w.Point3BD(0, 0, 0), w.B(true), w.B(true), w.BD(0);
                     }};
    const TDecoded d = DecodeOne(e);
    ASSERT_NE(d.Find(e.Handle), nullptr) << index;
    EXPECT_NEAR(d.Find(e.Handle)->LineWeight(), mm, 1e-12) << index;
  }
}

// Extended data of the application ACAD with a group 1071 gives a line its
// true colour; the colour index of the entity stays beside it. Other
// applications' data is stepped over.
TEST(DwgObjects, TrueColorOfAcadExtendedData) {
  // An item is a byte with the group code less 1000, then its value: 71 stands for 1071 with four
  // bytes, 70 for 1070 with two. The 1070 after the colour checks that the items are stepped
  // through by their own lengths.
  TBitWriter x;
  x.RC(71), x.RL(0x00112233);  // 1071
  x.RC(70), x.RS(5);           // 1070
  // A second 1071, with white, for the application OTHER. In the line it comes before the ACAD
  // block, so a decoder that took the first 1071 it met would give 0xFFFFFF instead of 0x112233.
  TBitWriter other;
  other.RC(71), other.RL(0x00FFFFFF);
  auto line = [&](std::uint64_t app) {
    return TEntityFixture{.Type = 19, .Color = 3,
                          .XData = {{0x13, other.Text()}, {app, x.Text()}},
                          .Data = [](TBitWriter& w) { w.B(true), w.RD(0), w.BB(0), w.RD(0), w.BB(0), w.B(1), w.B(1); }};
  };
  // Extended data names its application by handle, so the APPID records must be in the file for
  // 0x12 to resolve to "ACAD". The name decides, not the handle value.
  const TDecoded d = Decode({{0x12, testing::AppIdObject(0x12, "ACAD")},
                             {0x13, testing::AppIdObject(0x13, "OTHER")},
                             {0x40, EntityObject(line(0x12))}});
  ASSERT_NE(d.Find(0x40), nullptr);
  const TsgColorCAD c = d.Find(0x40)->GetColorCAD();
  EXPECT_EQ(c.Kind, TsgColorCAD::ckTrue);
  EXPECT_EQ(TrueColorToRGB(c), 0x112233u);
  EXPECT_EQ(c.Index, 3);

  TEntityFixture plain = line(0x13);
  // The same colour bytes as before, now under OTHER. With no ACAD data the line must keep its
  // plain colour index 3.
  plain.XData = {{0x13, x.Text()}};
  const TDecoded o = Decode({{0x13, testing::AppIdObject(0x13, "OTHER")}, {0x40, EntityObject(plain)}});
  ASSERT_NE(o.Find(0x40), nullptr);
  EXPECT_EQ(o.Find(0x40)->GetColorCAD(), ColorFromIndex(3));
}

// Vertices of an R2000 polyline follow their chain: with the no-links bit the
// next entity is the next handle, without it the handles the entity gives.
TEST(DwgObjects, PolylineVerticesFollowTheirChain) {
  // Builds a 2D vertex owned by 0x40. The end width is written just when the start width is not
  // negative, since a negative one is stored alone and covers both ends. The writer has to follow
  // this rule, or the bulge after it would be read from the wrong bits.
  auto vertex = [](std::uint64_t h, double x, double width, bool noLinks, std::uint64_t next) {
    return EntityObject({.Type = 10, .Handle = h, .Mode = 0, .Owner = 0x40, .NoLinks = noLinks, .Next = next,
                         .Data = [=](TBitWriter& w) {
                           w.RC(0), w.Point3BD(x, 0, 0), w.BD(width);
                           if (width >= 0) w.BD(1.0);
                           w.BD(0.5), w.BD(0);
                         }});
  };
  auto polyline = [](std::uint64_t first, std::uint64_t last) {
    // The 2.0 is the elevation, which the test expects back as Point.Z; the leading 1 closes the
    // polyline. The first and last vertex handles bound the walk along the chain, and the third
    // handle is that of the end of the sequence.
    return EntityObject({.Type = 15, .Handle = 0x40, .Data = [](TBitWriter& w) {
                           w.BS(1), w.BS(0), w.BD(0), w.BD(0), w.B(true), w.BD(2.0), w.B(true);
                         }, .Handles = [=](TBitWriter& w) { w.H(first, 4), w.H(last, 4), w.H(0x44, 3); }});
  };
  {
    // Both vertices have the no-links bit, so the walk steps from 0x41 to 0x42 by adding one to
    // the handle and stops there because 0x42 is the polyline's last.
    const TDecoded d = Decode({{0x40, polyline(0x41, 0x42)}, {0x41, vertex(0x41, 1, -2.5, true, 0)},
                               {0x42, vertex(0x42, 2, 3.0, true, 0)}});
    auto* p = static_cast<TsgDXFPolyline*>(d.Find(0x40));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Count(), 2);
    EXPECT_EQ(p->Vertex(0)->StartWidth(), 2.5);  // a negative start width stands for both
    EXPECT_EQ(p->Vertex(0)->EndWidth(), 2.5);
    EXPECT_EQ(p->Vertex(1)->StartWidth(), 3.0);
    EXPECT_EQ(p->Vertex(1)->EndWidth(), 1.0);
    EXPECT_EQ(p->Point.Z, 2.0);
    EXPECT_TRUE(p->Closed());
  }
  {
    // Linked out of handle order: 0x41 → 0x43 → 0x42.
    const TDecoded d = Decode({{0x40, polyline(0x41, 0x42)}, {0x41, vertex(0x41, 1, 0, false, 0x43)},
                               {0x42, vertex(0x42, 3, 0, false, 0)}, {0x43, vertex(0x43, 2, 0, false, 0x42)}});
    auto* p = static_cast<TsgDXFPolyline*>(d.Find(0x40));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Count(), 3);
    // The x values 1, 2, 3 follow the links. Taking the vertices in handle order would give 1, 3,
    // 2.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p->Vertex(i)->Point.X, i + 1.0);
  }
}

// Progress: stage 0, one report per object of the map (also those not
// decoded, and each once though reached twice), stage 2.
TEST(DwgObjects, ProgressCountsEveryObjectOnce) {
  std::string stages;
  size_t last = 0, total = 0;
  // First and last vertex are both 0x41, a chain of one. The vertex is reached through this
  // polyline and again through the object map, which is the case where a careless count would
  // report it twice.
  auto polyline = EntityObject({.Type = 16, .Handle = 0x40, .Data = [](TBitWriter& w) { w.RC(0), w.RC(1); },
                                .Handles = [](TBitWriter& w) { w.H(0x41, 4), w.H(0x41, 4), w.H(0x42, 3); }});
  auto vertex = EntityObject({.Type = 11, .Handle = 0x41, .Mode = 0, .Owner = 0x40, .Data = [](TBitWriter& w) {
                                w.RC(32), w.Point3BD(1, 2, 3);
                              }});
  TBitWriter seqend;
  // Just a type, a data size of 0 and a handle: the record closes the vertex chain and does not
  // become a drawing entity. It still has to be counted as one object of the map.
  seqend.BS(6), seqend.RL(0), seqend.H(0x42);
  const TDecoded d = Decode({{0x40, polyline}, {0x41, vertex}, {0x42, testing::ObjectBytes(seqend.Text())}}, acR2000,
                            [&](int stage, size_t done, size_t all) {
                              stages += static_cast<char>('0' + stage);
                              last = done, total = all;
                            });
  // One report of stage 0, three of stage 1 for the three objects of the map, one of stage 2. The
  // digits are joined in the order of the calls, so the comparison checks order and number at
  // once.
  EXPECT_EQ(stages, "01112");
  EXPECT_EQ(last, 3u);
  EXPECT_EQ(total, 3u);
  auto* p = static_cast<TsgDXFPolyline*>(d.Find(0x40));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Count(), 1);
  EXPECT_TRUE(p->Is3DPolyline());
  EXPECT_TRUE(p->Closed());
  ExpectPoint(p->Vertex(0)->Point, {1, 2, 3}, "vertex");
}

// ---- failures

TEST(DwgObjects, ProxyObjectsAreNotDecoded) {
  TBitWriter w;
  // The file has no classes, so nothing maps type 499 to a kind that could be decoded. Such an
  // object counts as visited but makes no entity and is no failure.
  w.BS(499), w.RL(0), w.H(0x40), w.BS(0), w.BL(0);
  const TDecoded d = Decode({{0x40, testing::ObjectBytes(w.Text())}});
  EXPECT_FALSE(d.Objects->Failed());
  EXPECT_EQ(d.Objects->Visited(), 1u);
  EXPECT_EQ(d.Objects->DecodedByKind()[83], 0u);
}

// A failure in one object: the objects before it are placed, the others are
// not decoded, and the load fails with the class and handle of the first.
TEST(DwgObjects, FirstFailureEndsTheLoad) {
  const TEntityFixture good{.Type = 27, .Handle = 0x2E, .Data = [](TBitWriter& w) {
                              w.Point3BD(0, 0, 0), w.B(true), w.B(true), w.BD(0);
                            }};
  TEntityFixture cut = good;
  cut.Handle = 0x2F;
  // The code 0 promises a full 64-bit double, but 16 bits are written. Reading the first
  // coordinate therefore runs out of the object and raises the error this test needs.
  cut.Data = [](TBitWriter& w) { w.BB(0), w.Bits(0x1234, 16); };  // a BD cut in its RD
  cut.DataBitsChange = 0;
  const std::vector<TObjectFixture> objects = {
      {0x2E, EntityObject(good)}, {0x2F, EntityObject(cut)}, {0x30, EntityObject({.Type = 27, .Handle = 0x30})}};
  const TDecoded d = Decode(objects);
  EXPECT_TRUE(d.Objects->Failed());
  EXPECT_EQ(d.Objects->FirstErrorMessage(), "EReadError: Entity handle = $2F.");
  EXPECT_NE(d.Find(0x2E), nullptr);
  // Two of three: 0x2E, which was placed, and 0x2F, which failed. Object 0x30 has no point fields
  // and would fail as well, but it is not reached, so the message names $2F.
  EXPECT_EQ(d.Objects->Visited(), 2u);

  THeaderFixture header;
  EXPECT_EQ(LoadError(DwgFileWithObjects(header, objects)), "EReadError: Entity handle = $2F.");
}

// Frames and counts that do not fit their object end the load with the
// object's failure; the detail is among the load's warnings.
TEST(DwgObjects, BrokenObjectsFailClearly) {
  const auto point = [](TBitWriter& w) { w.Point3BD(1, 2, 3), w.B(true), w.B(true), w.BD(0); };
  // The third value overrides the block's size: it claims 200 bytes where "abc" has 3.
  TEntityFixture xdataTooLong{.Type = 27, .Handle = 0x40, .XData = {{0x12, "abc", 200}}, .Data = point};
  // The stated data size grows by 4000 bits, 500 bytes. As the handles start where the data ends,
  // they would begin far behind this small object.
  TEntityFixture handlesOutside{.Type = 27, .Handle = 0x40, .Data = point, .DataBitsChange = 4000};
  // A million points are claimed with room for one. The count has to be checked against what is
  // left of the object before points are made for it, or a few damaged bits could ask for a huge
  // allocation.
  TEntityFixture lyingCount{.Type = 77, .Handle = 0x40, .Data = [](TBitWriter& w) {
                              w.BS(0), w.BL(1000000), w.RD(0), w.RD(0);
                            }};
  const TEntityFixture plain{.Type = 27, .Handle = 0x40, .Data = point};
  std::string graphics;  // 5000 bytes of graphics in an object of 30
  {
    TBitWriter w;
    // Written by hand because EntityObject sets the graphics bit to false. Here the bit is true,
    // and the size after it claims 5000 bytes while 20 follow.
    w.BS(27), w.RL(0), w.H(0x40), w.BS(0), w.B(true), w.RL(5000), w.Bytes(std::string(20, '\0'));
    graphics = testing::ObjectBytes(w.Text());
  }
  std::string sizeOutside = EntityObject(plain);
  // The object begins with its size in 15-bit words, low byte first, the top bit saying that
  // another word follows. FF 7F is the largest single word, 32767 bytes; FF FF would instead pull
  // the next two bytes into the size.
  sizeOutside[0] = '\xFF', sizeOutside[1] = '\x7F';

  struct TCase {
    const char* what;
    std::vector<TObjectFixture> objects;
    const char* detail;
  };
  const TCase kCases[] = {
      {"extended data past the object", {{0x40, EntityObject(xdataTooLong)}}, "extended data of 200 bytes"},
      {"handles past the object", {{0x40, EntityObject(handlesOutside)}}, "handles at byte"},
      {"a count the object cannot hold", {{0x40, EntityObject(lyingCount)}}, "a count of 1000000 points"},
      {"graphics past the object", {{0x40, graphics}}, "graphics of 5000 bytes"},
      {"a size past the file", {{0x40, sizeOutside}}, "passes the end of the file"},
      {"a location outside the file", {{0x40, EntityObject(plain), 1 << 30}}, "lies outside the file"},
  };
  for (const TCase& c : kCases) {
    // Each case runs twice: through Decode, to see which check caught it, and through the full
    // load, where the message is the same for every case and names just the handle.
    const TDecoded d = Decode(c.objects);
    EXPECT_TRUE(d.Objects->Failed()) << c.what;
    EXPECT_NE(d.Objects->FailureDetail().find(c.detail), std::string::npos) << c.what << ": "
                                                                             << d.Objects->FailureDetail();
    EXPECT_EQ(LoadError(DwgFileWithObjects(THeaderFixture{}, c.objects)), "EReadError: Entity handle = $40.")
        << c.what;
  }
}

// A negative extended-data size stops the extended data with a warning; the
// entity is read.
TEST(DwgObjects, NegativeExtendedDataSizeStopsIt) {
  const std::string withSize = [] {
    TBitWriter body;
    // EntityObject cannot build this, as it writes an application handle after a size and a
    // closing zero after the last block. Here the common data follows the -4 directly, so the
    // decoder must take neither.
    body.H(0x40), body.BS(-4);
    // What follows a negative size is read as the entity's common data.
    body.B(false), body.BB(2), body.BL(0), body.B(true), body.BS(256), body.BD(1), body.BB(0), body.BB(0), body.BS(0);
    body.RC(29), body.Point3BD(1, 2, 3), body.B(true), body.B(true), body.BD(0);
    TBitWriter all;
    all.BS(27);
    // The data size counts from the start of the object: the type, the 32 bits of the size itself
    // and the body. The handles are added afterwards and are not part of it.
    all.RL(static_cast<std::int64_t>(all.BitCount() + 32 + body.BitCount()));
    testing::AppendBits(all, body);
    all.H(0, 3), all.H(0, 5);
    return testing::ObjectBytes(all.Text());
  }();
  const TDecoded d = Decode({{0x40, withSize}});
  EXPECT_FALSE(d.Objects->Failed()) << d.Objects->FailureDetail();
  ASSERT_NE(d.Find(0x40), nullptr);
  ASSERT_FALSE(d.Conv->Warnings.empty());
  EXPECT_NE(d.Conv->Warnings.back().find("negative size"), std::string::npos);
}

// Owners are decoded when first asked for; a chain of owners deeper than any
// real drawing ends with the failure of the object past the limit.
TEST(DwgObjects, OwnerChainDeeperThanTheLimitFails) {
  std::vector<TObjectFixture> objects;
  // The 20 extra objects make sure that the chain still goes on at the limit, so the failure comes
  // from the depth and not from an owner that is not in the file.
  const int n = TdwgDataBase::kMaxDepth + 20;
  for (int i = 0; i < n; ++i) {
    const std::uint64_t h = 0x100 + static_cast<std::uint64_t>(i);
    // Mode 0 with owner h + 1: placing 0x100 asks for 0x101, that one for 0x102, and so on. The
    // map is visited from the lowest handle, so the whole chain nests inside the first object.
    objects.push_back({h, EntityObject({.Type = 27, .Handle = h, .Mode = 0, .Owner = h + 1, .Data = [](TBitWriter& w) {
                                          w.Point3BD(0, 0, 0), w.B(true), w.B(true), w.BD(0);
                                        }})});
  }
  const TDecoded d = Decode(objects);
  EXPECT_TRUE(d.Objects->Failed());
  EXPECT_NE(d.Objects->FailureDetail().find("nested deeper than"), std::string::npos) << d.Objects->FailureDetail();
  // 0x100 is at depth 0, so the object at depth kMaxDepth, the first one too deep, has the handle
  // 0x100 + kMaxDepth. The failure names that object and not the one where the chain began.
  EXPECT_EQ(d.Objects->FailedHandle(), 0x100u + TdwgDataBase::kMaxDepth);
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// Objects of 2007 and later put their texts in a string stream at the end of
// their data and their handles after it; 2010 gives the handle stream's size
// first. Frames that do not fit fail; a proxy of 2007 that names its class is
// decoded as that class.
TEST(DwgObjects, FramesOf2007And2010) {
  TdwgClassTable classes;
  // Two entries are needed for a proxy: the class name leads to number 500, and number 500 to the
  // kind. The results below show that kind as 77.
  classes.SetKind(500, dkLWPolyline);
  classes.AddName("AcDbPolyline", 500);
  const TdwgHeaderHandles handles;
  // Frames one object without a whole file: eight zero bytes, the object, eight more, and a map
  // with one entry at offset 8. Frame(0) takes the first map entry and reads no fields of the
  // kind, so the test sees framing errors alone. The outcome, kind or error text, comes back as a
  // string.
  auto frame = [&](const std::string& object, TsgCADFileVersion version) {
    const std::string file = std::string(8, '\0') + object + std::string(8, '\0');
    TdwgObjectMap map;
    map.Add(0x40, 8);
    TsgDXFConverter conv;
    TdwgDataBase db(conv, std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()), version, map,
                    classes, handles);
    try {
      return "kind " + std::to_string(db.Frame(0).Kind);
    } catch (const EReadError& e) {
      return std::string(e.what());
    }
  };
  // A 2007 object: type, data size, a string stream of two texts, its size
  // and the flag that says it is there.
  auto object2007 = [](int type, std::int64_t sizeChange, std::int32_t streamSizeChange) {
    // Each text is a length in characters followed by one 16-bit unit per character. The class
    // name has to be the second text, since that is where the proxy cases below find it.
    TBitWriter ss;
    for (const std::string text : {"x", "AcDbPolyline"}) {
      ss.BS(static_cast<std::int32_t>(text.size()));
      for (char c : text) ss.RS(c);
    }
    TBitWriter head;
    head.BS(type);
    // The size covers the type, its own 32 bits, the string stream, the stream's 16-bit length and
    // the flag. The flag is thus the last bit of the data, and a reader finds the stream by going
    // backwards from the end. The two change parameters falsify one size each and leave the bits
    // in place.
    const std::int64_t bits = static_cast<std::int64_t>(head.BitCount() + 32 + ss.BitCount() + 16 + 1);
    TBitWriter w;
    w.BS(type);
    w.RL(bits + sizeChange);
    testing::AppendBits(w, ss);
    w.RS(static_cast<std::int32_t>(ss.BitCount()) + streamSizeChange);
    w.B(true);
    return testing::ObjectBytes(w.Text());
  };
  // Types 498 and 499 are both resolved through the class name in the string stream. Type 19 below
  // carries the same two texts and must stay 19, because a built-in type does not look at them.
  EXPECT_EQ(frame(object2007(498, 0, 0), acR2007), "kind 77");
  EXPECT_EQ(frame(object2007(499, 0, 0), acR2007), "kind 77");
  EXPECT_EQ(frame(object2007(19, 0, 0), acR2007), "kind 19");
  EXPECT_NE(frame(object2007(19, 4000, 0), acR2007).find("a data size of"), std::string::npos);
  EXPECT_NE(frame(object2007(19, 0, 2000), acR2007).find("a string stream larger than its data"), std::string::npos);

  // 2010: the handle stream's size in bits as an unsigned modular char, then
  // the type; the object's size counts the bytes behind that size.
  auto object2010 = [](std::uint8_t handleBits) {
    TBitWriter w;
    w.BB(0), w.RC(19);  // OT: type 19
    w.Bytes(std::string(6, '\0'));
    // With the six zero bytes before it this makes 59 bits, padded to 8 bytes. Counting 8 handle
    // bits back from the end leaves 56 bits of data, the last of them zero, which says that there
    // is no string stream.
    w.B(false);
    std::string object = testing::ObjectBytes(w.Text());
    // Inserted after ObjectBytes has set the size, so the size does not count this byte. A modular
    // char holds seven bits per byte, so a value below 128 such as 8 or 120 fits in one. The
    // object has 64 bits, which is why a handle stream of 120 cannot fit.
    object.insert(object.begin() + 2, static_cast<char>(handleBits));  // behind the two-byte size
    return object;
  };
  EXPECT_EQ(frame(object2010(8), acR2010), "kind 19");
  EXPECT_NE(frame(object2010(120), acR2010).find("a handle stream of 120 bits"), std::string::npos);
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// Every byte of the objects of a built file set to 0 and to 0xFF: each load
// ends with the drawing read as far as it goes or with the error of the
// first broken object, never with anything else.
TEST(DwgObjects, DamagedObjectsEndWithAReaderError) {
  const auto point = [](TBitWriter& w) { w.Point3BD(1, 2, 3), w.B(true), w.B(true), w.BD(0); };
  // A mix that takes damage through different paths: a vertex chain, a point, a polyline with
  // counts, a text with a length and an application record. The blob keeps this order, while the
  // object map is sorted by handle, so 0x12 lies last in the file but is first in the map.
  std::vector<TObjectFixture> objects = {
      {0x40, EntityObject({.Type = 16, .Handle = 0x40, .Data = [](TBitWriter& w) { w.RC(0), w.RC(1); },
                           .Handles = [](TBitWriter& w) { w.H(0x41, 4), w.H(0x42, 4), w.H(0x43, 3); }})},
      {0x41, EntityObject({.Type = 11, .Handle = 0x41, .Mode = 0, .Owner = 0x40, .Data = [](TBitWriter& w) {
                             w.RC(32), w.Point3BD(1, 2, 3);
                           }})},
      {0x42, EntityObject({.Type = 11, .Handle = 0x42, .Mode = 0, .Owner = 0x40, .Data = [](TBitWriter& w) {
                             w.RC(32), w.Point3BD(4, 5, 6);
                           }})},
      {0x44, EntityObject({.Type = 27, .Handle = 0x44, .Data = point})},
      {0x45, EntityObject({.Type = 77, .Handle = 0x45, .Data = [](TBitWriter& w) {
                             w.BS(0x10), w.BL(2), w.BL(2), w.RD(0), w.RD(0), w.BB(3), w.RD(1), w.BB(0), w.BD(0.5), w.BD(1);
                           }})},
      {0x46, EntityObject({.Type = 1, .Handle = 0x46, .Data = [](TBitWriter& w) {
                             w.RC(0xFF), w.RD(3.0), w.RD(4.0), w.B(true), w.B(true), w.RD(2.5), w.TV("Text");
                           }, .Handles = [](TBitWriter& w) { w.H(0x12, 5); }})},
      {0x12, testing::AppIdObject(0x12, "ACAD")},
  };
  const THeaderFixture header;
  const std::string good = DwgFileWithObjects(header, objects);
  ASSERT_EQ(LoadError(good), "(loaded)");
  // Repeats the sum by which DwgFileWithObjects places the objects: fixed start, five section
  // records of nine bytes, 18 bytes, then the header and class sections. If the layout there
  // changes, this must change with it, or the loop damages other sections, whose errors need not
  // name an entity handle.
  const size_t blobStart = 25 + 9 * 5 + 18 + testing::HeaderSection(header).size() + testing::ClassesSection({}).size();
  size_t blobSize = 0;
  for (const TObjectFixture& o : objects) blobSize += o.Bytes.size();
  int failed = 0;
  // The range includes each object's size and its two closing bytes as well as its fields, so
  // framing is damaged as well as content. Every byte costs two full loads, so objects added above
  // make the test slower.
  for (size_t i = blobStart; i < blobStart + blobSize; ++i) {
    for (const char b : {'\x00', '\xFF'}) {
      std::string bad = good;
      bad[i] = b;
      const std::string error = LoadError(bad);
      if (error == "(loaded)") continue;
      ++failed;
      // rfind with position 0 matches just at the start of the text, so this is a prefix test; the
      // handle after the $ depends on which object broke.
      EXPECT_EQ(error.rfind("EReadError: Entity handle = $", 0), 0u) << "byte " << i << ": " << error;
    }
  }
  // Without this the test would also pass if the damage missed the objects and every file loaded.
  EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// The fields of the edge cases as a file stores them, bit for bit, after
// the common entity data; `handles` null handles of the kind follow.
TEST(DwgObjects, EdgeCasesFromTheirBytes) {
  struct TCase {
    const char* what;
    int type;
    std::string_view bytes;
    // How many bits belong to the fields. It need not be a multiple of 8: 199 is 24 bytes and 7
    // bits, and the rest of the last byte is padding that must not be written, or the data size
    // would no longer match.
    unsigned bits;
    int handles;
    std::function<void(TsgDXFEntity&)> check;
  };
  const TCase kCases[] = {
      {"line, z-is-zero: B 1, RD 1.5, DD new 4.0, RD 2.5, DD unchanged, BT 0, BE (0, 0, 1)", 19,
       "\x80\x00\x00\x00\x00\x00\x7C\x1F\xE0\x00\x00\x00\x00\x00\x02\x08\x00\x00\x00\x00\x00\x00\x00\x88\x06", 199, 0,
       [](TsgDXFEntity& e) {
         ExpectPoint(static_cast<TsgDXFLine&>(e).Point, {1.5, 2.5, 0}, "start");
         ExpectPoint(static_cast<TsgDXFLine&>(e).Point1, {4.0, 2.5, 0}, "end");
       }},
      {"text, data flags 0xFF: insertion (3, 4), height 2.5, \"Hi\"", 1,
       "\xFF\x00\x00\x00\x00\x00\x00\x08\x40\x00\x00\x00\x00\x00\x00\x10\x40\xC0\x00\x00\x00\x00\x00\x01\x10\x10\x24\x86\x90",
       228, 1,
       [](TsgDXFEntity& e) {
         auto& t = static_cast<TsgDXFText&>(e);
         ExpectPoint(t.Point1, cnstFPointUnset, "alignment");
         EXPECT_EQ(t.Height, 2.5);
         EXPECT_EQ(t.Text(), "Hi");
       }},
      {"insert, scale code 2 and RD 3.0", 7,
       "\x40\x00\x00\x00\x00\x00\x00\x04\x0A\x00\x00\x00\x00\x00\x00\x08\x40\xA9\x00", 145, 1,
       [](TsgDXFEntity& e) { ExpectPoint(static_cast<TsgDXFInsert&>(e).PScale, {3, 3, 3}, "scale"); }},
      {"2D vertex, start width -2.5: no end width read", 10,
       "\x00\x40\x00\x00\x00\x00\x00\x00\x04\x08\x00\x00\x00\x00\x00\x00\x04\xC0\x00\x00\x00\x00\x00\x00\x38\x0F\xE0", 212,
       0,
       [](TsgDXFEntity& e) {
         auto& v = static_cast<TsgDXFVertex&>(e);
         EXPECT_EQ(v.StartWidth(), 2.5);
         EXPECT_EQ(v.EndWidth(), 2.5);
         EXPECT_EQ(v.Bulge(), 0.5);
       }},
      {"mesh, M density 6 and N density 0", 30, "\x40\x64\x0D\x04\x41\xA0", 44, 3,
       [](TsgDXFEntity& e) {
         EXPECT_EQ(static_cast<TsgDXFPolyline&>(e).MeshM, 6);
         EXPECT_EQ(static_cast<TsgDXFPolyline&>(e).MeshN, 4);
       }},
      {"LWPOLYLINE, 3 points and 5 bulges", 77,
       "\x44\x10\x34\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\xF0\x3F"
       "\x30\x00\x00\x00\x00\x00\x00\x04\x0C\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\xE0\x3F\x00\x00\x00"
       "\x00\x00\x00\x34\x0F\xC0\x00\x00\x00\x00\x00\x0C\x03\xF0\x00\x00\x00\x00\x00\x00\x89\x00\x00\x00\x00\x00\x00\x00"
       "\x22\x40",
       688, 0,
       [](TsgDXFEntity& e) {
         auto& p = static_cast<TsgDXFLWPolyline&>(e);
         ASSERT_EQ(p.Count(), 3);
         EXPECT_EQ(p.Vertex(0)->Bulge(), 0.5);
         EXPECT_EQ(p.Vertex(2)->Bulge(), 0.125);
         ExpectPoint(p.Vertex(2)->Point, {2, 2, 0}, "third");
       }},
  };
  for (const TCase& c : kCases) {
    // A vertex needs an owner; here it is placed in model space.
    const TEntityFixture e{.Type = c.type, .Data = [&](TBitWriter& w) {
                             // Bits go in singly, highest bit of a byte first, because the common
                             // data before them does not end on a byte boundary and whole bytes
                             // could not simply be copied.
                             for (unsigned i = 0; i < c.bits; ++i)
                               w.Bits((static_cast<std::uint8_t>(c.bytes[i / 8]) >> (7 - i % 8)) & 1, 1);
                           }, .Handles = [&](TBitWriter& w) {
                             for (int i = 0; i < c.handles; ++i) w.H(0, 5);
                           }};
    const TDecoded d = DecodeOne(e);
    EXPECT_FALSE(d.Objects->Failed()) << c.what << ": " << d.Objects->FailureDetail();
    EXPECT_EQ(d.Objects->DataSizeMismatches()[c.type], 0u) << c.what;
    TsgDXFEntity* item = d.Find(e.Handle);
    ASSERT_NE(item, nullptr) << c.what;
    c.check(*item);
  }
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// A polyline owned by its own vertex is refused by it and freed with the
// vertex placed in it; an entity owned by that vertex then finds no owner.
TEST(DwgObjects, ItemsFreedWithTheirOwnerAreNotFoundAgain) {
  // 0x40 and 0x41 name each other as owner, and 0x42 hangs on 0x41. None of them can reach a space
  // block, yet the load has to end without a failure and visit all three.
  const std::vector<TObjectFixture> objects = {
      {0x40, EntityObject({.Type = 16, .Handle = 0x40, .Mode = 0, .Owner = 0x41,
                           .Data = [](TBitWriter& w) { w.RC(0), w.RC(0); },
                           .Handles = [](TBitWriter& w) { w.H(0x41, 4), w.H(0x41, 4), w.H(0, 3); }})},
      {0x41, EntityObject({.Type = 11, .Handle = 0x41, .Mode = 0, .Owner = 0x40, .Data = [](TBitWriter& w) {
                             w.RC(32), w.Point3BD(1, 2, 3);
                           }})},
      {0x42, EntityObject({.Type = 11, .Handle = 0x42, .Mode = 0, .Owner = 0x41, .Data = [](TBitWriter& w) {
                             w.RC(32), w.Point3BD(4, 5, 6);
                           }})},
  };
  const TDecoded d = Decode(objects);
  EXPECT_FALSE(d.Objects->Failed());
  EXPECT_EQ(d.Objects->Visited(), 3u);
  // The lookup by handle must forget an item when its owner frees it. A pointer left behind would
  // be handed out here, and also to 0x42 when it asks for its owner.
  EXPECT_EQ(d.Objects->ObjectByHandle(0x40), nullptr);
  EXPECT_EQ(d.Objects->ObjectByHandle(0x41), nullptr);
  EXPECT_EQ(d.Objects->ObjectByHandle(0x42), nullptr);
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// From 2004 on a polyline counts its vertices and lists their handles; they
// are placed in list order. The colour is an ENC flags word, here with a true
// colour. (The objects are decoded as 2004 objects from a file read as 2000.)
TEST(DwgObjects, ChildListAndTrueColorOf2004) {
  // The version is set on the fixture too, because it changes the common data: from 2004 on, no
  // handle is written for a missing extended dictionary. Vertices built as 2000 would have one
  // handle too many.
  auto vertex = [](std::uint64_t h, double x) {
    return EntityObject({.Type = 11, .Handle = h, .Version = acR2004, .Mode = 0, .Owner = 0x40,
                         .Data = [=](TBitWriter& w) { w.RC(32), w.Point3BD(x, 0, 0); }});
  };
  const std::vector<TObjectFixture> objects = {
      {0x40, EntityObject({.Type = 16, .Handle = 0x40, .Version = acR2004, .Color = 5, .TrueColor = 0x102030,
                           .Data = [](TBitWriter& w) { w.RC(0), w.RC(0), w.BL(2); },
                           .Handles = [](TBitWriter& w) { w.H(0x42, 4), w.H(0x41, 4), w.H(0x43, 3); }})},
      {0x41, vertex(0x41, 1)},
      {0x42, vertex(0x42, 2)},
  };
  // The container is a 2000 file, which the fixtures can build. The reader is used just for its
  // sections, and the objects go to a second database over the same bytes that is told acR2004.
  const std::string file = DwgFileWithObjects(THeaderFixture{}, objects);
  TsgDXFConverter conv(true);
  TdwgReader reader(conv, file, acR2000);
  reader.ReadSections();
  TdwgObjectMap map = reader.ObjectMap();
  TdwgDataBase db(conv, std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()), acR2004, map,
                  reader.Classes(), reader.Handles());
  conv.SetLoading(true);
  db.BuildDrawing();
  conv.SetLoading(false);
  EXPECT_FALSE(db.Failed()) << db.FailureDetail();
  // Both counters are unsigned, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(db.DataSizeMismatches()[16] + db.DataSizeMismatches()[11], 0u);
  auto* p = static_cast<TsgDXFPolyline*>(db.ObjectByHandle(0x40));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Count(), 2);
  // The handles were listed as 0x42, 0x41, so x 2 comes before x 1. Sorting by handle, or stepping
  // from one handle to the next as in 2000, would turn them round.
  EXPECT_EQ(p->Vertex(0)->Point.X, 2.0);
  EXPECT_EQ(p->Vertex(1)->Point.X, 1.0);
  EXPECT_EQ(TrueColorToRGB(p->GetColorCAD()), 0x102030u);
}

}  // namespace
}  // namespace kestrane

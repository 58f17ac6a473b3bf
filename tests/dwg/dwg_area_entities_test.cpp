// DWG entities of structured and embedded data decoded from bytes built in memory: hatches and multi-polygons, leaders, tolerances, viewports, wipe-outs and images, OLE frames, ACIS entities, proxies and tables.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <utility>

#include "dwg/class_table.h"
#include "dwg/dwg_reader.h"
#include "dwg/objects/entity_decoders.h"
#include "dwg/objects/object_database.h"
#include "dwg_object_fixtures.h"
#include "model/core/group.h"
#include "model/core/section.h"
#include "model/entities/acis_entities.h"
#include "model/entities/hatch.h"
#include "model/entities/leader_entity.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/ole_frame.h"
#include "model/entities/proxy_entity.h"
#include "model/entities/raster_entities.h"
#include "model/entities/viewport.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

using testing::AppendBits;
using testing::EntityObject;
using testing::TBitWriter;
using testing::TEntityFixture;
using testing::TObjectFixture;

constexpr double kPi = std::numbers::pi;
constexpr std::uint64_t kAcad = 0x12;  // handle of the ACAD application record

// The objects decoded straight from a memory image of their bytes, as the
// containers of every version give it to the object reader.
struct TDecoded {
  struct TState {
    std::string Image;
    TsgDXFConverter Conv{true};
    TdwgObjectMap Map;
    TdwgClassTable Classes;
    TdwgHeaderHandles Handles;
  };
  std::unique_ptr<TState> State;
  std::unique_ptr<TdwgDataBase> Objects;

  TsgDXFEntity* Find(THandle h, bool paper = false) const {
    TsgDXFBlock* b = Objects->SpaceBlock(paper);
    for (int i = 0; b && i < b->Count(); ++i)
      if (b->Items(i)->Handle() == h) return b->Items(i);
    return nullptr;
  }
  template <class T>
  T& Get(THandle h) const {
    auto* e = dynamic_cast<T*>(Find(h));
    if (!e) throw std::runtime_error("no entity of the expected class for handle " + std::to_string(h));
    return *e;
  }
};

// Classes are given as their number and kind.
TDecoded Decode(const std::vector<TObjectFixture>& objects, TsgCADFileVersion version = acR2000,
                const std::vector<std::pair<int, TdwgKind>>& classes = {}) {
  TDecoded d;
  d.State = std::make_unique<TDecoded::TState>();
  TDecoded::TState& s = *d.State;
  for (const TObjectFixture& o : objects) {
    s.Map.Add(o.Handle, static_cast<std::int64_t>(s.Image.size()));
    s.Image += o.Bytes;
  }
  s.Map.Sort();
  for (const auto& [number, kind] : classes) s.Classes.SetKind(number, kind);
  s.Conv.HeadVarStruct.ACADVer = version;
  d.Objects = std::make_unique<TdwgDataBase>(
      s.Conv, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.Image.data()), s.Image.size()),
      version, s.Map, s.Classes, s.Handles);
  s.Conv.SetLoading(true);
  d.Objects->BuildDrawing();
  s.Conv.SetLoading(false);
  return d;
}

// An APPID record named ACAD, with every field of a table entry.
std::string AcadAppId(TsgCADFileVersion version) {
  TBitWriter w;
  w.BS(67);
  if (version >= acR2000) w.RL(0);
  w.H(kAcad), w.BS(0);
  if (version < acR2000) w.RL(0);
  w.BL(0);
  w.TV("ACAD"), w.B(false), w.BS(0), w.B(false), w.RC(0);
  w.H(0, 4), w.H(0, 3), w.H(0, 5);
  return testing::ObjectBytes(w.Text());
}

// One entity (with the ACAD application record for its extended data).
TDecoded DecodeOne(const TEntityFixture& e, const std::vector<std::pair<int, TdwgKind>>& classes = {}) {
  std::vector<TObjectFixture> objects{{e.Handle, EntityObject(e)}};
  if (!e.XData.empty()) objects.push_back({kAcad, AcadAppId(e.Version)});
  return Decode(objects, e.Version, classes);
}

// Decodes and checks that the entity was read without failure and to the
// end of its data.
TDecoded DecodeClean(const TEntityFixture& e, const std::vector<std::pair<int, TdwgKind>>& classes = {}) {
  TDecoded d = DecodeOne(e, classes);
  EXPECT_FALSE(d.Objects->Failed()) << std::hex << d.Objects->FailedHandle() << ": " << d.Objects->FailureDetail();
  EXPECT_EQ(d.Objects->DataSizeMismatches()[static_cast<size_t>(e.Type < 500 ? e.Type : 0)], 0u)
      << "type " << e.Type << " read elsewhere than to the end of its data";
  return d;
}

void ExpectPoint(const TFPoint& got, const TFPoint& want, const std::string& what) {
  EXPECT_DOUBLE_EQ(got.X, want.X) << what;
  EXPECT_DOUBLE_EQ(got.Y, want.Y) << what;
  EXPECT_DOUBLE_EQ(got.Z, want.Z) << what;
}

// ---- extended data items as DWG files store them (2000)

struct TXData {
  TBitWriter W;
  TXData& Brace(bool open) { return W.RC(2), W.RC(open ? 0 : 1), *this; }
  TXData& Int(std::int16_t v) { return W.RC(70), W.RS(v), *this; }
  TXData& Real(double v) { return W.RC(40), W.RD(v), *this; }
  TXData& Text(const std::string& s) {
    W.RC(0), W.RS(static_cast<std::int32_t>(s.size())), W.RC(30);
    for (char c : s) W.RC(static_cast<std::uint8_t>(c));
    return *this;
  }
  TXData& Handle(int code, std::uint64_t h) {
    W.RC(static_cast<std::uint8_t>(code - 1000));
    for (int i = 7; i >= 0; --i) W.RC(static_cast<std::uint8_t>(h >> (8 * i)));
    return *this;
  }
  TXData& Point(double x, double y, double z) { return W.RC(10), W.RD(x), W.RD(y), W.RD(z), *this; }
  std::string Bytes() const { return W.Text(); }
};

// ---- HATCH and MPOLYGON

// The fields of a hatch up to the fill flag (2000: no gradient).
void HatchHead(TBitWriter& w, const std::string& pattern, bool solid) {
  w.BD(1.5);                 // elevation
  w.Point3BD(0, 0, 1);       // extrusion
  w.TV(pattern);
  w.B(solid);
  w.B(false);                // associative
}

TEST(DwgAreaEntities, SolidFillHatchIsACurvePolygon) {
  const TDecoded d = DecodeClean({.Type = 78, .Color = 3, .Data = [](TBitWriter& w) {
    HatchHead(w, "SOLID", true);
    w.BL(1);                  // paths
    w.BL(2 | 1);              // polyline, external
    w.B(true), w.B(true);     // bulges, closed
    w.BL(3);
    w.RD(0), w.RD(0), w.BD(0.5);
    w.RD(4), w.RD(0), w.BD(0);
    w.RD(4), w.RD(3), w.BD(0);
    w.BL(0);                  // source handles
    w.BS(0), w.BS(1);         // style, pattern type
    w.BL(0);                  // seeds
  }});
  TsgDXFEntity* e = d.Find(0x40);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->EntityKind(), ekCurvePolygon);
  EXPECT_EQ(dynamic_cast<TsgCADHatch*>(e), nullptr) << "no pattern";
  auto& c = static_cast<TsgCADCurvePolygon&>(*e);
  EXPECT_TRUE(c.SolidFill);
  EXPECT_EQ(c.GetColorCAD(), ColorFromIndex(3));
  EXPECT_EQ(c.Elevation, 1.5);
  ASSERT_EQ(c.BoundaryData().Count(), 1);
  const Tsg2DBoundaryList& path = c.BoundaryData().Items(0);
  EXPECT_EQ(path.Flags, 3);
  ASSERT_EQ(path.Count(), 1);
  auto& pl = static_cast<const Tsg2DPolyline&>(*path.Items(0));
  EXPECT_TRUE(pl.Closed);
  ASSERT_EQ(pl.Points.size(), 3u);
  EXPECT_EQ(pl.Points[2].Y, 3);
  EXPECT_EQ(pl.Bulges, (std::vector<double>{0.5, 0, 0}));
  // The object map gives the polygon for the handle, not the hatch it replaced.
  EXPECT_EQ(d.Objects->ObjectByHandle(0x40), e);
}

// Edges of every type, a derived path (flag 4) whose pixel size follows the
// pattern, and the pattern lines: read to the end of the data.
TEST(DwgAreaEntities, PatternHatchWithEdgesAndPixelSize) {
  const TDecoded d = DecodeClean({.Type = 78, .Data = [](TBitWriter& w) {
    HatchHead(w, "ANSI31", false);
    w.BL(1);
    w.BL(4);                               // derived path of edges
    w.BL(5);
    w.RC(1), w.RD(0), w.RD(0), w.RD(10), w.RD(0);                                   // line
    w.RC(2), w.RD(5), w.RD(5), w.BD(2), w.BD(0), w.BD(kPi / 2), w.B(true);          // arc
    w.RC(3), w.RD(1), w.RD(1), w.RD(3), w.RD(0), w.BD(0.5), w.BD(0), w.BD(kPi), w.B(false);  // ellipse
    w.RC(4), w.BL(3), w.B(true), w.B(false), w.BL(2), w.BL(2);                       // rational spline
    w.BD(0.1), w.BD(0.7);                                                            // knots
    w.RD(0), w.RD(0), w.BD(1), w.RD(1), w.RD(1), w.BD(0.5);
    w.RC(9);                                                                         // unknown: nothing
    w.BL(0);
    w.BS(1), w.BS(1);
    w.BD(kPi / 4), w.BD(2), w.B(false);    // pattern angle, scale, double
    w.BS(1);
    w.BD(kPi / 4), w.BD(0), w.BD(0), w.BD(-0.1), w.BD(0.1), w.BS(2), w.BD(0.5), w.BD(-0.25);
    w.BD(0.75);                            // pixel size
    w.BL(1), w.RD(2), w.RD(2);             // one seed
  }});
  const auto& h = d.Get<TsgCADHatch>(0x40);
  ASSERT_EQ(h.BoundaryData().Count(), 1);
  const Tsg2DBoundaryList& path = h.BoundaryData().Items(0);
  ASSERT_EQ(path.Count(), 4);
  const auto& arc = static_cast<const Tsg2DArc&>(*path.Items(1));
  EXPECT_DOUBLE_EQ(arc.EndParam, 90);
  EXPECT_TRUE(arc.CounterClockWise);
  const auto& ellipse = static_cast<const Tsg2DEllipse&>(*path.Items(2));
  EXPECT_EQ(ellipse.Ratio, 0.5);
  EXPECT_DOUBLE_EQ(ellipse.EndParam, 180);
  EXPECT_FALSE(ellipse.CounterClockWise);
  const auto& spline = static_cast<const Tsg2DSpline&>(*path.Items(3));
  EXPECT_EQ(spline.Knots, (std::vector<double>{0.1, 0.7})) << "knots keep their double value";
  EXPECT_EQ(spline.Weights, (std::vector<double>{1, 0.5}));
  const TsgCADHatchPatternData& pd = h.PatternData();
  EXPECT_EQ(h.HatchName(), "ANSI31");
  EXPECT_DOUBLE_EQ(pd.PatternAngle, 45);
  EXPECT_EQ(pd.PatternScale, 2);
  ASSERT_EQ(pd.Pattren.size(), 1u);
  EXPECT_EQ(pd.Pattren[0].Lines, (std::vector<double>{0.5, -0.25}));
  EXPECT_EQ(pd.Pattren[0].Offset.Y, 0.1);
}

TEST(DwgAreaEntities, GradientOf2004AndMultiPolygon) {
  // 2004: the gradient comes first; a gradient with three colours keeps two.
  const TDecoded g = DecodeClean({.Type = 78, .Version = acR2004, .Data = [](TBitWriter& w) {
    w.BL(1), w.BL(0), w.BD(kPi / 2), w.BD(0), w.BL(0), w.BD(0);
    w.BL(3);
    for (int i = 0; i < 3; ++i) w.BD(i), w.BS(0), w.BL(0xC2000000 | (0x102030 * (i + 1))), w.RC(0);
    w.TV("LINEAR");
    HatchHead(w, "SOLID", true);
    w.BL(0), w.BS(0), w.BS(1), w.BL(0);
  }});
  const auto& c = g.Get<TsgCADCurvePolygon>(0x40);
  EXPECT_EQ(c.EntityKind(), ekCurvePolygon);
  EXPECT_EQ(c.GradientFlag, 1);
  EXPECT_EQ(c.GradientName, "LINEAR");
  EXPECT_DOUBLE_EQ(c.GradientAngle, 90);
  EXPECT_EQ(c.GradientUnshifted, 1);
  EXPECT_EQ(c.GradientColorCount(), 2);
  EXPECT_EQ(TrueColorToRGB(c.GradientColors[1]), 0x204060u);

  // MPOLYGON: class version first, paths of closed flag then bulges, its own
  // fill flag, then the fill colour and offset.
  const TDecoded m = DecodeClean({.Type = 87, .Data = [](TBitWriter& w) {
    w.BL(1);
    w.BD(0), w.Point3BD(0, 0, 1), w.TV("SOLID"), w.B(true);
    w.BL(1), w.B(true), w.B(false), w.BL(2), w.RD(0), w.RD(0), w.RD(1), w.RD(1);
    w.BS(0);
    w.BS(5);  // fill colour
    w.RD(0.5), w.RD(0.25);
    w.BL(0);
  }});
  const auto& mp = m.Get<TsgCADMPolygon>(0x40);
  EXPECT_TRUE(mp.SolidFill);
  EXPECT_EQ(mp.FillColor, ColorFromIndex(5));
  EXPECT_EQ(mp.Offset.X, 0.5);
  ASSERT_EQ(mp.BoundaryData().Count(), 1);
  EXPECT_EQ(mp.BoundaryData().Items(0).Flags, 7);
  EXPECT_TRUE(static_cast<const Tsg2DPolyline&>(*mp.BoundaryData().Items(0).Items(0)).Closed);
}

// ---- LEADER and TOLERANCE

// An R2000 leader of two points with the annotation type given.
TEntityFixture Leader(std::int32_t annotation, std::vector<testing::TXDataFixture> xdata = {}) {
  return {.Type = 45, .XData = std::move(xdata), .Data = [annotation](TBitWriter& w) {
            w.B(false), w.BS(annotation), w.BS(0);
            w.BL(2), w.Point3BD(0, 0, 0), w.Point3BD(4, 2, 0);
            w.Point3BD(0, 0, 0), w.Point3BD(0, 0, 1), w.Point3BD(1, 0, 0), w.Point3BD(0, 0, 0), w.Point3BD(0, 0, 0);
            w.BD(0), w.BD(3);            // box height, width
            w.B(true), w.B(false);       // hook line along x, no arrowhead
            w.BS(0), w.B(false), w.B(false);
          }, .Handles = [](TBitWriter& w) { w.H(0, 5), w.H(0, 5); }};
}

TEST(DwgAreaEntities, LeaderHookLineByAnnotationType) {
  const TDecoded none = DecodeClean(Leader(3));
  const auto& a = none.Get<TsgDXFLeader>(0x40);
  ASSERT_EQ(a.ControlPoints.size(), 2u) << "no annotation: no hook line";
  ExpectPoint(a.ControlPoints[1], {4, 2, 0}, "last vertex");
  EXPECT_EQ(a.Arrowhead, 0);
  ASSERT_NE(a.DimStyle(), nullptr);
  EXPECT_EQ(a.DimStyle()->GetName(), "STANDARD");

  const TDecoded text = DecodeClean(Leader(0));
  EXPECT_EQ(text.Get<TsgDXFLeader>(0x40).ControlPoints.size(), 2u) << "an annotation: the points as the file gives them";
}

// The arrow rules of the extended data: DIMBLK1 equal to DIMBLK2 gives the
// leader arrow; a DIMBLK name alone gives it too; the arrow size is set.
TEST(DwgAreaEntities, LeaderOverridesOfExtendedData) {
  struct TCase {
    const char* what;
    TXData x;
    std::uint8_t arrow;
  };
  TCase cases[] = {{"DIMBLK1 and DIMBLK2 both dots", {}, datDot},
                   {"DIMBLK open, DIMBLK1 and DIMBLK2 differ", {}, datOpen},
                   {"nothing given", {}, datNotSet}};
  cases[0].x.Text("DSTYLE").Brace(true).Int(6).Text("_DOT").Int(7).Text("_DOT").Int(41).Real(0.5).Brace(false);
  cases[1].x.Text("DSTYLE").Brace(true).Int(5).Text("_OPEN").Int(6).Text("_DOT").Int(7).Text("_SMALL").Brace(false);
  cases[2].x.Text("DSTYLE").Brace(true).Int(77).Int(1).Brace(false);
  for (const TCase& c : cases) {
    const TDecoded d = DecodeClean(Leader(3, {{kAcad, c.x.Bytes()}}));
    const auto& l = d.Get<TsgDXFLeader>(0x40);
    const TsgDXFDimensionProperties* p = l.PropertiesIfAny();
    ASSERT_NE(p, nullptr) << c.what;
    if (c.arrow == datNotSet) {
      EXPECT_EQ(p->Overrides() & (1u << TsgDXFDimensionStyle::asLdrBlk), 0u) << c.what;
    } else {
      EXPECT_EQ(p->DimArrowCode(TsgDXFDimensionStyle::asLdrBlk), c.arrow) << c.what;
    }
  }
  TXData size;
  size.Text("DSTYLE").Brace(true).Int(41).Real(0.5).Brace(false);
  const TDecoded d = DecodeClean(Leader(3, {{kAcad, size.Bytes()}}));
  EXPECT_EQ(d.Get<TsgDXFLeader>(0x40).PropertiesIfAny()->DimAsz(), 0.5);
}

TEST(DwgAreaEntities, ToleranceOfR14WithExtendedData) {
  const TDecoded d = DecodeClean({.Type = 46, .Version = acR14, .Data = [](TBitWriter& w) {
    w.BS(0), w.BD(0.25), w.BD(0.1);
    w.Point3BD(1, 2, 0), w.Point3BD(1, 0, 0), w.Point3BD(0, 0, 1);
    w.TV("{\\Fgdt;j}%%v0.1");
  }, .Handles = [](TBitWriter& w) { w.H(0, 5); }});
  const auto& t = d.Get<TsgDXFTolerance>(0x40);
  ExpectPoint(t.Point, {1, 2, 0}, "point");
  EXPECT_EQ(t.Height, 0.25);
  EXPECT_EQ(t.TextValue, "{\\Fgdt;j}%%v0.1");

  // R14 extended data strings carry a one-byte length.
  TBitWriter r14;
  r14.RC(2), r14.RC(0), r14.RC(70), r14.RS(176), r14.RC(70), r14.RS(2), r14.RC(70), r14.RS(40), r14.RC(40),
      r14.RD(2.0), r14.RC(2), r14.RC(1), r14.RC(70), r14.RS(140), r14.RC(40), r14.RD(9);
  TEntityFixture e{.Type = 46, .Version = acR14, .XData = {{kAcad, r14.Text()}}, .Data = [](TBitWriter& w) {
    w.BS(0), w.BD(0.25), w.BD(0.1), w.Point3BD(1, 2, 0), w.Point3BD(1, 0, 0), w.Point3BD(0, 0, 1), w.TV("x");
  }, .Handles = [](TBitWriter& w) { w.H(0, 5); }};
  const TDecoded o = DecodeClean(e);
  const auto& u = o.Get<TsgDXFTolerance>(0x40);
  EXPECT_EQ(u.TextColor, ColorFromIndex(2));
  EXPECT_EQ(u.Scale, 2.0);
  EXPECT_EQ(u.Height, 0.25) << "pairs after the closing brace are not read";
}

// ---- VIEWPORT

TEST(DwgAreaEntities, ViewportOfR14TakesItsViewFromExtendedData) {
  TBitWriter x;
  x.RC(0), x.RC(5), x.RS(30);
  for (char c : std::string("MVIEW")) x.RC(static_cast<std::uint8_t>(c));
  x.RC(2), x.RC(0);
  x.RC(10), x.RD(1), x.RD(2), x.RD(3);   // target
  x.RC(10), x.RD(0), x.RD(0), x.RD(1);   // direction
  const double reals[] = {kPi / 2, 50, 3, 4, 35, 1.5, -2.5};
  for (double r : reals) x.RC(40), x.RD(r);
  x.RC(3);
  for (int i = 7; i >= 0; --i) x.RC(i == 0 ? 0x2A : 0);  // a frozen layer
  x.RC(2), x.RC(1);
  const TDecoded d = DecodeClean({.Type = 34, .Version = acR14, .Mode = 1, .XData = {{kAcad, x.Text()}},
                                  .Data = [](TBitWriter& w) { w.Point3BD(5, 5, 0), w.BD(10), w.BD(8); },
                                  .Handles = [](TBitWriter& w) { w.H(0, 5); }});
  auto* v = dynamic_cast<TsgDXFViewport*>(d.Find(0x40, true));
  ASSERT_NE(v, nullptr);
  ExpectPoint(v->PSpaceCenter, {5, 5, 0}, "centre");
  EXPECT_EQ(v->PSpaceWidth, 10);
  EXPECT_DOUBLE_EQ(v->ViewTwistAngle, 90);
  EXPECT_EQ(v->MSpaceHeight, 50);
  ExpectPoint(v->MSpaceCenter, {3, 4, 0}, "view centre");
  EXPECT_EQ(v->FrontClipPlane, 1.5);
  EXPECT_EQ(v->BackClipPlane, -2.5);
  ExpectPoint(v->ViewTarget, {1, 2, 3}, "target");
  EXPECT_EQ(v->FrozenLayers, (std::vector<THandle>{0x2A}));
}

TEST(DwgAreaEntities, ViewportOf2000) {
  const TDecoded d = DecodeClean({.Type = 34, .Mode = 1, .Data = [](TBitWriter& w) {
    w.Point3BD(5, 5, 0), w.BD(10), w.BD(8);
    w.Point3BD(1, 1, 0), w.Point3BD(0, 0, 1), w.BD(kPi), w.BD(20), w.BD(50), w.BD(0.5), w.BD(-0.5), w.BD(0);
    w.RD(7), w.RD(8);
    w.RD(0), w.RD(0), w.RD(1), w.RD(1), w.RD(1), w.RD(1), w.BS(100);
    w.BL(2), w.BL(0x20000), w.TV("");
    w.RC(0), w.BB(0), w.Point3BD(0, 0, 0), w.Point3BD(1, 0, 0), w.Point3BD(0, 1, 0), w.BD(0), w.BS(0);
  }, .Handles = [](TBitWriter& w) {
    w.H(0x31, 5), w.H(0x32, 5), w.H(0, 5);        // frozen layers, clip boundary
    w.H(0, 5), w.H(0, 5), w.H(0, 5);
  }});
  auto* v = dynamic_cast<TsgDXFViewport*>(d.Find(0x40, true));
  ASSERT_NE(v, nullptr);
  EXPECT_DOUBLE_EQ(v->ViewTwistAngle, 180);
  EXPECT_EQ(v->MSpaceHeight, 20);
  ExpectPoint(v->MSpaceCenter, {7, 8, 0}, "view centre");
  EXPECT_EQ(v->BackClipPlane, -0.5);
  EXPECT_FALSE(v->IsOn());
  EXPECT_EQ(v->FrozenLayers, (std::vector<THandle>{0x31, 0x32}));
}

// ---- WIPEOUT and IMAGE

TEST(DwgAreaEntities, WipeoutAndTaggedImage) {
  const TDecoded w = DecodeClean({.Type = 85, .Data = [](TBitWriter& b) {
    b.BL(0), b.Point3BD(1, 2, 0), b.Point3BD(0.5, 0, 0), b.Point3BD(0, 0.5, 0), b.RD(100), b.RD(50);
    b.BS(7), b.B(true), b.RC(60), b.RC(40), b.RC(10);
    b.BS(2), b.BL(3), b.RD(0), b.RD(0), b.RD(100), b.RD(0), b.RD(50), b.RD(50);
  }});
  const auto& wo = w.Get<TsgCADWipeout>(0x40);
  ExpectPoint(wo.Point, {1, 2, 0}, "insertion");
  ExpectPoint(wo.Size, {100, 50, 0}, "size");
  EXPECT_EQ(wo.DisplayFlags, 7);
  EXPECT_TRUE(wo.ClippingOn);
  EXPECT_EQ(wo.ClipBoundaryType, 2);
  ASSERT_EQ(wo.ClipPoints.size(), 3u);
  EXPECT_EQ(wo.ClipPoints[2].X, 50);

  // An image whose class version is the number of the IMAGE class reads a
  // tagged stream, which ends when the vertices its count gives are read.
  const TDecoded im = DecodeOne({.Type = 500, .Data = [](TBitWriter& b) {
    b.BL(500);
    for (int i = 0; i < 103; ++i) b.B(false);
    b.BS(10), b.Point3BD(3, 4, 0);
    b.BS(13), b.Point3BD(640, 480, 0);
    b.BS(91), b.BL(2);
    b.BS(14), b.Point3BD(-0.5, -0.5, 0);
    b.BS(70), b.BS(15);
    b.BS(14), b.Point3BD(639.5, 479.5, 0);
    b.BS(70), b.BS(1);  // after the budget: not read
  }, .Handles = [](TBitWriter& b) { b.H(0, 5); }}, {{500, dkImage}});
  EXPECT_FALSE(im.Objects->Failed()) << im.Objects->FailureDetail();
  const auto& i = im.Get<TsgDXFImageEnt>(0x40);
  ExpectPoint(i.Point, {3, 4, 0}, "insertion");
  ExpectPoint(i.Size, {640, 480, 0}, "size");
  EXPECT_EQ(i.DisplayFlags, 15);
  ASSERT_EQ(i.ClipPoints.size(), 2u);
  EXPECT_EQ(i.ClipPoints[1].Y, 479.5);
}

// ---- OLE2FRAME

std::string OleHeader() {
  TBitWriter h;
  h.RC(0), h.RC(0);
  h.RD(1), h.RD(9), h.RD(0);
  h.RD(0), h.RD(0), h.RD(0);
  h.RD(6), h.RD(2), h.RD(0);
  h.RD(0), h.RD(0), h.RD(0);
  for (int i = 0; i < 22; ++i) h.RC(0);
  h.RC(0x5A);
  for (int i = 0; i < 7; ++i) h.RC(0);
  return h.Text();
}

TEntityFixture OleFrame(std::int32_t size, const std::string& bytes) {
  return {.Type = 74, .Data = [size, bytes](TBitWriter& w) {
            w.BS(2), w.BS(0), w.BL(size), w.Bytes(bytes), w.RC(0);
          }};
}

TEST(DwgAreaEntities, OleFrameKeepsItsBytes) {
  const TDecoded d = DecodeClean(OleFrame(131, OleHeader() + "\xD0\xCF\x11"));
  const auto& f = d.Get<TsgDXFOle2Frame>(0x40);
  ExpectPoint(f.Point, {1, 9, 0}, "upper left");
  ExpectPoint(f.Point1, {6, 2, 0}, "lower right");
  EXPECT_EQ(f.DescriptionByte, 0x5A);
  EXPECT_EQ(f.OleObjectType, 2);
  EXPECT_EQ(f.OleData, (std::vector<std::uint8_t>{0xD0, 0xCF, 0x11}));
}

// Sizes and counts the object cannot hold fail that object, with a reader error.
TEST(DwgAreaEntities, SizesBeyondTheObjectFailIt) {
  struct TCase {
    const char* what;
    TEntityFixture entity;
  };
  const TCase kCases[] = {
      {"OLE data of 100 bytes, shorter than its header", OleFrame(100, std::string(100, '\0'))},
      {"OLE data past the object", OleFrame(4000, OleHeader())},
      {"a million boundary paths", {.Type = 78, .Data = [](TBitWriter& w) {
         HatchHead(w, "X", false);
         w.BL(1000000);
       }}},
      {"a million leader points", {.Type = 45, .Data = [](TBitWriter& w) {
         w.B(false), w.BS(3), w.BS(0), w.BL(1000000);
       }}},
      {"a million pattern dashes", {.Type = 78, .Data = [](TBitWriter& w) {
         HatchHead(w, "X", false);
         w.BL(0), w.BS(0), w.BS(1), w.BD(0), w.BD(1), w.B(false), w.BS(1);
         w.BD(0), w.BD(0), w.BD(0), w.BD(0), w.BD(0), w.BS(30000);
       }}},
  };
  for (const TCase& c : kCases) {
    const TDecoded d = DecodeOne(c.entity);
    EXPECT_TRUE(d.Objects->Failed()) << c.what;
    EXPECT_EQ(d.Objects->FailedHandle(), 0x40u) << c.what;
    EXPECT_NE(d.Objects->FirstErrorMessage().find("EReadError"), std::string::npos) << c.what;
  }
}

// ---- REGION, 3DSOLID, BODY

// ACIS data after the fill bits and version field given.
TEntityFixture Acis(unsigned kind, std::uint8_t versionBits, const std::function<void(TBitWriter&)>& data) {
  return {.Type = 38, .Data = [=](TBitWriter& w) {
            w.BB(kind);
            w.RC(versionBits);
            w.BB(1);  // the version's last two bits
            data(w);
          }, .Handles = [](TBitWriter& w) { w.H(0, 5); }};
}

TEST(DwgAreaEntities, AcisTextBinaryAndVersion) {
  // Text blocks: tabs become blanks, carets gain a blank.
  const TDecoded t = DecodeClean(Acis(1, 0x40, [](TBitWriter& w) {
    w.BL(8), w.Bytes("400 0\t1\n"), w.BL(4), w.Bytes("a^b\n"), w.BL(0);
  }));
  EXPECT_EQ(t.Get<TsgDXF3dSolid>(0x40).Lines(), (std::vector<std::string>{"400 0 1", "a^ b"}));

  // A version field other than 1: no data, but the entity and its handles are read.
  const TDecoded v = DecodeClean(Acis(1, 0x41, [](TBitWriter& w) { w.BL(4), w.Bytes("abc\n"), w.BL(0); }));
  EXPECT_TRUE(v.Get<TsgDXF3dSolid>(0x40).Lines().empty());

  // Binary blocks: the end marker found across the first block's end cuts
  // the data; without a marker the data ends with the object's data.
  const std::string marker = "End-of-ACIS-data";
  const TDecoded m = DecodeClean(Acis(0, 0x40, [&](TBitWriter& w) {
    w.Bytes(std::string(1020, 'x')), w.Bytes(marker), w.Bytes("tail");
  }));
  const auto& ml = m.Get<TsgDXF3dSolid>(0x40).Lines();
  ASSERT_EQ(ml.size(), 1u);
  EXPECT_EQ(ml[0], std::string(1020, 'x'));
  const TDecoded n = DecodeClean(Acis(0, 0x40, [&](TBitWriter& w) { w.Bytes(std::string(2500, 'y')); }));
  const auto& nl = n.Get<TsgDXF3dSolid>(0x40).Lines();
  ASSERT_EQ(nl.size(), 1u);
  EXPECT_EQ(nl[0].substr(0, 2500), std::string(2500, 'y'));
  EXPECT_LE(nl[0].size(), 2501u) << "no more than the object's data";
}

// ---- proxies

// Proxy graphics of one circle drawn with the layer and linetype indexes given.
std::string CircleGraphics(std::int32_t layer, std::int32_t lineType) {
  TBitWriter g;
  auto cmd = [&](std::int32_t size, std::int32_t op) { g.RL(size), g.RL(op); };
  g.RL(0), g.RL(3);
  cmd(12, 16), g.RL(layer);
  cmd(12, 18), g.RL(lineType);
  cmd(8 + 56, 2), g.RD(0), g.RD(0), g.RD(0), g.RD(1), g.RD(0), g.RD(0), g.RD(1);
  std::string s = g.Text();
  const std::uint32_t total = static_cast<std::uint32_t>(s.size());
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(total >> (8 * i));
  return s;
}

// A 2000 proxy entity of colour 4 whose graphics follow the graphics bit of
// the common data, with the size stated before them.
std::string ProxyObject(const std::string& graphics, std::int64_t statedSize) {
  TBitWriter head, body, handles;
  head.BS(498);
  body.H(0x40);
  body.BS(0);  // no extended data
  body.B(true);
  body.RL(statedSize);
  body.Bytes(graphics);
  body.BB(2), body.BL(0), body.B(true), body.BS(4), body.BD(1.0), body.BB(0), body.BB(0), body.BS(0), body.RC(29);
  handles.H(0, 3), handles.H(0, 5);  // extended dictionary, layer
  TBitWriter all;
  AppendBits(all, head);
  all.RL(static_cast<std::int64_t>(head.BitCount() + 32 + body.BitCount()));
  AppendBits(all, body);
  AppendBits(all, handles);
  return testing::ObjectBytes(all.Text());
}

TEST(DwgAreaEntities, ProxyGraphicsBecomeChildren) {
  struct TCase {
    const char* what;
    std::int32_t layer, lineType;
    bool proxyLineType;
  };
  const TCase kCases[] = {{"layer index past the layer table: the proxy's layer", 99, 0, false},
                          {"linetype index -5: the proxy's linetype", 0, -5, true}};
  for (const TCase& c : kCases) {
    const std::string g = CircleGraphics(c.layer, c.lineType);
    const TDecoded d = Decode({{0x40, ProxyObject(g, static_cast<std::int64_t>(g.size()))}});
    EXPECT_FALSE(d.Objects->Failed()) << c.what << ": " << d.Objects->FailureDetail();
    EXPECT_EQ(d.Objects->DataSizeMismatches()[83], 0u) << c.what;
    auto* proxy = dynamic_cast<TsgDXFProxy*>(d.Find(0x40));
    ASSERT_NE(proxy, nullptr) << c.what;
    ASSERT_EQ(proxy->Count(), 1) << c.what;
    TsgDXFEntity& circle = *proxy->Items(0);
    EXPECT_EQ(circle.GetColorCAD(), ColorFromIndex(4)) << c.what;
    EXPECT_EQ(circle.Layer(), proxy->Layer()) << c.what;
    if (c.proxyLineType) {
      EXPECT_EQ(circle.LineType(), proxy->LineType()) << c.what;
    }
  }

  // Graphics are read only within their stated size: a block cut short
  // draws nothing, whatever bytes follow it in the object.
  const std::string g = CircleGraphics(0, 0);
  const TDecoded cut = Decode({{0x40, ProxyObject(g.substr(0, g.size() - 8), static_cast<std::int64_t>(g.size()) - 8)}});
  EXPECT_FALSE(cut.Objects->Failed()) << cut.Objects->FailureDetail();
  auto* proxy = dynamic_cast<TsgDXFProxy*>(cut.Find(0x40));
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->Count(), 0);
}

TEST(DwgAreaEntities, ProxyTableRecordsByIndex) {
  TsgDXFGroup empty, three;
  for (const char* name : {"BYBLOCK", "BYLAYER", "CONTINUOUS"}) {
    auto lt = std::make_unique<TsgDXFLineType>();
    lt->SetName(name);
    three.AddEntity(std::move(lt));
  }
  EXPECT_EQ(ProxyTableRecord(&empty, 0, true), nullptr) << "an empty linetype table";
  EXPECT_EQ(ProxyTableRecord(nullptr, 0, true), nullptr);
  EXPECT_EQ(ProxyTableRecord(&three, -5, true), nullptr);
  EXPECT_EQ(ProxyTableRecord(&three, 0, true), three.Items(2));
  EXPECT_EQ(ProxyTableRecord(&three, 2, true), three.Items(1));
  EXPECT_EQ(ProxyTableRecord(&three, 3, false), nullptr) << "a layer past the table";
  EXPECT_EQ(ProxyTableRecord(&three, 1, false), three.Items(1));
}

// ---- ACAD_TABLE

TEST(DwgAreaEntities, AcadTableIsAnInsert) {
  const TDecoded d = DecodeOne({.Type = 84, .Data = [](TBitWriter& w) {
    w.Point3BD(2, 3, 0);
    w.BD(7), w.BD(7), w.BS(300);  // table data, not decoded
  }, .Handles = [](TBitWriter& w) { w.H(0, 5), w.H(0, 5); }});
  EXPECT_FALSE(d.Objects->Failed()) << d.Objects->FailureDetail();
  TsgDXFEntity* e = d.Find(0x40);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->EntityKind(), ekInsert);
  ExpectPoint(static_cast<TsgDXFInsert*>(e)->Point, {2, 3, 0}, "insertion");
}

}  // namespace
}  // namespace kestrane

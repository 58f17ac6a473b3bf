// Area, raster and container entities: boundary paths, gradients, images,
// viewports, solids and replacement groups.
#include <gtest/gtest.h>

#include "model/entities/acis_entities.h"
#include "model/tables/block.h"
#include "model/entities/circular_entities.h"
#include "model/core/converter.h"
#include "model/entities/hatch.h"
#include "model/entities/point_entities.h"
#include "model/entities/proxy_entity.h"
#include "model/entities/raster_entities.h"
#include "model/tables/table_records.h"
#include "model/entities/viewport.h"

namespace kestrane {
namespace {

TEST(AreaHatch, BoundaryPathsKeepEveryEdgeKindThroughACopy) {
  TsgCADHatch h;
  // Edges are added in two ways: Add takes over a finished edge, while AddNew creates one inside
  // the list and returns a pointer for filling it in. The list owns the edge in both cases.
  Tsg2DBoundaryList& outer = h.AddBoundaryList(Tsg2DBoundaryList::kExternal);
  outer.Add(std::make_unique<Tsg2DLine>(TF2DPoint{0, 0}, TF2DPoint{10, 0}));
  auto* arc = outer.AddNew<Tsg2DArc>();
  arc->CenterPoint = {10, 5};
  arc->Radius = 5;
  arc->StartParam = 270;
  arc->EndParam = 90;
  auto* ell = outer.AddNew<Tsg2DEllipse>();
  ell->MajorPoint = {0, 4};
  ell->Ratio = 0.5;
  auto* spl = outer.AddNew<Tsg2DSpline>();
  spl->ControlPoints = {{0, 10}, {-2, 5}, {0, 0}};
  // Three control points and six knots belong to a degree 2 curve (3 + 2 + 1 = 6). The middle
  // weight of 0.5 differs from the others, which is what makes the spline rational.
  spl->Knots = {0, 0, 0, 1, 1, 1};
  spl->Weights = {1, 0.5f, 1};
  Tsg2DBoundaryList& inner = h.AddBoundaryList(Tsg2DBoundaryList::kPolyline);
  auto* pl = inner.AddNew<Tsg2DPolyline>();
  pl->Points = {{2, 2}, {4, 2}, {4, 4}};
  // The bulge at the second vertex shapes the segment that starts there; a value of 1 means a half
  // circle. It is the one entry that makes HasBulges() true.
  pl->Bulges = {0, 1, 0};
  pl->Closed = true;

  TsgCADHatch copy;
  copy.AssignEntity(h);
  h.BoundaryData().Clear();  // the copy owns curves of its own
  ASSERT_EQ(copy.BoundaryData().Count(), 2);
  const Tsg2DBoundaryList& p0 = copy.BoundaryData().Items(0);
  const TsgBoundaryEdgeType want[] = {btLine, btCircularArc, btEllipticArc, btSpline};
  ASSERT_EQ(p0.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p0.Items(i)->EdgeType(), want[i]) << i;
  EXPECT_TRUE(static_cast<Tsg2DSpline*>(p0.Items(3))->IsRational());
  EXPECT_EQ(static_cast<Tsg2DEllipse*>(p0.Items(2))->Ratio, 0.5);
  const Tsg2DBoundaryList& p1 = copy.BoundaryData().Items(1);
  EXPECT_TRUE(p1.IsPolylinePath());
  EXPECT_TRUE(static_cast<Tsg2DPolyline*>(p1.Items(0))->HasBulges());
  TFRect box;
  copy.GetBox(box);
  // The box is an outer bound, not a tight one. The circle gives 10 + 5 = 15. The ellipse really
  // reaches only 4 * 0.5 = 2 to the left, but its major length 4 is used there too, which gives
  // -4.
  EXPECT_EQ(box.BottomRight.X, 15);  // the arc's circle
  EXPECT_EQ(box.TopLeft.X, -4);      // the ellipse about the origin
}

TEST(AreaHatch, NamesFillsAndDefaults) {
  TsgCADHatch h;
  EXPECT_FALSE(h.SolidFill);
  EXPECT_EQ(h.HatchName(), "");
  h.GradientFlag = 1;
  // The name GRADIENT is made up from the flag while no name is set. A name given explicitly wins,
  // even with the flag still on.
  EXPECT_EQ(h.HatchName(), "GRADIENT");
  h.SetHatchName("ANSI31");
  EXPECT_EQ(h.HatchName(), "ANSI31");
  // Curve polygons and MPolygons start out filled, whereas a hatch starts unfilled and has to ask
  // for it.
  TsgCADCurvePolygon fill;
  EXPECT_TRUE(fill.SolidFill);
  EXPECT_EQ(fill.GradientColors[0], ColorFromTrueColor(0x0000FF));
  EXPECT_EQ(fill.GradientColors[1], ColorFromTrueColor(0xFFFFFF));
  TsgCADMPolygon mp;
  EXPECT_TRUE(mp.SolidFill);
  EXPECT_EQ(mp.FillColor, mp.GetColorCAD());
}

TEST(AreaHatch, IndexAndTrueColourPairsDescribeOneGradientColour) {
  struct Step { bool index; std::uint32_t value; };
  struct Case { const char* what; std::vector<Step> steps; TsgColorCAD want0, want1; };
  // A colour may come as an index (63), as a true colour (421) or as an index followed by its true
  // colour. A true colour right after an index replaces it in the same slot: 5 and 0x102030 are
  // one colour, 1 and 0xFF0000 the next. Two values of the same kind in a row fill two slots.
  const Case cases[] = {
      {"63 then 421, twice", {{true, 5}, {false, 0x102030}, {true, 1}, {false, 0xFF0000}},
       ColorFromTrueColor(0x102030), ColorFromTrueColor(0xFF0000)},
      {"421 alone", {{false, 0x00FF00}, {false, 0x0000FF}}, ColorFromTrueColor(0x00FF00), ColorFromTrueColor(0x0000FF)},
      {"63 alone", {{true, 3}, {true, 4}}, ColorFromIndex(3), ColorFromIndex(4)},
      {"extra colours are ignored", {{true, 3}, {true, 4}, {true, 6}, {false, 0x123456}}, ColorFromIndex(3), ColorFromIndex(4)},
  };
  for (const Case& c : cases) {
    TsgCADHatch h;
    // Collection starts here, and the calls that follow must keep the order of the data, since
    // pairing depends on what came just before.
    h.BeginGradientColors();
    for (const Step& s : c.steps) {
      if (s.index) h.AddGradientColorIndex(static_cast<int>(s.value));
      else h.AddGradientTrueColor(s.value);
    }
    EXPECT_EQ(h.GradientColors[0], c.want0) << c.what;
    EXPECT_EQ(h.GradientColors[1], c.want1) << c.what;
    // The count stops at 2. In the last row the index 6 is dropped, and the true colour after it
    // must not overwrite the second slot.
    EXPECT_EQ(h.GradientColorCount(), 2) << c.what;
  }
}

TEST(AreaRaster, ImagesAndDefinitionsUnlinkWhicheverGoesFirst) {
  auto def = std::make_unique<TsgDXFImageDef>();
  auto a = std::make_unique<TsgDXFImageEnt>();
  auto b = std::make_unique<TsgDXFImageEnt>();
  a->SetImageDef(def.get());
  b->SetImageDef(def.get());
  EXPECT_EQ(def->Users().size(), 2u);
  // The image goes first here: its destruction takes it off the definition's user list, leaving
  // just the other one.
  a.reset();
  ASSERT_EQ(def->Users().size(), 1u);
  EXPECT_EQ(def->Users()[0], b.get());
  // Now the definition goes first, and the image still using it has to lose its pointer.
  def.reset();
  EXPECT_EQ(b->ImageDef(), nullptr);
  TsgDXFImageEnt img;
  EXPECT_EQ(img.DisplayFlags, 3);
  img.UVector = {0.5, 0, 0};
  img.VVector = {0, 0.25, 0};
  img.Size = {640, 480, 1};
  // The U and V vectors span one pixel and Size counts pixels, so the drawn size is their product:
  // 0.5 * 640 = 320 and 0.25 * 480 = 120.
  EXPECT_EQ(img.Width(), 320);
  EXPECT_EQ(img.Height(), 120);
  EXPECT_EQ(TsgCADWipeout().DisplayFlags, 7);
}

TEST(AreaViewport, DirectionCornersAndModelSpaceViewports) {
  TsgDXFConverter conv;
  TsgDXFViewport loose;
  EXPECT_EQ(loose.ViewDirection(), cnstExtrusion);
  loose.SetViewDirection({1, 0, 0});
  EXPECT_EQ(loose.ViewDirection(), (TFPoint{1, 0, 0}));

  auto vp = std::make_unique<TsgDXFViewport>();
  vp->PSpaceCenter = {5, 5, 0};
  vp->PSpaceWidth = 4;
  vp->PSpaceHeight = 2;
  vp->MSpaceCenter = {100, 100, 0};
  vp->MSpaceHeight = 20;
  // The block takes ownership below, so this pointer is the way to reach the viewport afterwards.
  TsgDXFViewport* raw = vp.get();
  conv.ModelSpaceBlock()->AddEntity(std::move(vp));
  TsgDXFConverter::Complete(*raw, conv);
  // The corners lie half the size away from the centre: 5 - 4 / 2 = 3 and 5 - 2 / 2 = 4, and
  // likewise 7 and 6 on the other side.
  EXPECT_EQ(raw->PSpaceCorner1(), (TFPoint{3, 4, 0}));
  EXPECT_EQ(raw->PSpaceCorner2(), (TFPoint{7, 6, 0}));
  // The view transform carries the model space centre onto the paper space centre. The scale of 2
  // / 20 does not show in this check, because the centre maps to the same place under any scale.
  const TFPoint centre = raw->ViewTransform().Apply({100, 100, 0});
  EXPECT_NEAR(centre.X, 5, 1e-9);
  EXPECT_NEAR(centre.Y, 5, 1e-9);
  // A viewport lying in the model space block ends up switched off, and the status field and the
  // flag bit must agree with IsOn().
  EXPECT_FALSE(raw->IsOn());
  EXPECT_EQ(raw->StatusField, 0);
  EXPECT_TRUE(raw->Flags() & TsgDXFViewport::kViewportOff);
}

// A square face of a region: four straight edges and one circular edge.
constexpr const char* kSat[] = {
    "700 0 1 0", "@8 Kestrane 14 ACIS 7.0 NT 24 Thu Jan 01 00:00:00 2026", "1 9.9999999999999995e-07 1e-10",
    "body $-1 -1 $-1 $-1 $-1 $-1 #",
    "point $-1 -1 $-1 0 0 0 #",
    "point $-1 -1 $-1 10 0 0 #",
    "vertex $-1 -1 $-1 $-1 $1 #",
    "vertex $-1 -1 $-1 $-1 $2 #",
    "straight-curve $-1 -1 $-1 0 0 0 1 0 0 F 0 F 10 #",
    "edge $-1 -1 $-1 $3 0 $4 10 forward $-1 $5 #",
    "ellipse-curve $-1 -1 $-1 5 0 0 0 0 1 5 0 0 1 I I #",
    "edge $-1 -1 $-1 $3 0 $3 6.28 forward $-1 $7 #",
    "End-of-ACIS-data"};

// References such as $3 count records from the body, which is 0, and skip the three header lines.
// Edge 6 joins vertices 3 and 4 along the straight curve 5; edge 8 runs from vertex 3 back to
// itself on curve 7. Completion turns these two edges into a line and an ellipse as children of
// the solid.
TEST(AreaSolids, WireframeFromAcisTextAndTheReplacementGroup) {
  TsgDXFConverter conv;
  TsgDXF3dSolid solid;
  for (const char* line : kSat) solid.Lines().emplace_back(line);
  solid.SetColorCAD(ColorFromIndex(3));
  TsgDXFConverter::Complete(solid, conv);
  TsgDXFConverter::Complete(solid, conv);  // completion is repeated at the end of a load
  // Two children, not four: the second completion must not add the wireframe again.
  ASSERT_EQ(solid.Count(), 2);
  auto* line = dynamic_cast<TsgDXFLine*>(solid.Items(0));
  ASSERT_NE(line, nullptr);
  // The end point is reached through the references: vertex 4 names point record 2, which holds
  // (10, 0, 0).
  EXPECT_EQ(line->Point1, (TFPoint{10, 0, 0}));
  EXPECT_EQ(line->GetColorCAD(), ColorFromIndex(3));
  auto* circle = dynamic_cast<TsgDXFEllipse*>(solid.Items(1));
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->Point, (TFPoint{5, 0, 0}));
  // The edge starts and ends at one vertex, so it is a closed curve. It must give exactly 360
  // degrees although its stored end parameter 6.28 falls just short of a full turn.
  EXPECT_EQ(circle->EndAngle - circle->StartAngle, 360);
  EXPECT_EQ(solid.Layer()->GetName(), "0");
  EXPECT_EQ(solid.Lines().size(), std::size(kSat));
  EXPECT_TRUE(solid.CanBuildChildGroup());
  EXPECT_TRUE(solid.BuildChildGroup(conv));
  EXPECT_EQ(solid.ChildGroup()->Count(), 2);
}

TEST(AreaSolids, BinaryDataConvertsOrIsTakenAsText) {
  TsgDXFBody body;
  const std::string text = "700 0 1 0\nbody $-1 #";
  // These bytes lack the binary signature, so they are split at the line break and kept as text.
  body.SetBinaryData({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 7);
  EXPECT_EQ(body.Lines(), (std::vector<std::string>{"700 0 1 0", "body $-1 #"}));

  std::vector<std::uint8_t> sab;
  for (char c : std::string_view("ACIS BinaryFile")) sab.push_back(static_cast<std::uint8_t>(c));
  // The signature has 15 characters and these zeros add 16 bytes, which makes the 31 used for the
  // header-only case below.
  sab.insert(sab.end(), 16, 0);  // version and counts
  // A name is stored as a tag, one length byte and its characters. Tag 14 marks a part that the
  // next name continues, so "straight" and "curve" join with a hyphen; tag 13 ends the name.
  auto ident = [&](std::uint8_t tag, std::string_view s) {
    sab.push_back(tag);
    sab.push_back(static_cast<std::uint8_t>(s.size()));
    sab.insert(sab.end(), s.begin(), s.end());
  };
  ident(7, "product");
  ident(14, "straight");
  ident(13, "curve");
  // Tag 12 is a pointer of four bytes, lowest first, and all 0xFF means -1. Tag 4 is an integer,
  // here 7, tag 11 comes out as "forward", and tag 17 closes the record with "#".
  sab.insert(sab.end(), {12, 0xFF, 0xFF, 0xFF, 0xFF, 4, 7, 0, 0, 0, 11, 17});
  ident(13, "point");
  // Only two of the four pointer bytes are present. The unfinished point record is left out
  // entirely, while the records before it are kept.
  sab.insert(sab.end(), {12, 1, 0});  // cut inside a pointer
  body.SetBinaryData(sab, 21);
  EXPECT_EQ(body.Lines(), (std::vector<std::string>{"ACIS File Header", "product",
                                                    "straight-curve $-1 7 forward #"}));
  EXPECT_TRUE(body.ConvertedFromBinary);
  EXPECT_EQ(body.BinaryVersion, 21);
  sab.resize(31);  // nothing but the header
  body.SetBinaryData(sab, 21);
  // A header without records gives no lines, and those of the previous call must not remain.
  EXPECT_TRUE(body.Lines().empty());
}

TEST(AreaProxy, ChildrenAreTheReplacementGroup) {
  TsgDXFConverter conv;
  TsgDXFProxy proxy;
  EXPECT_FALSE(proxy.BuildChildGroup(conv));
  auto line = std::make_unique<TsgDXFLine>();
  TsgDXFLine* raw = line.get();
  proxy.AddEntity(std::move(line));
  // Having a child is not enough: the group can be built only after completion has given the line
  // its handle.
  EXPECT_FALSE(proxy.BuildChildGroup(conv));  // the line has no handle yet
  TsgDXFConverter::Complete(*raw, conv);
  EXPECT_TRUE(proxy.BuildChildGroup(conv));
  // The group refers to the proxy's own children and not to generated copies, so freeing it must
  // neither remove the group nor destroy the line. Both checks below find the same object.
  proxy.FreeChildGroup();
  ASSERT_NE(proxy.ChildGroup(), nullptr);
  EXPECT_EQ(proxy.ChildGroup()->Items(0), raw);
  EXPECT_EQ(proxy.Items(0), raw);
  EXPECT_EQ(raw->Converter(), &conv);
}

}  // namespace
}  // namespace kestrane

// Geometric entities: setters' normalisations, completion, polyline flags, boxes
// and the points computed for writers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "model/entities/circular_entities.h"
#include "model/entities/construction_lines.h"
#include "model/core/converter.h"
#include "model/geometry/ocs.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/spline_entities.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

// Checks each axis on its own with EXPECT, so one wrong point reports all the axes that differ.
// The tolerance is absolute, and a NaN coordinate fails.
void ExpectNear(const TFPoint& got, const TFPoint& want, const char* what, double tol = 1e-9) {
  EXPECT_NEAR(got.X, want.X, tol) << what;
  EXPECT_NEAR(got.Y, want.Y, tol) << what;
  EXPECT_NEAR(got.Z, want.Z, tol) << what;
}

TEST(GeomOcs, ArbitraryAxisAlgorithm) {
  struct Case {
    TFPoint extrusion, ocs, world;
  };
  // For extrusion (1, 0, 0) the local X axis is (0,0,1) x (1,0,0) = (0,1,0) and the local Y axis
  // is extrusion x X = (0,0,1). The point (1,2,3) becomes 1*(0,1,0) + 2*(0,0,1) + 3*(1,0,0) =
  // (3,1,2).
  const Case cases[] = {
      {{0, 0, 1}, {1, 2, 3}, {1, 2, 3}},
      {{0, 0, -1}, {1, 2, 3}, {-1, 2, -3}},  // X axis flips, Y stays
      {{0, 0, -7}, {1, 2, 3}, {-1, 2, -3}},  // length does not matter
      {{1, 0, 0}, {1, 2, 3}, {3, 1, 2}},     // X axis = world Z x extrusion
      {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},     // a zero extrusion counts as (0, 0, 1)
  };
  for (const Case& c : cases) ExpectNear(OcsToWcs(c.ocs, c.extrusion), c.world, "ocs");
}

TEST(GeomSetters, NormaliseRadiusExtrusionAndDirection) {
  TsgDXFCircle circle;
  EXPECT_EQ(circle.Radius(), 1);
  // Zero, near-zero and negative radii leave the stored value alone. They are tried while the
  // default 1 is still in place, so a clamped or absolute value would show.
  for (double ignored : {0.0, 1e-9, -2.0}) circle.SetRadius(ignored);
  EXPECT_EQ(circle.Radius(), 1);
  circle.SetRadius(2.5);
  EXPECT_EQ(circle.Radius(), 2.5);

  // A vector this close to (0, 0, 1) counts as the default extrusion, while the exact opposite (0,
  // 0, -1) is a real one.
  circle.SetExtrusion({1e-10, 0, 1 - 1e-10});
  EXPECT_FALSE(circle.HasExtrusion());
  circle.SetExtrusion({0, 0, -1});
  EXPECT_TRUE(circle.HasExtrusion());

  TsgDXFArc arc;
  EXPECT_EQ(arc.StartAngle, 0);
  EXPECT_EQ(arc.EndAngle, 360);

  TsgDXFXline xline;
  // The length is 5, so the stored direction is (0, 3/5, 4/5).
  xline.SetDirection({0, 3, 4});
  ExpectNear(xline.Direction(), {0, 0.6, 0.8}, "unit direction");
  // The bad values come after a good one, so the test can see that the earlier direction survives.
  // NaN makes every ordered comparison false, so a plain "length too small" test would not stop
  // it.
  xline.SetDirection({0, 0, 0});
  xline.SetDirection({NAN, 1, 0});
  ExpectNear(xline.Direction(), {0, 0.6, 0.8}, "zero or NaN direction ignored");
  EXPECT_EQ(xline.EntityKind(), ekXline);
  EXPECT_EQ(xline.DxfTypeName(), "XLINE");
}

TEST(GeomCompletion, LayerLinetypeClosingAndIdempotence) {
  TsgDXFConverter conv;
  TsgDXFLine line;
  TsgDXFCircle circle;
  TsgDXFArc arc;
  // The casts give the braced list a single element type; three different pointer types would not
  // deduce.
  for (TsgDXFEntity* e : {static_cast<TsgDXFEntity*>(&line), static_cast<TsgDXFEntity*>(&circle),
                          static_cast<TsgDXFEntity*>(&arc)}) {
    // None of the entities has a layer or linetype set, so completion has to supply the defaults
    // "0" and "BYLAYER".
    e->AfterLoad(conv);
    ASSERT_NE(e->Layer(), nullptr);
    EXPECT_EQ(e->Layer()->GetName(), "0");
    ASSERT_NE(e->LineType(), nullptr);
    EXPECT_EQ(e->LineType()->GetName(), "BYLAYER");
  }
  EXPECT_TRUE(circle.Closed());
  // An arc stays open even though its default angles, 0 to 360, span a whole turn.
  EXPECT_FALSE(arc.Closed());

  // Ellipses keep world coordinates however often they are completed.
  TsgDXFEllipse tilted;
  // These are world coordinates. If completion wrongly took them as object coordinates, this
  // extrusion would turn the centre (1,2,3) into (3,1,2), so the values expose an unwanted
  // conversion.
  tilted.Point = {1, 2, 3};
  tilted.RadPt = {0, 0, 4};
  tilted.SetExtrusion({1, 0, 0});
  tilted.AfterLoad(conv);
  tilted.AfterLoad(conv);
  ExpectNear(tilted.Point, {1, 2, 3}, "centre");
  ExpectNear(tilted.RadPt, {0, 0, 4}, "major axis");
  EXPECT_EQ(tilted.Radius(), 4);

  // Centre and axis explicitly given in the object coordinate system are moved
  // to world coordinates once.
  TsgDXFEllipse ocs;
  // The flag asks for one conversion and is cleared by it, which makes the second AfterLoad
  // harmless. With extrusion (0, 0, -1) a repeated conversion would negate X again and bring back
  // (1, 2, 0).
  ocs.InOCS = true;
  ocs.Point = {1, 2, 0};
  ocs.RadPt = {2, 0, 0};
  ocs.SetExtrusion({0, 0, -1});
  ocs.AfterLoad(conv);
  ocs.AfterLoad(conv);
  EXPECT_FALSE(ocs.InOCS);
  ExpectNear(ocs.Point, {-1, 2, 0}, "ocs centre");
  ExpectNear(ocs.RadPt, {-2, 0, 0}, "ocs axis");
}

TEST(GeomCurveFlags, KeptApartFromTheInvisibleBit) {
  // Polyline bit 128 (continuous linetype) must not hide the polyline.
  TsgDXFPolyline pl;
  pl.SetFlags(TsgDXFPolyline::kContinuousLinetype | TsgDXFPolyline::kClosed);
  EXPECT_TRUE(pl.Visible());
  EXPECT_TRUE(pl.Closed());
  // Visibility is held apart from the flags: hiding the polyline changes no flag bit, and clearing
  // the closed bit below does not show it again.
  pl.SetVisible(false);
  EXPECT_EQ(pl.Flags(), TsgDXFPolyline::kContinuousLinetype | TsgDXFPolyline::kClosed);
  pl.SetClosed(false);
  EXPECT_EQ(pl.Flags(), TsgDXFPolyline::kContinuousLinetype);
  EXPECT_FALSE(pl.Visible());

  TsgDXF3dFace face;
  // In DXF the four low bits of a face hide its single edges, so even with all of them set the
  // face itself stays visible.
  face.SetFlags(0x0F);
  EXPECT_TRUE(face.Visible());
  EXPECT_EQ(face.Flags(), 0x0F);
}

// Returns a vertex that has no parent yet, so the bulge and widths are stored as given. Any
// dropping of them happens when a polyline takes the vertex. One width serves for both ends.
std::unique_ptr<TsgDXFVertex> MakeVertex(TFPoint p, double bulge = 0, double width = 0) {
  auto v = std::make_unique<TsgDXFVertex>();
  v->Point = p;
  v->SetBulge(bulge);
  v->SetStartWidth(width);
  v->SetEndWidth(width);
  return v;
}

TEST(GeomPolyline, VerticesOfA3dPolylineLoseBulgeAndWidths) {
  TsgDXFPolyline pl;
  // The flag must be set before the vertex is added, because adding is the step that marks the
  // vertex as 3D and clears its bulge and widths.
  pl.SetFlags(TsgDXFPolyline::k3dPolyline);
  ASSERT_EQ(pl.AddEntity(MakeVertex({1, 2, 3}, 0.5, 2)), 0);
  TsgDXFVertex& v = *pl.Vertex(0);
  EXPECT_TRUE(v.Flags() & TsgDXFVertex::k3dPolylineVertex);
  EXPECT_EQ(v.Bulge(), 0);
  // The rule also holds after adding: a vertex marked as 3D ignores these setters.
  v.SetBulge(0.7);
  v.SetStartWidth(1);
  v.SetEndWidth(1);
  EXPECT_EQ(v.Bulge(), 0);
  EXPECT_EQ(v.StartWidth(), 0);
  EXPECT_EQ(v.EndWidth(), 0);

  // The getter answers with the default extrusion whatever was set.
  pl.SetExtrusion({0, 1, 0});
  ExpectNear(pl.GetExtrusion(), cnstExtrusion, "3D polyline has no extrusion");

  // A plain polyline keeps them.
  TsgDXFPolyline flat;
  flat.AddEntity(MakeVertex({0, 0, 0}, 0.5, 2));
  EXPECT_EQ(flat.Vertex(0)->Bulge(), 0.5);
  EXPECT_EQ(flat.Vertex(0)->EndWidth(), 2);
}

TEST(GeomPolyline, OnlyPlainVerticesAreChildren) {
  TsgDXFPolyline pl;
  // AddEntity returns the new child's index, or -1 when it refuses the entity; a refusal leaves
  // the count unchanged.
  EXPECT_EQ(pl.AddEntity(std::make_unique<TsgDXFLine>()), -1);
  EXPECT_EQ(pl.AddEntity(std::make_unique<TsgDXFPoint>()), -1);
  EXPECT_EQ(pl.Count(), 0);
}

TEST(GeomPolyline, MeshAndPolyfaceTests) {
  struct Case {
    // m and n are the declared mesh counts, while vertices is how many are really added. A
    // polyface passes with either, a mesh needs its declared counts.
    std::int32_t flags, m, n;
    int vertices;
    bool mesh, polyface;
  };
  const Case cases[] = {
      {16, 3, 1, 0, false, false},  // one column is not a mesh
      {16, 3, 2, 0, true, false},
      {64, 2, 1, 0, false, true},   // counts given
      {64, 0, 0, 2, false, true},   // or several vertices
      {64, 0, 0, 1, false, false},
      {64 | 1, 0, 0, 3, false, false},  // flags must be exactly 64
  };
  for (const Case& c : cases) {
    TsgDXFPolyline pl;
    pl.SetFlags(c.flags);
    pl.MeshM = c.m;
    pl.MeshN = c.n;
    for (int i = 0; i < c.vertices; ++i) pl.AddEntity(MakeVertex({}));
    EXPECT_EQ(pl.IsMesh(), c.mesh) << c.flags << " " << c.m << "x" << c.n;
    EXPECT_EQ(pl.IsPolyfaceMesh(), c.polyface) << c.flags << " " << c.vertices;
  }
}

TEST(GeomPolyline, FaceIndices) {
  TsgDXFVertex v;
  EXPECT_EQ(v.FaceIndex(1), -1);
  EXPECT_FALSE(v.HasFaceIndices());
  // Face index slots run from 1 to 4. Writes to 0 and 5 are dropped and reads outside the range
  // give -1.
  v.SetFaceIndex(0, 9);
  v.SetFaceIndex(5, 9);
  EXPECT_FALSE(v.HasFaceIndices());
  v.SetFaceIndex(2, -4);
  // An unset slot also reads -1, the same value as vertex 1 with a hidden edge, so use
  // HasFaceIndices to learn whether a vertex carries indices at all.
  EXPECT_EQ(v.FaceIndex(1), -1);
  EXPECT_EQ(v.FaceIndex(2), -4);
  EXPECT_EQ(v.FaceIndex(5), -1);
}

TEST(GeomBox, CurvesAndBulges) {
  TFRect box;
  // A circle standing in the world YZ plane.
  TsgDXFCircle circle;
  // The centre is in object coordinates: 5 along the extrusion (1, 0, 0) is world (5, 0, 0). The
  // box is therefore flat in X and reaches 2 either way in Y and Z.
  circle.Point = {0, 0, 5};
  circle.SetRadius(2);
  circle.SetExtrusion({1, 0, 0});
  circle.GetBox(box);
  ExpectNear(box.TopLeft, {5, -2, -2}, "circle min");
  ExpectNear(box.BottomRight, {5, 2, 2}, "circle max");

  // A half circle bulge from (0,0) to (2,0), clockwise, so above the chord.
  TsgDXFLWPolyline pl;
  pl.SetElevation(3);
  // A bulge is the tangent of a quarter of the arc's angle, so -1 means 4 * 45 = 180 degrees
  // clockwise. The chord of 2 gives radius 1 and centre (1, 0), hence the top at Y = 1. Z comes
  // from the elevation.
  pl.AddEntity(MakeVertex({0, 0, 0}, -1));
  pl.AddEntity(MakeVertex({2, 0, 0}));
  pl.GetBox(box);
  ExpectNear(box.TopLeft, {0, 0, 3}, "bulge min", 1e-6);
  ExpectNear(box.BottomRight, {2, 1, 3}, "bulge max", 1e-6);
}

TEST(GeomComputedPoints, ArcAngleRanges) {
  struct Case {
    // start and end are the stored angles; from and to are the unwrapped range that is really
    // drawn. For 400 to 30, the start drops a turn to 40 and the end gains one to 390, so that it
    // lies after the start.
    double start, end, from, to;
  };
  const Case cases[] = {
      {0, 90, 0, 90},
      {350, 10, -10, 10},  // across zero
      {10, 5, 10, 365},    // almost a full turn
      {400, 30, 40, 390},  // start past a turn
  };
  const TsgCurveSegments seg{8, 4};
  for (const Case& c : cases) {
    TsgDXFArc arc;
    arc.SetRadius(2);
    arc.StartAngle = c.start;
    arc.EndAngle = c.end;
    const auto pts = arc.ComputedPoints(seg);
    // Eight segments need nine points, however short or long the sweep is.
    ASSERT_EQ(pts.size(), 9u);
    for (size_t i = 0; i < pts.size(); ++i) {
      const double t = (c.from + (c.to - c.from) * i / 8.0) * std::numbers::pi / 180;
      ExpectNear(pts[i], {2 * std::cos(t), 2 * std::sin(t), 0}, "arc point");
    }
  }
}

TEST(GeomComputedPoints, EllipseInWorldCoordinates) {
  const TsgCurveSegments seg{4, 4};
  TsgDXFEllipse e;
  e.Point = {1, 1, 0};
  e.RadPt = {2, 0, 0};
  e.Ratio = 0.5;
  // The sweep is cut to 360 degrees, so four segments give points 90 degrees apart and the fifth
  // falls on the first.
  e.EndAngle = 720;  // at most one turn
  auto pts = e.ComputedPoints(seg);
  ASSERT_EQ(pts.size(), 5u);
  ExpectNear(pts[0], {3, 1, 0}, "start");
  // The minor axis is extrusion x major axis x ratio = (0,0,1) x (2,0,0) * 0.5 = (0,1,0), which
  // added to the centre (1,1,0) gives (1,2,0).
  ExpectNear(pts[1], {1, 2, 0}, "counter-clockwise");
  ExpectNear(pts[4], {3, 1, 0}, "closed");

  // Seen from below, the minor axis runs the other way; the centre is not moved.
  e.SetExtrusion({0, 0, -1});
  // With the extrusion reversed the minor axis is (0,-1,0), so 90 degrees is (1,0,0), and 180
  // degrees is the centre minus the major axis, (-1,1,0).
  e.StartAngle = 90;
  e.EndAngle = 180;
  pts = e.ComputedPoints(seg);
  ExpectNear(pts[0], {1, 0, 0}, "minor axis end");
  ExpectNear(pts[4], {-1, 1, 0}, "major axis far end");
}

TEST(GeomComputedPoints, CircleUsesTheDatabaseSegmentCount) {
  TsgDXFConverter conv;
  conv.SetCircleSegments(12);
  TsgDXFCircle c;
  // The circle belongs to no drawing, so it needs the converter set by hand for ComputedPoints
  // without arguments to find the segment count.
  c.SetConverter(&conv);
  EXPECT_EQ(c.ComputedPoints().size(), 13u);
  // One segment cannot form a circle; the setting returns to the default rather than keeping the
  // earlier 12.
  conv.SetCircleSegments(1);
  EXPECT_EQ(conv.CurveSegments().Circle, DefaultCurveSegments().Circle);
}

TEST(GeomComputedPoints, SplineEvaluation) {
  const TsgCurveSegments seg{48, 8};
  // A rational quadratic quarter circle: every point lies on the unit circle.
  TsgDXFSpline quarter;
  quarter.Degree = 2;
  quarter.ControlPoints = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  quarter.KnotsPoints = {0, 0, 0, 1, 1, 1};
  // The middle weight is cos 45 degrees, which makes the quadratic an exact circular arc; with
  // equal weights it would be a parabola and miss the unit circle. The six knots are 3 control
  // points + degree 2 + 1.
  quarter.Weights = {1, std::sqrt(0.5), 1};
  auto pts = quarter.ComputedPoints(seg);
  ASSERT_EQ(pts.size(), 9u);
  ExpectNear(pts.front(), {1, 0, 0}, "start");
  ExpectNear(pts.back(), {0, 1, 0}, "end");
  for (const TFPoint& p : pts) EXPECT_NEAR(std::hypot(p.X, p.Y), 1, 1e-12);

  // Knots that do not fit: the control points stand in.
  quarter.KnotsPoints = {0, 1};
  EXPECT_EQ(quarter.ComputedPoints(seg).size(), 3u);

  // Fit points: near duplicates are dropped, the curve passes through the rest.
  TsgDXFSpline fit;
  // The second point is only 1e-12 from the first and is dropped. Three points remain, so two
  // spans of 8 points each: the middle fit point is at index 8 and the last at 15.
  fit.FitPoints = {{0, 0, 0}, {0, 0, 1e-12}, {1, 1, 0}, {2, 0, 0}};
  pts = fit.ComputedPoints(seg);
  ASSERT_EQ(pts.size(), 16u);
  ExpectNear(pts[0], {0, 0, 0}, "first fit point");
  ExpectNear(pts[8], {1, 1, 0}, "middle fit point");
  ExpectNear(pts[15], {2, 0, 0}, "last fit point");
  // Equal points shrink to a single one, which gives no curve and so no points.
  fit.FitPoints = {{1, 1, 1}, {1, 1, 1}};
  EXPECT_TRUE(fit.ComputedPoints(seg).empty());
}

}  // namespace
}  // namespace kestrane

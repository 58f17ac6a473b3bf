// Replacement groups of filled areas: SOLIDs for fills, lines and dots for
// patterns, outlines when nothing else can be drawn; flattening of boundary paths.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "model/geometry/boundary_outline.h"
#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/entities/hatch.h"
#include "model/geometry/ocs.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

// Side lengths 10 and 4 give the areas 100 and 16, the source of the 84 expected in several cases
// below.
const TF2DPointList kSquare10{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The points run clockwise, opposite to the outer square. The path of the island used below runs
// the other way, so the results cover holes and islands of differing directions.
const TF2DPointList kHole{{3, 3}, {3, 7}, {7, 7}, {7, 3}};

// A boundary path of line edges around the points.
void AddLinePath(TsgCADCurvePolygon& area, const TF2DPointList& pts) {
  Tsg2DBoundaryList& path = area.AddBoundaryList(Tsg2DBoundaryList::kExternal);
  // The index wraps around at the last point, so the final edge returns to the first one and
  // closes the loop.
  for (std::size_t i = 0; i < pts.size(); ++i)
    path.Add(std::make_unique<Tsg2DLine>(pts[i], pts[(i + 1) % pts.size()]));
}

// The same as a polyline path.
void AddPolylinePath(TsgCADCurvePolygon& area, const TF2DPointList& pts) {
  // The closing edge comes from the Closed flag; the first point is not repeated.
  auto* poly = area.AddBoundaryList(Tsg2DBoundaryList::kPolyline).AddNew<Tsg2DPolyline>();
  poly->Points = pts;
  poly->Closed = true;
}

// An area without a replacement group gives an empty list. The pointers still belong to the group,
// so they must not be used after it has been built again.
std::vector<const TsgDXFEntity*> Members(TsgDXFEntity& area) {
  std::vector<const TsgDXFEntity*> out;
  if (TsgDXFGroup* g = area.ChildGroup())
    for (int i = 0; i < g->Count(); ++i) out.push_back(g->Items(i));
  return out;
}

// Signed area of a SOLID walked around its outline (corners 1, 2, 4, 3).
double SolidArea(const TsgDXFSolid& s) {
  // SOLID corners are stored crosswise: the third and fourth have to be swapped to walk around the
  // outline.
  const TFPoint p[4] = {s.Point, s.Point1, s.Point3, s.Point2};
  double a = 0;
  // Shoelace formula, positive for a counter-clockwise outline. For a twisted quadrilateral the
  // two halves would count against each other and spoil the sum.
  for (int i = 0; i < 4; ++i) a += p[i].X * p[(i + 1) % 4].Y - p[(i + 1) % 4].X * p[i].Y;
  return a / 2;
}

// Points on the border, or within eps of it, do not count as inside, so a piece that merely
// touches the hole is not reported.
bool InsideOpen(const TFPoint& p, double lo, double hi, double eps = 1e-9) {
  return p.X > lo + eps && p.X < hi - eps && p.Y > lo + eps && p.Y < hi - eps;
}

TEST(AreaReplacementSolid, EvenOddTrapezoidsCoverTheAreaExactly) {
  struct Case {
    const char* name;
    std::vector<TF2DPointList> outlines;
    double area;
  };
  // The hole leaves 100 - 16 = 84 and the island adds 4 again for 88. The bow tie crosses itself
  // at (5, 5), which leaves two triangles of base 10 and height 5, 25 each. The triangle has 69 /
  // 2 = 34.5.
  const Case cases[] = {
      {"square with a square hole", {kSquare10, kHole}, 84},
      {"island inside the hole", {kSquare10, kHole, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}}, 88},
      // Edges that cross between two vertex heights: the band is cut there.
      {"bow tie", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, 50},
      {"triangle", {{{0, 0}, {8, 1}, {3, 9}}}, 0.5 * std::fabs(8 * 9 - 1 * 3)},
  };
  TsgDXFConverter conv;
  for (const Case& c : cases) {
    TsgCADPolyPolygon area;
    area.Boundaries = c.outlines;
    TsgDXFConverter::Complete(area, conv);
    ASSERT_TRUE(area.CanBuildChildGroup());
    ASSERT_TRUE(area.BuildChildGroup(conv)) << c.name;
    double total = 0;
    for (const TsgDXFEntity* m : Members(area)) {
      ASSERT_EQ(m->EntityKind(), ekSolid) << c.name;
      const auto& s = static_cast<const TsgDXFSolid&>(*m);
      const double a = SolidArea(s);
      EXPECT_GE(a, 0) << c.name;  // corners in SOLID order, never twisted
      total += a;
      // The mean of the corners of a convex piece lies within it, so a centre inside the hole
      // would reveal a filled hole. The total alone could miss that if a gap elsewhere made up for
      // it. The island case is left out because it is filled there on purpose.
      const TFPoint centre = (s.Point + s.Point1 + s.Point2 + s.Point3) * 0.25;
      if (c.outlines.size() == 2) {
        EXPECT_FALSE(InsideOpen(centre, 3, 7)) << c.name;
      }
    }
    EXPECT_NEAR(total, c.area, 1e-9) << c.name;
  }
}

TEST(AreaReplacementSolid, MembersTakeTheAreasPlaneAndProperties) {
  TsgDXFConverter conv;
  TsgCADMPolygon area;  // solid by nature, drawn in its fill colour
  AddLinePath(area, kSquare10);
  AddPolylinePath(area, kHole);
  area.Elevation = 2;
  area.SetExtrusion({0, 0, -1});
  area.SetColorCAD(ColorFromIndex(1));
  // The fill colour differs from the entity's own colour 1, so the check below shows which of the
  // two the pieces take.
  area.FillColor = ColorFromIndex(3);
  area.SetLayer(conv.ObtainLayer("Fills"));
  area.SetVisible(false);
  TsgDXFConverter::Complete(area, conv);
  ASSERT_TRUE(area.BuildChildGroup(conv));
  double total = 0;
  for (const TsgDXFEntity* m : Members(area)) {
    ASSERT_EQ(m->EntityKind(), ekSolid);
    const auto& s = static_cast<const TsgDXFSolid&>(*m);
    // The pieces keep plane coordinates with the elevation as Z and carry the same extrusion.
    // Turning the points into world space as well would apply the extrusion twice.
    for (const TFPoint& p : s.Corners()) EXPECT_EQ(p.Z, 2);  // points of the area's own plane
    EXPECT_EQ(s.GetExtrusion(), (TFPoint{0, 0, -1}));
    EXPECT_EQ(s.GetColorCAD(), ColorFromIndex(3));
    EXPECT_EQ(s.Layer(), area.Layer());
    EXPECT_EQ(s.LineType(), area.LineType());
    EXPECT_FALSE(s.Visible());
    EXPECT_EQ(s.Converter(), &conv);
    total += SolidArea(s);
  }
  EXPECT_NEAR(total, 84, 1e-9);
  // Built anew each time, never added to.
  const std::size_t first = Members(area).size();
  ASSERT_TRUE(area.BuildChildGroup(conv));
  EXPECT_EQ(Members(area).size(), first);
}

// Square, hole, island: the normal style alternates, the outer style stops at
// the first island level, the ignore style fills the outer square whole.
TEST(AreaReplacementSolid, HatchStylesStopAtTheirIslandLevel) {
  // With areas 100, 16 and 4, style 0 gives 100 - 16 + 4 = 88, style 1 gives 100 - 16 = 84, and
  // style 2 ignores both inner paths and gives 100.
  const std::pair<int, double> cases[] = {{0, 88}, {1, 84}, {2, 100}};
  TsgDXFConverter conv;
  for (const auto& [style, want] : cases) {
    TsgCADHatch hatch;
    AddLinePath(hatch, kSquare10);
    AddPolylinePath(hatch, kHole);
    AddPolylinePath(hatch, {{4, 4}, {6, 4}, {6, 6}, {4, 6}});
    hatch.SolidFill = true;
    hatch.HatchStyle = style;
    TsgDXFConverter::Complete(hatch, conv);
    ASSERT_TRUE(hatch.BuildChildGroup(conv)) << style;
    double total = 0;
    for (const TsgDXFEntity* m : Members(hatch)) total += SolidArea(static_cast<const TsgDXFSolid&>(*m));
    EXPECT_NEAR(total, want, 1e-9) << "style " << style;
  }
}

// A text box keeps the fill away from its text: a hole in the filled area,
// and no island of fill inside a hole.
TEST(AreaReplacementSolid, TextBoxesAreNeverFilled) {
  const TF2DPointList inArea{{1, 1}, {2, 1}, {2, 2}, {1, 2}};
  const TF2DPointList inHole{{4, 4}, {6, 4}, {6, 6}, {4, 6}};
  // The first box takes its area of 1 out of the fill: 100 - 16 - 1 = 83. The second lies in the
  // hole, where an ordinary path of its size would be filled as an island and give 88; it has to
  // stay at 84.
  const std::pair<TF2DPointList, double> cases[] = {{inArea, 83}, {inHole, 84}};
  TsgDXFConverter conv;
  for (const auto& [box, want] : cases) {
    TsgCADHatch hatch;
    AddLinePath(hatch, kSquare10);
    AddPolylinePath(hatch, kHole);
    // The kTextbox bit is the only thing that tells this path from an ordinary island.
    auto* text = hatch.AddBoundaryList(Tsg2DBoundaryList::kPolyline | Tsg2DBoundaryList::kTextbox)
                     .AddNew<Tsg2DPolyline>();
    text->Points = box;
    text->Closed = true;
    hatch.SolidFill = true;
    TsgDXFConverter::Complete(hatch, conv);
    ASSERT_TRUE(hatch.BuildChildGroup(conv));
    double total = 0;
    for (const TsgDXFEntity* m : Members(hatch)) total += SolidArea(static_cast<const TsgDXFSolid&>(*m));
    EXPECT_NEAR(total, want, 1e-9);
  }
}

TEST(AreaReplacementSolid, GradientsAreFilledInTheirFirstColour) {
  TsgDXFConverter conv;
  TsgCADHatch hatch;
  AddLinePath(hatch, kSquare10);
  hatch.SetColorCAD(ColorFromIndex(7));
  hatch.GradientFlag = 1;
  // The index 5 and the true colour after it describe the first gradient colour, and the index 2
  // begins the second. The pieces must all show the first one and not the entity's colour 7.
  hatch.BeginGradientColors();
  hatch.AddGradientColorIndex(5);
  hatch.AddGradientTrueColor(0x0000FF);
  hatch.AddGradientColorIndex(2);
  TsgDXFConverter::Complete(hatch, conv);
  ASSERT_TRUE(hatch.BuildChildGroup(conv));
  ASSERT_FALSE(Members(hatch).empty());
  for (const TsgDXFEntity* m : Members(hatch)) {
    ASSERT_EQ(m->EntityKind(), ekSolid);
    EXPECT_EQ(m->GetColorCAD(), hatch.GradientColors[0]);
    EXPECT_NE(m->GetColorCAD(), ColorFromIndex(7));
  }
}

TEST(AreaReplacementOutline, CurvedEdgesLieOnTheirCircles) {
  struct Case {
    const char* name;
    // Each edge kind has fields of its own, so a row carries a function that fills the path, and
    // the checks need just the circle on which the points must lie.
    std::function<void(Tsg2DBoundaryList&)> make;
    TF2DPoint centre;
    double radius;
    int below;  // +1: every point at or above the centre, -1: at or below, 0: any
  };
  const Case cases[] = {
      {"counter-clockwise arc 0..90",
       [](Tsg2DBoundaryList& p) {
         auto* a = p.AddNew<Tsg2DArc>();
         a->CenterPoint = {1, 2};
         a->Radius = 3;
         a->StartParam = 0;
         a->EndParam = 90;
       },
       {1, 2}, 3, +1},
      // Clockwise edges store mirrored angles: stored 0..90 runs from 0 down to -90.
      {"clockwise arc stored 0..90",
       [](Tsg2DBoundaryList& p) {
         auto* a = p.AddNew<Tsg2DArc>();
         a->CenterPoint = {1, 2};
         a->Radius = 3;
         a->StartParam = 0;
         a->EndParam = 90;
         a->CounterClockWise = false;
       },
       {1, 2}, 3, -1},
      {"full circle",
       [](Tsg2DBoundaryList& p) {
         auto* a = p.AddNew<Tsg2DArc>();
         a->Radius = 2;
         a->StartParam = 0;
         a->EndParam = 360;
       },
       {0, 0}, 2, 0},
      {"clockwise elliptic arc with ratio 1",
       [](Tsg2DBoundaryList& p) {
         auto* e = p.AddNew<Tsg2DEllipse>();
         e->CenterPoint = {5, 5};
         // The end of the major axis is relative to the centre, so the edge starts at (5, 9),
         // passes (9, 5) and ends at (5, 1).
         e->MajorPoint = {0, 4};  // starts straight up
         e->Ratio = 1;
         e->StartParam = 0;
         e->EndParam = 180;
         e->CounterClockWise = false;  // turning right, through +X
       },
       {5, 5}, 4, 0},
      {"bulge 1 from (0,0) to (2,0)",
       [](Tsg2DBoundaryList& p) {
         auto* pl = p.AddNew<Tsg2DPolyline>();
         // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle. Positive
         // values turn counter-clockwise, which takes the arc from (0, 0) to (2, 0) below the
         // chord, through (1, -1).
         pl->Points = {{0, 0}, {2, 0}};
         pl->Bulges = {1, 0};
       },
       {1, 0}, 1, -1},
      {"rational quadratic quarter circle",
       [](Tsg2DBoundaryList& p) {
         auto* s = p.AddNew<Tsg2DSpline>();
         s->Degree = 2;
         s->ControlPoints = {{1, 0}, {1, 1}, {0, 1}};
         s->Knots = {0, 0, 0, 1, 1, 1};
         // With a middle weight of cos 45 degrees and control points forming a right angle, a
         // quadratic spline is an exact quarter circle. That is why the tight tolerance of 1e-9
         // can hold; with equal weights the curve would be a parabola.
         s->Weights = {1, std::numbers::sqrt2 / 2, 1};
       },
       {0, 0}, 1, +1},
  };
  TsgCurveSegments segments;
  for (const Case& c : cases) {
    Tsg2DBoundaryList path;
    c.make(path);
    const TF2DPointList pts = FlattenBoundaryPath(path, segments, 100000);
    ASSERT_GE(pts.size(), 3u) << c.name;
    for (const TF2DPoint& p : pts) {
      EXPECT_NEAR(std::hypot(p.X - c.centre.X, p.Y - c.centre.Y), c.radius, 1e-9) << c.name;
      if (c.below) {
        // Multiplying by the sign lets one comparison serve both halves: for -1 a point below the
        // centre gives a positive product.
        EXPECT_GE((p.Y - c.centre.Y) * c.below, -1e-9) << c.name;
      }
    }
  }
  // The clockwise ellipse passes through +X of its centre, not -X.
  Tsg2DBoundaryList path;
  // This half turn has points above and below its centre, so its row skips the side check in Y.
  // The direction shows in X instead, where a wrong turn would give values under 5.
  cases[3].make(path);
  for (const TF2DPoint& p : FlattenBoundaryPath(path, segments, 100000)) EXPECT_GE(p.X, 5 - 1e-9);
  // Points per full circle follow the database's segment count.
  Tsg2DBoundaryList circle;
  cases[2].make(circle);
  // Twelve segments give twelve points, not thirteen: the end of a full circle coincides with its
  // start and is not repeated.
  EXPECT_EQ(FlattenBoundaryPath(circle, {12, 24}, 100000).size(), 12u);
}

// A single 45-degree family (as ANSI31) with unit spacing.
TsgHatchPatternLine Family45(std::vector<double> dashes = {}) {
  const double s = std::numbers::sqrt2 / 2;
  // The offset has length 1 and is at right angles to the lines, so neighbours are 1 apart and not
  // shifted lengthwise. An empty dash list means unbroken lines.
  return {45, {0, 0}, {-s, s}, std::move(dashes)};
}

// Coordinates along (t) and across (p) the 45-degree lines.
double AlongLine(const TFPoint& v) { return (v.X + v.Y) * std::numbers::sqrt2 / 2; }
// The normal used here is also the direction of the family's offset, so line k lies at p = k.
double AcrossLine(const TFPoint& v) { return (v.Y - v.X) * std::numbers::sqrt2 / 2; }

TEST(AreaReplacementPattern, LinesStayInsideAndAddUpToTheAnalyticLength) {
  TsgDXFConverter conv;
  TsgCADHatch hatch;
  AddLinePath(hatch, kSquare10);
  AddLinePath(hatch, kHole);
  hatch.PatternData().Pattren = {Family45()};
  hatch.Elevation = 5;
  hatch.SetExtrusion({0, 0, -1});
  TsgDXFConverter::Complete(hatch, conv);
  ASSERT_TRUE(hatch.BuildChildGroup(conv));

  // The chord of a square of side a at distance p from its 45-degree diagonal.
  auto chords = [](double side) {
    double sum = 0;
    // Line k lies at distance |k| from the diagonal. In the large square the chord reaches zero at
    // 10 / sqrt(2), about 7.07, so no line beyond 7 counts. The maximum turns the negative lengths
    // past that into 0, which makes the range of 20 ample.
    for (int k = -20; k <= 20; ++k) sum += std::max(0.0, std::numbers::sqrt2 * (side - std::abs(k) * std::numbers::sqrt2));
    return sum;
  };
  // Both squares have their diagonal on the line y = x and are crossed by the same family, so the
  // chords of the hole can simply be subtracted, about 100.13 - 16.28 = 83.85.
  const double want = chords(10) - chords(4);
  const TsgOcsAxes axes = OcsAxes({0, 0, -1});
  double total = 0;
  for (const TsgDXFEntity* m : Members(hatch)) {
    ASSERT_EQ(m->EntityKind(), ekLine);
    const auto& line = static_cast<const TsgDXFLine&>(*m);
    EXPECT_EQ(line.GetExtrusion(), (TFPoint{0, 0, -1}));
    // Lines carry world points: back into the hatch's plane with the OCS axes.
    TFPoint ends[2];
    for (int i = 0; i < 2; ++i) {
      const TFPoint w = i ? line.Point1 : line.Point;
      ends[i] = {w.X * axes.AxisX.X + w.Y * axes.AxisX.Y + w.Z * axes.AxisX.Z,
                 w.X * axes.AxisY.X + w.Y * axes.AxisY.Y + w.Z * axes.AxisY.Z,
                 w.X * axes.AxisZ.X + w.Y * axes.AxisZ.Y + w.Z * axes.AxisZ.Z};
      // In the hatch's own plane Z has to be the elevation again, which shows that the lines were
      // moved to world space with both the extrusion and the elevation.
      EXPECT_NEAR(ends[i].Z, 5, 1e-9);
      EXPECT_GE(ends[i].X, -1e-9);
      EXPECT_LE(ends[i].X, 10 + 1e-9);
      EXPECT_GE(ends[i].Y, -1e-9);
      EXPECT_LE(ends[i].Y, 10 + 1e-9);
    }
    // The middle of a line that crossed the hole without being cut could fall inside it. Lines
    // along the border of the hole are allowed.
    EXPECT_FALSE(InsideOpen((ends[0] + ends[1]) * 0.5, 3, 7));
    total += VectorLength(ends[1] - ends[0]);
  }
  EXPECT_NEAR(total, want, 1e-6);
}

TEST(AreaReplacementPattern, DashesAndDotsKeepTheirPhaseAlongEachLine) {
  struct Case {
    const char* name;
    std::vector<double> dashes;
    TsgEntityKind kind;
  };
  // Positive entries are drawn lengths, negative ones are gaps, and 0 is a dot, which becomes a
  // point entity instead of a line.
  const Case cases[] = {{"dash 2 gap 1", {2, -1}, ekLine}, {"dot gap 1.5", {0, -1.5}, ekPoint}};
  TsgDXFConverter conv;
  for (const Case& c : cases) {
    TsgCADHatch hatch;
    AddLinePath(hatch, kSquare10);
    hatch.PatternData().Pattren = {Family45(c.dashes)};
    TsgDXFConverter::Complete(hatch, conv);
    ASSERT_TRUE(hatch.BuildChildGroup(conv)) << c.name;
    // One dash and one gap make the repeat length, 2 + 1 = 3 or 0 + 1.5 = 1.5. The 100 periods
    // added below keep the argument of fmod positive when a start at 0 is rounded slightly below
    // it; they do not alter the phase.
    const double period = std::fabs(c.dashes[0]) + std::fabs(c.dashes[1]);
    for (const TsgDXFEntity* m : Members(hatch)) {
      ASSERT_EQ(m->EntityKind(), c.kind) << c.name;
      // The cast goes to a type shared by lines and points, so both kinds can be read through the
      // same Point field.
      const TFPoint start = static_cast<const TsgDXFCustomVertex&>(*m).Point;
      // Line k starts at base + k * offset, which lies at t = 0 of every line here.
      const double phase = std::fmod(AlongLine(start) + 100 * period, period);
      // The lines enter the square through its left or bottom side. A dash cut there begins
      // somewhere within its period, so its phase says nothing and is not checked.
      const bool onSide = start.X < 1e-9 || start.Y < 1e-9;  // cut by the outline
      if (c.kind == ekLine) {
        const auto& line = static_cast<const TsgDXFLine&>(*m);
        // Dashes cut by the outline are shorter, so 2 is an upper limit and not the exact length.
        EXPECT_LE(VectorLength(line.Point1 - line.Point), 2 + 1e-9) << c.name;
        if (!onSide) {
          EXPECT_NEAR(phase, 0, 1e-9) << c.name;
        }
      } else {
        // Rounding can put a dot just before the end of a period instead of at its start, and both
        // ends mean the same place.
        EXPECT_TRUE(phase < 1e-9 || phase > period - 1e-9) << c.name << " " << phase;
      }
      const double across = AcrossLine(start);
      // Lines are 1 apart and one passes through the origin, so the distance across must be a
      // whole number.
      EXPECT_NEAR(across, std::round(across), 1e-9) << c.name;
    }
  }
}

TEST(AreaReplacementPattern, DegeneratePatternsFallBackToTheOutlines) {
  const double s = std::numbers::sqrt2 / 2;
  struct Case {
    const char* name;
    TsgHatchPatternLine family;
  };
  // These families cannot be drawn in reasonable work. With no offset, or one along the lines, the
  // lines never move sideways. A spacing of 1e-9 over a height of 10 needs 1e10 lines, dashes with
  // a period of 2e-9 need billions of pieces per line, and a period of 0 never advances.
  const Case cases[] = {
      {"no offset", {45, {0, 0}, {0, 0}, {}}},
      {"offset along the lines", {45, {0, 0}, {s, s}, {}}},
      {"ten billion lines", {0, {0, 0}, {0, 1e-9}, {}}},
      {"dashes far too short", {0, {0, 0}, {0, 1}, {1e-9, -1e-9}}},
      {"dots only", {0, {0, 0}, {0, 1}, {0, 0}}},
      {"angle not a number", {std::nan(""), {0, 0}, {0, 1}, {}}},
  };
  TsgDXFConverter conv;
  for (const Case& c : cases) {
    TsgCADHatch hatch;
    AddLinePath(hatch, kSquare10);
    AddPolylinePath(hatch, kHole);
    // A usable family comes first, so the case also shows that one bad family discards the whole
    // pattern: none of the good family's lines may remain among the members.
    hatch.PatternData().Pattren = {Family45(), c.family};
    TsgDXFConverter::Complete(hatch, conv);
    ASSERT_TRUE(hatch.BuildChildGroup(conv)) << c.name;
    const std::vector<const TsgDXFEntity*> members = Members(hatch);
    // One outline for each boundary path, in the order in which the paths were added, whether they
    // were given as line edges or as a polyline.
    ASSERT_EQ(members.size(), 2u) << c.name;
    for (std::size_t i = 0; i < 2; ++i) {
      ASSERT_EQ(members[i]->EntityKind(), ekPolyline) << c.name;
      const auto& poly = static_cast<const TsgDXFPolyline&>(*members[i]);
      EXPECT_TRUE(poly.Closed()) << c.name;
      EXPECT_FALSE(poly.Is3DPolyline()) << c.name;
      // Four vertices, because the Closed flag supplies the last side and the first point is not
      // stored twice. The points keep their order, also for the hole, which runs clockwise.
      ASSERT_EQ(poly.Count(), 4) << c.name;
      const TF2DPointList& want = i == 0 ? kSquare10 : kHole;
      for (int v = 0; v < 4; ++v)
        EXPECT_EQ(poly.Vertex(v)->Point, (TFPoint{want[v].X, want[v].Y, 0})) << c.name;
    }
  }
}

}  // namespace
}  // namespace kestrane

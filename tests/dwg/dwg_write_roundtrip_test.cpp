// DWG 2000 writing end to end: drawings built in code, written with the object
// writer and the entity encoder, and read back by our DWG reader.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dwg/dwg_image.h"
#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/entities/dwg_entity_encoder.h"
#include "dwg/write/objects/dwg_object_writer.h"
#include "dxf/built_drawing.h"
#include "model/core/group.h"
#include "model/entities/boundary_path.h"
#include "model/entities/circular_entities.h"
#include "model/entities/dimension_entity.h"
#include "model/entities/hatch.h"
#include "model/entities/insert_entities.h"
#include "model/entities/mline.h"
#include "model/entities/ole_frame.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/proxy_entity.h"
#include "model/entities/raster_entities.h"
#include "model/entities/spline_entities.h"
#include "model/entities/text_entities.h"

namespace kestrane {
namespace {

// File holds the complete DWG as raw bytes, not as a path. Warnings are copied out because the
// writer that collects them is gone once SaveDwg returns.
struct TWritten {
  std::string File;
  std::vector<std::string> Warnings;
};

// Writes the image into memory, so no test touches the disk. The object writer has to be set
// before SaveToStream, and the warnings are taken only after it, when the save has had its chance
// to add them.
TWritten SaveDwg(TsgCADImage& image) {
  TsgCADtoDWG writer(image);
  writer.SetObjectWriter(CreateDwgObjectWriter(CreateDwgEntityEncoder()));
  // A constant time replaces the current one in this hook, so the same drawing is saved under the
  // same date on each run and a failure can be repeated.
  writer.Clock = [] { return TsgDWGDateTime{2024, 5, 6, 7, 8, 9, 10}; };
  std::ostringstream out;
  writer.SaveToStream(out, "drawing.dwg");
  return {out.str(), writer.Warnings()};
}

// The model-space entities of a written drawing as our reader loads them.
class TReadBack {
 public:
  // Loading happens in the constructor, so an exception from the reader ends the test before any
  // entity is looked up. The references handed out by Model and At point into image_ and must not
  // outlive this object.
  explicit TReadBack(const std::string& file) { image_.LoadFromStream(file); }
  TsgDXFBlock& Model() { return *image_.Converter().ModelSpaceBlock(); }
  template <class T>
  T& At(int i) {
    // The cast also accepts a class derived from T. A mismatch throws with the index instead of
    // returning null, so the tests can use the result directly and a wrong entity type shows up as
    // a clear message.
    auto* e = dynamic_cast<T*>(Model().Items(i));
    if (!e) throw std::runtime_error("entity " + std::to_string(i) + " is not of the expected class");
    return *e;
  }
  TsgDWGImage& Image() { return image_; }

 private:
  TsgDWGImage image_;
};

// Uses EXPECT for each coordinate, so one call can report all three that differ. The tolerance is
// absolute, which suits the small coordinates used here.
void ExpectPoint(const TFPoint& got, const TFPoint& want, const std::string& what) {
  EXPECT_NEAR(got.X, want.X, 1e-9) << what;
  EXPECT_NEAR(got.Y, want.Y, 1e-9) << what;
  EXPECT_NEAR(got.Z, want.Z, 1e-9) << what;
}

// Adds a block with a single line in it to the blocks section and returns a reference for
// SetBlock. The drawing owns the block, so the reference is good only while the BuiltDrawing
// lives.
TsgDXFBlock& AddBlock(BuiltDrawing& d, std::string_view name) {
  auto block = std::make_unique<TsgDXFBlock>();
  block->SetName(name);
  // Taken before the move, because the unique_ptr is null afterwards. The block itself stays at
  // the same heap address, so the reference remains valid.
  TsgDXFBlock& ref = *block;
  d.conv.Sections(msBlocks)->AddEntity(std::move(block));
  auto line = std::make_unique<TsgDXFLine>();
  line->Point1 = {1, 1, 0};
  ref.AddEntity(std::move(line));
  // Runs after the line has been added, so the block is completed with its content in place.
  TsgDXFConverter::Complete(ref, d.conv);
  return ref;
}

TEST(DwgWriteRoundTrip, CurvesKeepTheirWorldGeometryAndControlForm) {
  BuiltDrawing d;
  TsgDXFEllipse& ellipse = d.Add<TsgDXFEllipse>();
  ellipse.Point = {5, 6, 7};
  // The axis lies in the plane of the ellipse: its dot product with the extrusion {1, 0, 0} is 0.
  // Its length is 5, so a ratio of 0.4 gives a minor half axis of 2. A tilted plane shows whether
  // world coordinates survive.
  ellipse.RadPt = {0, 3, 4};
  ellipse.SetExtrusion({1, 0, 0});
  ellipse.Ratio = 0.4;
  ellipse.StartAngle = 30;
  ellipse.EndAngle = 200;
  TsgDXFSpline& spline = d.Add<TsgDXFSpline>();
  spline.Degree = 5;
  spline.SetFlags(TsgDXFSpline::kRational | TsgDXFSpline::kPlanar);
  for (int i = 0; i < 6; ++i) spline.ControlPoints.push_back({double(i), double(i % 3), 0});
  // A spline needs control points + degree + 1 knots, here 6 + 5 + 1 = 12. Six equal knots at
  // either end clamp the curve to its first and last control points. The weights below must number
  // one per control point.
  spline.KnotsPoints = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  spline.Weights = {1, 0.5, 2, 2, 0.5, 1};
  TsgDXFPolyline& poly3d = d.Add<TsgDXFPolyline>();
  poly3d.SetFlags(TsgDXFPolyline::k3dPolyline | TsgCADBasePolyline::kClosed);
  // The Z values 0, 2 and 3 differ, so the vertices cannot be held by a flat polyline with one
  // elevation.
  for (TFPoint p : {TFPoint{0, 0, 0}, {1, 0, 2}, {1, 1, 3}}) {
    auto v = std::make_unique<TsgDXFVertex>();
    v->Point = p;
    v->SetFlags(TsgDXFVertex::k3dPolylineVertex);
    poly3d.AddEntity(std::move(v));
  }
  TsgDXFLWPolyline& lw = d.Add<TsgDXFLWPolyline>();
  for (int i = 0; i < 3; ++i) {
    auto v = std::make_unique<TsgDXFVertex>();
    // The points are (0,0), (1,1) and (2,4). Only the middle vertex has a bulge, and the widths
    // run 0, 0.25, 0.5 at the start and 0, 0.5, 1 at the end, so values moved to another vertex or
    // swapped between start and end are noticed.
    v->Point = {double(i), double(i * i), 0};
    v->SetBulge(i == 1 ? 0.5 : 0);
    v->SetStartWidth(i * 0.25);
    v->SetEndWidth(i * 0.5);
    lw.AddEntity(std::move(v));
  }
  lw.SetElevation(2);
  lw.SetClosed(true);

  TReadBack back(SaveDwg(d.image).File);
  // ASSERT stops here on a wrong count, because the lookups below rely on entities coming back in
  // the order they were added.
  ASSERT_EQ(back.Model().Count(), 4);
  const auto& e = back.At<TsgDXFEllipse>(0);
  ExpectPoint(e.Point, {5, 6, 7}, "ellipse centre");
  ExpectPoint(e.RadPt, {0, 3, 4}, "ellipse axis");
  ExpectPoint(e.GetExtrusion(), {1, 0, 0}, "ellipse extrusion");
  EXPECT_NEAR(e.Ratio, 0.4, 1e-12);
  EXPECT_NEAR(e.StartAngle, 30, 1e-9);
  EXPECT_NEAR(e.EndAngle, 200, 1e-9);

  const auto& s = back.At<TsgDXFSpline>(1);
  EXPECT_EQ(s.Degree, 5);
  EXPECT_TRUE(s.Flags() & TsgDXFSpline::kRational);
  // Knots, weights and control points are compared exactly, with no tolerance: they are expected
  // back as the same doubles. The ellipse angles above are allowed a small rounding error.
  EXPECT_EQ(s.KnotsPoints, spline.KnotsPoints);
  EXPECT_EQ(s.Weights, spline.Weights);
  EXPECT_EQ(s.ControlPoints, spline.ControlPoints);

  const auto& p = back.At<TsgDXFPolyline>(2);
  EXPECT_TRUE(p.Is3DPolyline());
  EXPECT_TRUE(p.Closed());
  ASSERT_EQ(p.Count(), 3);
  ExpectPoint(p.Vertex(2)->Point, {1, 1, 3}, "3D vertex");

  const auto& l = back.At<TsgDXFLWPolyline>(3);
  ASSERT_EQ(l.Count(), 3);
  EXPECT_TRUE(l.Closed());
  EXPECT_EQ(l.Elevation(), 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(l.Vertex(i)->Bulge(), i == 1 ? 0.5 : 0) << i;
    EXPECT_EQ(l.Vertex(i)->StartWidth(), i * 0.25) << i;
    EXPECT_EQ(l.Vertex(i)->EndWidth(), i * 0.5) << i;
  }
}

TEST(DwgWriteRoundTrip, EveryDimensionTypeKeepsItsPointsAndRotations) {
  BuiltDrawing d;
  // The position in the table equals the type number, and the dimensions are added in table order,
  // so entity i read back belongs to cases[i].
  struct TCase {
    std::int32_t type;
    const char* name;
  } cases[] = {{0, "linear"}, {1, "aligned"}, {2, "angular 2-line"}, {3, "diameter"},
               {4, "radius"},  {5, "angular 3-point"}, {6, "ordinate"}};
  for (const TCase& c : cases) {
    TsgDXFDimension& dim = d.Add<TsgDXFDimension>();
    // The type number shares the flags word with option bits. The ordinate case sets one of them
    // as well, which is why the type is masked with kTypeMask when it is checked.
    dim.SetFlags(c.type | (c.type == 6 ? TsgDXFDimension::kOrdinateX : 0));
    // No two points share a coordinate, so a point stored in the place of another cannot pass by
    // chance.
    dim.DefPoint = {1, 2, 0};
    dim.MiddlePoint = {3, 4, 0};
    dim.LinDefPoint1 = {5, 6, 0};
    dim.LinDefPoint2 = {7, 8, 0};
    dim.RadDefPoint = {9, 10, 0};
    dim.ArcDefPoint = {11, 12, 0};
    dim.SetAngle(90);
    dim.TextRotation = 15;
    dim.TextOverride = "<>";
  }
  TReadBack back(SaveDwg(d.image).File);
  ASSERT_EQ(back.Model().Count(), 7);
  for (int i = 0; i < 7; ++i) {
    const TCase& c = cases[i];
    const auto& dim = back.At<TsgDXFDimension>(i);
    EXPECT_EQ(dim.Flags() & TsgDXFDimension::kTypeMask, c.type) << c.name;
    ExpectPoint(dim.DefPoint, {1, 2, 0}, c.name);
    ExpectPoint(dim.MiddlePoint, {3, 4, 0}, c.name);
    EXPECT_NEAR(dim.TextRotation, 15, 1e-9) << c.name;
    EXPECT_EQ(dim.TextOverride, "<>") << c.name;
    EXPECT_NEAR(dim.Rotation(), 90, 1e-9) << c.name;
    // Only the points that a type uses are compared. Radius and diameter dimensions have no
    // extension line origins, and the arc point belongs to the 2-line angular type alone. Type 5,
    // for example, is checked for both LinDef points and RadDefPoint but not for ArcDefPoint.
    if (c.type != 3 && c.type != 4) {
      ExpectPoint(dim.LinDefPoint1, {5, 6, 0}, c.name);
      ExpectPoint(dim.LinDefPoint2, {7, 8, 0}, c.name);
    }
    if (c.type >= 2 && c.type <= 5) ExpectPoint(dim.RadDefPoint, {9, 10, 0}, c.name);
    if (c.type == 2) ExpectPoint(dim.ArcDefPoint, {11, 12, 0}, c.name);
    if (c.type == 6) {
      EXPECT_TRUE(dim.Flags() & TsgDXFDimension::kOrdinateX);
    }
  }
}

TEST(DwgWriteRoundTrip, HatchSplineEdgeKeepsItsRationalForm) {
  BuiltDrawing d;
  TsgCADHatch& hatch = d.Add<TsgCADHatch>();
  hatch.SolidFill = false;
  hatch.SetHatchName("ANSI31");
  hatch.PatternData().PatternAngle = 45;
  hatch.PatternData().PatternScale = 2;
  TsgHatchPatternLine line;
  line.LineAngle = 45;
  // The offset is perpendicular to the 45 degree line direction, since -0.5 + 0.5 = 0. In the dash
  // list a positive length is drawn and a negative one is a gap: 1 drawn, 0.25 left open.
  line.Offset = {-0.5, 0.5};
  line.Lines = {1, -0.25};
  hatch.PatternData().Pattren.push_back(line);
  Tsg2DBoundaryList& path = hatch.AddBoundaryList(Tsg2DBoundaryList::kExternal);
  auto* spline = path.AddNew<Tsg2DSpline>();
  spline->Degree = 2;
  spline->Rational = true;
  spline->ControlPoints = {{0, 0}, {1, 1}, {2, 0}};
  // Three control points of degree 2 need 3 + 2 + 1 = 6 knots. The middle weight of 0.7 makes the
  // curve truly rational, so dropping the weights would change its shape.
  spline->Knots = {0, 0, 0, 1, 1, 1};
  spline->Weights = {1, 0.7, 1};
  // Closes the loop: the clamped spline runs from (0,0) to (2,0), and this line leads back to the
  // start.
  path.Add(std::make_unique<Tsg2DLine>(TF2DPoint{2, 0}, TF2DPoint{0, 0}));

  TReadBack back(SaveDwg(d.image).File);
  ASSERT_EQ(back.Model().Count(), 1);
  const auto& h = back.At<TsgCADHatch>(0);
  EXPECT_EQ(h.HatchName(), "ANSI31");
  EXPECT_NEAR(h.PatternData().PatternAngle, 45, 1e-9);
  ASSERT_EQ(h.PatternData().Pattren.size(), 1u);
  EXPECT_EQ(h.PatternData().Pattren[0].Lines, line.Lines);
  ASSERT_EQ(h.BoundaryData().Count(), 1);
  const Tsg2DBoundaryList& p = h.BoundaryData().Items(0);
  ASSERT_EQ(p.Count(), 2);
  const auto* s = dynamic_cast<const Tsg2DSpline*>(p.Items(0));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->Rational);
  EXPECT_EQ(s->Weights, spline->Weights);
  EXPECT_EQ(s->Knots, spline->Knots);
  EXPECT_EQ(s->ControlPoints, spline->ControlPoints);
}

TEST(DwgWriteRoundTrip, InsertsWithAttributesAndGrids) {
  BuiltDrawing d;
  TsgDXFBlock& block = AddBlock(d, "TAG");
  TsgDXFInsert& insert = d.Add<TsgDXFInsert>();
  insert.SetBlock(&block);
  insert.Point = {10, 20, 0};
  insert.PScale = {2, 3, 4};
  insert.SetAngle(30);
  // The attributes belong to the insert and not to model space, so the drawing reads back as 3
  // entities and not 5. Checking the second one, SIZE, shows that their order is kept too.
  for (const char* tag : {"NAME", "SIZE"}) {
    auto a = std::make_unique<TsgDXFAttrib>();
    a->SetTag(tag);
    a->SetValue(std::string(tag) + "-value");
    a->Height = 1.5;
    a->Point = {11, 21, 0};
    insert.AddEntity(std::move(a));
  }
  TsgCADMInsert& grid = d.Add<TsgCADMInsert>();
  grid.SetBlock(&block);
  grid.SetColumnCount(4);
  grid.SetRowCount(3);
  grid.ColSpacing = 5;
  grid.RowSpacing = 7;
  // A block named REDLINE is written as an insert like any other.
  TsgDXFInsert& redline = d.Add<TsgDXFInsert>();
  // The new block goes into the blocks section, so adding it here does not shift the model-space
  // positions and this insert stays at index 2.
  redline.SetBlock(&AddBlock(d, "redline"));

  TReadBack back(SaveDwg(d.image).File);
  ASSERT_EQ(back.Model().Count(), 3);
  const auto& i = back.At<TsgDXFInsert>(0);
  ASSERT_NE(i.Block(), nullptr);
  EXPECT_EQ(i.Block()->GetName(), "TAG");
  ExpectPoint(i.PScale, {2, 3, 4}, "scale");
  EXPECT_NEAR(i.Angle(), 30, 1e-9);
  ASSERT_EQ(i.Count(), 2);
  const auto* a = dynamic_cast<const TsgDXFAttrib*>(i.Items(1));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Tag(), "SIZE");
  EXPECT_EQ(a->Value(), "SIZE-value");
  EXPECT_EQ(a->Height, 1.5);
  const auto& g = back.At<TsgCADMInsert>(1);
  EXPECT_EQ(g.ColumnCount(), 4);
  EXPECT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.ColSpacing, 5);
  EXPECT_EQ(g.RowSpacing, 7);
  const auto& r = back.At<TsgDXFInsert>(2);
  ASSERT_NE(r.Block(), nullptr);
  // Compared in upper case, so the test does not depend on the case in which the name comes back.
  EXPECT_EQ(UpperName(r.Block()->GetName()), "REDLINE");
}

TEST(DwgWriteRoundTrip, MultilineImageOleFrameAndClippedWipeout) {
  BuiltDrawing d;
  TsgCADMLine& mline = d.Add<TsgCADMLine>();
  mline.Scale = 2;
  mline.Justification = TsgCADMLine::kTop;
  for (int i = 0; i < 3; ++i) {
    TsgMVertex v;
    v.Point = {double(i), 0, 0};
    v.Direction = {1, 0, 0};
    v.MiterDirection = {0, 1, 0};
    // Two elements per vertex with parameter lists of different length, two values and one, so the
    // counts have to be stored for each element separately.
    v.Elements = {{{0, 0.5}, {}}, {{-0.5}, {}}};
    mline.Vertices.push_back(v);
  }
  auto def = std::make_unique<TsgDXFImageDef>();
  def->FileName = "photo.png";
  def->Size = {640, 480};
  // The pointer is fetched before the move empties def. The section then owns the definition and
  // the image entity only refers to it.
  TsgDXFImageDef* defRef = def.get();
  d.conv.Sections(msImageDefs)->AddEntity(std::move(def));
  TsgDXFImageEnt& image = d.Add<TsgDXFImageEnt>();
  image.SetImageDef(defRef);
  image.Point = {1, 2, 0};
  image.Size = {640, 480, 0};
  // The vectors give the size of one pixel, so 640 x 480 pixels cover 6.4 x 4.8 drawing units.
  image.UVector = {0.01, 0, 0};
  image.VVector = {0, 0.01, 0};
  TsgDXFOle2Frame& ole = d.Add<TsgDXFOle2Frame>();
  ole.Point = {0, 10, 0};
  ole.Point1 = {8, 2, 0};
  // The cast keeps the low 8 bits, so i = 20 gives 260 - 256 = 4. As 13 is odd, the first 256
  // bytes run through every byte value, and a length of 300 does not fit into a single byte.
  for (int i = 0; i < 300; ++i) ole.OleData.push_back(static_cast<std::uint8_t>(i * 13));
  TsgCADWipeout& wipeout = d.Add<TsgCADWipeout>();
  wipeout.ClipBoundaryType = TsgCADWipeout::kClipPolygon;
  wipeout.ClipPoints = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  wipeout.ClippingOn = true;

  TReadBack back(SaveDwg(d.image).File);
  ASSERT_EQ(back.Model().Count(), 4);
  const auto& m = back.At<TsgCADMLine>(0);
  EXPECT_EQ(m.Scale, 2);
  EXPECT_EQ(m.Justification, TsgCADMLine::kTop);
  ASSERT_EQ(m.Vertices.size(), 3u);
  ASSERT_EQ(m.Vertices[1].Elements.size(), 2u);
  EXPECT_EQ(m.Vertices[1].Elements[0].Params, (std::vector<double>{0, 0.5}));
  const auto& img = back.At<TsgDXFImageEnt>(1);
  ASSERT_NE(img.ImageDef(), nullptr);
  EXPECT_EQ(img.ImageDef()->FileName, "photo.png");
  ExpectPoint(img.Size, {640, 480, 0}, "image size");
  const auto& o = back.At<TsgDXFOle2Frame>(2);
  EXPECT_EQ(o.OleData, ole.OleData);
  ExpectPoint(o.Point, {0, 10, 0}, "OLE corner");
  const auto& w = back.At<TsgCADWipeout>(3);
  EXPECT_EQ(w.ClipBoundaryType, TsgCADWipeout::kClipPolygon);
  // Four corners went in and five come back: the polygon is closed by repeating its first point.
  EXPECT_EQ(w.ClipPoints, (TF2DPointList{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}));
}

TEST(DwgWriteRoundTrip, EntitiesWithoutAFormBecomeInvisiblePointsWithAWarning) {
  BuiltDrawing d;
  d.AddLine({0, 0, 0}, {1, 1, 0});
  // Two proxies between two lines: each must be replaced in its own place, so the count stays 4
  // and the last line is still written after them.
  for (int i = 0; i < 2; ++i) {
    TsgDXFProxy& proxy = d.Add<TsgDXFProxy>();
    proxy.Point = {3, 4, 0};
  }
  d.AddLine({0, 0, 0}, {1, 1, 0});
  const TWritten w = SaveDwg(d.image);
  // Both proxies are reported in one warning that ends with their number, not in one warning each.
  EXPECT_NE(std::find(w.Warnings.begin(), w.Warnings.end(), "ACAD_PROXY_ENTITY written as invisible points: 2"),
            w.Warnings.end());
  TReadBack back(w.File);
  ASSERT_EQ(back.Model().Count(), 4);
  const auto& p = back.At<TsgDXFPoint>(1);
  EXPECT_FALSE(p.Visible());
  ExpectPoint(p.Point, {3, 4, 0}, "invisible point");
}

}  // namespace
}  // namespace kestrane

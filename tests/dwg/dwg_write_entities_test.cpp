// DWG 2000 entity encoding: the fields of each entity kind as bits, and the
// objects of compound entities in their order with their links.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "dwg/bit_reader.h"
#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/entities/dwg_entity_encoder.h"
#include "dwg/write/entities/entity_layouts.h"
#include "dwg/write/entities/entity_writer.h"
#include "dxf/built_drawing.h"
#include "model/core/group.h"
#include "model/entities/acis_entities.h"
#include "model/entities/circular_entities.h"
#include "model/entities/hatch.h"
#include "model/entities/insert_entities.h"
#include "model/entities/ole_frame.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/raster_entities.h"
#include "model/entities/spline_entities.h"
#include "model/entities/text_entities.h"
#include "model/entities/viewport.h"
#include "model/entities/proxy_entity.h"

namespace kestrane {
namespace {

constexpr double kPi = std::numbers::pi;

// The bits written, as '0' and '1'.
std::string BitText(const TsgDWGBits& b) {
  std::string s;
  const auto bytes = b.Bytes();
  // Reads from the top bit of each byte down and stops at BitSize, so two layouts that differ only
  // in length do not compare equal through their padding.
  for (std::uint64_t i = 0; i < b.BitSize(); ++i) s.push_back((bytes[i >> 3] >> (7 - (i & 7))) & 1 ? '1' : '0');
  return s;
}

// The expected fields, written code by code.
std::string Expected(const std::function<void(TsgDWGBits&)>& fields) {
  // The wanted bits come from the same writer codes the layouts use. These tests therefore check
  // which fields are written, in what order and with which code; the bits of a single code are not
  // tested here.
  TsgDWGBits want;
  fields(want);
  return BitText(want);
}

// A framed object as the writer appended it, and its references read back.
struct TObject {
  std::int32_t Type = 0;
  THandle Handle = 0;
  // Points into the drawing of the test and is not owned, so the drawing has to outlive the
  // records.
  const TsgDXFEntity* Entity = nullptr;
  // A copy, so the links and owner can be checked after the encoder has moved on to other
  // entities.
  TsgDWGExportContext Context;
  // Empty from BeginEntity until Snapshot copies the finished object.
  std::vector<std::uint8_t> Bytes;
  std::vector<std::pair<unsigned, THandle>> References() const;
};

// The references of an object: from the bit size its RL gives to the CRC.
std::vector<std::pair<unsigned, THandle>> TObject::References() const {
  // The size is a row of 16-bit words, low byte first, so the mark for "more follow" is the top
  // bit of the second byte of each word.
  std::size_t start = 0;
  while (start + 1 < Bytes.size() && (Bytes[start + 1] & 0x80)) start += 2;  // MS size
  start += 2;
  // The bit size inside the object counts from after the size field, so the span starts there. The
  // two CRC bytes at the end are cut off, or they would be read as a reference.
  const std::span<const std::uint8_t> data(Bytes.data() + start, Bytes.size() - start - 2);
  TdwgBitReader r(data);
  TdwgBitPos p = 0;
  // The type is read only to reach the RL after it, whose value is the bit at which the references
  // begin.
  r.ReadBS(p);
  const TdwgBitPos end = static_cast<TdwgBitPos>(r.ReadRL(p));
  p = end;
  std::vector<std::pair<unsigned, THandle>> refs;
  // Fewer than eight bits left can only be padding, so the loop ends there.
  while (p + 8 <= data.size() * 8) {
    // The high half of the first byte is the code and the low half the number of handle bytes: 42
    // 01 01 is code 4 with handle 0x101.
    const unsigned head = r.ReadRC(p);
    const unsigned n = head & 15;
    // A count that runs past the data ends the list instead of reading beyond the span.
    if (p + 8 * n > data.size() * 8) break;
    THandle h = 0;
    // Handle bytes come high byte first, and a count of zero leaves the null handle.
    for (unsigned i = 0; i < n; ++i) h = (h << 8) | r.ReadRC(p);
    refs.emplace_back(head >> 4, h);
  }
  return refs;
}

// Stands in for the object writer: frames each entity with its type and
// handle only (no common data or references) and records what it was asked.
class TStandInObjects : public TsgDWGEntityObjects {
 public:
  explicit TStandInObjects(TsgCADImage& image) : writer_(image) {}

  TsgCADtoDWG& Writer() override { return writer_; }
  TsgDWGBits& BeginEntity(std::int32_t type, THandle handle, const TsgDXFEntity* entity,
                          const TsgDWGExportContext& context, TsgDWGHandleArray&) override {
    // Has to come before BeginObject, since the writer gives up the bytes of the previous object
    // when the next one begins.
    Snapshot();
    // The record starts with no bytes, which is how Snapshot knows that it still has to fill it.
    Objects.push_back({type, handle, entity, context, {}});
    // The caller writes the fields through this reference after the method returns, so the pointer
    // is kept and the bytes are taken later.
    bits_ = &writer_.BeginObject(type, handle);
    return *bits_;
  }
  // Returns the entity's own handle, or else one made on the first request and remembered by
  // address. The entity itself is not changed, and asking again gives the same handle, which links
  // written before their target depend on.
  THandle HandleOf(const TsgDXFEntity& item) override {
    if (item.Handle()) return item.Handle();
    // A new map entry starts at zero, which doubles as the sign that no handle has been given yet.
    THandle& h = given_[&item];
    if (!h) h = writer_.NewHandle();
    return h;
  }
  // The four lookups ignore the name and return fixed, different handles, so a test can tell from
  // a reference which table was asked.
  THandle TextStyleHandle(std::string_view) override { return 0x51; }
  THandle DimStyleHandle(std::string_view) override { return 0x52; }
  THandle BlockRecordHandle(std::string_view) override { return 0x53; }
  THandle MLineStyleHandle(std::string_view) override { return 0x54; }

  // Takes the bytes of the last object framed (the writer keeps them until the next begins).
  void Snapshot() {
    // Does nothing before the first object or when the bytes were already taken. The last object
    // has no successor to trigger this, so tests that read its bytes call it themselves after
    // WriteEntities.
    if (bits_ && !Objects.empty() && Objects.back().Bytes.empty()) {
      const auto b = bits_->Bytes();
      Objects.back().Bytes.assign(b.begin(), b.end());
    }
  }
  std::vector<TObject> Objects;

 private:
  TsgCADtoDWG writer_;
  // Belongs to writer_, and what it holds changes with the next BeginObject.
  TsgDWGBits* bits_ = nullptr;
  std::map<const TsgDXFEntity*, THandle> given_;
};

// ---- simple entities

TEST(DwgEntityLayouts, LineWritesItsZOnlyWhenAnEndIsOffTheXYPlane) {
  // A height of 1e-13 counts as zero, so the second line is flat. The third has equal ends, which
  // makes the end coordinates take the shortest DD form.
  struct TCase {
    TFPoint start, end;
    bool flat;
  } cases[] = {{{1, 2, 0}, {3, 4, 0.5}, false}, {{1, 2, 1e-13}, {3, 4, 1e-13}, true}, {{1, 2, 0}, {1, 2, 0}, true}};
  for (const TCase& c : cases) {
    BuiltDrawing d;
    TsgDXFLine& line = d.AddLine(c.start, c.end);
    line.Thickness = 2;
    TsgDWGBits got;
    WriteLineData(got, line);
    EXPECT_EQ(BitText(got), Expected([&](TsgDWGBits& w) {
                // The flag tells the reader that no Z follows. One end off the plane is enough to
                // write both: the first line has Z 0 and 0.5.
                w.WriteB(c.flat);
                w.WriteRD(c.start.X);
                // Each end coordinate is stored against the start coordinate of the same axis, so
                // the start must be written, and read, first.
                w.WriteDD(c.end.X, c.start.X);
                w.WriteRD(c.start.Y);
                w.WriteDD(c.end.Y, c.start.Y);
                if (!c.flat) {
                  w.WriteRD(c.start.Z);
                  w.WriteDD(c.end.Z, c.start.Z);
                }
                w.WriteBT(2);
                w.WriteBE(cnstExtrusion);
              })) << c.end.Z;
  }
}

TEST(DwgEntityLayouts, ArcAnglesInRadiansAndAFullEllipseFromZeroToTwoPi) {
  BuiltDrawing d;
  TsgDXFArc& arc = d.Add<TsgDXFArc>();
  arc.Point = {1, 1, 0};
  arc.SetRadius(2);
  arc.StartAngle = 0;
  // The model holds degrees and the file radians, so 90 is written as half of pi.
  arc.EndAngle = 90;
  TsgDWGBits got;
  WriteArcData(got, arc);
  EXPECT_EQ(BitText(got), Expected([](TsgDWGBits& w) {
              w.Write3BD({1, 1, 0});
              w.WriteBD(2);
              w.WriteBT(0);
              w.WriteBE(cnstExtrusion);
              w.WriteBD(0);
              w.WriteBD(kPi / 2);
            }));

  // A tilted ellipse keeps its world centre and axis; equal angles are a full turn.
  TsgDXFEllipse& ellipse = d.Add<TsgDXFEllipse>();
  ellipse.Point = {5, 6, 7};
  // The axis is perpendicular to the extrusion (1, 0, 0) and is a world vector already, so it has
  // to be written as it is and not turned by the extrusion.
  ellipse.RadPt = {0, 3, 4};
  ellipse.SetExtrusion({1, 0, 0});
  ellipse.Ratio = 0.5;
  // Written as 0 and 0 the ellipse would have no length, so the end angle goes out as a full turn.
  ellipse.StartAngle = ellipse.EndAngle = 0;
  TsgDWGBits e;
  WriteEllipseData(e, ellipse);
  EXPECT_EQ(BitText(e), Expected([](TsgDWGBits& w) {
              w.Write3BD({5, 6, 7});
              w.Write3BD({0, 3, 4});
              w.Write3BD({1, 0, 0});
              w.WriteBD(0.5);
              w.WriteBD(0);
              w.WriteBD(2 * kPi);
            }));
}

TEST(DwgEntityLayouts, ThreeDFaceWritesEdgeFlagsOnlyWhenSomeEdgeIsHidden) {
  // 0 has no hidden edge; 5 is the sum of 1 and 4 and hides two of the four.
  for (std::int32_t edges : {0, 5}) {
    BuiltDrawing d;
    TsgDXF3dFace& face = d.Add<TsgDXF3dFace>();
    face.Point = {0, 0, 0};
    face.Point1 = {1, 0, 0};
    face.Point2 = {1, 1, 2};
    face.Point3 = {0, 1, 2};
    face.SetFlags(edges);
    TsgDWGBits got;
    Write3dFaceData(got, face);
    EXPECT_EQ(BitText(got), Expected([&](TsgDWGBits& w) {
                w.WriteB(edges == 0);
                w.WriteB(true);  // first corner's Z is 0
                w.Write2RD({0, 0, 0});
                // Each corner is stored against the one before it and not against the first, so
                // the corners can only be read in this order.
                w.Write3DD({1, 0, 0}, {0, 0, 0});
                w.Write3DD({1, 1, 2}, {1, 0, 0});
                w.Write3DD({0, 1, 2}, {1, 1, 2});
                // Present only when the first flag is false; a reader that ignored that flag would
                // lose its place.
                if (edges) w.WriteBS(edges);
              })) << edges;
  }
}

TEST(DwgEntityLayouts, SplineByControlPointsWheneverTheKnotsFitElseByFitPoints) {
  // The knots fit when their number is control points + degree + 1: 4 + 3 + 1 = 8 and 6 + 5 + 1 =
  // 12. With 9 knots for 4 points of degree 3 the fit points are used, scenario 2. Without fit
  // points there is nothing to fall back on, and scenario 1 is written all the same.
  struct TCase {
    int degree, controls, knots;
    bool fit;        // has fit points
    int scenario;
  } cases[] = {{3, 4, 8, true, 1}, {3, 4, 9, true, 2}, {5, 6, 12, false, 1}, {5, 6, 12, true, 1}, {3, 4, 9, false, 1}};
  for (const TCase& c : cases) {
    TsgDXFSpline s;
    s.Degree = static_cast<std::uint8_t>(c.degree);
    for (int i = 0; i < c.controls; ++i) s.ControlPoints.push_back({double(i), double(i * i), 0});
    for (int i = 0; i < c.knots; ++i) s.KnotsPoints.push_back(i);
    if (c.fit) s.FitPoints = {{0, 0, 0}, {3, 9, 0}};
    TsgDWGBits got;
    WriteSplineData(got, s);
    TdwgBitReader r(got.Bytes());
    TdwgBitPos p = 0;
    // Only the scenario and the degree are read back; the fields after them depend on the
    // scenario.
    EXPECT_EQ(r.ReadBS(p), c.scenario) << c.degree << " " << c.knots;
    EXPECT_EQ(r.ReadBS(p), c.degree);
  }

  // A rational spline of degree 5: flags, knots, and each control point with its weight.
  TsgDXFSpline s;
  s.Degree = 5;
  s.SetFlags(TsgDXFSpline::kRational);
  for (int i = 0; i < 6; ++i) s.ControlPoints.push_back({double(i), 1, 0});
  // Twelve knots for six control points of degree 5, so the spline is written by its control
  // points.
  s.KnotsPoints = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  s.Weights = {1, 0.5, 2, 2, 0.5, 1};
  TsgDWGBits got;
  WriteSplineData(got, s);
  EXPECT_EQ(BitText(got), Expected([&](TsgDWGBits& w) {
              w.WriteBS(1);
              w.WriteBS(5);
              w.WriteB(true);   // rational
              w.WriteB(false);  // closed
              w.WriteB(false);  // periodic
              // The two tolerances. The test does not set them, so these are the values written
              // for a spline that leaves them alone.
              w.WriteBD(1e-7);
              w.WriteBD(1e-7);
              // Both counts come before any knot or point, because the reader needs them to know
              // where the knots end.
              w.WriteBL(12);
              w.WriteBL(6);
              w.WriteB(true);  // weighted
              for (double k : s.KnotsPoints) w.WriteBD(k);
              for (int i = 0; i < 6; ++i) {
                w.Write3BD(s.ControlPoints[static_cast<std::size_t>(i)]);
                // The weight follows its own point and is not kept in a list at the end; the flag
                // above announces it.
                w.WriteBD(s.Weights[static_cast<std::size_t>(i)]);
              }
            }));
}

// ---- texts

TEST(DwgEntityLayouts, TextDataFlagsMarkTheFieldsLeftOut) {
  BuiltDrawing d;
  TStandInObjects objects(d.image);
  // A bit set in the flags means that a field is left out. 0xFF leaves out every optional field,
  // 0xEF clears 0x10 and so writes the width factor, and 0xEB also clears 0x04 for the oblique
  // angle. The angle is brought within a right angle by half a turn: 100 becomes -80 and -100
  // becomes 80.
  struct TCase {
    double widthFactor, oblique;
    std::uint8_t flags;
    double written;  // the oblique angle written, degrees
  } cases[] = {{1, 0, 0xEF, 0}, {0, 0, 0xFF, 0}, {1, 100, 0xEB, -80}, {1, -100, 0xEB, 80}, {1, 30, 0xEB, 30}};
  for (const TCase& c : cases) {
    TsgDXFText& text = d.Add<TsgDXFText>();
    text.Point = {2, 3, 0};
    // Without a second point the text has no alignment point, and the flag for that field stays
    // set.
    text.Point1 = cnstFPointUnset;
    text.Height = 2.5;
    text.WidthFactor = c.widthFactor;
    text.SetObliqueAngle(c.oblique);
    text.SetText("Hi");
    TsgDWGBits bits;
    TsgDWGHandleArray refs;
    TsgDWGLayoutTarget t{bits, refs, objects, {}};
    WriteText(t, text);
    EXPECT_EQ(BitText(bits), Expected([&](TsgDWGBits& w) {
                w.WriteRC(c.flags);
                w.Write2RD({2, 3, 0});
                w.WriteBE(cnstExtrusion);
                w.WriteBT(0);
                // The divisor is the number of degrees in a radian. The place of this field
                // matters: after the thickness and before the height.
                if (c.written != 0) w.WriteRD(c.written / 57.29577951308232);
                w.WriteRD(2.5);
                if (c.widthFactor != 0) w.WriteRD(c.widthFactor);
                w.WriteTV("Hi");
              })) << c.oblique << " " << c.widthFactor;
    // A text points to its style alone, with code 5, a hard pointer.
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].Code, 5u);
    EXPECT_EQ(refs[0].Handle, 0x51u);  // the text style
  }
}

// ---- polylines

TEST(DwgEntityLayouts, TwoDVertexWritesEqualWidthsAsOneNegativeValue) {
  // Equal widths go out as one negative number: 2 and 2 become -2. Two zero widths cannot, since a
  // negative zero is stored as plain zero and its sign would be lost, so they are written as two
  // values.
  struct TCase {
    double start, end;
  } cases[] = {{2, 2}, {0, 3}, {0, 0}, {1, 2}};
  TsgDXFPolyline owner;
  for (const TCase& c : cases) {
    TsgDXFVertex v;
    v.Point = {1, 2, 3};
    v.SetStartWidth(c.start);
    v.SetEndWidth(c.end);
    v.SetBulge(0.5);
    TsgDWGBits got;
    // 10 is the object type of a 2D vertex.
    WriteVertexData(got, v, 10, owner);
    EXPECT_EQ(BitText(got), Expected([&](TsgDWGBits& w) {
                w.WriteRC(0);
                // The vertex's own Z of 3 is not written.
                w.Write3BD({1, 2, 0});
                if (c.start != 0 && c.start == c.end) {
                  w.WriteBD(-c.start);
                } else {
                  w.WriteBD(c.start);
                  w.WriteBD(c.end);
                }
                w.WriteBD(0.5);
                // The tangent direction, zero because none is set.
                w.WriteBD(0);
              })) << c.start << " " << c.end;
  }
}

TEST(DwgEntityLayouts, LightweightPolylineFlagsAndCounts) {
  // Builds a zigzag of n points with Y going 0, 1, 0, 1. A bulgeAt of -1 matches no vertex and
  // leaves the polyline straight.
  auto make = [](int n, bool closed, int bulgeAt) {
    auto pl = std::make_unique<TsgDXFLWPolyline>();
    for (int i = 0; i < n; ++i) {
      auto v = std::make_unique<TsgDXFVertex>();
      v->Point = {double(i), double(i % 2), 0};
      if (i == bulgeAt) v->SetBulge(1);
      pl->AddEntity(std::move(v));
    }
    pl->SetClosed(closed);
    return pl;
  };
  // Closed, three vertices, nothing else: flags 0x200 and no counts.
  auto closed = make(3, true, -1);
  TsgDWGBits a;
  WriteLWPolylineData(a, *closed);
  EXPECT_EQ(BitText(a), Expected([](TsgDWGBits& w) {
              w.WriteBS(0x200);
              w.WriteBL(3);
              w.Write2RD({0, 0, 0});
              // After the first point each coordinate is stored against the same coordinate of the
              // previous vertex: X 1 against 0, then 2 against 1.
              w.WriteDD(1, 0);
              w.WriteDD(1, 0);
              w.WriteDD(2, 1);
              w.WriteDD(0, 1);
            }));
  // Open, four vertices, one with a bulge: flag 0x10 and a bulge per vertex.
  auto bulged = make(4, false, 2);
  TsgDWGBits b;
  WriteLWPolylineData(b, *bulged);
  EXPECT_EQ(BitText(b), Expected([](TsgDWGBits& w) {
              w.WriteBS(0x10);
              w.WriteBL(4);
              // The number of bulges, equal to the number of vertices: once one vertex has a
              // bulge, a value is written for each of them, zeros included.
              w.WriteBL(4);
              w.Write2RD({0, 0, 0});
              w.WriteDD(1, 0);
              w.WriteDD(1, 0);
              w.WriteDD(2, 1);
              w.WriteDD(0, 1);
              w.WriteDD(3, 2);
              w.WriteDD(1, 0);
              // The bulges follow after the last point and are not mixed with the points.
              for (double bulge : {0.0, 0.0, 1.0, 0.0}) w.WriteBD(bulge);
            }));
  // Widths, elevation, thickness, global width and extrusion each with their flag, in order.
  auto full = make(2, false, -1);
  full->Vertex(1)->SetStartWidth(0.5);
  full->GlobalWidth = 0.25;
  full->SetElevation(4);
  full->Thickness = 3;
  full->SetExtrusion({0, 0, -1});
  TsgDWGBits c;
  WriteLWPolylineData(c, *full);
  EXPECT_EQ(BitText(c), Expected([](TsgDWGBits& w) {
              // The flags add up to 0x2F. The values do not follow the order of the bits: global
              // width (4), elevation (8), thickness (2), extrusion (1), and the vertex widths
              // (0x20) last.
              w.WriteBS(4 | 8 | 2 | 1 | 0x20);
              w.WriteBD(0.25);
              w.WriteBD(4);
              w.WriteBD(3);
              w.Write3BD({0, 0, -1});
              w.WriteBL(2);
              w.WriteBL(2);
              w.Write2RD({0, 0, 0});
              w.WriteDD(1, 0);
              w.WriteDD(1, 0);
              // One pair of start and end width per vertex. The first vertex has none of its own,
              // yet its pair is needed to keep the second in its place.
              w.Write2BD({0, 0, 0});
              w.Write2BD({0.5, 0, 0});
            }));
}

// ---- inserts

TEST(DwgEntityLayouts, InsertScaleTakesTheShortestOfItsFiveForms) {
  // The two bits choose the form: 3 for all ones, 2 for one common factor, 1 when X is 1, and 0
  // for the rest, with Y and Z stored against X. A scale of 2, 2, 3 shares X and Y only, so it
  // takes form 0, where the equal Y costs just two bits.
  struct TCase {
    TFPoint scale;
    std::function<void(TsgDWGBits&)> form;
  } cases[] = {
      {{1, 1, 1}, [](TsgDWGBits& w) { w.WriteBB(3); }},
      {{2, 2, 2}, [](TsgDWGBits& w) { w.WriteBB(2); w.WriteRD(2); }},
      {{1, 2, 3}, [](TsgDWGBits& w) { w.WriteBB(1); w.WriteDD(2, 1); w.WriteDD(3, 1); }},
      {{2, 3, 4}, [](TsgDWGBits& w) { w.WriteBB(0); w.WriteRD(2); w.WriteDD(3, 2); w.WriteDD(4, 2); }},
      {{2, 2, 3}, [](TsgDWGBits& w) { w.WriteBB(0); w.WriteRD(2); w.WriteDD(2, 2); w.WriteDD(3, 2); }},
  };
  for (const TCase& c : cases) {
    TsgDXFInsert insert;
    insert.Point = {1, 2, 3};
    insert.PScale = c.scale;
    insert.SetAngle(90);
    TsgDWGBits got;
    WriteInsertData(got, insert, false);
    EXPECT_EQ(BitText(got), Expected([&](TsgDWGBits& w) {
                w.Write3BD({1, 2, 3});
                c.form(w);
                w.WriteBD(kPi / 2);
                // An insert writes its extrusion as three full BD values and not with the one-bit
                // short form that lines and arcs use.
                w.Write3BD(cnstExtrusion);
                w.WriteB(false);
              })) << c.scale.X << " " << c.scale.Y << " " << c.scale.Z;
  }
}

// ---- hatches, images, OLE frames, viewports

TEST(DwgEntityLayouts, HatchOfTwoPolygonsWritesTwoClosedPolylinePaths) {
  BuiltDrawing d;
  TStandInObjects objects(d.image);
  TsgCADPolyPolygon fill;
  fill.SolidFill = true;
  // Three and four points, with the first not repeated at the end; closing is left to the flag of
  // the path.
  fill.Boundaries = {{{0, 0}, {1, 0}, {1, 1}}, {{5, 5}, {6, 5}, {6, 6}, {5, 6}}};
  TsgDWGBits bits;
  TsgDWGHandleArray refs;
  TsgDWGLayoutTarget t{bits, refs, objects, {}};
  WriteHatchData(t, fill, false);
  EXPECT_EQ(BitText(bits), Expected([&](TsgDWGBits& w) {
              w.WriteBD(0);
              w.Write3BD(cnstExtrusion);
              w.WriteTV(fill.HatchName());
              w.WriteB(true);   // solid
              w.WriteB(false);  // associative
              w.WriteBL(2);
              for (const TF2DPointList& points : fill.Boundaries) {
                // Each path has its own type, 2 for a polyline, then no bulges, then closed.
                w.WriteBL(2);
                w.WriteB(false);
                w.WriteB(true);
                w.WriteBL(static_cast<std::int64_t>(points.size()));
                for (const TF2DPoint& p : points) w.Write2RD({p.X, p.Y, 0});
                // No source objects for this path, as the hatch is not associative.
                w.WriteBL(0);
              }
              w.WriteBS(0);
              w.WriteBS(1);
              w.WriteBL(0);  // seed points; a solid fill has no pattern
            }));
}

TEST(DwgEntityLayouts, ClipBoundaryIsClosedAndOleFrameCarriesItsBytes) {
  BuiltDrawing d;
  TStandInObjects objects(d.image);
  // A polygon (type 2) is written closed: four points become five with the first repeated, while
  // one whose last point already equals its first keeps its four. A rectangle (type 1) is two
  // corners with no count.
  struct TCase {
    std::uint8_t type;
    TF2DPointList points;
    std::function<void(TsgDWGBits&)> boundary;
  } cases[] = {
      {2, {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, [](TsgDWGBits& w) {
         w.WriteBS(2);
         w.WriteBL(5);
         for (TFPoint p : {TFPoint{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 0}}) w.Write2RD(p);
       }},
      {2, {{0, 0}, {4, 0}, {4, 3}, {0, 0}}, [](TsgDWGBits& w) {
         w.WriteBS(2);
         w.WriteBL(4);
         for (TFPoint p : {TFPoint{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 0, 0}}) w.Write2RD(p);
       }},
      {1, {{-0.5, -0.5}, {9.5, 7.5}}, [](TsgDWGBits& w) {
         w.WriteBS(1);
         w.Write2RD({-0.5, -0.5, 0});
         w.Write2RD({9.5, 7.5, 0});
       }},
  };
  for (const TCase& c : cases) {
    TsgCADWipeout wipeout;
    wipeout.ClipBoundaryType = c.type;
    wipeout.ClipPoints = c.points;
    wipeout.ClippingOn = true;
    TsgDWGBits bits;
    TsgDWGHandleArray refs;
    TsgDWGLayoutTarget t{bits, refs, objects, {}};
    WriteRasterData(t, wipeout, 0);
    EXPECT_EQ(BitText(bits), Expected([&](TsgDWGBits& w) {
                w.WriteBL(0);
                // The wipeout sets no place or axes, so this is the default: the origin, unit
                // vectors along X and Y, and a size of one by one.
                w.Write3BD({0, 0, 0});
                w.Write3BD({1, 0, 0});
                w.Write3BD({0, 1, 0});
                w.Write2RD({1, 1, 0});
                w.WriteBS(wipeout.DisplayFlags);
                w.WriteB(true);
                w.WriteRC(50);
                w.WriteRC(50);
                w.WriteRC(0);
                c.boundary(w);
              })) << c.points.size();
    // Both references are expected although the wipeout has no image behind it: a reader takes a
    // fixed number of them.
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].Code, 5u);
    EXPECT_EQ(refs[1].Code, 3u);
  }

  TsgDXFOle2Frame frame;
  frame.Point = {1, 9, 0};
  frame.Point1 = {8, 2, 0};
  for (int i = 0; i < 40; ++i) frame.OleData.push_back(static_cast<std::uint8_t>(i * 7));
  TsgDWGBits got;
  // With one bit in front, every later byte lies across two bytes of the buffer, so copying whole
  // bytes into place would fail here.
  got.WriteB(true);  // an odd start: the bytes are raw bits too
  WriteOle2FrameData(got, frame);
  EXPECT_EQ(BitText(got), Expected([&](TsgDWGBits& w) {
              w.WriteB(true);
              w.WriteBS(2);
              w.WriteBS(0);
              // The length covers the description and the data together: 168 less the 40 bytes of
              // OleData leaves 128 for the description.
              w.WriteBL(168);
              w.WriteBytes(TsgCADDirectExport::BuildOleDescription(frame));
              w.WriteBytes(frame.OleData);
              w.WriteRC(1);
            }));
}

TEST(DwgEntityLayouts, ViewportNamesItsFrozenLayersBeforeItsClipBoundary) {
  BuiltDrawing d;
  TStandInObjects objects(d.image);
  TsgDXFViewport vp;
  vp.FrozenLayers = {0x31, 0x32};
  vp.ClippingBoundaryHandle = 0x40;
  TsgDWGBits bits;
  TsgDWGHandleArray refs;
  TsgDWGLayoutTarget t{bits, refs, objects, {}};
  WriteViewport(t, vp, 0x77);
  std::vector<std::pair<unsigned, THandle>> got;
  for (const TsgDWGHandleRef& r : refs) got.emplace_back(r.Code, r.Handle);
  // The reader tells references apart by their order only, so the frozen layers come first, as
  // many as the BL count says, then the clip boundary, then the handle passed to WriteViewport,
  // and last two null handles that are written even though they point to nothing.
  EXPECT_EQ(got, (std::vector<std::pair<unsigned, THandle>>{{5, 0x31}, {5, 0x32}, {5, 0x40}, {5, 0x77}, {5, 0}, {5, 0}}));
  // BL 2 frozen layers after the circle zoom; the UCS origin is (0, 0, 0).
  const std::string all = BitText(bits);
  TsgDWGBits tail;
  tail.WriteBS(100);
  tail.WriteBL(2);
  // The two codes are looked for as one run of 20 bits at any offset, so the fields before them
  // need not be spelled out.
  EXPECT_NE(all.find(BitText(tail)), std::string::npos);
  TsgDWGBits ucs;
  ucs.WriteB(false);
  ucs.WriteB(true);
  ucs.Write3BD({0, 0, 0});
  ucs.Write3BD({1, 0, 0});
  ucs.Write3BD({0, 1, 0});
  ucs.WriteBD(0);
  ucs.WriteBS(0);
  // The coordinate system closes the data, so it is compared with the end of the text.
  EXPECT_EQ(all.substr(all.size() - BitText(ucs).size()), BitText(ucs));
}

// ---- compound entities and the walk over a block

TEST(DwgEntityWriter, PolylineIsWrittenAfterItsSequenceEndAndVertices) {
  BuiltDrawing d;
  TsgDXFLine& before = d.AddLine({0, 0, 0}, {1, 1, 0}, 0x100);
  TsgDXFPolyline& pl = d.Add<TsgDXFPolyline>();
  pl.SetHandle(0x101);
  for (int i = 0; i < 3; ++i) {
    auto v = std::make_unique<TsgDXFVertex>();
    // The vertices get no handle, so HandleOf has to supply one for each.
    v->Point = {double(i), 0, 0};
    pl.AddEntity(std::move(v));
  }
  TsgDXFLine& after = d.AddLine({0, 0, 0}, {1, 1, 0}, 0x102);
  TStandInObjects objects(d.image);
  auto encoder = CreateDwgEntityEncoder();
  // The first and last top-level handles are found before anything is written, and they must agree
  // with the links that WriteEntities gives out.
  const auto range = encoder->EntityRange(objects, *d.conv.ModelSpaceBlock());
  EXPECT_EQ(range, (std::pair<THandle, THandle>{0x100, 0x102}));
  // 0x1F is the owner and 2 the space that the top-level entities are to carry.
  encoder->WriteEntities(objects, *d.conv.ModelSpaceBlock(), 0x1F, 2);
  objects.Snapshot();

  const auto& o = objects.Objects;
  ASSERT_EQ(o.size(), 7u);
  std::vector<std::int32_t> types;
  for (const TObject& x : o) types.push_back(x.Type);
  // Line, sequence end, three 2D vertices, 2D polyline, line. The polyline comes last of its group
  // because it refers to the handles of the others.
  EXPECT_EQ(types, (std::vector<std::int32_t>{19, 6, 10, 10, 10, 15, 19}));
  EXPECT_EQ(o[0].Handle, 0x100u);
  // The chain of the block runs from entity to entity and skips the sequence end and vertices,
  // although those are written in between.
  EXPECT_EQ(o[0].Context.Next, 0x101u);
  EXPECT_EQ(o[6].Context.Previous, 0x101u);
  EXPECT_EQ(o[6].Entity, &after);
  EXPECT_EQ(o[0].Entity, &before);
  // The sequence end and the vertices: owned by the polyline, with its common data, linked in order.
  const THandle seqend = o[1].Handle;
  const THandle v[3] = {o[2].Handle, o[3].Handle, o[4].Handle};
  for (int i = 1; i <= 4; ++i) {
    // Space 0 marks an object that names its owner itself and does not belong to the chain of the
    // block.
    EXPECT_EQ(o[static_cast<std::size_t>(i)].Context.Space, 0) << i;
    EXPECT_EQ(o[static_cast<std::size_t>(i)].Context.Owner, 0x101u) << i;
    EXPECT_EQ(o[static_cast<std::size_t>(i)].Context.Parent, &pl) << i;
    // The polyline is passed as the entity, so layer, colour and the like come from it and not
    // from the vertex.
    EXPECT_EQ(o[static_cast<std::size_t>(i)].Entity, &pl) << i;
  }
  EXPECT_EQ(o[1].Context.Previous, 0u);
  EXPECT_EQ(o[1].Context.Next, 0u);
  EXPECT_EQ(o[2].Context.Previous, 0u);
  EXPECT_EQ(o[2].Context.Next, v[1]);
  EXPECT_EQ(o[3].Context.Previous, v[0]);
  EXPECT_EQ(o[3].Context.Next, v[2]);
  EXPECT_EQ(o[4].Context.Next, 0u);
  EXPECT_EQ(o[2].Context.ParentType, 15);
  // The polyline names only its first and last vertex and its sequence end; the middle vertex is
  // reached through the links between the vertices.
  EXPECT_EQ(o[5].References(), (std::vector<std::pair<unsigned, THandle>>{{4, v[0]}, {4, v[2]}, {3, seqend}}));
  EXPECT_EQ(o[5].Context.Space, 2);
  EXPECT_EQ(o[5].Context.Owner, 0x1Fu);
  // Vertices got handles for the write only.
  EXPECT_EQ(pl.Vertex(0)->Handle(), 0u);
}

TEST(DwgEntityWriter, InsertWithAttributesAndAMultipleInsert) {
  BuiltDrawing d;
  TsgDXFInsert& insert = d.Add<TsgDXFInsert>();
  insert.SetHandle(0x200);
  for (const char* tag : {"A", "B"}) {
    auto a = std::make_unique<TsgDXFAttrib>();
    a->SetTag(tag);
    a->SetValue("v");
    insert.AddEntity(std::move(a));
  }
  TsgCADMInsert& grid = d.Add<TsgCADMInsert>();
  grid.SetHandle(0x201);
  auto block = std::make_unique<TsgDXFBlock>();
  block->SetName("B");
  // Both inserts take the plain pointer before the block moves into the section. The move passes
  // on ownership only, so the pointers stay good while the section keeps the block.
  insert.SetBlock(block.get());
  grid.SetBlock(block.get());
  d.conv.Sections(msBlocks)->AddEntity(std::move(block));
  grid.SetColumnCount(3);
  grid.SetRowCount(2);
  grid.ColSpacing = 10;
  grid.RowSpacing = 5;
  TStandInObjects objects(d.image);
  auto encoder = CreateDwgEntityEncoder();
  encoder->WriteEntities(objects, *d.conv.ModelSpaceBlock(), 0x1F, 2);
  objects.Snapshot();
  const auto& o = objects.Objects;
  ASSERT_EQ(o.size(), 5u);
  std::vector<std::int32_t> types;
  for (const TObject& x : o) types.push_back(x.Type);
  // Sequence end, two attributes, insert, multiple insert: the parts come before their insert, as
  // with the polyline.
  EXPECT_EQ(types, (std::vector<std::int32_t>{6, 2, 2, 7, 8}));
  EXPECT_EQ(o[1].Context.Owner, 0x200u);
  EXPECT_EQ(o[1].Context.Next, o[2].Handle);
  EXPECT_EQ(o[2].Context.Previous, o[1].Handle);
  // The block comes first, then the first and last attribute, then the sequence end.
  EXPECT_EQ(o[3].References(),
            (std::vector<std::pair<unsigned, THandle>>{{5, 0x53}, {4, o[1].Handle}, {4, o[2].Handle}, {3, o[0].Handle}}));
  EXPECT_EQ(o[3].Context.Next, 0x201u);
  EXPECT_EQ(o[4].Context.Previous, 0x200u);
  // Without attributes there is no sequence end either, and the block is the only reference.
  EXPECT_EQ(o[4].References(), (std::vector<std::pair<unsigned, THandle>>{{5, 0x53}}));
}

TEST(DwgEntityWriter, ReplacementMembersTakeTheEntitysPlaceAndAnEmptyGroupAnInvisiblePoint) {
  BuiltDrawing d;
  d.AddLine({0, 0, 0}, {1, 0, 0}, 0x300);
  // A solid model of an arc and a line: the arc becomes a 3D polyline of flagged vertices.
  TsgDXF3dSolid& solid = d.Add<TsgDXF3dSolid>();
  solid.SetHandle(0x301);
  auto arc = std::make_unique<TsgDXFArc>();
  arc->SetRadius(1);
  // A quarter circle, from the default start angle of 0 to 90 degrees.
  arc->EndAngle = 90;
  solid.AddEntity(std::move(arc));
  auto line = std::make_unique<TsgDXFLine>();
  line->Point1 = {1, 1, 0};
  solid.AddEntity(std::move(line));
  // A proxy without graphics has nothing to stand in for it.
  TsgDXFProxy& proxy = d.Add<TsgDXFProxy>();
  proxy.SetHandle(0x302);
  d.AddLine({0, 0, 0}, {1, 0, 0}, 0x303);

  TStandInObjects objects(d.image);
  auto encoder = CreateDwgEntityEncoder();
  const auto range = encoder->EntityRange(objects, *d.conv.ModelSpaceBlock());
  encoder->WriteEntities(objects, *d.conv.ModelSpaceBlock(), 0x1F, 2);
  objects.Snapshot();
  // The two lines are the ends of the block, so the range does not show the entities that are
  // replaced between them.
  EXPECT_EQ(range, (std::pair<THandle, THandle>{0x300, 0x303}));
  // The top-level objects in order, with the previous and next links between them.
  std::vector<const TObject*> top;
  for (const TObject& x : objects.Objects)
    if (x.Context.Space == 2) top.push_back(&x);
  std::vector<std::int32_t> types;
  for (const TObject* x : top) types.push_back(x->Type);
  // The solid gives two objects, a 3D polyline (16) for its arc and a line (19), and the proxy
  // gives a point (27). Four entities of the block thus become five objects.
  EXPECT_EQ(types, (std::vector<std::int32_t>{19, 16, 19, 27, 19}));
  for (std::size_t i = 0; i + 1 < top.size(); ++i) {
    // The links must run through the replacement members too, or a reader following them would
    // lose the rest of the block.
    EXPECT_EQ(top[i]->Context.Next, top[i + 1]->Handle) << i;
    EXPECT_EQ(top[i + 1]->Context.Previous, top[i]->Handle) << i;
  }
  // The point keeps the handle of the proxy, so references to that handle still find an object.
  EXPECT_EQ(top[3]->Handle, 0x302u);
  // The arc's points as vertices of the 3D polyline, each with flag 32.
  int vertices = 0;
  for (const TObject& x : objects.Objects) {
    // 11 is the type of a 3D polyline's vertex.
    if (x.Type != 11) continue;
    ++vertices;
    // A vertex is far shorter than 0x8000 bytes, so its size field is a single word of two bytes.
    TdwgBitReader r(std::span<const std::uint8_t>(x.Bytes).subspan(2));
    TdwgBitPos p = 0;
    r.ReadBS(p);
    r.ReadRL(p);
    r.ReadRC(p);  // own handle: code 0, one byte
    r.ReadRC(p);
    EXPECT_EQ(r.ReadRC(p), 32);
  }
  // Two vertices would be the bare chord; more show that the arc was divided.
  EXPECT_GT(vertices, 2);
  const auto warnings = encoder->Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  // Entities are counted by type, so a drawing with many such proxies gives one line and not one
  // for each.
  EXPECT_EQ(warnings[0], "ACAD_PROXY_ENTITY written as invisible points: 1");
}

}  // namespace
}  // namespace kestrane

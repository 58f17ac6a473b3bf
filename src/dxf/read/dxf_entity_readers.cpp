// Readers of the graphical entities: which group codes each kind takes and how
// they move into its model object.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "dxf/read/dxf_entity_reader_base.h"
#include "model/entities/acad_table.h"
#include "model/entities/acis_entities.h"
#include "model/entities/arc_dimensions.h"
#include "model/entities/surface_entities.h"
#include "model/entities/underlay.h"
#include "model/tables/block.h"
#include "model/entities/circular_entities.h"
#include "model/entities/construction_lines.h"
#include "model/entities/dimension_entity.h"
#include "model/entities/hatch.h"
#include "model/entities/leader_entity.h"
#include "model/entities/mline.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/ole_frame.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/proxy_entity.h"
#include "model/entities/proxy_graphics.h"
#include "model/entities/raster_entities.h"
#include "model/entities/spline_entities.h"
#include "model/tables/table_records.h"
#include "model/entities/text_entities.h"
#include "model/entities/viewport.h"

namespace kestrane {

namespace {
// ---- line family: POINT, LINE, SOLID, TRACE, 3DFACE, RAY, XLINE

class TdxfPenLine : public TdxfEntity {};

class TdxfPoint : public TdxfEntity {
 public:
  TdxfPoint() { SetModel(std::make_unique<TsgDXFPoint>()); }
  // The base collects the groups in numbered slots and moves the common values; this step then
  // copies the slots this kind uses into its typed model. The base has to run first, as it does in
  // the readers below that extend this pattern.
  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& p = ModelAs<TsgDXFPoint>(*this);
    p.Point = Points[0];
    p.Thickness = Thickness;
    p.Angle = Reals[10];
  }
};

class TdxfLine : public TdxfPenLine {
 public:
  TdxfLine() { SetModel(std::make_unique<TsgDXFLine>()); }
  // Lets derived readers supply their own model. ModelAs is an unchecked static_cast, so the model
  // must be of the type that each Apply in the chain casts to.
  explicit TdxfLine(std::unique_ptr<TsgDXFLine> model) { SetModel(std::move(model)); }
  void Apply(TdxfLoader& l) override {
    TdxfPenLine::Apply(l);
    ModelAs<TsgDXFLine>(*this).Point1 = Points[1];
  }
};

// Serves SOLID and TRACE, and 3DFACE through TdxfFace. Each level of the chain adds its own
// corners: the line sets Point1, this class Point2 and Point3.
class TdxfSolid : public TdxfLine {
 public:
  explicit TdxfSolid(std::unique_ptr<TsgDXFSolid> model) : TdxfLine(std::move(model)) {}
  void Apply(TdxfLoader& l) override {
    TdxfLine::Apply(l);
    auto& s = ModelAs<TsgDXFSolid>(*this);
    s.Point2 = Points[2];
    s.Point3 = Points[3];
  }
};

class TdxfFace : public TdxfSolid {
 public:
  TdxfFace() : TdxfSolid(std::make_unique<TsgDXF3dFace>()) {}
  void Apply(TdxfLoader& l) override {
    TdxfSolid::Apply(l);
    Model->SetFlags(Ints[10]);  // invisible edges
  }
};

// Serves RAY and XLINE, which differ only in the model passed in. The second point slot holds a
// direction here, not a position.
class TdxfRay : public TdxfPenLine {
 public:
  explicit TdxfRay(std::unique_ptr<TsgDXFRay> model) { SetModel(std::move(model)); }
  void Apply(TdxfLoader& l) override {
    TdxfPenLine::Apply(l);
    ModelAs<TsgDXFRay>(*this).SetDirection(Points[1]);
  }
};

// ---- curves: CIRCLE, ARC, ELLIPSE

class TdxfBasePolyLine : public TdxfEntity {
 public:
  // Casts the model to TsgCADBasePolyline, so a derived reader that calls this needs such a model.
  // Readers whose Ints[10] means something else skip this method or reset the flags after it.
  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& c = ModelAs<TsgCADBasePolyline>(*this);
    c.SetFlags(Ints[10]);
  }
};

class TdxfCircle : public TdxfBasePolyLine {
 public:
  TdxfCircle() { SetModel(std::make_unique<TsgDXFCircle>()); }
  explicit TdxfCircle(std::unique_ptr<TsgDXFCircle> model) { SetModel(std::move(model)); }
  void Apply(TdxfLoader& l) override {
    TdxfBasePolyLine::Apply(l);
    // A radius of 1e-9 or less keeps the default 1.
    ModelAs<TsgDXFCircle>(*this).SetRadius(Reals[0]);
  }
};

class TdxfArc : public TdxfCircle {
 public:
  // An arc whose end angle is left out runs to 360 degrees. The other constructor leaves the slot
  // alone; the ellipse, which uses it, takes its range from other slots.
  TdxfArc() : TdxfCircle(std::make_unique<TsgDXFArc>()) { Reals[11] = 360; }
  explicit TdxfArc(std::unique_ptr<TsgDXFArc> model) : TdxfCircle(std::move(model)) {}
  void Apply(TdxfLoader& l) override {
    TdxfCircle::Apply(l);
    auto& a = ModelAs<TsgDXFArc>(*this);
    a.StartAngle = Reals[10];
    a.EndAngle = Reals[11];
  }
};

class TdxfEllipse : public TdxfArc {
 public:
  // Without groups of its own the ellipse has ratio 1 and runs from parameter 0 to 2π, which Apply
  // turns into 0 to 360 degrees.
  TdxfEllipse() : TdxfArc(std::make_unique<TsgDXFEllipse>()) {
    Reals[0] = 1;
    Reals[2] = 2 * std::numbers::pi;
  }
  void Apply(TdxfLoader& l) override {
    // The circle and arc steps are passed over: Reals[0] is the axis ratio here and would be taken
    // for a radius, and the angles come from slots 1 and 2 instead of 10 and 11.
    TdxfBasePolyLine::Apply(l);
    auto& e = ModelAs<TsgDXFEllipse>(*this);
    e.RadPt = Points[1];
    e.Ratio = Reals[0];
    // Parameters are radians in the file, degrees in the model.
    e.StartAngle = Reals[1] * kRadToDeg;
    e.EndAngle = Reals[2] * kRadToDeg;
  }
};

// ---- POLYLINE, VERTEX, LWPOLYLINE

class TdxfPolyLine : public TdxfBasePolyLine {
 public:
  TdxfPolyLine() { SetModel(std::make_unique<TsgDXFPolyline>()); }
  explicit TdxfPolyLine(std::unique_ptr<TsgDXFPolyline> model) { SetModel(std::move(model)); }
  // Runs when the reader already stands on the pair after the entity, which is why the name in
  // group 0 can be looked at here to see whether a VERTEX follows.
  void Apply(TdxfLoader& l) override {
    TdxfBasePolyLine::Apply(l);
    auto& p = ModelAs<TsgDXFPolyline>(*this);
    p.StartWidth = Reals[0];
    p.EndWidth = Reals[1];
    p.GlobalWidth = Reals[3];
    // The smooth-surface densities replace the mesh counts when given.
    p.MeshM = Ints[13] != 0 ? Ints[13] : Ints[11];
    // With a mesh count of 4 in slot 12 and a density of 10 in slot 14, MeshN is 10; with a
    // density of 0 it is 4.
    p.MeshN = Ints[14] != 0 ? Ints[14] : Ints[12];
    // Only the elevation of the polyline's own point counts; X and Y are set to 0 whatever the
    // file gives.
    p.Point = TFPoint{0, 0, Points[0].Z};
    // Some writers leave out group 66; the vertices that follow still belong
    // to the polyline (read on their own they would be lost to it).
    if (!HasChildren && p.EntityKind() == ekPolyline && l.R.Code == 0 &&
        SameName(TrimDxfValue(l.R.GetString()), "VERTEX"))
      HasChildren = true;
  }
};

class TdxfVertex : public TdxfEntity {
 public:
  TdxfVertex() { SetModel(std::make_unique<TsgDXFVertex>()); }
  // Face indices are kept with a bit for each group that was present, so that a given 0 differs
  // from a missing group. Code 73 fills faces_[2] and sets bit 2.
  void TakeCode(TdxfLoader& l) override {
    const int code = l.R.Code;
    if (code >= 71 && code <= 74) faces_[static_cast<size_t>(code - 71)] = l.R.GetInteger(), given_ |= 1 << (code - 71);
    else TdxfEntity::TakeCode(l);
  }
  // ApplyHandle stands in for TdxfEntity::Apply here, so the other common values are not moved
  // into a vertex.
  void Apply(TdxfLoader& l) override {
    ApplyHandle(l);
    // A vertex has no child entities, whatever its groups said.
    HasChildren = false;
    auto& v = ModelAs<TsgDXFVertex>(*this);
    v.Point = Points[0];
    v.SetFlags(Ints[10]);
    if (v.Flags() & TsgDXFVertex::k3dPolylineVertex) v.MarkAs3dVertex();
    v.SetStartWidth(Reals[0]);
    v.SetEndWidth(Reals[1]);
    v.SetBulge(Reals[2]);
    // SetFaceIndex counts from 1: bit 0 sets index 1. Indices the file left out are not touched.
    for (int i = 0; i < 4; ++i)
      if (given_ & (1 << i)) v.SetFaceIndex(i + 1, faces_[static_cast<size_t>(i)]);
  }

 private:
  std::array<std::int32_t, 4> faces_{};
  int given_ = 0;
};

// The vertices are given inline as repeated groups, so they are gathered here and not taken from
// child entities. Group 10 opens a vertex and the groups 20, 40, 41 and 42 after it complete it.
class TdxfLWPline : public TdxfPolyLine {
 public:
  TdxfLWPline() : TdxfPolyLine(std::make_unique<TsgDXFLWPolyline>()) {}
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    switch (r.Code) {
      // The next X is the sign that the previous vertex is complete. For 10=1, 20=2, 42=0.5, 10=3
      // this Flush stores (1, 2) with bulge 0.5 and then opens a vertex at X = 3.
      case 10: Flush(); pending_ = TFPoint{r.GetFloat(), 0, 0}; open_ = true; return;
      case 20: pending_.Y = r.GetFloat(); return;
      case 40: width0_ = r.GetFloat(); return;
      case 41: width1_ = r.GetFloat(); return;
      case 42: bulge_ = r.GetFloat(); return;
      // Taken here and dropped, so that the base does not store it as a value of the whole
      // polyline.
      case 91: return;  // vertex identifier
      case 90:
        // The vertex count, as announced: room made at once, within reason
        // (every vertex still has to be read, and a damaged count is only a hint).
        if (const std::int32_t n = r.GetInteger(); n > 0) vertices_.reserve(std::min(n, 4096));
        // The base gets the count as well; reserving is only a saving of reallocations.
        [[fallthrough]];
      default: TdxfPolyLine::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    // No further group 10 follows the last vertex, so without this call it would be lost.
    Flush();
    HasChildren = false;
    TdxfPolyLine::Apply(l);
    auto& p = ModelAs<TsgDXFLWPolyline>(*this);
    // Groups 40 and 41 belong to the vertices in this entity, so the polyline itself carries no
    // start or end width. GlobalWidth, set by the base, stays.
    p.StartWidth = p.EndWidth = 0;
    p.SetElevation(Elevation);
    // Counts the entities already in the model as well as those about to be added.
    p.Reserve(static_cast<size_t>(p.Count()) + vertices_.size());
    for (auto& v : vertices_) p.AddEntity(std::move(v));
    // The pointers were moved out and are null now.
    vertices_.clear();
  }

 private:
  // The vertex begun by the previous group 10 takes the widths and bulge read since.
  void Flush() {
    // Nothing is pending before the first group 10 or after an earlier Flush, so a repeated call
    // adds no vertex.
    if (!open_) return;
    auto v = std::make_unique<TsgDXFVertex>();
    v->Point = pending_;
    v->SetStartWidth(width0_);
    v->SetEndWidth(width1_);
    v->SetBulge(bulge_);
    vertices_.push_back(std::move(v));
    // A vertex that gives no widths or bulge must get 0, not the values of the one before.
    width0_ = width1_ = bulge_ = 0;
    open_ = false;
  }
  std::vector<std::unique_ptr<TsgDXFVertex>> vertices_;
  TFPoint pending_;
  double width0_ = 0, width1_ = 0, bulge_ = 0;
  bool open_ = false;
};

// ---- SPLINE, HELIX, LEADER

class TdxfSpline : public TdxfBasePolyLine {
 public:
  TdxfSpline() { SetModel(std::make_unique<TsgDXFSpline>()); }
  explicit TdxfSpline(std::unique_ptr<TsgDXFSpline> model) { SetModel(std::move(model)); }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    switch (r.Code) {
      // Code 10 appends a point, 20 and 30 fill in the last one; a Y or Z before any X is ignored.
      // Fit points work alike in their own list.
      case 10: case 20: case 30: SetCoordinate(control_, r.Code, r.GetFloat()); return;
      case 11: case 21: case 31: SetCoordinate(fit_, r.Code, r.GetFloat()); return;
      // Knots and weights are repeated groups: each one is appended, in file order, and the counts
      // announced in the file are not used here.
      case 40: knots_.push_back(r.GetFloat()); return;
      case 41: weights_.push_back(r.GetFloat()); return;
      case 42: tolerances_[0] = r.GetFloat(); return;
      case 43: tolerances_[1] = r.GetFloat(); return;
      case 44: tolerances_[2] = r.GetFloat(); return;
      default: TdxfBasePolyLine::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    TdxfBasePolyLine::Apply(l);
    auto& s = ModelAs<TsgDXFSpline>(*this);
    // Has to be read before control_ is moved into the model below. A spline given by fit points
    // alone gets the origin.
    s.Point = control_.empty() ? TFPoint{} : control_.front();
    // Clamped before the narrowing: 300 becomes 255, where a plain cast would give 44, and -1
    // becomes 0.
    s.Degree = static_cast<std::uint8_t>(std::clamp(Ints[11], 0, 255));
    s.ControlPoints = std::move(control_);
    s.FitPoints = std::move(fit_);
    s.KnotsPoints = std::move(knots_);
    s.Weights = std::move(weights_);
    s.StartTangentVector = Points[2];
    s.EndTangentVector = Points[3];
    s.KnotTolerance = tolerances_[0];
    s.ControlTolerance = tolerances_[1];
    s.FitTolerance = tolerances_[2];
  }

 protected:
  std::vector<TFPoint> control_, fit_;
  std::vector<double> knots_, weights_;
  // Used when the file leaves the tolerance groups out.
  double tolerances_[3] = {1e-10, 1e-10, 1e-10};
};

// HELIX: a spline, then the helix's own subclass, whose 10, 11, 12, 40, 41
// and 42 are not the spline's.
class TdxfHelix : public TdxfSpline {
 public:
  TdxfHelix() : TdxfSpline(std::make_unique<TsgCADHelix>()) {}
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    // Stays set from the helix's marker to the end of the entity. Until then the groups are the
    // spline's.
    if (r.Code == 100 && TrimDxfValue(r.GetString()) == "AcDbHelix") helix_ = true;
    if (!helix_) return TdxfSpline::TakeCode(l);
    auto& h = ModelAs<TsgCADHelix>(*this);
    switch (r.Code) {
      case 90: h.MajorVersion = r.GetInteger(); return;
      case 91: h.MaintenanceVersion = r.GetInteger(); return;
      // Held back in base_ because the spline's Apply writes its first control point to Point.
      case 10: case 20: case 30: SetAxisCoordinate(base_, r.Code, r.GetFloat()); return;
      case 11: case 21: case 31: SetAxisCoordinate(h.Start, r.Code, r.GetFloat()); return;
      case 12: case 22: case 32: SetAxisCoordinate(h.AxisVector, r.Code, r.GetFloat()); return;
      case 40: h.Radius = r.GetFloat(); return;
      case 41: h.Turns = r.GetFloat(); return;
      case 42: h.TurnHeight = r.GetFloat(); return;
      case 290: h.Clockwise = r.GetInteger() == 0; return;  // 1 is counter-clockwise
      case 280: h.Constrain = r.GetInteger(); return;
      // Goes past TdxfSpline::TakeCode, which would take groups of the helix part for spline data.
      default: TdxfBasePolyLine::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    // Must run before the axis base point is set, since it overwrites Point. Without a helix part
    // the spline's point stands.
    TdxfSpline::Apply(l);
    if (helix_) ModelAs<TsgCADHelix>(*this).Point = base_;
  }

 private:
  // Overwrites one coordinate of a single point, unlike SetCoordinate, which starts a new point
  // with every X.
  static void SetAxisCoordinate(TFPoint& p, int code, double v) {
    (code < 20 ? p.X : code < 30 ? p.Y : p.Z) = v;
  }
  bool helix_ = false;
  TFPoint base_;
};

// The dimension variables an ACAD DSTYLE list names by group code, set on a
// property set: "1070 code" followed by the value.
void ApplyDimOverride(TsgDXFDimensionProperties& p, int code, const TsgCADExtendedData& x, int i) {
  // The value is read both as a real and as an integer before the switch, so that each case can
  // take the form it needs: a 16-bit 5 serves as 5.0 and as 5.
  const double real = x.Kind(i) == edDouble ? x.AsDouble(i) : x.AsInt16(i);
  const int integer = x.Kind(i) == edInt16 ? x.AsInt16(i) : static_cast<int>(x.AsInt32(i));
  switch (code) {
// For codes 41, 140 and 144 a value of -2.5 is set as 2.5; the other reals keep their sign.
#define DIM_VALUE_Real(name) p.Set##name(code == 41 || code == 140 || code == 144 ? std::fabs(real) : real)
// The cast goes to the return type of the getter of the same name, so a row needs no type of its
// own here.
#define DIM_VALUE_Int(name) p.Set##name(static_cast<decltype(p.name())>(integer))
#define DIM_VALUE_Color(name) p.Set##name(ColorFromIndex(integer))
#define DIM_VALUE_LineWeight(name) p.Set##name(LineWeightFromHundredths(integer))
// Each row of the included table becomes one case that calls the setter chosen by its kind and
// returns. Two rows with the same group code would not compile.
#define DIM_VALUE(name, type, index, gcode, kind) \
  case gcode: DIM_VALUE_##kind(name); return;
// A reference row with slot 0 still matches its code but sets nothing.
#define DIM_REF(name, index, gcode, slot) \
  case gcode: if (slot > 0) p.SetDimArrowHandle(slot, x.AsHandle(i)); return;
#include "model/entities/dimension_overrides.def"
#undef DIM_VALUE
#undef DIM_REF
#undef DIM_VALUE_Real
#undef DIM_VALUE_Int
#undef DIM_VALUE_Color
#undef DIM_VALUE_LineWeight
    default: return;
  }
}

class TdxfLeader : public TdxfBasePolyLine {
 public:
  TdxfLeader() {
    SetModel(std::make_unique<TsgDXFLeader>());
    // Apply reads the dimension overrides from XData; without the data the walk over the pairs
    // ends at once.
    KeepsXData = true;
    Ints[11] = 1;  // arrowhead
    Ints[13] = 3;  // created without annotation
    Ints[14] = 1;  // hook-line direction
    Ints[15] = 1;  // hook line
    Reals[0] = Reals[1] = 1;  // annotation height and width
  }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    switch (r.Code) {
      case 10: case 20: case 30: SetCoordinate(vertices_, r.Code, r.GetFloat()); return;
      case 211: horizontal_.X = r.GetFloat(); return;
      case 221: horizontal_.Y = r.GetFloat(); return;
      case 231: horizontal_.Z = r.GetFloat(); return;
      case 212: blockOffset_.X = r.GetFloat(); return;
      case 222: blockOffset_.Y = r.GetFloat(); return;
      case 232: blockOffset_.Z = r.GetFloat(); return;
      case 213: annotationOffset_.X = r.GetFloat(); return;
      case 223: annotationOffset_.Y = r.GetFloat(); return;
      case 233: annotationOffset_.Z = r.GetFloat(); return;
      // Written straight into the model, as no slot is shared with other groups; Apply does not
      // touch it.
      case 340: ModelAs<TsgDXFLeader>(*this).AnnotationHandle = r.GetHandle(); return;
      case 77: ModelAs<TsgDXFLeader>(*this).BlockColor = r.GetInteger(); return;
      default: TdxfBasePolyLine::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    TdxfBasePolyLine::Apply(l);
    auto& d = ModelAs<TsgDXFLeader>(*this);
    // The base has just copied Ints[10] into the flags, but a leader has none of the polyline's
    // flags.
    d.SetFlags(0);
    // Read before vertices_ is moved away on the next line; a leader without vertices gets the
    // origin.
    d.Point = vertices_.empty() ? TFPoint{} : vertices_.front();
    d.ControlPoints = std::move(vertices_);
    d.Arrowhead = static_cast<std::uint8_t>(Ints[11]);
    d.LeaderPathType = static_cast<std::uint8_t>(Ints[12]);
    d.AnnotationType = static_cast<std::uint8_t>(Ints[13]);
    d.HookLineDirection = static_cast<std::uint8_t>(Ints[14]);
    d.HookLine = static_cast<std::uint8_t>(Ints[15]);
    d.TextHeight = Reals[0];
    d.TextWidth = Reals[1];
    d.HorizontalDirection = horizontal_;
    d.BlockOffset = blockOffset_;
    d.AnnotationOffset = annotationOffset_;
    const std::string_view style = TrimDxfValue(Texts[3]);
    // A name that finds no style is still kept on the leader, so the reference is not lost.
    if (TsgDXFDimensionStyle* s = l.LookupDimStyle(style)) d.SetDimStyle(s);
    else if (!style.empty()) d.SetDimStyleName(style);
    // `i` is the index of the value, one behind its code: for 1070=40, 1040=2 the scale becomes 2.
    // The walk skips the value, so in 1070=77, 1070=1 the 1 is not taken for a code. Codes other
    // than those listed are ignored.
    ForEachDimPair(XData.get(), [&](int code, int i) {
      const TsgCADExtendedData& x = *XData;
      switch (code) {
        case 40: d.Properties().SetDimScale(std::fabs(x.AsDouble(i))); break;
        case 41: d.Properties().SetDimAsz(std::fabs(x.AsDouble(i))); break;
        case 147: d.Properties().SetDimGap(x.AsDouble(i)); break;
        case 77: d.Properties().SetDimTad(x.AsInt16(i)); break;
        case 341: d.Properties().SetDimArrowHandle(TsgDXFDimensionStyle::asLdrBlk, x.AsHandle(i)); break;
        default: break;
      }
    });
    // The vertices are the path as the file gives it, hook line included:
    // nothing is added for the annotation.
  }

 private:
  std::vector<TFPoint> vertices_;
  TFPoint horizontal_{1, 0, 0}, blockOffset_, annotationOffset_;
};

// ---- TEXT, ATTDEF, ATTRIB, SHAPE

// "^ " in a TEXT stands for a lone "^".
std::string UnescapeCaret(std::string_view s) {
  // "A^ B" becomes "A^B". A caret before another character, or at the end, is copied unchanged, so
  // control sequences such as "^I" survive for later steps.
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '^' && i + 1 < s.size() && s[i + 1] == ' ') ++i;
  }
  return out;
}

class TdxfText : public TdxfEntity {
 public:
  TdxfText() : TdxfText(std::make_unique<TsgDXFText>()) {}
  explicit TdxfText(std::unique_ptr<TsgDXFText> model) {
    SetModel(std::move(model));
    // Marks the alignment point as not given, which (0, 0, 0) could not do because it is a valid
    // point.
    Points[1] = cnstFPointUnset;
    Reals[1] = 1;
  }
  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& t = ModelAs<TsgDXFText>(*this);
    SetStyle(l, t);
    t.Point = Points[0];
    t.Point1 = Points[1];
    t.Height = Reals[0];
    t.WidthFactor = Reals[1];
    t.Rotation = Reals[10];
    t.SetObliqueAngle(Reals[11]);
    t.GenerationFlags = static_cast<std::uint8_t>(Ints[11]);
    t.HAlign = static_cast<std::uint8_t>(Ints[12]);
    // Goes through a virtual call because attributes keep the vertical alignment in another slot:
    // theirs is 14, and their slot 13 holds the field length.
    t.VAlign = static_cast<std::uint8_t>(VAlignCode());
    t.SetText(UnescapeCaret(Texts[1]), l.CodePage);
  }

 protected:
  virtual std::int32_t VAlignCode() const { return Ints[13]; }
  template <class E>
  void SetStyle(TdxfLoader& l, E& t) {
    const std::string_view name = TrimDxfValue(Texts[7]);
    // A missing name, or an item of another type, leaves the cast null; the name alone is then
    // kept, if there is one.
    if (auto* s = dynamic_cast<TsgDXFStyle*>(l.FindTableItem(msTextStyles, name))) t.SetStyle(s);
    else if (!name.empty()) t.SetStyleName(name);
  }
};

// ATTDEF and ATTRIB: the text groups, then the attribute part, whose 280, 71
// and 72 are not the text's, then from 2018 the multiline text of a multiline
// attribute after "101 Embedded Object".
class TdxfAttdef : public TdxfText {
 public:
  TdxfAttdef(std::unique_ptr<TsgDXFAttdef> model) : TdxfText(std::move(model)) {}
  // The embedded object's groups go through TakeCode, which knows them by the
  // part they stand in.
  void TakeEmbeddedObject(TdxfLoader& l) override {
    // The current pair, group 101, is taken first, as it is what switches to the embedded part.
    // The loop stops on group 0 and leaves that pair for the caller.
    do {
      TakeCode(l);
      l.R.Next();
    } while (l.R.Code != 0);
  }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& a = ModelAs<TsgDXFAttdef>(*this);
    if (r.Code == 100) {
      const std::string_view marker = TrimDxfValue(r.GetString());
      // Any other marker switches back to the text part, so 71 and 72 regain their text meaning
      // there.
      part_ = marker == "AcDbAttribute" || marker == "AcDbAttributeDefinition" ? Part::Attribute : Part::Text;
      groupsInPart_ = 0;
      return;
    }
    if (r.Code == 101) {
      part_ = Part::Embedded;
      // Creates the multiline text that the embedded groups write to; the part is Embedded only
      // after this, so the dereference below has an object.
      a.MText.emplace();
      return;
    }
    // Extended data, from code 1000 on, goes the normal way even inside the embedded part.
    if (part_ == Part::Embedded && r.Code < 1000) return TakeEmbeddedCode(l, *a.MText);
    // Counts the groups since the last marker in either part, so that only the group right behind
    // the marker is the first.
    const bool first = groupsInPart_++ == 0;
    if (part_ == Part::Attribute) {
      switch (r.Code) {
        // The same code stands for two values. In the sequence 280=0, 2=tag, 280=1 the first sets
        // ObjectVersion to 0 and the second sets lock_ to 1.
        case 280: (first ? a.ObjectVersion : lock_) = r.GetInteger(); return;
        // Kept out of the integer slots, where the text's Apply would read 71 as generation flags
        // and 72 as horizontal alignment.
        case 71: a.AttributeType = r.GetInteger(); return;
        case 72: a.Group72 = r.GetInteger(); return;
        default: break;
      }
    }
    TdxfText::TakeCode(l);
  }
  void Apply(TdxfLoader& l) override {
    TdxfText::Apply(l);
    auto& a = ModelAs<TsgDXFAttdef>(*this);
    // Ints[10] replaces the flags except for the invisible bit already in the model, which would
    // otherwise be cleared.
    a.SetFlags(Ints[10] | (a.Flags() & TsgDXFObjectEntity::kInvisibleFlag));
    // A definition shows its tag, an attribute its value.
    if (a.EntityKind() == ekAttrib) {
      a.SetTag(TrimDxfValue(Texts[2]));
      a.SetValue(a.Text());
    } else {
      // The default value is copied out before SetTag, since a definition shows its tag and not
      // this text.
      const std::string text = a.Text();
      a.SetTag(TrimDxfValue(Texts[2]));
      a.SetValue(text);
      a.Prompt = std::string(Texts[3]);
    }
    // Group 73, which in a TEXT is the vertical alignment.
    a.FieldLength = Ints[13];
    a.LockPosition = lock_ != 0;
    // A multiline attribute shows its multiline text, on one line here; the
    // value stays as the file gives it.
    if (a.EntityKind() == ekAttrib && a.MText && a.Value().empty())
      a.TsgDXFText::SetText(a.MText->SingleLineText(), l.CodePage);
  }

 private:
  enum class Part : std::uint8_t { Text, Attribute, Embedded };
  // The codes here repeat those of the text, such as 10 and 40, with the values of the multiline
  // text, and so write to `m` and leave the slots alone.
  void TakeEmbeddedCode(TdxfLoader& l, TsgAttribMText& m) {
    TdxfReader& r = l.R;
    switch (r.Code) {
      case 10: m.Point.X = r.GetFloat(); return;
      case 20: m.Point.Y = r.GetFloat(); return;
      case 30: m.Point.Z = r.GetFloat(); return;
      case 40: m.Height = r.GetFloat(); return;
      case 41: m.RectWidth = r.GetFloat(); return;
      case 46: m.DefinedHeight = r.GetFloat(); return;
      case 71: m.Attachment = r.GetInteger(); return;
      case 72: m.Direction = r.GetInteger(); return;
      case 73: m.LineSpacingStyle = r.GetInteger(); return;
      case 44: m.LineSpacingFactor = r.GetFloat(); return;
      default: break;
    }
    std::string store;
    const std::string_view value = l.Decode(r.GetString(), store);
    if (r.Code == 1 || r.Code == 3) {
      m.Text += value;  // pieces of 250 characters in group 3, the end in group 1
      return;
    }
    // Groups without a field are kept as code and trimmed text, in file order, instead of being
    // dropped.
    m.OtherGroups.emplace_back(r.Code, std::string(TrimDxfValue(value)));
  }
  Part part_ = Part::Text;
  int groupsInPart_ = 0;
  std::int32_t lock_ = 0;

 protected:
  std::int32_t VAlignCode() const override { return Ints[14]; }
};

class TdxfShape : public TdxfEntity {
 public:
  TdxfShape() {
    SetModel(std::make_unique<TsgDXFShape>());
    // A shape without a width factor is drawn at its normal width, not at zero.
    Reals[1] = 1;
  }
  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& s = ModelAs<TsgDXFShape>(*this);
    s.ShapeName = std::string(TrimDxfValue(Texts[2]));
    s.Point = Points[0];
    s.Height = Reals[0];
    s.WidthFactor = Reals[1];
    s.Rotation = Reals[10];
    s.ObliqueAngle = Reals[11];
  }
};

// ---- INSERT (and MINSERT), DIMENSION, ACAD_TABLE

class TdxfDimension : public TdxfInsert {
 public:
  // Extended data has to be kept because Apply takes the style overrides from it.
  TdxfDimension() : TdxfInsert(std::make_unique<TsgDXFDimension>()) { KeepsXData = true; }
  explicit TdxfDimension(std::unique_ptr<TsgDXFDimension> model) : TdxfInsert(std::move(model)) {
    KeepsXData = true;
  }
  // The groups a dimension may leave out, kept apart from the insert's scales.
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& d = ModelAs<TsgDXFDimension>(*this);
    switch (r.Code) {
      case 40: d.LeaderLength = r.GetFloat(); return;
      case 41: d.LineSpacingFactor = r.GetFloat(); return;
      case 42: d.Measurement = r.GetFloat(); return;
      case 71: d.Attachment = r.GetInteger(); return;
      case 72: d.LineSpacingStyle = r.GetInteger(); return;
      case 73: d.Group73 = r.GetInteger(); return;
      case 74: d.FlipArrow1 = r.GetInteger(); return;
      case 75: d.FlipArrow2 = r.GetInteger(); return;
      default: TdxfInsert::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    // Finds the block by name, but also sets the insertion point and scale from slots that mean
    // something else in a dimension; the lines below replace both.
    TdxfInsert::Apply(l);
    auto& d = ModelAs<TsgDXFDimension>(*this);
    std::string_view style = TrimDxfValue(Texts[3]);
    // A dimension that names no style takes the current one from the drawing header.
    if (style.empty()) style = TrimDxfValue(l.Conv.HeadVarStruct.DimStyle);
    if (TsgDXFDimensionStyle* s = l.LookupDimStyle(style)) d.SetDimStyle(s);
    else if (!style.empty()) d.SetDimStyleName(style);
    d.PScale = {1, 1, 1};
    // Slot 0 is the definition point here; the block's insertion point is in slot 2.
    d.DefPoint = Points[0];
    d.MiddlePoint = Points[1];
    d.Point = Points[2];
    d.LinDefPoint1 = Points[3];
    d.LinDefPoint2 = Points[4];
    d.RadDefPoint = Points[5];
    d.ArcDefPoint = Points[6];
    d.SetFlags(Ints[10]);
    d.TextOverride = std::string(Texts[1]);
    d.TextRotation = Reals[13];
    d.HorizontalDirection = Reals[11];
    d.ObliqueAngle = Reals[12];
    ForEachDimPair(XData.get(), [&](int code, int i) {
      if (code == 340) {
        // The text style is given by handle and not by name, so the style table is searched item
        // by item. A missing table or an unknown handle changes nothing.
        const THandle h = XData->AsHandle(i);
        TsgDXFGroup* styles = l.Conv.Sections(msTextStyles);
        for (int k = 0; styles && k < styles->Count(); ++k)
          if (auto* s = dynamic_cast<TsgDXFStyle*>(styles->Items(k)); s && s->Handle() == h)
            d.Properties().SetDimTextStyle(s);
        return;
      }
      // Code 340 has returned above; the other pairs go through the table of dimension variables.
      ApplyDimOverride(d.Properties(), code, *XData, i);
    });
  }
};

// ARC_DIMENSION and LARGE_RADIAL_DIMENSION: the common dimension groups, then
// a subclass of their own whose 70, 71, 40 and 41 are not the dimension's.
class TdxfArcDimension : public TdxfDimension {
 public:
  explicit TdxfArcDimension(std::unique_ptr<TsgDXFDimension> model) : TdxfDimension(std::move(model)) {}
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    if (r.Code == 100) {
      const std::string_view marker = TrimDxfValue(r.GetString());
      // Decided anew at each marker, so the special meaning of the codes ends when another
      // subclass begins.
      own_ = marker == "AcDbArcDimension" || marker == "AcDbRadialDimensionLarge";
      return;
    }
    if (own_) {
      switch (r.Code) {
        // Taken from the base, which would store 70 as the dimension's flags and so lose the type
        // read earlier.
        case 70: partial_ = r.GetInteger() != 0; return;
        case 71: leader_ = r.GetInteger() != 0; return;
        case 40: ownReals_[0] = r.GetFloat(); return;
        case 41: ownReals_[1] = r.GetFloat(); return;
        // Groups without a special meaning, such as the points, still go to the dimension.
        default: break;
      }
    }
    TdxfDimension::TakeCode(l);
  }
  void Apply(TdxfLoader& l) override {
    TdxfDimension::Apply(l);
    // The same two reals mean different things by model: start and end angle for an arc dimension,
    // while the large radial one uses just the first as its jog angle.
    if (auto* arc = dynamic_cast<TsgDXFArcDimension*>(Model)) {
      arc->IsPartial = partial_;
      arc->HasLeader = leader_;
      arc->ArcStart = ownReals_[0];
      arc->ArcEnd = ownReals_[1];
      arc->LeaderPoint2 = Points[7];
    } else if (auto* jogged = dynamic_cast<TsgDXFRadialDimensionLarge*>(Model)) {
      jogged->JogAngle = ownReals_[0];
    }
  }

 private:
  bool own_ = false, partial_ = false, leader_ = false;
  double ownReals_[2] = {0, 0};
};

// ---- WIPEOUT, IMAGE

class TdxfWipeout : public TdxfBasePolyLine {
 public:
  TdxfWipeout() : TdxfWipeout(std::make_unique<TsgCADWipeout>()) {}
  explicit TdxfWipeout(std::unique_ptr<TsgCADWipeout> model) {
    SetModel(std::move(model));
    // Starts the slot with the model's default, so that Apply does not reset the display flags to
    // 0 when the file leaves the group out.
    Ints[10] = ModelAs<TsgCADWipeout>(*this).DisplayFlags;
  }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& w = ModelAs<TsgCADWipeout>(*this);
    switch (r.Code) {
      // The X waits here until group 24 brings the Y and completes the clip point.
      case 14: clipX_ = r.GetFloat(); return;
      case 24: w.ClipPoints.push_back(TF2DPoint{clipX_, r.GetFloat()}); return;
      case 280: w.ClippingOn = r.GetInteger() != 0; return;
      case 281: w.Brightness = static_cast<std::uint8_t>(r.GetInteger()); return;
      case 282: w.Contrast = static_cast<std::uint8_t>(r.GetInteger()); return;
      case 283: w.Fade = static_cast<std::uint8_t>(r.GetInteger()); return;
      default: TdxfBasePolyLine::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    // Calls TdxfEntity directly: the polyline step would store the display flags in Ints[10] as
    // polyline flags.
    TdxfEntity::Apply(l);
    auto& w = ModelAs<TsgCADWipeout>(*this);
    w.Point = Points[0];
    w.UVector = Points[1];
    w.VVector = Points[2];
    w.Size = Points[3];
    w.DisplayFlags = Ints[10];
    w.ClipBoundaryType = static_cast<std::uint8_t>(Ints[11]);
  }

 private:
  double clipX_ = 0;
};

class TdxfImageEnt : public TdxfWipeout {
 public:
  TdxfImageEnt() : TdxfWipeout(std::make_unique<TsgDXFImageEnt>()) {}
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& im = ModelAs<TsgDXFImageEnt>(*this);
    // What an image has beyond a wipeout is written straight into the model; the geometry,
    // clipping and display values come from the base. Each group 310 adds its bytes to those read
    // before.
    if (r.Code == 340) im.ImageDefHandle = r.GetHandle();
    else if (r.Code == 360) im.ImageDefReactorHandle = r.GetHandle();
    else if (r.Code == 310) AppendHexBytes(r.GetString(), im.Picture);
    else TdxfWipeout::TakeCode(l);
  }
};

class TdxfOLE : public TdxfEntity {
 public:
  TdxfOLE() { SetModel(std::make_unique<TsgDXFOle2Frame>()); Ints[11] = 2; Ints[12] = 1; }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    if (r.Code == 310) {
      const std::string_view hex = TrimDxfValue(r.GetString());
      // The description runs up to the start of the compound document.
      if (!inData_ && (hex.starts_with("D0CF") || hex.starts_with("d0cf"))) inData_ = true;
      AppendHexBytes(hex, inData_ ? ModelAs<TsgDXFOle2Frame>(*this).OleData : description_);
      return;
    }
    TdxfEntity::TakeCode(l);
  }
  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& f = ModelAs<TsgDXFOle2Frame>(*this);
    f.OleVersion = Ints[10];
    auto pointAt = [&](size_t at) {
      TFPoint p;
      // A description too short for the 24 bytes at this offset gives the origin: the point at 2
      // needs 26 bytes, the one at 50 needs 74.
      if (description_.size() >= at + 24) {
        std::memcpy(&p.X, &description_[at], 8);
        std::memcpy(&p.Y, &description_[at + 8], 8);
        std::memcpy(&p.Z, &description_[at + 16], 8);
      }
      return p;
    };
    // Above version 1 the position is in the entity's groups; otherwise it is taken from the
    // binary description, if there is one.
    if (Ints[10] > 1) {
      f.Point = Points[0];
      f.Point1 = Points[1];
      f.OleObjectType = static_cast<std::uint8_t>(Ints[11]);
      f.SpaceIndicator = static_cast<std::uint8_t>(Ints[12]);
    } else if (!description_.empty()) {
      f.Point = pointAt(2);
      f.Point1 = pointAt(50);
      if (description_.size() >= 106) {
        std::uint32_t tile = 0;
        std::memcpy(&tile, &description_[102], 4);
        // The stored value is the reverse of the indicator: 0 gives 1 and 1 gives 0.
        f.SpaceIndicator = static_cast<std::uint8_t>(tile ^ 1);
      }
    }
    if (description_.size() > 120) f.DescriptionByte = description_[120];
  }

 private:
  std::vector<std::uint8_t> description_;
  bool inData_ = false;
};

// ---- ACAD_PROXY_ENTITY

class TdxfProxy : public TdxfEntity {
 public:
  TdxfProxy() { SetModel(std::make_unique<TsgDXFProxy>()); }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& p = ModelAs<TsgDXFProxy>(*this);
    switch (r.Code) {
      case 90: p.ProxyClassID = r.GetInteger(); return;
      case 91: p.ApplicationClassID = r.GetInteger(); return;
      case 95: p.ObjectDrawingFormat = r.GetInteger(); return;
      case 70: p.OriginalDataFormat = r.GetInteger() != 0; return;
      case 310:
        // The graphics and the entity data that follows both come in group 310, and only the
        // graphics are gathered.
        if (!graphicsDone_) AppendHexBytes(r.GetString(), p.GraphicsData);
        return;
      // Ends the graphics only if some have been read, so a group 93 in front of them does not
      // shut them out.
      case 93: graphicsDone_ = !p.GraphicsData.empty(); return;  // entity data follows
      default: TdxfEntity::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& p = ModelAs<TsgDXFProxy>(*this);
    if (p.GraphicsData.empty()) return;
    std::vector<std::unique_ptr<TsgDXFEntity>> children;
    std::vector<TsgProxyAttributes> attributes;
    TsgProxyByteReader reader(p.GraphicsData);
    // Turns the graphics into entities, each matched by index with an entry in `attributes`.
    InterpretProxyGraphics(reader, &l.Conv, children, attributes);
    TsgDXFTable* layers = l.Conv.Table(msLayers);
    TsgDXFTable* ltypes = l.Conv.Table(msLineTypes);
    for (size_t i = 0; i < children.size(); ++i) {
      TsgDXFEntity& c = *children[i];
      // Children beyond the end of the attribute list get null and take the proxy's own values
      // below.
      const TsgProxyAttributes* a = i < attributes.size() ? &attributes[i] : nullptr;
      c.SetVisible(p.Visible());
      c.SetLineTypeScale(p.LineTypeScale());
      // Index 0 or less counts as no color, and the proxy's is used.
      c.SetColorCAD(a && a->ColorIndex > 0 ? ColorFromIndex(a->ColorIndex) : p.GetColorCAD());
      TsgDXFEntity* layer = a && a->LayerIndex >= 0 && layers ? layers->Items(a->LayerIndex) : nullptr;
      // An unset index, a missing table or an unknown item all lead to the proxy's layer.
      c.SetLayer(layer ? static_cast<TsgDXFLayer*>(layer) : p.Layer());
      // The index leaves out the first two items of the line type table: index 0 picks item 2. If
      // nothing is found the child's line type is left as it is.
      if (a && a->LineTypeIndex >= 0 && ltypes)
        if (TsgDXFEntity* lt = ltypes->Items(a->LineTypeIndex + 2)) c.SetLineType(static_cast<TsgDXFLineType*>(lt));
      // Ownership passes to the proxy, leaving a null pointer in `children`.
      p.AddEntity(std::move(children[i]));
    }
  }

 private:
  bool graphicsDone_ = false;
};

// ---- REGION, 3DSOLID, BODY, SURFACE, PLANESURFACE

class TdxfACIS : public TdxfEntity {
 public:
  explicit TdxfACIS(std::unique_ptr<TsgDXFACISEntity> model) { SetModel(std::move(model)); }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& lines = ModelAs<TsgDXFACISEntity>(*this).Lines();
    // Group 1 begins a new line, group 3 extends it: 1="abc", 3="def" gives "abcdef", while
    // 3="def" after "abc|" begins a second line.
    if (r.Code == 1) {
      lines.emplace_back(r.GetString());
    } else if (r.Code == 3) {
      // Lines longer than a group continue in group 3 unless the line closed with "|".
      if (lines.empty() || (!lines.back().empty() && lines.back().back() == '|')) lines.emplace_back(r.GetString());
      else lines.back() += r.GetString();
    } else if (r.Code == 310) {
      AppendHexBytes(r.GetString(), binary_);
    } else {
      TdxfEntity::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& a = ModelAs<TsgDXFACISEntity>(*this);
    // A missing or zero version counts as 1.
    a.Version = static_cast<std::uint8_t>(Ints[10] != 0 ? Ints[10] : 1);
    // The pen item is an entity of its own inside the model, so it gets the handle, layer and
    // visibility separately, after the base has set the layer.
    a.PenItem().SetHandle(Handle);
    a.PenItem().SetLayer(a.Layer());
    a.PenItem().SetVisible(Ints[0] == 0);
    // Binary data is used only when no text lines were read; with both present the text wins.
    if (!binary_.empty() && a.Lines().empty()) a.SetBinaryData(binary_, a.Version);
  }

 private:
  std::vector<std::uint8_t> binary_;
};

// ---- MLINE

class TdxfMLine : public TdxfEntity {
 public:
  // Scale 1, zero justification and flags of 1 hold unless the file says otherwise.
  TdxfMLine() { SetModel(std::make_unique<TsgCADMLine>()); Reals[0] = 1; Ints[10] = TsgCADMLine::kZero; Ints[11] = 1; }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& m = ModelAs<TsgCADMLine>(*this);
    const int code = r.Code;
    // The last vertex opened, or null before the first group 11; groups that come too early are
    // then dropped.
    auto vertex = [&]() -> TsgMVertex* { return m.Vertices.empty() ? nullptr : &m.Vertices.back(); };
    switch (code) {
      case 11: m.Vertices.emplace_back().Point.X = r.GetFloat(); return;
      case 21: case 31: case 12: case 22: case 32: case 13: case 23: case 33:
        if (TsgMVertex* v = vertex()) {
          // The last digit picks the vector and the tens digit the axis: 23 is the Y of the miter
          // direction, 31 the Z of the point.
          TFPoint& p = code % 10 == 1 ? v->Point : code % 10 == 2 ? v->Direction : v->MiterDirection;
          (code < 20 ? p.X : code < 30 ? p.Y : p.Z) = r.GetFloat();
        }
        return;
      // Opens the next element of the vertex. The parameters in groups 41 and 42 go to the newest
      // element, so the counts themselves are not needed.
      case 74: if (TsgMVertex* v = vertex()) v->Elements.emplace_back(); return;
      case 41:
        if (TsgMVertex* v = vertex(); v && !v->Elements.empty()) v->Elements.back().Params.push_back(r.GetFloat());
        return;
      case 42:
        if (TsgMVertex* v = vertex(); v && !v->Elements.empty()) v->Elements.back().FillParams.push_back(r.GetFloat());
        return;
      case 340: m.StyleHandle = r.GetHandle(); return;
      // Counts, dropped here so that they do not land in the base's slots.
      case 73: case 75: return;
      default: TdxfEntity::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& m = ModelAs<TsgCADMLine>(*this);
    const std::string_view style = TrimDxfValue(Texts[2]);
    m.StyleName = style.empty() ? "STANDARD" : std::string(style);
    m.Point = Points[0];
    m.Scale = Reals[0];
    m.Justification = Ints[10];
    m.MLineFlags = Ints[11];
  }
};

// ---- the table of entity readers

struct TEntityReaderRow {
  std::string_view Name;
  TdxfReaderMaker Make;
};

template <class R>
std::unique_ptr<TdxfObject> Make() { return std::make_unique<R>(); }

// Must stay sorted by name for the binary search. Several names may share a reader: OLEFRAME is
// read like OLE2FRAME, and SURFACE builds a region model. The lambdas with a written return type
// are needed where a model is passed in, as they return a derived reader as TdxfObject.
constexpr TEntityReaderRow kEntityReaders[] = {
    {"3DFACE", &Make<TdxfFace>},
    {"3DLINE", &Make<TdxfLine>},
    {"3DSOLID", []() -> std::unique_ptr<TdxfObject> { return std::make_unique<TdxfACIS>(std::make_unique<TsgDXF3dSolid>()); }},
    {"ACAD_PROXY_ENTITY", &Make<TdxfProxy>},
    {"ACAD_TABLE", &MakeAcadTableReader},
    {"ARC", &Make<TdxfArc>},
    {"ARC_DIMENSION", []() -> std::unique_ptr<TdxfObject> { return std::make_unique<TdxfArcDimension>(std::make_unique<TsgDXFArcDimension>()); }},
    {"ATTDEF", []() -> std::unique_ptr<TdxfObject> { return std::make_unique<TdxfAttdef>(std::make_unique<TsgDXFAttdef>()); }},
    {"ATTRIB", []() -> std::unique_ptr<TdxfObject> { return std::make_unique<TdxfAttdef>(std::make_unique<TsgDXFAttrib>()); }},
    {"BODY", []() -> std::unique_ptr<TdxfObject> { return std::make_unique<TdxfACIS>(std::make_unique<TsgDXFBody>()); }},
    {"CIRCLE", &Make<TdxfCircle>},
    {"DGNUNDERLAY", [] { return MakeUnderlayReader(TsgUnderlayFormat::Dgn); }},
    {"DIMENSION", &Make<TdxfDimension>},
    {"DWFUNDERLAY", [] { return MakeUnderlayReader(TsgUnderlayFormat::Dwf); }},
    {"ELLIPSE", &Make<TdxfEllipse>},
    {"EXTRUDEDSURFACE", [] { return MakeSurfaceReader(TsgSurfaceType::Extruded); }},
    {"HATCH", [] { return MakeHatchReader(false); }},
    {"HELIX", &Make<TdxfHelix>},
    {"IMAGE", &Make<TdxfImageEnt>},
    {"INSERT", &Make<TdxfInsert>},
    {"LARGE_RADIAL_DIMENSION", []() -> std::unique_ptr<TdxfObject> { return std::make_unique<TdxfArcDimension>(std::make_unique<TsgDXFRadialDimensionLarge>()); }},
    {"LEADER", &Make<TdxfLeader>},
    {"LIGHT", &MakeLightReader},
    {"LINE", &Make<TdxfLine>},
    {"LOFTEDSURFACE", [] { return MakeSurfaceReader(TsgSurfaceType::Lofted); }},
    {"LWPOLYLINE", &Make<TdxfLWPline>},
    {"MESH", &MakeMeshReader},
    {"MLINE", &Make<TdxfMLine>},
    {"MPOLYGON", [] { return MakeHatchReader(true); }},
    {"MTEXT", &MakeMTextReader},
    {"MULTILEADER", &MakeMultiLeaderReader},
    {"OLE2FRAME", &Make<TdxfOLE>},
    {"OLEFRAME", &Make<TdxfOLE>},
    {"PDFUNDERLAY", [] { return MakeUnderlayReader(TsgUnderlayFormat::Pdf); }},
    {"PLANESURFACE", [] { return MakeSurfaceReader(TsgSurfaceType::Plane); }},
    {"POINT", &Make<TdxfPoint>},
    {"POLYLINE", &Make<TdxfPolyLine>},
    {"RAY", []() -> std::unique_ptr<TdxfObject> { return std::make_unique<TdxfRay>(std::make_unique<TsgDXFRay>()); }},
    {"REGION", []() -> std::unique_ptr<TdxfObject> { return std::make_unique<TdxfACIS>(std::make_unique<TsgDXFRegion>()); }},
    {"REVOLVEDSURFACE", [] { return MakeSurfaceReader(TsgSurfaceType::Revolved); }},
    {"SECTIONOBJECT", &MakeSectionReader},
    {"SHAPE", &Make<TdxfShape>},
    {"SOLID", []() -> std::unique_ptr<TdxfObject> { return std::make_unique<TdxfSolid>(std::make_unique<TsgDXFSolid>()); }},
    {"SPLINE", &Make<TdxfSpline>},
    {"SURFACE", []() -> std::unique_ptr<TdxfObject> { return std::make_unique<TdxfACIS>(std::make_unique<TsgDXFRegion>()); }},
    {"SWEPTSURFACE", [] { return MakeSurfaceReader(TsgSurfaceType::Swept); }},
    {"TEXT", &Make<TdxfText>},
    {"TOLERANCE", &MakeToleranceReader},
    {"TRACE", []() -> std::unique_ptr<TdxfObject> { return std::make_unique<TdxfSolid>(std::make_unique<TsgDXFTrace>()); }},
    {"VERTEX", &Make<TdxfVertex>},
    {"VIEWPORT", &MakeViewportReader},
    {"WIPEOUT", &Make<TdxfWipeout>},
    {"XLINE", []() -> std::unique_ptr<TdxfObject> { return std::make_unique<TdxfRay>(std::make_unique<TsgDXFXline>()); }},
};

// A row out of place stops the build instead of making names unfindable. Two equal names would
// pass, and the search would then find the first.
static_assert(std::is_sorted(std::begin(kEntityReaders), std::end(kEntityReaders),
                             [](const TEntityReaderRow& a, const TEntityReaderRow& b) { return a.Name < b.Name; }));

}  // namespace

TdxfReaderMaker EntityReaderMaker(std::string_view name) {
  // `name` is the dispatch table's own upper-case spelling.
  const auto* it = std::lower_bound(std::begin(kEntityReaders), std::end(kEntityReaders), name,
                                    [](const TEntityReaderRow& row, std::string_view n) { return row.Name < n; });
  // The search gives the first name not less than the one asked for, so "FOO" lands on HATCH and
  // is turned down by this comparison. An unknown name yields null.
  if (it == std::end(kEntityReaders) || it->Name != name) return nullptr;
  return it->Make;
}

// Makes a fresh reader on each call, since a reader gathers the state of a single entity. The
// caller owns it and must expect null for unknown names.
std::unique_ptr<TdxfObject> CreateEntityReader(std::string_view name) {
  const TdxfReaderMaker make = EntityReaderMaker(name);
  return make ? make() : nullptr;
}

}  // namespace kestrane

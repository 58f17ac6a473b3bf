// DWG decoders of the area entities: HATCH and MPOLYGON with their boundary paths, pattern and gradient.
#include <cmath>
#include <numbers>

#include "dwg/objects/entity_decoders.h"
#include "dwg/objects/object_database.h"

namespace kestrane {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// Bits the elements of counted lists take at least.
constexpr std::uint64_t kMinPath = 6;         // BL flags, BL count, BL handle count
constexpr std::uint64_t kMinEdge = 8;         // RC type
constexpr std::uint64_t kVertex = 128;        // 2RD
constexpr std::uint64_t kMinBD = 2;
constexpr std::uint64_t kMinPatternLine = 12; // BD, 2BD, 2BD, BS
constexpr std::uint64_t kMinGradientColor = 14;  // BD, then BS, BL and RC of the colour

// Edge types of boundary paths.
enum : std::uint8_t { kEdgeLine = 1, kEdgeArc = 2, kEdgeEllipse = 3, kEdgeSpline = 4 };

}  // namespace

// The gradient of 2004 and later files. A hatch that turns out to be a solid
// fill takes it over with the rest of what was read before the fill flag.
void TdwgHatch::ReadGradient() {
  TdwgBitPos& p = S.Main;
  TsgCADCurvePolygon& e = M();
  const std::int32_t g = R.ReadBL(p);
  R.SkipFields(p, {skBL});  // reserved
  e.GradientAngle = R.ReadBD(p) * kRadToDeg;
  e.GradientUnshifted = std::fabs(R.ReadBD(p)) < 1e-6 ? 1 : 0;
  R.SkipFields(p, {skBL, skBD});  // single-colour flag, tint
  const std::uint32_t n = CheckedCount(R.ReadBL(p), kMinGradientColor, "gradient colours");
  e.BeginGradientColors();
  for (std::uint32_t i = 0; i < n; ++i) {
    R.SkipFields(p, {skBD});  // position of the colour
    const TsgColorCAD c = S.ReadCMC();
    if (i >= 2) continue;
    if (c.Kind == TsgColorCAD::ckTrue) e.AddGradientTrueColor(TrueColorToRGB(c));
    else e.AddGradientColorIndex(c.Value);
  }
  std::string name = S.ReadText();
  e.GradientFlag = g != 0 ? 1 : 0;
  e.GradientName = g != 0 ? std::move(name) : std::string();
}

// The hatch item becomes a curve polygon with what was read so far; the map
// entry follows the item, so that lookups of the handle find the new one.
void TdwgHatch::BecomeSolidFill() {
  auto solid = std::make_unique<TsgCADCurvePolygon>();
  solid->AssignEntity(*item_);
  solid->SetHandle(item_->Handle());
  const TsgCADCurvePolygon& old = M();
  if (old.GradientColorCount() > 0) {
    // The count of colours given is the polygon's own; give them again.
    solid->BeginGradientColors();
    for (int i = 0; i < old.GradientColorCount(); ++i) {
      const TsgColorCAD& c = old.GradientColors[static_cast<size_t>(i)];
      if (c.Kind == TsgColorCAD::ckTrue) solid->AddGradientTrueColor(TrueColorToRGB(c));
      else solid->AddGradientColorIndex(c.Value);
    }
  }
  item_ = std::move(solid);
  Db.Map()[frame_.Index].Item = item_.get();
}

void TdwgHatch::ReadPolylinePath(Tsg2DBoundaryList& path, bool closedFirst) {
  TdwgBitPos& p = S.Main;
  auto& pl = *path.AddNew<Tsg2DPolyline>();
  bool bulges;
  if (closedFirst) {
    pl.Closed = R.ReadB(p) != 0;
    bulges = R.ReadB(p) != 0;
  } else {
    bulges = R.ReadB(p) != 0;
    pl.Closed = R.ReadB(p) != 0;
  }
  const std::uint32_t n = CheckedCount(R.ReadBL(p), kVertex + (bulges ? kMinBD : 0), "path vertices");
  pl.Points.reserve(n);
  if (bulges) pl.Bulges.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const TFPoint v = R.Read2RD(p);
    pl.Points.push_back(TF2DPoint{v.X, v.Y});
    if (bulges) pl.Bulges.push_back(R.ReadBD(p));
  }
}

void TdwgHatch::ReadEdgePath(Tsg2DBoundaryList& path) {
  TdwgBitPos& p = S.Main;
  auto point = [&] {
    const TFPoint v = R.Read2RD(p);
    return TF2DPoint{v.X, v.Y};
  };
  const std::uint32_t n = CheckedCount(R.ReadBL(p), kMinEdge, "path edges");
  for (std::uint32_t i = 0; i < n; ++i) {
    switch (R.ReadRC(p)) {
      case kEdgeLine: {
        auto& l = *path.AddNew<Tsg2DLine>();
        l.StartPoint = point();
        l.EndPoint = point();
        break;
      }
      case kEdgeArc: {
        auto& a = *path.AddNew<Tsg2DArc>();
        a.CenterPoint = point();
        a.Radius = R.ReadBD(p);
        a.StartParam = R.ReadBD(p) * kRadToDeg;
        a.EndParam = R.ReadBD(p) * kRadToDeg;
        a.CounterClockWise = R.ReadB(p) != 0;
        break;
      }
      case kEdgeEllipse: {
        auto& a = *path.AddNew<Tsg2DEllipse>();
        a.CenterPoint = point();
        a.MajorPoint = point();
        a.Ratio = R.ReadBD(p);
        a.StartParam = R.ReadBD(p) * kRadToDeg;
        a.EndParam = R.ReadBD(p) * kRadToDeg;
        a.CounterClockWise = R.ReadB(p) != 0;
        break;
      }
      case kEdgeSpline: {
        auto& s = *path.AddNew<Tsg2DSpline>();
        s.Degree = static_cast<std::uint8_t>(R.ReadBL(p));
        s.Rational = R.ReadB(p) != 0;
        s.Periodic = R.ReadB(p) != 0;
        const std::int32_t knots = R.ReadBL(p);
        const std::int32_t controls = R.ReadBL(p);
        // Knots are kept as the doubles the file gives.
        const std::uint32_t nk = CheckedCount(knots, kMinBD, "spline knots");
        s.Knots.reserve(nk);
        for (std::uint32_t k = 0; k < nk; ++k) s.Knots.push_back(R.ReadBD(p));
        const std::uint32_t nc = CheckedCount(controls, kVertex + (s.Rational ? kMinBD : 0), "control points");
        s.ControlPoints.reserve(nc);
        if (s.Rational) s.Weights.reserve(nc);
        for (std::uint32_t k = 0; k < nc; ++k) {
          s.ControlPoints.push_back(point());
          if (s.Rational) s.Weights.push_back(R.ReadBD(p));
        }
        if (R2010()) {
          const std::int32_t fit = R.ReadBL(p);
          if (fit >= 1) {
            const std::uint32_t nf = CheckedCount(fit, kVertex, "fit points");
            R.Advance(p, kVertex * (nf + 2));  // fit points and the two tangents
          }
        }
        break;
      }
      default: break;  // an unknown edge adds nothing
    }
  }
}

void TdwgHatch::ReadPattern(TsgCADHatch* hatch) {
  TdwgBitPos& p = S.Main;
  TsgCADHatchPatternData scratch;
  TsgCADHatchPatternData& pd = hatch ? hatch->PatternData() : scratch;
  pd.PatternAngle = R.ReadBD(p) * kRadToDeg;
  pd.PatternScale = R.ReadBD(p);
  R.SkipFields(p, {skB});  // double
  const std::uint32_t n = CheckedCount(R.ReadBS(p), kMinPatternLine, "pattern lines");
  pd.Pattren.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    TsgHatchPatternLine& l = pd.Pattren.emplace_back();
    l.LineAngle = R.ReadBD(p) * kRadToDeg;
    const TFPoint base = R.Read2BD(p);
    const TFPoint offset = R.Read2BD(p);
    l.BasePoint = TF2DPoint{base.X, base.Y};
    l.Offset = TF2DPoint{offset.X, offset.Y};
    const std::uint32_t dashes = CheckedCount(R.ReadBS(p), kMinBD, "pattern dashes");
    l.Lines.reserve(dashes);
    for (std::uint32_t k = 0; k < dashes; ++k) l.Lines.push_back(R.ReadBD(p));
  }
}

void TdwgHatch::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  const bool mpolygon = IsMPolygon();
  if (mpolygon) R.SkipFields(p, {skBL});  // class version
  if (R2004()) ReadGradient();
  M().Elevation = R.ReadBD(p);
  M().SetExtrusion(R.Read3BD(p));
  const std::string pattern = S.ReadText();
  const bool solid = R.ReadB(p) != 0;
  if (solid && !mpolygon) BecomeSolidFill();
  TsgCADCurvePolygon& e = M();
  e.SolidFill = solid;
  e.SetHatchName(pattern);
  auto* hatch = dynamic_cast<TsgCADHatch*>(&e);
  if (!mpolygon) R.SkipFields(p, {skB});  // associative

  bool pixelSize = false;
  const std::uint32_t paths = CheckedCount(R.ReadBL(p), kMinPath, "boundary paths");
  for (std::uint32_t i = 0; i < paths; ++i) {
    if (mpolygon) {
      ReadPolylinePath(e.AddBoundaryList(7), true);
      continue;
    }
    const std::int32_t flags = R.ReadBL(p);
    Tsg2DBoundaryList& path = e.AddBoundaryList(flags);
    if (flags & Tsg2DBoundaryList::kDerived) pixelSize = true;
    if (flags & Tsg2DBoundaryList::kPolyline) ReadPolylinePath(path, false);
    else ReadEdgePath(path);
    R.SkipFields(p, {skBL});  // boundary object handles (not read)
  }
  if (mpolygon) R.SkipFields(p, {skBS});          // style
  else R.SkipFields(p, {skBS, skBS});            // style, pattern type
  if (!e.SolidFill) ReadPattern(hatch);
  if (pixelSize) R.SkipFields(p, {skBD});
  if (mpolygon) {
    auto& m = static_cast<TsgCADMPolygon&>(e);
    m.FillColor = S.ReadCMC();
    const TFPoint offset = R.Read2RD(p);
    m.Offset = TF2DPoint{offset.X, offset.Y};
  }
  const std::uint32_t seeds = CheckedCount(R.ReadBL(p), kVertex, "seed points");
  R.Advance(p, kVertex * seeds);
}

}  // namespace kestrane

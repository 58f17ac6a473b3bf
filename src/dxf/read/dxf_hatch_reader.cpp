// Reader of HATCH and MPOLYGON entities: boundary paths with their edges,
// the pattern lines, seed points and gradient.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "dxf/read/dxf_entity_reader_base.h"
#include "model/entities/hatch.h"
#include "model/entities/boundary_path.h"

namespace kestrane {

namespace {

// ---- HATCH, MPOLYGON

class TdxfHatch : public TdxfEntity {
 public:
  // The typed pointer is taken before the model is moved into SetModel. The base owns the model;
  // hatch_ only looks into it. Both entities start as a hatch, and an MPOLYGON model can be used
  // as one too.
  explicit TdxfHatch(bool mpolygon) : mpolygon_(mpolygon) {
    auto model = mpolygon ? std::make_unique<TsgCADMPolygon>() : std::make_unique<TsgCADHatch>();
    hatch_ = model.get();
    SetModel(std::move(model));
  }
  // Many numbers mean different things in different places, so the order of the tests decides:
  // source handles first, then the start of a path, then the open path's own codes, then the
  // hatch, its pattern lines and at last the common entity groups.
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    const int code = r.Code;
    auto& poly = ModelAs<TsgCADCurvePolygon>(*this);
    TsgCADHatch* const hatch = hatch_;
    // The handles of the objects a path was made from follow its end (97),
    // also after the last path.
    if (code == 330 && sources_) {
      sources_->SourceHandles.push_back(r.GetHandle());
      return;
    }
    // Any other code ends the handle list, so a later 330 is treated as a common group again.
    sources_ = nullptr;
    // Only the first 91 is the path count; in later phases it is passed on.
    if (code == 91 && phase_ == 0) {
      phase_ = 1;
      pathsLeft_ = r.GetInteger();
      return;
    }
    // The count drops when a path opens, not when it ends. With 91 = 2 it is 1 during the first
    // path and 0 during the second, whose closing 97 then ends the boundary. Clearing curve_ keeps
    // the new path's points out of the previous path's last edge.
    if (code == 92 && phase_ == 1) {
      path_ = &poly.AddBoundaryList(r.GetInteger());
      curve_ = nullptr;
      afterSpline_ = false;
      --pathsLeft_;
      return;
    }
    if (phase_ == 1 && path_ && TakeBoundaryCode(l, *path_)) return;
    // These codes follow the boundary, so they end it even if the last path had no closing 97 or
    // the path count was too high.
    if (phase_ == 1 && (code == 75 || code == 76 || code == 98)) phase_ = 2;
    switch (code) {
      case 2: poly.SetHatchName(TrimDxfValue(l.Decode(r.GetString(), TextStore(2)))); return;
      case 70:
        // The swap is allowed only before the boundary: the new model receives nothing but the
        // hatch name, so paths already read would be lost.
        if (!mpolygon_ && r.GetInteger() != 0 && phase_ == 0) {
          // A solid-filled HATCH is a curve polygon.
          auto solid = std::make_unique<TsgCADCurvePolygon>();
          solid->SetHatchName(poly.HatchName());
          solid->SolidFill = true;
          SetModel(std::move(solid));
          // With no hatch, codes 52 and 41 go to the solid pattern fields below and Apply sets no
          // pattern name.
          hatch_ = nullptr;
        }
        // The model is fetched anew because poly still refers to the one that may just have been
        // replaced.
        if (!mpolygon_) ModelAs<TsgCADCurvePolygon>(*this).SolidFill = r.GetInteger() != 0;
        return;
      // The solid-fill flag is 71 in an MPOLYGON but 70 in a HATCH, where 71 says whether the
      // hatch is associative.
      case 71:
        if (mpolygon_) poly.SolidFill = r.GetInteger() != 0;
        else poly.Associative = r.GetInteger() != 0;
        return;
      case 450:
        poly.GradientFlag = static_cast<std::uint8_t>(r.GetInteger());
        poly.GradientGiven = true;
        poly.BeginGradientColors();
        return;
      // The file holds radians and the model degrees: 1.5708 becomes about 90.
      case 460: poly.GradientAngle = r.GetFloat() * kRadToDeg; return;
      case 461:
        poly.GradientShift = r.GetFloat();
        poly.GradientUnshifted = std::fabs(poly.GradientShift) < 1e-6 ? 1 : 0;
        return;
      case 462: poly.GradientTint = r.GetFloat(); return;
      case 452: poly.GradientOneColor = r.GetInteger() != 0; return;
      case 470: poly.GradientName = std::string(TrimDxfValue(r.GetString())); return;
      // An MPOLYGON has its fill colour here; for the other models the same code adds a gradient
      // colour.
      case 63:
        if (auto* mp = dynamic_cast<TsgCADMPolygon*>(Model)) mp->FillColor = ColorFromIndex(r.GetInteger());
        else poly.AddGradientColorIndex(r.GetInteger());
        return;
      case 421: poly.AddGradientTrueColor(static_cast<std::uint32_t>(r.GetInteger()) & 0xFFFFFF); return;
      case 75: poly.HatchStyle = r.GetInteger(); return;
      case 76: poly.PatternType = r.GetInteger(); return;
      case 77: poly.PatternDouble = r.GetInteger() != 0; return;
      case 47: poly.PixelSize = r.GetFloat(); return;
      case 98: return;
      // Before the boundary these codes fall through to the common groups, where the Z of the
      // first point becomes the elevation. In phase 2 a 30 is dropped, so a seed point cannot
      // change that elevation.
      case 10: case 20: case 30:
        // After the boundary, points are seed points.
        if (phase_ == 2) {
          if (code == 10) poly.SeedPoints.push_back(TFPoint{r.GetFloat(), 0, 0});
          else if (code == 20 && !poly.SeedPoints.empty()) poly.SeedPoints.back().Y = r.GetFloat();
          return;
        }
        break;
      default: break;
    }
    if (hatch) {
      TsgCADHatchPatternData& pd = hatch->PatternData();
      switch (code) {
        case 52: pd.PatternAngle = r.GetFloat(); return;
        case 41: pd.PatternScale = r.GetFloat(); return;
        // Each 53 opens a new pattern line. Codes 43 to 46 and 49 fill the last one opened and are
        // dropped if there is none.
        case 53: pd.Pattren.emplace_back().LineAngle = r.GetFloat(); return;
        case 43: case 44: case 45: case 46:
          if (!pd.Pattren.empty()) {
            TsgHatchPatternLine& pl = pd.Pattren.back();
            const double v = r.GetFloat();
            if (code == 43) pl.BasePoint.X = v;
            else if (code == 44) pl.BasePoint.Y = v;
            else if (code == 45) pl.Offset.X = v;
            else pl.Offset.Y = v;
          }
          return;
        case 49: if (!pd.Pattren.empty()) pd.Pattren.back().Lines.push_back(r.GetFloat()); return;
        // The dash count is not needed, as Lines grows with each 49.
        case 79: return;
        default: break;
      }
    } else if (code == 52) {
      poly.SolidPatternAngle = r.GetFloat();
      return;
    } else if (code == 41) {
      poly.SolidPatternScale = r.GetFloat();
      return;
    }
    // The offset reaches this point even with a polyline open, because TakeBoundaryCode turns down
    // 11 and 21 for polylines.
    if (mpolygon_ && phase_ >= 1 && (code == 11 || code == 21)) {
      (code == 11 ? poly.Offset.X : poly.Offset.Y) = r.GetFloat();
      return;
    }
    TdxfEntity::TakeCode(l);
  }
  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& poly = ModelAs<TsgCADCurvePolygon>(*this);
    poly.Elevation = Points[0].Z;
    // The pattern data gets its name only here, when code 2 has been read wherever it stood.
    if (hatch_) hatch_->PatternData().Name = hatch_->HatchName();
  }

 private:
  // Codes of one boundary path; false for codes that belong to the hatch.
  bool TakeBoundaryCode(TdxfLoader& l, Tsg2DBoundaryList& path) {
    TdxfReader& r = l.R;
    const int code = r.Code;
    // In an edge path this is the type of the next edge; in a polyline path it is only a flag,
    // which StartCurve sorts out.
    if (code == 72) {
      StartCurve(path, r.GetInteger());
      return true;
    }
    // For a polyline the vertex count opens the curve if no 72 did. In an edge path it is the
    // number of edges and is only consumed.
    if (code == 93) {
      if (!curve_ && (path.IsPolylinePath() || mpolygon_)) StartCurve(path, 0);
      return true;
    }
    // After a spline edge in a newer drawing the first 97 is consumed and the curve stays open, so
    // the fit points (11, 21) still reach it. The next 97 then closes the path and starts its
    // source handles.
    if (code == 97) {
      // A spline edge of a newer drawing is followed by its fit-point count.
      if (afterSpline_ && l.Conv.HeadVarStruct.ACADVer > acR2007) {
        afterSpline_ = false;
        return true;
      }
      curve_ = nullptr;
      sources_ = &path;
      if (pathsLeft_ <= 0) phase_ = 2;
      return true;
    }
    // Without an open curve the code belongs to the hatch, so the caller goes on with it.
    if (!curve_) return false;
    const double v = r.GetFloat();
    switch (curve_->EdgeType()) {
      case btPolyline: {
        // Each 10 adds a vertex and the following 20 completes it: 10 = 1, 20 = 2, 42 = 0.5 gives
        // the point (1, 2) and the bulge 0.5. Bulges are a list of their own, filled in file
        // order.
        auto& p = static_cast<Tsg2DPolyline&>(*curve_);
        if (code == 10) p.Points.push_back(TF2DPoint{v, 0});
        else if (code == 20 && !p.Points.empty()) p.Points.back().Y = v;
        else if (code == 42) p.Bulges.push_back(v);
        else if (code == 73) p.Closed = r.GetInteger() != 0;
        else if (mpolygon_ && (code == 11 || code == 21)) return false;
        else return false;
        return true;
      }
      case btLine: {
        auto& p = static_cast<Tsg2DLine&>(*curve_);
        if (code == 10) p.StartPoint.X = v;
        else if (code == 20) p.StartPoint.Y = v;
        else if (code == 11) p.EndPoint.X = v;
        else if (code == 21) p.EndPoint.Y = v;
        else return false;
        return true;
      }
      case btCircularArc:
      case btEllipticArc: {
        auto& a = static_cast<Tsg2DArc&>(*curve_);
        // Null for a circular arc, which then refuses 11 and 21 and takes 40 as its radius; for an
        // ellipse 40 is the axis ratio.
        auto* e = curve_->EdgeType() == btEllipticArc ? static_cast<Tsg2DEllipse*>(curve_) : nullptr;
        if (code == 10) a.CenterPoint.X = v;
        else if (code == 20) a.CenterPoint.Y = v;
        else if (code == 11 && e) e->MajorPoint.X = v;
        else if (code == 21 && e) e->MajorPoint.Y = v;
        else if (code == 40) (e ? e->Ratio : a.Radius) = v;
        else if (code == 50) a.StartParam = v;
        else if (code == 51) a.EndParam = v;
        else if (code == 73) a.CounterClockWise = r.GetInteger() != 0;
        else return false;
        return true;
      }
      case btSpline: {
        // The counts 95 and 96 are consumed without use, since the lists grow by themselves. The
        // degree is clamped to fit its byte: 300 becomes 255, where a plain cast would give 44.
        auto& s = static_cast<Tsg2DSpline&>(*curve_);
        if (code == 10) s.ControlPoints.push_back(TF2DPoint{v, 0});
        else if (code == 20 && !s.ControlPoints.empty()) s.ControlPoints.back().Y = v;
        else if (code == 11) s.FitPoints.push_back(TF2DPoint{v, 0});
        else if (code == 21 && !s.FitPoints.empty()) s.FitPoints.back().Y = v;
        else if (code == 12) s.StartTangent.X = v;
        else if (code == 22) s.StartTangent.Y = v;
        else if (code == 13) s.EndTangent.X = v;
        else if (code == 23) s.EndTangent.Y = v;
        else if (code == 40) s.Knots.push_back(v);
        else if (code == 42) s.Weights.push_back(v);
        else if (code == 73) s.Rational = r.GetInteger() != 0;
        else if (code == 74) s.Periodic = r.GetInteger() != 0;
        else if (code == 94) s.Degree = static_cast<std::uint8_t>(std::clamp(r.GetInteger(), 0, 255));
        else if (code == 95 || code == 96) return true;
        else return false;
        return true;
      }
    }
    return false;
  }
  void StartCurve(Tsg2DBoundaryList& path, std::int32_t type) {
    afterSpline_ = false;
    // An open polyline is reused, so a path with both 72 and 93 gets one curve, not two.
    if (mpolygon_ || path.IsPolylinePath()) {
      // In a polyline path group 72 says whether bulges follow.
      if (!curve_ || curve_->EdgeType() != btPolyline) curve_ = path.AddNew<Tsg2DPolyline>();
      return;
    }
    // An unknown type gets a polyline, which collects the points that follow.
    switch (type) {
      case btLine: curve_ = path.AddNew<Tsg2DLine>(); break;
      case btCircularArc: curve_ = path.AddNew<Tsg2DArc>(); break;
      case btEllipticArc: curve_ = path.AddNew<Tsg2DEllipse>(); break;
      case btSpline: curve_ = path.AddNew<Tsg2DSpline>(); afterSpline_ = true; break;
      default: curve_ = path.AddNew<Tsg2DPolyline>(); break;
    }
  }

  bool mpolygon_;
  // The model as a hatch; none once a solid fill has replaced it by a curve polygon.
  TsgCADHatch* hatch_ = nullptr;
  // The phase only moves forward.
  int phase_ = 0;  // 0 before the boundary, 1 in it, 2 after it
  std::int32_t pathsLeft_ = 0;
  // path_ and curve_ point into the model without owning anything. The model is replaced only in
  // phase 0, before either is set.
  Tsg2DBoundaryList* path_ = nullptr;
  Tsg2DCurve* curve_ = nullptr;
  // True from the start of a spline edge until its fit-point count or the next curve.
  bool afterSpline_ = false;
  Tsg2DBoundaryList* sources_ = nullptr;  // the path whose source handles follow
};

}  // namespace

std::unique_ptr<TdxfObject> MakeHatchReader(bool mpolygon) { return std::make_unique<TdxfHatch>(mpolygon); }

}  // namespace kestrane

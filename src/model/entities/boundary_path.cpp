// Extents of hatch boundary curves and path bookkeeping.
#include "model/entities/boundary_path.h"

#include <cmath>

namespace kestrane {

namespace {
// Grows a caller's box around hatch boundaries: the boundary data hands it to each path, and the
// path to each of its curves. The box is not reset on the way, so results add up, and points enter
// at Z 0.
void Add2D(TFRect& box, TF2DPoint p) { box.Add(TFPoint{p.X, p.Y, 0}); }
}  // namespace

void Tsg2DLine::AddToBox(TFRect& box) const {
  Add2D(box, StartPoint);
  Add2D(box, EndPoint);
}

// The whole circle bounds the arc; boundaries only need a safe box.
void Tsg2DArc::AddToBox(TFRect& box) const {
  const double r = std::fabs(Radius);
  Add2D(box, {CenterPoint.X - r, CenterPoint.Y - r});
  Add2D(box, {CenterPoint.X + r, CenterPoint.Y + r});
}

void Tsg2DEllipse::AddToBox(TFRect& box) const {
  // Half the side of a square around the centre: a major axis of (3,4) gives 5, whatever the arc's
  // angles.
  const double a = std::hypot(MajorPoint.X, MajorPoint.Y);
  Add2D(box, {CenterPoint.X - a, CenterPoint.Y - a});
  Add2D(box, {CenterPoint.X + a, CenterPoint.Y + a});
}

void Tsg2DSpline::AddToBox(TFRect& box) const {
  for (const TF2DPoint& p : ControlPoints) Add2D(box, p);
  for (const TF2DPoint& p : FitPoints) Add2D(box, p);
}

void Tsg2DPolyline::AddToBox(TFRect& box) const {
  for (const TF2DPoint& p : Points) Add2D(box, p);
}

bool Tsg2DPolyline::HasBulges() const {
  for (float b : Bulges)
    if (b != 0) return true;
  return false;
}

void Tsg2DBoundaryList::AddToBox(TFRect& box) const {
  for (const auto& c : curves_) c->AddToBox(box);
}

Tsg2DBoundaryList& TsgCADBoundaryData::AddBoundaryList(std::int32_t flags) {
  // Paths are held by pointer, so the returned reference stays valid as more are added, until
  // Clear.
  paths_.push_back(std::make_unique<Tsg2DBoundaryList>(flags));
  return *paths_.back();
}

void TsgCADBoundaryData::AddToBox(TFRect& box) const {
  for (const auto& p : paths_) p->AddToBox(box);
}

}  // namespace kestrane

// DWG decoders of the geometric entities: LINE, CIRCLE, ARC, ELLIPSE, POINT, SOLID, TRACE, 3DFACE, RAY, XLINE and SPLINE.
#include <algorithm>
#include <numbers>

#include "dwg/objects/entity_decoders.h"

namespace kestrane {

namespace {

// Angles are radians in the file, degrees in the model.
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// Bits a BD takes at least, and so a 3BD.
constexpr std::uint64_t kMinBD = 2, kMin3BD = 6;

}  // namespace

// From 2000 on the end point is stored as a change of the start point, and a
// flag spares both z values of a flat line.
void TdwgLine::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFLine& e = M();
  if (R2000()) {
    const bool zIsZero = R.ReadB(p) != 0;
    e.Point.X = R.ReadRD(p);
    e.Point1.X = R.ReadDD(p, e.Point.X);
    e.Point.Y = R.ReadRD(p);
    e.Point1.Y = R.ReadDD(p, e.Point.Y);
    if (!zIsZero) {
      e.Point.Z = R.ReadRD(p);
      e.Point1.Z = R.ReadDD(p, e.Point.Z);
    } else {
      e.Point.Z = e.Point1.Z = 0;
    }
  } else {
    e.Point = R.Read3BD(p);
    e.Point1 = R.Read3BD(p);
  }
  e.Thickness = R.ReadBT(p, Version());
  e.SetExtrusion(R.ReadBE(p, Version()));
}

void TdwgCircle::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFCircle& e = M();
  e.Point = R.Read3BD(p);          // centre
  e.SetRadius(R.ReadBD(p));
  e.Thickness = R.ReadBT(p, Version());
  e.SetExtrusion(R.ReadBE(p, Version()));
}

void TdwgArc::ReadEntityData() {
  TdwgCircle::ReadEntityData();
  TdwgBitPos& p = S.Main;
  TsgDXFArc& e = M();
  e.StartAngle = R.ReadBD(p) * kRadToDeg;
  e.EndAngle = R.ReadBD(p) * kRadToDeg;
}

void TdwgEllipse::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFEllipse& e = M();
  e.Point = R.Read3BD(p);   // centre
  e.RadPt = R.Read3BD(p);   // major axis end, relative to the centre
  e.SetExtrusion(R.Read3BD(p));
  e.Ratio = R.ReadBD(p);
  e.StartAngle = R.ReadBD(p) * kRadToDeg;  // start parameter
  e.EndAngle = R.ReadBD(p) * kRadToDeg;    // end parameter
}

void TdwgPoint::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFPoint& e = M();
  e.Point = R.Read3BD(p);
  e.Thickness = R.ReadBT(p, Version());
  e.SetExtrusion(R.ReadBE(p, Version()));
  R.SkipFields(p, {skBD});  // x-axis angle
}

// Corners are 2D points at the elevation.
void TdwgSolid::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFSolid& e = M();
  e.Thickness = R.ReadBT(p, Version());
  const double z = R.ReadBD(p);
  for (TFPoint* c : {&e.Point, &e.Point1, &e.Point2, &e.Point3}) {
    *c = R.Read2RD(p);
    c->Z = z;
  }
  e.SetExtrusion(R.ReadBE(p, Version()));
}

// From 2000 on each corner is stored as a change of the one before.
void Tdwg3DFace::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXF3dFace& e = M();
  if (!R2000()) {
    for (TFPoint* c : {&e.Point, &e.Point1, &e.Point2, &e.Point3}) *c = R.Read3BD(p);
    e.SetFlags(R.ReadBS(p));  // invisible edges
    return;
  }
  const bool hasNoFlags = R.ReadB(p) != 0;
  const bool zIsZero = R.ReadB(p) != 0;
  e.Point = R.Read2RD(p);
  if (!zIsZero) e.Point.Z = R.ReadRD(p);
  const TFPoint* prev = &e.Point;
  for (TFPoint* c : {&e.Point1, &e.Point2, &e.Point3}) {
    c->X = R.ReadDD(p, prev->X);
    c->Y = R.ReadDD(p, prev->Y);
    c->Z = R.ReadDD(p, prev->Z);
    prev = c;
  }
  if (!hasNoFlags) e.SetFlags(R.ReadBS(p));
}

void TdwgRay::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFRay& e = M();
  e.Point = R.Read3BD(p);           // base point
  e.SetDirection(R.Read3BD(p));     // direction
}

// Scenario bit 1: fit data; bit 0: control data (knots, control points and
// weights). The counts are checked against what the object still holds.
void TdwgSpline::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFSpline& e = M();
  std::int32_t scenario = R.ReadBS(p);
  if (R2013()) {
    R.ReadBL(p);  // spline flags
    if (R.ReadBL(p) != 15) ++scenario;  // knot parametrisation
  }
  e.Degree = static_cast<std::uint8_t>(std::clamp(R.ReadBL(p), 0, 255));
  std::int64_t fitCount = 0, knotCount = 0, controlCount = 0;
  bool weighted = false;
  if (scenario & 2) {
    R.SkipFields(p, {skBD});  // fit tolerance
    e.StartTangentVector = R.Read3BD(p);
    e.EndTangentVector = R.Read3BD(p);
    fitCount = R.ReadBL(p);
  }
  if (scenario & 1) {
    std::int32_t flags = e.Flags();
    if (R.ReadB(p)) flags |= TsgDXFSpline::kRational;
    const bool closed = R.ReadB(p) != 0;
    if (R.ReadB(p)) flags |= 1;  // periodic
    e.SetFlags(flags);
    if (closed) e.SetClosed(true);
    R.SkipFields(p, {sk2BD});  // knot and control tolerances
    knotCount = R.ReadBL(p);
    controlCount = R.ReadBL(p);
    weighted = R.ReadB(p) != 0;
  }
  const std::uint32_t knots = CheckedCount(knotCount, kMinBD, "knots");
  e.KnotsPoints.resize(knots);
  for (double& k : e.KnotsPoints) k = R.ReadBD(p);
  const std::uint32_t controls = CheckedCount(controlCount, kMin3BD + (weighted ? kMinBD : 0), "control points");
  e.ControlPoints.resize(controls);
  if (weighted) e.Weights.resize(controls);
  for (std::uint32_t i = 0; i < controls; ++i) {
    e.ControlPoints[i] = R.Read3BD(p);
    if (weighted) e.Weights[i] = R.ReadBD(p);
  }
  const std::uint32_t fits = CheckedCount(fitCount, kMin3BD, "fit points");
  e.FitPoints.resize(fits);
  for (TFPoint& f : e.FitPoints) f = R.Read3BD(p);
  if (!e.ControlPoints.empty()) e.Point = e.ControlPoints.front();
}

}  // namespace kestrane

// Hatch boundary paths: the 2D edge curves (line, arc, elliptic arc, spline, polyline) and the paths that own them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/core/types.h"

namespace kestrane {

using TF2DPointList = std::vector<TF2DPoint>;

// Edge type codes as hatch boundaries store them (DXF group 72, DWG edge type).
enum TsgBoundaryEdgeType : std::uint8_t {
  btPolyline = 0, btLine = 1, btCircularArc = 2, btEllipticArc = 3, btSpline = 4
};

class Tsg2DCurve {
 public:
  virtual ~Tsg2DCurve() = default;
  virtual TsgBoundaryEdgeType EdgeType() const = 0;
  // Adds the curve's defining points to a box (control points for splines).
  virtual void AddToBox(TFRect& box) const = 0;
};

class Tsg2DLine : public Tsg2DCurve {
 public:
  Tsg2DLine() = default;
  Tsg2DLine(TF2DPoint start, TF2DPoint end) : StartPoint(start), EndPoint(end) {}
  TsgBoundaryEdgeType EdgeType() const override { return btLine; }
  void AddToBox(TFRect& box) const override;
  TF2DPoint StartPoint, EndPoint;
};

// A circular arc; parameters in degrees.
class Tsg2DArc : public Tsg2DCurve {
 public:
  TsgBoundaryEdgeType EdgeType() const override { return btCircularArc; }
  void AddToBox(TFRect& box) const override;
  TF2DPoint CenterPoint;
  double Radius = 0;
  double StartParam = 0;
  double EndParam = 360;
  bool CounterClockWise = true;
};

// An elliptic arc: the arc's radius is unused, the major axis end is relative
// to the centre and Ratio is minor to major.
class Tsg2DEllipse : public Tsg2DArc {
 public:
  TsgBoundaryEdgeType EdgeType() const override { return btEllipticArc; }
  void AddToBox(TFRect& box) const override;
  TF2DPoint MajorPoint{1, 0};
  double Ratio = 1;
};

// Knots and weights are single precision, as the formats store them.
class Tsg2DSpline : public Tsg2DCurve {
 public:
  TsgBoundaryEdgeType EdgeType() const override { return btSpline; }
  void AddToBox(TFRect& box) const override;
  bool IsRational() const { return Rational || !Weights.empty(); }
  std::uint8_t Degree = 3;
  bool Rational = false;
  bool Periodic = false;
  TF2DPointList ControlPoints;
  std::vector<double> Knots;
  std::vector<double> Weights;
  // Fit data, newer formats only.
  TF2DPointList FitPoints;
  TF2DPoint StartTangent, EndTangent;
};

// A polyline path: its vertices and, when any segment is curved, one bulge per vertex.
class Tsg2DPolyline : public Tsg2DCurve {
 public:
  TsgBoundaryEdgeType EdgeType() const override { return btPolyline; }
  void AddToBox(TFRect& box) const override;
  bool HasBulges() const;
  TF2DPointList Points;
  std::vector<double> Bulges;
  bool Closed = false;
};

// One boundary path: its flags and its edges in order.
class Tsg2DBoundaryList {
 public:
  // Path flags, as the formats store them.
  static constexpr std::int32_t kExternal = 1;
  static constexpr std::int32_t kPolyline = 2;
  static constexpr std::int32_t kDerived = 4;
  static constexpr std::int32_t kTextbox = 8;
  static constexpr std::int32_t kOutermost = 16;

  explicit Tsg2DBoundaryList(std::int32_t flags = 0) : Flags(flags) {}
  std::int32_t Flags = 0;
  bool IsPolylinePath() const { return (Flags & kPolyline) != 0; }

  int Count() const { return static_cast<int>(curves_.size()); }
  Tsg2DCurve* Items(int i) const {
    return i >= 0 && i < Count() ? curves_[static_cast<size_t>(i)].get() : nullptr;
  }
  // Takes the curve and hands back a pointer to it.
  template <class C>
  C* Add(std::unique_ptr<C> curve) {
    C* raw = curve.get();
    curves_.push_back(std::move(curve));
    return raw;
  }
  template <class C>
  C* AddNew() { return Add(std::make_unique<C>()); }
  void Clear() { curves_.clear(); }
  void AddToBox(TFRect& box) const;

  // Handles of the entities this path is associated with (DXF 330 in the path).
  std::vector<THandle> SourceHandles;

 private:
  std::vector<std::unique_ptr<Tsg2DCurve>> curves_;
};

// The boundary paths of a curve polygon.
class TsgCADBoundaryData {
 public:
  Tsg2DBoundaryList& AddBoundaryList(std::int32_t flags);
  int Count() const { return static_cast<int>(paths_.size()); }
  Tsg2DBoundaryList& Items(int i) const { return *paths_.at(static_cast<size_t>(i)); }
  void Clear() { paths_.clear(); }
  void AddToBox(TFRect& box) const;

 private:
  std::vector<std::unique_ptr<Tsg2DBoundaryList>> paths_;
};

}  // namespace kestrane

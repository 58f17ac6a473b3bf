// Leaders: style and overrides, knots of the spline path, the arrowhead insert,
// the hook line and DSTYLE data.
#include "model/entities/leader_entity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/tables/arrow_blocks.h"
#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/core/extended_data.h"
#include "model/entities/insert_entities.h"
#include "model/geometry/ocs.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/export/replacement_members.h"

namespace kestrane {

namespace {

// Vertices closer than this to the tip do not give the arrow a direction.
constexpr double kSameVertex = 1e-6;
// Relative tolerance: two Y values near 1000 count as equal when they differ by up to 1e-6.
constexpr double kRelativeY = 1e-9;

double Distance(const TFPoint& a, const TFPoint& b) {
  return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y) + (a.Z - b.Z) * (a.Z - b.Z));
}

// The tolerance scales with the larger magnitude, so 0 matches only an exact 0.
bool SameY(double a, double b) {
  return std::fabs(a - b) <= kRelativeY * std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

// The cast picks the entity base of the leader; a bare *this would also match the holder's copy
// constructor.
TsgDXFLeader::TsgDXFLeader() : TsgDimStyleHolder(static_cast<const TsgDXFEntity&>(*this)) {}
// Defined here, where TsgDXFInsert is a complete type, because destroying arrow_ deletes one.
TsgDXFLeader::~TsgDXFLeader() = default;

// The leader's own overrides come first. An override of 0 falls back to the style's value, or to
// the TsgDimStyle default when there is no style.
double TsgDXFLeader::ArrowSize() const {
  const TsgDimStyle own = DimStyle() ? DimStyle()->DimProps : TsgDimStyle{};
  const TsgDXFDimensionProperties* props = PropertiesIfAny();
  double size = props ? props->DimAsz() : own.DimAsz;
  double scale = props ? props->DimScale() : own.DimScale;
  if (size == 0) size = own.DimAsz;
  if (scale == 0) scale = own.DimScale;
  return size * scale;
}

// Inserts the landing vertex before the end vertex, then stretches the end under the text. With
// arrow size 2, hookDirection 1, horizontal direction (1,0,0), textPosition 1, width 6 and gap 1,
// a path ending at (10,5) goes on to (12,5) and ends at (3,5). Each call changes ControlPoints
// again, so repeating it adds another hook.
void TsgDXFLeader::AddHookLine(bool underlineOnly, int hookDirection, double textWidth, double gap,
                               int textPosition, const TFPoint& horizontalDirection) {
  if (underlineOnly && textPosition <= 0) return;
  if (ControlPoints.empty()) return;
  const double s = ArrowSize();
  const TFPoint d = hookDirection == 1 ? horizontalDirection : horizontalDirection * -1;
  // The old end stays last and the new vertex, one arrow size along d, goes just before it.
  if (!underlineOnly) {
    const TFPoint last = ControlPoints.back();
    ControlPoints.push_back(last);
    ControlPoints[ControlPoints.size() - 2] = last + d * s;
  }
  if (textPosition <= 0) return;
  // The underline runs under the text: it starts level with it.
  const size_t n = ControlPoints.size();
  // A sloping last segment keeps its end vertex: a copy is added and only the copy is moved. A
  // level one is simply lengthened.
  if (n >= 2 && !SameY(ControlPoints[n - 1].Y, ControlPoints[n - 2].Y))
    ControlPoints.push_back(ControlPoints.back());
  ControlPoints.back() = ControlPoints.back() - d * (textWidth + gap);
}

bool TsgDXFLeader::WriteExtData(TsgCADExtendedData& data) const {
  const TsgDimStyle own = DimStyle() ? DimStyle()->DimProps : TsgDimStyle{};
  const TsgDXFDimensionProperties* props = PropertiesIfAny();
  data.AddString(1001, "ACAD");
  data.AddString(1000, "DSTYLE");
  data.AddString(1002, "{");
  // Each override is a pair: a 1070 with the DIMSTYLE group code (40 scale, 41 arrow size, 341
  // leader arrow block), then the value. The braces must enclose all the pairs.
  data.AddInt16(1070, 40);
  data.AddDouble(1040, 1040, props ? props->DimScale() : own.DimScale);
  data.AddInt16(1070, 41);
  data.AddDouble(1040, 1040, props ? props->DimAsz() : own.DimAsz);
  if (arrow_ && arrow_->Block()) {
    // Arrow blocks are named by their block record, as in the DIMSTYLE table.
    data.AddInt16(1070, 341);
    data.AddHandle(1005, 1005, arrow_->Block()->BlockRecord().Handle());
  }
  data.AddString(1002, "}");
  return true;
}

// Straight leaders, paths of fewer than three vertices and failed fits (an empty curve) give the
// vertices themselves.
std::vector<TFPoint> TsgDXFLeader::ComputedPoints(const TsgCurveSegments& segments) const {
  // A spline path runs smoothly through every vertex, hook line included.
  if (LeaderPathType == 0 || ControlPoints.size() < 3) return ControlPoints;
  std::vector<TFPoint> curve = FitPointCurve(ControlPoints, {}, {}, segments.Spline);
  return curve.empty() ? ControlPoints : curve;
}

void TsgDXFLeader::ResolveLinks(TsgDXFConverter& conv) {
  TsgDXFSpline::ResolveLinks(conv);
  ResolveDimStyle(conv);
}

void TsgDXFLeader::AfterLoad(TsgDXFConverter& conv) {
  ResolveLinks(conv);
  CompleteDimStyle(conv);
  const size_t n = ControlPoints.size();
  if (n >= 2 && LeaderPathType != 0) {
    // Knots of the path: two zeros, the running length after each segment, then
    // the total three more times; kept in single precision as the files do.
    KnotsPoints.clear();
    // 2 zeros, n - 1 running lengths and 3 repeats make n + 4 knots. Vertices (0,0), (3,4), (3,10)
    // have segments of 5 and 6 and give 0, 0, 5, 11, 11, 11, 11.
    KnotsPoints.reserve(n + 4);
    KnotsPoints.push_back(0);
    KnotsPoints.push_back(0);
    double total = 0;
    for (size_t i = 1; i < n; ++i) {
      total += Distance(ControlPoints[i - 1], ControlPoints[i]);
      KnotsPoints.push_back(total);
    }
    for (int i = 0; i < 3; ++i) KnotsPoints.push_back(total);
  }
  TsgDXFSpline::AfterLoad(conv);
  if (n >= 2) PrepareArrow(conv);
}

// Creates or refreshes the arrow insert from the current vertices and dimension properties.
// ControlPoints must not be empty, since the tip is its front; both callers check for at least two
// vertices first.
void TsgDXFLeader::PrepareArrow(TsgDXFConverter& conv) {
  if (!arrow_) arrow_ = std::make_unique<TsgDXFInsert>();
  arrow_->SetConverter(&conv);
  arrow_->SetLayer(Layer());
  const TFPoint& tip = ControlPoints.front();
  // Stays null when every vertex coincides with the tip; the arrow is then hidden and its angle
  // left alone.
  const TFPoint* next = nullptr;
  for (size_t i = 1; i < ControlPoints.size() && !next; ++i)
    if (Distance(ControlPoints[i], tip) >= kSameVertex) next = &ControlPoints[i];
  TsgDXFDimensionProperties& props = Properties();
  const double size = props.DimAsz() * props.DimScale();
  // The arrow shows only if it fills at most half the distance to that vertex: size 2.5 needs at
  // least 5.
  arrow_->SetVisible(Arrowhead != 0 && next && Distance(*next, tip) / 2 >= size);
  // A block already set is kept. Otherwise an explicit block wins over an arrow code, and with
  // neither the block stays null, which makes BuildChildGroup draw the triangle.
  if (!arrow_->Block()) {
    TsgDXFBlock* block = props.DimArrow(TsgDXFDimensionStyle::asLdrBlk);
    const std::uint8_t code = props.DimArrowCode(TsgDXFDimensionStyle::asLdrBlk);
    if (!block && code != datNotSet) block = ObtainArrowBlock(conv, static_cast<TsgDimArrowType>(code));
    arrow_->SetBlock(block);
  }
  // The arrow's tip is the first vertex; its tail points along the path.
  arrow_->Point = tip;
  arrow_->PScale = {size, size, 1};
  // The angle runs from the next vertex towards the tip: tip (0,0) and next (10,0) give 180
  // degrees.
  if (next)
    arrow_->SetAngle(std::atan2(tip.Y - next->Y, tip.X - next->X) * 180.0 / std::numbers::pi);
}

// Rebuilds the group from scratch. Without a path polyline no arrow is added either, and the
// result is false.
bool TsgDXFLeader::BuildChildGroup(TsgDXFConverter& conv) {
  TsgDXFGroup& group = EnsureChildGroup();
  group.ClearChildren();
  const std::vector<TFPoint> path = ComputedPoints(conv.CurveSegments());
  if (auto poly = MakePathPolyline(path, false, *this, conv)) group.AddEntity(std::move(poly));
  // AssignEntity and ClearReferences drop the arrow, so it may have to be made here.
  if (ControlPoints.size() >= 2 && !arrow_) PrepareArrow(conv);
  if (arrow_ && arrow_->Visible() && group.Count() > 0) {
    if (arrow_->Block()) {
      // The group receives a copy, so arrow_ stays with the leader.
      auto insert = std::make_unique<TsgDXFInsert>();
      insert->AssignEntity(*arrow_);
      CopyCommonProperties(*insert, *this, conv);
      group.AddEntity(std::move(insert));
    } else {
      // The default arrow: a filled triangle a third as wide as it is long,
      // in the leader's own plane.
      const TsgOcsAxes axes = OcsAxes(GetExtrusion());
      // Projects a drawing point onto the plane's axes, because a SOLID stores its corners in the
      // coordinate system of its extrusion.
      auto toOcs = [&axes](const TFPoint& p) {
        auto dot = [&p](const TFPoint& a) { return p.X * a.X + p.Y * a.Y + p.Z * a.Z; };
        return TFPoint{dot(axes.AxisX), dot(axes.AxisY), dot(axes.AxisZ)};
      };
      const double size = arrow_->PScale.X;
      const TFPoint tip = toOcs(ControlPoints.front());
      TFPoint back{-size, 0, 0};
      for (size_t i = 1; i < ControlPoints.size(); ++i)
        if (Distance(ControlPoints[i], ControlPoints.front()) >= kSameVertex) {
          const TFPoint d = toOcs(ControlPoints[i]) - tip;
          // Z is dropped so that the triangle lies flat at the tip's elevation.
          back = Normalized({d.X, d.Y, 0}, {-1, 0, 0}) * size;
          break;
        }
      // Perpendicular to back and a sixth as long, applied to both sides. For size 6 with the path
      // along +X from (0,0), the corners are (0,0), (6,1) and (6,-1).
      const TFPoint side{-back.Y / 6, back.X / 6, 0};
      auto solid = std::make_unique<TsgDXFSolid>();
      CopyCommonProperties(*solid, *this, conv);
      solid->SetExtrusion(GetExtrusion());
      solid->Point = tip;
      solid->Point1 = tip + back + side;
      solid->Point2 = tip + back - side;
      // Repeating the third corner turns the four-cornered SOLID into a triangle.
      solid->Point3 = solid->Point2;
      group.AddEntity(std::move(solid));
    }
  }
  return group.Count() > 0;
}

void TsgDXFLeader::ClearReferences() {
  ClearDimStyle();
  // Destroying the insert also takes it off its block's list of inserts.
  arrow_.reset();
  TsgDXFSpline::ClearReferences();
}

void TsgDXFLeader::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFSpline::AssignEntity(source);
  const auto* l = dynamic_cast<const TsgDXFLeader*>(&source);
  // Any other kind of source contributes only what the spline base copies.
  if (!l) return;
  Arrowhead = l->Arrowhead;
  LeaderPathType = l->LeaderPathType;
  AnnotationType = l->AnnotationType;
  HookLineDirection = l->HookLineDirection;
  HookLine = l->HookLine;
  TextHeight = l->TextHeight;
  TextWidth = l->TextWidth;
  BlockColor = l->BlockColor;
  AnnotationHandle = l->AnnotationHandle;
  HorizontalDirection = l->HorizontalDirection;
  BlockOffset = l->BlockOffset;
  AnnotationOffset = l->AnnotationOffset;
  AssignDimStyle(*l);
  // PrepareArrow keeps a block that is already set, so a surviving arrow would still show the
  // block of the former style.
  arrow_.reset();  // made again at completion
}

}  // namespace kestrane

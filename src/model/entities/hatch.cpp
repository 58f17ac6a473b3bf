// Filled areas: defaults, names, gradient colours, copies and completion.
#include "model/entities/hatch.h"

#include "model/geometry/area_fill.h"
#include "model/geometry/boundary_outline.h"
#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/geometry/ocs.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {
// Bounds of a replacement group, whatever a file says: members in all, and
// points of the flattened outlines.
constexpr std::size_t kMaxGroupMembers = 200000;
constexpr std::size_t kMaxOutlinePoints = 1000000;
}  // namespace

// ---- TsgCADPolyPolygon

void TsgCADPolyPolygon::GetBox(TFRect& box) const {
  // Starts from an empty box, so an area without outline points reports an empty box and not what
  // the caller passed in.
  box = TFRect{};
  for (const TF2DPointList& outline : Boundaries)
    for (const TF2DPoint& p : outline) box.Add(TFPoint{p.X, p.Y, 0});
}

void TsgCADPolyPolygon::AfterLoad(TsgDXFConverter& conv) {
  if (!Layer()) SetLayer(conv.ObtainLayer("0"));
  TsgDXFObjectEntityLineType::AfterLoad(conv);
}

void TsgCADPolyPolygon::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFObjectEntityLineType::AssignEntity(source);
  if (auto* p = dynamic_cast<const TsgCADPolyPolygon*>(&source)) {
    Boundaries = p->Boundaries;
    SolidFill = p->SolidFill;
    hatchName_ = p->hatchName_;
  }
}

// The stored boundaries are points already, so the segment counts play no part until a derived
// class adds curves.
std::vector<TF2DPointList> TsgCADPolyPolygon::Outlines(const TsgCurveSegments&) const {
  return Boundaries;
}

// Builds simple entities that stand in for the area: lines and points for a pattern, SOLID pieces
// for any other fill, and closed polylines when neither yields a member. The result is true when
// the group holds something.
bool TsgCADPolyPolygon::BuildChildGroup(TsgDXFConverter& conv) {
  TsgDXFGroup& group = EnsureChildGroup();
  // Emptying the group first lets the method run again without doubling the members.
  group.ClearChildren();
  const std::vector<TF2DPointList> outlines = Outlines(conv.CurveSegments());

  // Members lie in the area's plane: SOLID and 2D polyline points are points of
  // that plane (its OCS), LINE and POINT points are world points.
  const auto* curve = dynamic_cast<const TsgCADCurvePolygon*>(this);
  // Only curve polygons carry an elevation; other areas lie at 0 in their plane.
  const double elevation = curve ? curve->Elevation : 0.0;
  const TFPoint extrusion = GetExtrusion();
  const TsgOcsAxes axes = OcsAxes(extrusion);
  auto world = [&](TF2DPoint p) { return OcsToWcs(TFPoint{p.X, p.Y, elevation}, axes); };
  auto plane = [&](TF2DPoint p) { return TFPoint{p.X, p.Y, elevation}; };

  const auto* hatch = dynamic_cast<const TsgCADHatch*>(this);
  const auto* mpolygon = dynamic_cast<const TsgCADMPolygon*>(this);
  const auto* gradient = dynamic_cast<const TsgCADGradientPolygon*>(this);
  // An MPolygon is a hatch too and is excluded by name, so it gets a full fill. A hatch that is
  // solid, has an active gradient or has no pattern lines is filled the same way.
  const bool patterned = hatch && !mpolygon && !SolidFill &&
                         !(gradient && gradient->GradientFlag != 0) &&
                         !hatch->PatternData().Pattren.empty();
  // A gradient has no one colour: its first colour stands for it.
  const bool gradientFill = gradient && gradient->GradientFlag != 0 && gradient->GradientColorCount() > 0;
  // An MPolygon's own fill colour comes first, then a gradient's first colour, then the entity's
  // colour.
  const TsgColorCAD fillColor = mpolygon       ? mpolygon->FillColor
                                : gradientFill ? gradient->GradientColors[0]
                                               : GetColorCAD();
  // The outer style fills down to the first level of islands only; the ignore
  // style fills the outermost outlines whatever lies inside them.
  const int style = hatch ? hatch->HatchStyle : 0;
  std::vector<TF2DPointList> nested;
  // With three outlines nested in each other, style 1 keeps the outer two, style 2 only the
  // outermost, and any other value passes all three on unchanged.
  if (style == 1 || style == 2) nested = OutlinesUpToDepth(outlines, style == 1 ? 1 : 0);
  const std::vector<TF2DPointList>& filled = style == 1 || style == 2 ? nested : outlines;

  // Gives a member the area's properties, with the colour chosen by the caller, and hands its
  // ownership to the group. Everything is set before the move, after which the pointer is empty.
  auto add = [&](std::unique_ptr<TsgDXFEntity> member, const TsgColorCAD& color) {
    member->SetLayer(Layer());
    member->SetColorCAD(color);
    member->SetLineType(LineType());
    member->SetLineTypeScale(LineTypeScale());
    member->SetLineWeight(LineWeight());
    member->SetVisible(Visible());
    member->SetExtrusion(extrusion);
    member->SetConverter(&conv);
    group.AddEntity(std::move(member));
  };

  if (patterned) {
    // The strokes of all pattern lines collect in one object, and members are made only after the
    // last one succeeds.
    TsgPatternStrokes strokes;
    bool drawable = true;
    for (const TsgHatchPatternLine& family : hatch->PatternData().Pattren)
      if (!AddPatternStrokes(filled, family, kMaxGroupMembers, strokes)) {
        // One failing pattern line discards the whole pattern, since a partly drawn one would look
        // like a different pattern. The group then stays empty and the outlines below take over.
        drawable = false;
        break;
      }
    if (drawable) {
      for (const TsgPatternStrokes::Dash& dash : strokes.Dashes) {
        auto line = std::make_unique<TsgDXFLine>();
        line->Point = world(dash.Start);
        line->Point1 = world(dash.End);
        add(std::move(line), fillColor);
      }
      // Dots have no length and would vanish as lines, so they become points.
      for (const TF2DPoint& dot : strokes.Dots) {
        auto point = std::make_unique<TsgDXFPoint>();
        point->Point = world(dot);
        add(std::move(point), fillColor);
      }
    }
  } else {
    std::vector<TsgFillTrapezoid> pieces;
    // On failure no piece is added, even if some were produced, and the outlines below stand in.
    if (FillTrapezoids(filled, kMaxGroupMembers, pieces))
      for (const TsgFillTrapezoid& t : pieces) {
        // SOLID corners run 1-2-4-3 around the outline.
        auto solid = std::make_unique<TsgDXFSolid>();
        // For a bottom edge from (0,0) to (4,0) and a top edge from (1,2) to (3,2), the four
        // points are (0,0), (4,0), (1,2), (3,2). Swapping the last two would cross the sides into
        // a bow tie.
        solid->Point = plane(t.BottomLeft);
        solid->Point1 = plane(t.BottomRight);
        solid->Point2 = plane(t.TopLeft);
        solid->Point3 = plane(t.TopRight);
        add(std::move(solid), fillColor);
      }
  }
  if (group.Count() > 0) return true;

  // Nothing of the fill could be drawn: the outlines stand for the area.
  for (const TF2DPointList& outline : outlines) {
    // A single point makes no line, so such an outline is skipped.
    if (outline.size() < 2) continue;
    auto poly = std::make_unique<TsgDXFPolyline>();
    poly->SetClosed(true);
    // The polyline's own point carries just the elevation, with X and Y at zero; the shape comes
    // from the vertices.
    poly->Point = plane({0, 0});
    for (const TF2DPoint& p : outline) {
      auto vertex = std::make_unique<TsgDXFVertex>();
      vertex->Point = plane(p);
      poly->AddEntity(std::move(vertex));
    }
    // Outlines take the entity's colour, not the fill colour, and all of them are drawn whatever
    // the hatch style says.
    add(std::move(poly), GetColorCAD());
  }
  return group.Count() > 0;
}

// ---- TsgCADGradientPolygon

TsgCADGradientPolygon::TsgCADGradientPolygon()
    : GradientColors{ColorFromTrueColor(0x0000FF), ColorFromTrueColor(0xFFFFFF)} {}

// An active gradient hides any stored name; the stored name returns once the flag is 0.
std::string TsgCADGradientPolygon::HatchName() const {
  return GradientFlag != 0 ? std::string("GRADIENT") : TsgCADPolyPolygon::HatchName();
}

// Must run before a new list of colours is added, or the new entries continue after the old ones.
// The colours themselves are kept, so a shorter list leaves the remaining slots as they were.
void TsgCADGradientPolygon::BeginGradientColors() {
  gradientColorsGiven_ = 0;
  lastWasIndex_ = false;
}

void TsgCADGradientPolygon::AddGradientColorIndex(int index) {
  // Cleared before the capacity check, so a true colour that follows a rejected index is not
  // mistaken for a refinement of the last stored slot.
  lastWasIndex_ = false;
  if (gradientColorsGiven_ >= static_cast<int>(GradientColors.size())) return;
  GradientColors[static_cast<size_t>(gradientColorsGiven_++)] = ColorFromIndex(index);
  lastWasIndex_ = true;
}

// A true colour right after an index describes the same gradient colour and replaces it; otherwise
// it takes a slot of its own. Index 5, 0x00FF00, index 1, 0x0000FF therefore fill two slots, green
// and blue. Colours beyond the array are dropped.
void TsgCADGradientPolygon::AddGradientTrueColor(std::uint32_t rrggbb) {
  const TsgColorCAD c = ColorFromTrueColor(rrggbb & 0xFFFFFF);
  if (lastWasIndex_) {
    // The flag is set just after a slot has been counted, so the count is at least 1 here.
    GradientColors[static_cast<size_t>(gradientColorsGiven_ - 1)] = c;
    lastWasIndex_ = false;
    return;
  }
  if (gradientColorsGiven_ >= static_cast<int>(GradientColors.size())) return;
  GradientColors[static_cast<size_t>(gradientColorsGiven_++)] = c;
}

void TsgCADGradientPolygon::AssignEntity(const TsgDXFEntity& source) {
  TsgCADPolyPolygon::AssignEntity(source);
  if (auto* g = dynamic_cast<const TsgCADGradientPolygon*>(&source)) {
    GradientColors = g->GradientColors;
    GradientAngle = g->GradientAngle;
    GradientUnshifted = g->GradientUnshifted;
    GradientShift = g->GradientShift;
    GradientGiven = g->GradientGiven;
    GradientFlag = g->GradientFlag;
    GradientName = g->GradientName;
    GradientTint = g->GradientTint;
    GradientOneColor = g->GradientOneColor;
  }
}

// ---- TsgCADCurvePolygon

TsgCADCurvePolygon::TsgCADCurvePolygon() : boundaryData_(std::make_unique<TsgCADBoundaryData>()) {
  // Curve polygons start out solid; the hatch constructor, which runs later, turns this off again.
  SolidFill = true;
}

void TsgCADCurvePolygon::GetBox(TFRect& box) const {
  TsgCADPolyPolygon::GetBox(box);
  boundaryData_->AddToBox(box);
  // The outlines are flat, so both corners take the elevation. An empty box is left alone so that
  // it still reads as empty.
  if (!box.IsEmpty()) box.TopLeft.Z = box.BottomRight.Z = Elevation;
}

// Joins the stored point outlines with the flattened boundary paths, then adds the text boxes that
// act as holes.
std::vector<TF2DPointList> TsgCADCurvePolygon::Outlines(const TsgCurveSegments& segments) const {
  std::vector<TF2DPointList> outlines = TsgCADPolyPolygon::Outlines(segments);
  // Counts points over all outlines against one shared limit. With 999000 used, the next path may
  // add 1000; the loop condition keeps the subtraction below from wrapping around.
  std::size_t used = 0;
  for (const TF2DPointList& o : outlines) used += o.size();
  std::vector<TF2DPointList> textBoxes;
  for (int i = 0; i < boundaryData_->Count() && used < kMaxOutlinePoints; ++i) {
    const Tsg2DBoundaryList& path = boundaryData_->Items(i);
    TF2DPointList outline = FlattenBoundaryPath(path, segments, kMaxOutlinePoints - used);
    used += outline.size();
    // Dropping empty outlines here also guarantees that front() is valid for each text box further
    // down.
    if (outline.empty()) continue;
    // Text boxes wait in their own list because their nesting can be judged only when the other
    // outlines are complete.
    if (path.Flags & Tsg2DBoundaryList::kTextbox) textBoxes.push_back(std::move(outline));
    else outlines.push_back(std::move(outline));
  }
  // A text box only ever keeps the fill away from its text: it is a hole where
  // it lies in the filled area, and nothing where it lies in a hole already
  // (taken by the even-odd rule, it would fill that hole).
  // Each box is measured against the area's own outlines, not the other boxes.
  const bool measurable = NestingMeasurable(textBoxes.size(), outlines);
  // The first corner decides for the whole box. Depth 1, inside the fill, is odd and the box stays
  // as a hole; depth 0, outside, and depth 2, in an island, are even and the box goes. When
  // nesting cannot be measured, all boxes stay.
  std::erase_if(textBoxes, [&](const TF2DPointList& box) {
    return measurable && NestingDepth(box.front(), outlines) % 2 == 0;
  });
  for (TF2DPointList& box : textBoxes) outlines.push_back(std::move(box));
  return outlines;
}

// Boundary curves are owned by their paths; a copy rebuilds them.
namespace {
// Copies a curve as its concrete class. The casts are unchecked, so EdgeType must match the real
// type of the object; an unknown value gives null, which the caller skips.
std::unique_ptr<Tsg2DCurve> CopyCurve(const Tsg2DCurve& c) {
  switch (c.EdgeType()) {
    case btLine: return std::make_unique<Tsg2DLine>(static_cast<const Tsg2DLine&>(c));
    case btCircularArc: return std::make_unique<Tsg2DArc>(static_cast<const Tsg2DArc&>(c));
    case btEllipticArc: return std::make_unique<Tsg2DEllipse>(static_cast<const Tsg2DEllipse&>(c));
    case btSpline: return std::make_unique<Tsg2DSpline>(static_cast<const Tsg2DSpline&>(c));
    case btPolyline: return std::make_unique<Tsg2DPolyline>(static_cast<const Tsg2DPolyline&>(c));
  }
  return nullptr;
}
}  // namespace

void TsgCADCurvePolygon::AssignEntity(const TsgDXFEntity& source) {
  TsgCADGradientPolygon::AssignEntity(source);
  auto* c = dynamic_cast<const TsgCADCurvePolygon*>(&source);
  // The self check matters because clearing the boundary data below would otherwise destroy the
  // paths about to be copied.
  if (!c || c == this) return;
  Elevation = c->Elevation;
  Offset = c->Offset;
  SeedPoints = c->SeedPoints;
  HatchStyle = c->HatchStyle;
  PatternType = c->PatternType;
  PatternDouble = c->PatternDouble;
  Associative = c->Associative;
  PixelSize = c->PixelSize;
  SolidPatternAngle = c->SolidPatternAngle;
  SolidPatternScale = c->SolidPatternScale;
  boundaryData_->Clear();
  for (int i = 0; i < c->boundaryData_->Count(); ++i) {
    const Tsg2DBoundaryList& from = c->boundaryData_->Items(i);
    // Each path is rebuilt with its flags, source handles and fresh curves in the same order, so
    // the two entities share no curve objects.
    Tsg2DBoundaryList& to = AddBoundaryList(from.Flags);
    to.SourceHandles = from.SourceHandles;
    for (int j = 0; j < from.Count(); ++j)
      if (auto copy = CopyCurve(*from.Items(j))) to.Add(std::move(copy));
  }
}

// ---- TsgCADHatch

TsgCADHatch::TsgCADHatch() : patternData_(std::make_unique<TsgCADHatchPatternData>()) {
  SolidFill = false;
}

std::string TsgCADHatch::HatchName() const {
  // The pattern's name wins; without one, the answer is "GRADIENT" or the name stored in the base.
  return patternData_->Name.empty() ? TsgCADGradientPolygon::HatchName() : patternData_->Name;
}

// Stores the name in both places, so HatchName and code that reads the base class's name agree.
void TsgCADHatch::SetHatchName(std::string_view name) {
  patternData_->Name = std::string(name);
  TsgCADCurvePolygon::SetHatchName(name);
}

void TsgCADHatch::AssignEntity(const TsgDXFEntity& source) {
  TsgCADCurvePolygon::AssignEntity(source);
  // Copies the pattern data by value into the existing object, so each hatch keeps its own.
  if (auto* h = dynamic_cast<const TsgCADHatch*>(&source); h && h != this) {
    *patternData_ = *h->patternData_;
  }
}

// ---- TsgCADMPolygon

TsgCADMPolygon::TsgCADMPolygon() {
  // Restores the solid default that the hatch constructor has just switched off.
  SolidFill = true;
  // Taken once at construction: a later change of the entity's colour does not change the fill
  // colour.
  FillColor = GetColorCAD();
}

void TsgCADMPolygon::AssignEntity(const TsgDXFEntity& source) {
  TsgCADHatch::AssignEntity(source);
  // A source that is a plain hatch has no fill colour, so the present one stays.
  if (auto* m = dynamic_cast<const TsgCADMPolygon*>(&source)) FillColor = m->FillColor;
}

// ---- TsgCADFill

bool TsgCADFill::BuildChildGroup(TsgDXFConverter&) {
  // The fill's picture cannot be drawn here, so there is nothing to stand in for it.
  FreeChildGroup();
  // False has the same meaning as in the base method: there is no group to draw.
  return false;
}

}  // namespace kestrane

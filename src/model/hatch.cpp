// Filled areas: defaults, names, gradient colours, copies and completion.
#include "model/hatch.h"

#include "model/converter.h"
#include "model/table_records.h"

namespace kestrane {

// ---- TsgCADPolyPolygon

void TsgCADPolyPolygon::GetBox(TFRect& box) const {
  // The caller's box is discarded rather than extended, so derived classes must call this before
  // adding their own content.
  box = TFRect{};
  for (const TF2DPointList& outline : Boundaries)
    for (const TF2DPoint& p : outline) box.Add(TFPoint{p.X, p.Y, 0});
}

void TsgCADPolyPolygon::AfterLoad(TsgDXFConverter& conv) {
  // An entity read without a layer is put on layer "0" before the base class completes it.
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

// ---- TsgCADGradientPolygon

TsgCADGradientPolygon::TsgCADGradientPolygon()
    : GradientColors{ColorFromTrueColor(0x0000FF), ColorFromTrueColor(0xFFFFFF)} {}

// A gradient hides the stored name: with a non-zero GradientFlag the answer is "GRADIENT" whatever
// was set.
std::string TsgCADGradientPolygon::HatchName() const {
  return GradientFlag != 0 ? std::string("GRADIENT") : TsgCADPolyPolygon::HatchName();
}

// Restarts the sequence of colours without clearing them, so a slot that is not given afterwards
// keeps its earlier colour.
void TsgCADGradientPolygon::BeginGradientColors() {
  gradientColorsGiven_ = 0;
  lastWasIndex_ = false;
}

// Fills the next free slot and remembers that an index did so, because a true colour that follows
// directly replaces it. The flag is cleared before the check for free slots; otherwise a true
// colour after a surplus index would overwrite the last slot.
void TsgCADGradientPolygon::AddGradientColorIndex(int index) {
  lastWasIndex_ = false;
  if (gradientColorsGiven_ >= static_cast<int>(GradientColors.size())) return;
  GradientColors[static_cast<size_t>(gradientColorsGiven_++)] = ColorFromIndex(index);
  lastWasIndex_ = true;
}

// After an index, the true colour refines the same slot; otherwise it takes the next one. Index 5
// followed by 0x00FF00 leaves one colour, the true one, while two true colours in a row fill two
// slots. Bits above the low 24 are masked off, and colours beyond the last slot are ignored.
void TsgCADGradientPolygon::AddGradientTrueColor(std::uint32_t rrggbb) {
  const TsgColorCAD c = ColorFromTrueColor(rrggbb & 0xFFFFFF);
  if (lastWasIndex_) {
    GradientColors[static_cast<size_t>(gradientColorsGiven_ - 1)] = c;
    lastWasIndex_ = false;
    return;
  }
  if (gradientColorsGiven_ >= static_cast<int>(GradientColors.size())) return;
  GradientColors[static_cast<size_t>(gradientColorsGiven_++)] = c;
}

void TsgCADGradientPolygon::AssignEntity(const TsgDXFEntity& source) {
  TsgCADPolyPolygon::AssignEntity(source);
  // Only the finished gradient values are copied; the counters used while colours are being added
  // stay as they are in the target.
  if (auto* g = dynamic_cast<const TsgCADGradientPolygon*>(&source)) {
    GradientColors = g->GradientColors;
    GradientAngle = g->GradientAngle;
    GradientUnshifted = g->GradientUnshifted;
    GradientFlag = g->GradientFlag;
    GradientName = g->GradientName;
    GradientTint = g->GradientTint;
    GradientOneColor = g->GradientOneColor;
  }
}

// ---- TsgCADCurvePolygon

TsgCADCurvePolygon::TsgCADCurvePolygon() : boundaryData_(std::make_unique<TsgCADBoundaryData>()) {
  // Constructors run from the base down, so the last one to set SolidFill decides: true here,
  // false again in TsgCADHatch, true in TsgCADMPolygon.
  SolidFill = true;
}

void TsgCADCurvePolygon::GetBox(TFRect& box) const {
  // The base call must come first because it resets the box; the boundary paths then extend it.
  TsgCADPolyPolygon::GetBox(box);
  boundaryData_->AddToBox(box);
  // The outlines are flat, so both corners get the elevation as Z. An empty box is left alone so
  // that it still counts as empty.
  if (!box.IsEmpty()) box.TopLeft.Z = box.BottomRight.Z = Elevation;
}

// Boundary curves are owned by their paths; a copy rebuilds them.
namespace {
// Picks the copy constructor by edge type. The static casts rely on EdgeType() matching the
// object's real class, so a new curve class needs its own type and case here. An unlisted type
// gives null, which the caller skips.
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
  // Assigning an object to itself must stop here: Clear() below would empty the very paths the
  // loop reads. A source that is not a curve polygon leaves the paths, elevation and offset
  // unchanged.
  if (!c || c == this) return;
  Elevation = c->Elevation;
  Offset = c->Offset;
  boundaryData_->Clear();
  for (int i = 0; i < c->boundaryData_->Count(); ++i) {
    const Tsg2DBoundaryList& from = c->boundaryData_->Items(i);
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

// The pattern name comes first, then "GRADIENT" for a gradient, then the name held by the base
// class.
std::string TsgCADHatch::HatchName() const {
  return patternData_->Name.empty() ? TsgCADGradientPolygon::HatchName() : patternData_->Name;
}

// The name is kept in the pattern data, which HatchName() asks first, and is passed to the base
// class as well.
void TsgCADHatch::SetHatchName(std::string_view name) {
  patternData_->Name = std::string(name);
  TsgCADCurvePolygon::SetHatchName(name);
}

void TsgCADHatch::AssignEntity(const TsgDXFEntity& source) {
  TsgCADCurvePolygon::AssignEntity(source);
  // The pattern data is assigned into the existing object, so source and copy each keep their own.
  if (auto* h = dynamic_cast<const TsgCADHatch*>(&source); h && h != this) {
    *patternData_ = *h->patternData_;
    SeedPoints = h->SeedPoints;
    HatchStyle = h->HatchStyle;
    PatternType = h->PatternType;
    PatternDouble = h->PatternDouble;
    Associative = h->Associative;
    PixelSize = h->PixelSize;
  }
}

// ---- TsgCADMPolygon

TsgCADMPolygon::TsgCADMPolygon() {
  SolidFill = true;
  // The fill starts with the entity's own colour as it stands at construction.
  FillColor = GetColorCAD();
}

void TsgCADMPolygon::AssignEntity(const TsgDXFEntity& source) {
  TsgCADHatch::AssignEntity(source);
  if (auto* m = dynamic_cast<const TsgCADMPolygon*>(&source)) FillColor = m->FillColor;
}

// ---- TsgCADFill

bool TsgCADFill::BuildChildGroup(TsgDXFConverter&) {
  // The fill's picture cannot be drawn here, so there is nothing to stand in for it.
  FreeChildGroup();
  return false;
}

}  // namespace kestrane

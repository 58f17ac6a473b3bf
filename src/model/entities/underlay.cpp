// Underlays and their definitions: names per format, links, frame and extents.
#include "model/entities/underlay.h"

#include <algorithm>
#include <cmath>

#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/entities/polyline_entities.h"
#include "model/export/replacement_members.h"
#include "model/geometry/ocs.h"

namespace kestrane {

// The default branch serves PDF and also a value outside the enum, so a name always comes back.
// The views point at string literals and stay valid for the whole run.
std::string_view UnderlayEntityName(TsgUnderlayFormat format) {
  switch (format) {
    case TsgUnderlayFormat::Dwf: return "DWFUNDERLAY";
    case TsgUnderlayFormat::Dgn: return "DGNUNDERLAY";
    default: return "PDFUNDERLAY";
  }
}

std::string_view UnderlayDefinitionName(TsgUnderlayFormat format) {
  switch (format) {
    case TsgUnderlayFormat::Dwf: return "DWFDEFINITION";
    case TsgUnderlayFormat::Dgn: return "DGNDEFINITION";
    default: return "PDFDEFINITION";
  }
}

// DrawingUnderlayDefinitions looks the dictionary up by this exact name.
std::string_view UnderlayDictionaryName(TsgUnderlayFormat format) {
  switch (format) {
    case TsgUnderlayFormat::Dwf: return "ACAD_DWFDEFINITIONS";
    case TsgUnderlayFormat::Dgn: return "ACAD_DGNDEFINITIONS";
    default: return "ACAD_PDFDEFINITIONS";
  }
}

// Gathers by format first, PDF then DWF then DGN, and within a format by dictionary order. A
// drawing without an OBJECTS section or without a dictionary simply adds nothing, and dictionary
// entries of another type are skipped.
std::vector<TsgCADUnderlayDefinition*> DrawingUnderlayDefinitions(const TsgDXFConverter& conv) {
  std::vector<TsgCADUnderlayDefinition*> defs;
  const TsgDXFGroup* objects = conv.Sections(msObjects);
  if (!objects) return defs;
  for (TsgUnderlayFormat f : {TsgUnderlayFormat::Pdf, TsgUnderlayFormat::Dwf, TsgUnderlayFormat::Dgn})
    if (const TsgDXFEntity* dict = objects->FindEntityByName(UnderlayDictionaryName(f)))
      for (int i = 0; i < dict->Count(); ++i)
        if (auto* d = dynamic_cast<TsgCADUnderlayDefinition*>(dict->Items(i))) defs.push_back(d);
  return defs;
}

// ---- TsgCADUnderlay

TsgCADUnderlay::~TsgCADUnderlay() { SetDefinition(nullptr); }

// Keeps both sides of the link in step: the underlay leaves the old definition's user list before
// it joins the new one. The early return stops a repeated call from listing the underlay twice.
// Null only unlinks, which is how the destructor and ClearReferences use it.
void TsgCADUnderlay::SetDefinition(TsgCADUnderlayDefinition* def) {
  if (def == definition_) return;
  if (definition_) {
    auto& users = definition_->users_;
    users.erase(std::remove(users.begin(), users.end(), this), users.end());
  }
  definition_ = def;
  if (def) def->users_.push_back(this);
}

std::vector<TFPoint> TsgCADUnderlay::FramePoints() const {
  std::vector<TF2DPoint> outline = ClipBoundary;
  if (outline.size() == 2) {
    const TF2DPoint a = outline[0], b = outline[1];
    // Opposite corners (0,0) and (4,2) become (0,0), (4,0), (4,2), (0,2), in order around the
    // rectangle, so that the outline does not cross itself.
    outline = {a, {b.X, a.Y}, b, {a.X, b.Y}};
  }
  std::vector<TFPoint> points;
  if (outline.size() < 3) return points;
  const double c = std::cos(Rotation), s = std::sin(Rotation);
  const TsgOcsAxes axes = OcsAxes(GetExtrusion());
  points.reserve(outline.size());
  for (const TF2DPoint& q : outline) {
    // The scale must come before the rotation, since it applies along the underlay's own axes.
    // With scale 2 and a quarter turn, (3,1) becomes (6,2) and then (-2,6).
    const double x = q.X * Scale.X, y = q.Y * Scale.Y;
    // The insertion point is in world coordinates; the frame lies in the
    // plane of the extrusion through it.
    const TFPoint offset = OcsToWcs(TFPoint{x * c - y * s, x * s + y * c, 0}, axes);
    points.push_back(TFPoint{Point.X + offset.X, Point.Y + offset.Y, Point.Z + offset.Z});
  }
  return points;
}

void TsgCADUnderlay::GetBox(TFRect& box) const {
  box = TFRect{};
  const std::vector<TFPoint> frame = FramePoints();
  // Without a frame the box shrinks to the insertion point, so the underlay still has a place in
  // the extents.
  if (frame.empty()) {
    box.Add(Point);
    return;
  }
  for (const TFPoint& p : frame) box.Add(p);
}

bool TsgCADUnderlay::BuildChildGroup(TsgDXFConverter& conv) {
  TsgDXFGroup& group = EnsureChildGroup();
  // Clearing comes before the frame test, so a rebuild neither piles up polylines nor keeps an old
  // one after the boundary is gone.
  group.ClearChildren();
  const std::vector<TFPoint> frame = FramePoints();
  if (frame.empty()) return false;
  if (auto poly = MakePathPolyline(frame, true, *this, conv)) group.AddEntity(std::move(poly));
  return group.Count() > 0;
}

void TsgCADUnderlay::AfterLoad(TsgDXFConverter& conv) {
  // A link that is already set wins over the handle. If no definition has the handle, the underlay
  // stays unlinked and keeps the handle.
  if (!definition_ && DefinitionHandle != 0)
    for (TsgCADUnderlayDefinition* d : DrawingUnderlayDefinitions(conv))
      if (d->Handle() == DefinitionHandle) {
        SetDefinition(d);
        break;
      }
  TsgDXFPenLine::AfterLoad(conv);
}

void TsgCADUnderlay::ClearReferences() {
  SetDefinition(nullptr);
  TsgDXFPenLine::ClearReferences();
}

void TsgCADUnderlay::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFPenLine::AssignEntity(source);
  const auto* u = dynamic_cast<const TsgCADUnderlay*>(&source);
  if (!u || u == this) return;
  Format = u->Format;
  Scale = u->Scale;
  Rotation = u->Rotation;
  UnderlayFlags = u->UnderlayFlags;
  Contrast = u->Contrast;
  Fade = u->Fade;
  ClipBoundary = u->ClipBoundary;
  DefinitionHandle = u->DefinitionHandle;
  // Goes through SetDefinition rather than copying the pointer, so that this underlay is also
  // entered in the definition's user list.
  SetDefinition(u->definition_);
}

// ---- TsgCADUnderlayDefinition

TsgCADUnderlayDefinition::~TsgCADUnderlayDefinition() { ClearReferences(); }

// Also run by the destructor, so no underlay keeps a pointer to a destroyed definition. The links
// are reset directly because SetDefinition would edit the user list while it is being walked.
void TsgCADUnderlayDefinition::ClearReferences() {
  std::vector<TsgCADUnderlay*> users;
  users.swap(users_);
  for (TsgCADUnderlay* u : users) u->definition_ = nullptr;
  TsgDXFDictionaryItem::ClearReferences();
}

}  // namespace kestrane

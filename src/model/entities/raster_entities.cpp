// Wipe-outs, images and image definitions: sizes, links and completion.
#include "model/entities/raster_entities.h"

#include <algorithm>
#include <cmath>

#include "model/core/converter.h"
#include "model/entities/polyline_entities.h"
#include "model/export/replacement_members.h"
#include "model/tables/table_records.h"

namespace kestrane {

// ---- TsgCADWipeout

double TsgCADWipeout::Width() const { return std::hypot(UVector.X, UVector.Y) * Size.X; }
// VVector is the step of one pixel, so its length times the pixel count gives drawing units: (0,
// 0.5, 0) with Size.Y 200 gives 100. Z is left out.
double TsgCADWipeout::Height() const { return std::hypot(VVector.X, VVector.Y) * Size.Y; }

// All four corners are added because the vectors may be turned or skewed. Clipping is not
// consulted, so the box can be larger than the outline from FramePoints.
void TsgCADWipeout::GetBox(TFRect& box) const {
  box = TFRect{};
  const TFPoint u = UVector * Size.X, v = VVector * Size.Y;
  box.Add(Point);
  box.Add(Point + u);
  box.Add(Point + v);
  box.Add(Point + u + v);
}

std::vector<TFPoint> TsgCADWipeout::FramePoints() const {
  // Clip vertices are pixel coordinates from the top-left corner of the picture,
  // each pixel's centre at whole numbers.
  auto place = [this](const TF2DPoint& p) {
    // Pixel rows count downwards while VVector points up, hence the subtraction. With Size.Y 100,
    // p.Y -0.5 lands on the top edge (100 steps) and 99.5 on the bottom edge (0 steps).
    return Point + UVector * (p.X + 0.5) + VVector * (Size.Y - p.Y - 0.5);
  };
  std::vector<TFPoint> points;
  const bool clipped = ClippingOn && ClipBoundaryType != 0 && ClipPoints.size() >= 2;
  // Two points can only be opposite corners, so they make a rectangle whatever the boundary type
  // says.
  if (clipped && (ClipBoundaryType == kClipRectangle || ClipPoints.size() == 2)) {
    const TF2DPoint& a = ClipPoints[0];
    const TF2DPoint& b = ClipPoints[1];
    // Corners go round in order so that the outline does not cross itself: (0,0) and (10,5) give
    // (0,0), (10,0), (10,5), (0,5).
    for (const TF2DPoint& p : {a, TF2DPoint{b.X, a.Y}, b, TF2DPoint{a.X, b.Y}})
      points.push_back(place(p));
  } else if (clipped) {
    for (const TF2DPoint& p : ClipPoints) points.push_back(place(p));
    // BuildChildGroup asks for a closed polyline, so a repeated first vertex would add an edge of
    // no length.
    if (points.size() > 2 && points.front() == points.back()) points.pop_back();
  } else {
    const TFPoint u = UVector * Size.X, v = VVector * Size.Y;
    points = {Point, Point + u, Point + u + v, Point + v};
  }
  return points;
}

bool TsgCADWipeout::BuildChildGroup(TsgDXFConverter& conv) {
  TsgDXFGroup& group = EnsureChildGroup();
  // Emptied first, so that a second call replaces the frame instead of adding another.
  group.ClearChildren();
  const std::vector<TFPoint> frame = FramePoints();
  if (auto poly = MakePathPolyline(frame, true, *this, conv)) group.AddEntity(std::move(poly));
  return group.Count() > 0;
}

void TsgCADWipeout::AfterLoad(TsgDXFConverter& conv) { TsgCADBasePolyline::AfterLoad(conv); }

void TsgCADWipeout::AssignEntity(const TsgDXFEntity& source) {
  TsgCADBasePolyline::AssignEntity(source);
  auto* w = dynamic_cast<const TsgCADWipeout*>(&source);
  if (!w) return;
  Point = w->Point;
  UVector = w->UVector;
  VVector = w->VVector;
  Size = w->Size;
  DisplayFlags = w->DisplayFlags;
  ClipBoundaryType = w->ClipBoundaryType;
  ClippingOn = w->ClippingOn;
  ClipPoints = w->ClipPoints;
  Brightness = w->Brightness;
  Contrast = w->Contrast;
  Fade = w->Fade;
}

// ---- TsgDXFImageEnt

TsgDXFImageEnt::TsgDXFImageEnt() { DisplayFlags = kShowImage | kShowNotAligned; }

// Unlinks from the definition, whose user list would otherwise keep a dangling pointer.
TsgDXFImageEnt::~TsgDXFImageEnt() { SetImageDef(nullptr); }

// Keeps both sides of the link in step. The early return stops an image from being listed twice.
void TsgDXFImageEnt::SetImageDef(TsgDXFImageDef* def) {
  if (def == imageDef_) return;
  if (imageDef_) {
    auto& users = imageDef_->users_;
    users.erase(std::remove(users.begin(), users.end(), this), users.end());
  }
  imageDef_ = def;
  if (def) def->users_.push_back(this);
}

void TsgDXFImageEnt::AfterLoad(TsgDXFConverter& conv) {
  // The definition's picture is never loaded, so there is none to take over.
  if (!imageDef_ && ImageDefHandle != 0 && !conv.Loading()) {
    if (TsgDXFGroup* defs = conv.Sections(msImageDefs))
      for (int i = 0; i < defs->Count(); ++i)
        if (auto* d = dynamic_cast<TsgDXFImageDef*>(defs->Items(i));
            d && d->Handle() == ImageDefHandle) {
          SetImageDef(d);
          break;
        }
  }
  TsgCADWipeout::AfterLoad(conv);
}

void TsgDXFImageEnt::ClearReferences() {
  SetImageDef(nullptr);
  TsgCADWipeout::ClearReferences();
}

void TsgDXFImageEnt::AssignEntity(const TsgDXFEntity& source) {
  TsgCADWipeout::AssignEntity(source);
  auto* im = dynamic_cast<const TsgDXFImageEnt*>(&source);
  if (!im || im == this) return;
  SetImageDef(im->imageDef_);
  ImageDefHandle = im->ImageDefHandle;
  Picture = im->Picture;
  Transparent = im->Transparent;
  TransparentColor = im->TransparentColor;
}

// ---- TsgDXFImageDef

TsgDXFImageDef::~TsgDXFImageDef() { ClearReferences(); }

// The links are cleared directly, since SetImageDef would search the user list for each image.
// ImageDefHandle stays as it was.
void TsgDXFImageDef::ClearReferences() {
  std::vector<TsgDXFImageEnt*> users;
  users.swap(users_);
  for (TsgDXFImageEnt* image : users) image->imageDef_ = nullptr;
  TsgDXFDictionaryItem::ClearReferences();
}

}  // namespace kestrane

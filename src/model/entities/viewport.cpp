// Paper-space viewports: view direction, corners, view transform and completion.
#include "model/entities/viewport.h"

#include <cmath>
#include <numbers>

#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/tables/table_records.h"

namespace kestrane {

// A zero vector gives no direction to look along, hence the fallback. StoredViewDirection still
// returns the vector as it was set.
TFPoint TsgDXFViewport::ViewDirection() const {
  return viewDirection_ == cnstFPointZero ? cnstExtrusion : viewDirection_;
}

// Works from the centre and size instead of the stored corners, so it is right even before
// RecomputeView has run.
void TsgDXFViewport::GetBox(TFRect& box) const {
  box = TFRect{};
  box.Add(PSpaceCenter - TFPoint{PSpaceWidth / 2, PSpaceHeight / 2, 0});
  box.Add(PSpaceCenter + TFPoint{PSpaceWidth / 2, PSpaceHeight / 2, 0});
}

// The view is seen along its direction, turned by the twist angle and scaled so
// that the view height fills the viewport's paper height.
void TsgDXFViewport::RecomputeView() {
  const TFPoint half{PSpaceWidth / 2, PSpaceHeight / 2, 0};
  corner1_ = PSpaceCenter - half;
  corner2_ = PSpaceCenter + half;
  // A view height of 50 on a paper height of 100 gives scale 2. If either height is zero or
  // negative the scale is 1, which also avoids dividing by zero.
  const double scale = MSpaceHeight > 0 && PSpaceHeight > 0 ? PSpaceHeight / MSpaceHeight : 1.0;
  // The twist is negated, so a positive angle turns the picture clockwise on paper.
  const double a = -static_cast<double>(ViewTwistAngle) * std::numbers::pi / 180.0;
  const double c = std::cos(a) * scale, s = std::sin(a) * scale;
  TFMatrix m;
  // The matrix is laid out for row vectors: x' = x*M[0][0] + y*M[1][0] + M[3][0]. The translation
  // therefore sits in row 3, and the signs of s must match those used for the centre below.
  m.M[0][0] = c;  m.M[0][1] = s;  m.M[0][2] = 0;
  m.M[1][0] = -s; m.M[1][1] = c;  m.M[1][2] = 0;
  m.M[2][0] = 0;  m.M[2][1] = 0;  m.M[2][2] = scale;
  const TFPoint centre{MSpaceCenter.X * c - MSpaceCenter.Y * s,
                      MSpaceCenter.X * s + MSpaceCenter.Y * c, 0};
  // The translation brings the view centre onto the paper centre. With scale 2, no twist, view
  // centre (10,5) and paper centre (100,100) it is (80,90), and (10,5) maps to (20+80, 10+90).
  m.M[3][0] = PSpaceCenter.X - centre.X;
  m.M[3][1] = PSpaceCenter.Y - centre.Y;
  m.M[3][2] = PSpaceCenter.Z;
  viewTransform_ = m;
}

void TsgDXFViewport::AfterLoad(TsgDXFConverter& conv) {
  TsgDXFObjectEntityLineType::AfterLoad(conv);
  // A viewport read without a layer goes to layer "0", so later code finds one set.
  if (!Layer()) SetLayer(conv.ObtainLayer("0"));
  RecomputeView();
  // Model space shows no viewports of its own.
  if (Owner() && Owner() == conv.ModelSpaceBlock()) {
    // Either value alone makes IsOn() false; setting both keeps the status bits and the status
    // field in agreement.
    flags_ |= kViewportOff;
    StatusField = 0;
  }
}

void TsgDXFViewport::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFObjectEntityLineType::AssignEntity(source);
  auto* v = dynamic_cast<const TsgDXFViewport*>(&source);
  // A source of another kind passes on only what the base class copied.
  if (!v || v == this) return;
  PSpaceCenter = v->PSpaceCenter;
  PSpaceWidth = v->PSpaceWidth;
  PSpaceHeight = v->PSpaceHeight;
  StatusField = v->StatusField;
  ThisID = v->ThisID;
  MSpaceCenter = v->MSpaceCenter;
  ViewTarget = v->ViewTarget;
  FrontClipPlane = v->FrontClipPlane;
  BackClipPlane = v->BackClipPlane;
  MSpaceHeight = v->MSpaceHeight;
  ViewTwistAngle = v->ViewTwistAngle;
  LensLength = v->LensLength;
  FrozenLayers = v->FrozenLayers;
  ClippingBoundaryHandle = v->ClippingBoundaryHandle;
  SnapBase = v->SnapBase;
  SnapSpacing = v->SnapSpacing;
  GridSpacing = v->GridSpacing;
  SnapAngle = v->SnapAngle;
  GridMajor = v->GridMajor;
  CircleZoom = v->CircleZoom;
  UcsPerViewport = v->UcsPerViewport;
  UcsIcon = v->UcsIcon;
  UcsOrigin = v->UcsOrigin;
  UcsXAxis = v->UcsXAxis;
  UcsYAxis = v->UcsYAxis;
  UcsOrthoType = v->UcsOrthoType;
  UcsElevation = v->UcsElevation;
  NamedUcs = v->NamedUcs;
  BaseUcs = v->BaseUcs;
  PlotStyleSheet = v->PlotStyleSheet;
  RenderMode = v->RenderMode;
  ShadePlotMode = v->ShadePlotMode;
  Background = v->Background;
  ShadePlot = v->ShadePlot;
  VisualStyle = v->VisualStyle;
  DefaultLighting = v->DefaultLighting;
  LightingType = v->LightingType;
  Brightness = v->Brightness;
  Contrast = v->Contrast;
  AmbientColor = v->AmbientColor;
  AmbientColorGiven = v->AmbientColorGiven;
  Sun = v->Sun;
  viewDirection_ = v->viewDirection_;
  flags_ = v->flags_;
  // The corners and the view transform are derived, not copied, so this must follow the last field
  // they depend on.
  RecomputeView();
}

}  // namespace kestrane

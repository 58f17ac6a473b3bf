// The DXF writer's viewports: the paper-space frame and the model-space view.
#include <algorithm>

#include "dxf/write/cad_to_dxf.h"
#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/core/extended_data.h"
#include "model/entities/viewport.h"

namespace kestrane {

namespace {

// View mode bits of the "MVIEW" data within the status bits (DXF 90).
constexpr std::int32_t kViewModeBits = 0x1F, kFastZoom = 0x80, kSnapOn = 0x100, kGridOn = 0x200,
                       kIsometricSnap = 0x400, kHidePlot = 0x800;
constexpr int kUcsIconShift = 5, kIsoPairShift = 12;

}  // namespace

void TsgCADtoDXF::WriteViewport(const TsgDXFViewport& e) {
  if (e.ThisID == 1) overallViewport_ = true;
  WriteEntityHeader(e, "VIEWPORT", "Viewport");
  WritePoint3(10, e.PSpaceCenter);
  WriteFloat(40, e.PSpaceWidth);
  WriteFloat(41, e.PSpaceHeight);
  WriteInt(68, e.StatusField);
  WriteInt(69, e.ThisID);
  const std::int32_t flags = e.Flags();
  if (Version() < acR2000) {
    // Before 2000 the view of a viewport is the ACAD "MVIEW" extended data.
    WriteString(1001, "ACAD");
    WriteString(1000, "MVIEW");
    WriteString(1002, "{");
    WriteInt(1070, 16);
    WritePoint3(1010, e.ViewTarget);
    WritePoint3(1010, e.ViewDirection());
    for (double v : {e.ViewTwistAngle, e.MSpaceHeight, e.MSpaceCenter.X, e.MSpaceCenter.Y,
                     e.LensLength, e.FrontClipPlane, e.BackClipPlane})
      WriteFloat(1040, v);
    WriteInt(1070, flags & kViewModeBits);
    WriteInt(1070, e.CircleZoom);
    WriteInt(1070, (flags & kFastZoom) ? 1 : 0);
    WriteInt(1070, (flags >> kUcsIconShift) & 3);
    WriteInt(1070, (flags & kSnapOn) ? 1 : 0);
    WriteInt(1070, (flags & kGridOn) ? 1 : 0);
    WriteInt(1070, (flags & kIsometricSnap) ? 1 : 0);
    WriteInt(1070, (flags >> kIsoPairShift) & 3);
    for (double v : {e.SnapAngle, e.SnapBase.X, e.SnapBase.Y, e.SnapSpacing.X, e.SnapSpacing.Y,
                     e.GridSpacing.X, e.GridSpacing.Y})
      WriteFloat(1040, v);
    WriteInt(1070, (flags & kHidePlot) ? 1 : 0);
    // The frozen layers, by name in this form.
    WriteString(1002, "{");
    if (!e.FrozenLayers.empty())
      if (const TsgDXFGroup* layers = Converter().Sections(msLayers))
        for (int i = 0; i < layers->Count(); ++i) {
          const TsgDXFEntity* layer = layers->Items(i);
          if (std::find(e.FrozenLayers.begin(), e.FrozenLayers.end(), layer->Handle()) != e.FrozenLayers.end())
            WriteName(1003, layer->GetName());
        }
    WriteString(1002, "}");
    WriteString(1002, "}");
    return;
  }
  WritePoint2(12, e.MSpaceCenter);
  WritePoint2(13, e.SnapBase);
  WritePoint2(14, e.SnapSpacing);
  WritePoint2(15, e.GridSpacing);
  WritePoint3(16, e.ViewDirection());
  WritePoint3(17, e.ViewTarget);
  WriteFloat(42, e.LensLength);
  WriteFloat(43, e.FrontClipPlane);
  WriteFloat(44, e.BackClipPlane);
  WriteFloat(45, e.MSpaceHeight);
  WriteFloat(50, e.SnapAngle);
  WriteFloat(51, e.ViewTwistAngle);
  WriteInt(72, e.CircleZoom);
  // Group 331 holds the frozen layers in every version that has them.
  for (THandle h : e.FrozenLayers) WriteHandle(331, h);
  WriteInt(90, flags);
  WriteHandle(340, e.ClippingBoundaryHandle);
  WriteString(1, e.PlotStyleSheet);
  WriteInt(281, e.RenderMode);
  WriteInt(71, e.UcsPerViewport);
  WriteInt(74, e.UcsIcon);
  WritePoint3(110, e.UcsOrigin);
  WritePoint3(111, e.UcsXAxis);
  WritePoint3(112, e.UcsYAxis);
  WriteInt(79, e.UcsOrthoType);
  WriteFloat(146, e.UcsElevation);
  // The named UCS (345, 346), background (332), shade plot (333), visual style
  // (348) and sun (361) are objects this writer does not write yet: their
  // handles stay in the model and are left out here rather than point at nothing.
  if (Version() < acR2004) return;
  WriteInt(170, e.ShadePlotMode);
  if (Version() < acR2007) return;
  WriteInt(61, e.GridMajor);
  WriteInt(292, e.DefaultLighting ? 1 : 0);
  WriteInt(282, e.LightingType);
  WriteFloat(141, e.Brightness);
  WriteFloat(142, e.Contrast);
  if (e.AmbientColorGiven) {
    const TsgColorCAD& c = e.AmbientColor;
    if (c.Kind != TsgColorCAD::ckTrue || c.Index != TsgColorCAD::kNoIndex)
      WriteInt(63, c.Kind == TsgColorCAD::ckTrue ? c.Index : c.Value);
    if (c.Kind == TsgColorCAD::ckTrue) WriteInt(421, TrueColorToRGB(c));
    if (c.ColorBook) WriteString(431, *c.ColorBook);
  }
}

}  // namespace kestrane

// The DXF writer's viewports: the paper-space frame and the model-space view.
#include "dxf/write/cad_to_dxf.h"
#include "model/core/extended_data.h"
#include "model/entities/viewport.h"

namespace kestrane {

void TsgCADtoDXF::WriteViewport(const TsgDXFViewport& e) {
  if (e.ThisID == 1) overallViewport_ = true;
  WriteEntityHeader(e, "VIEWPORT", "Viewport");
  WritePoint3(10, e.PSpaceCenter);
  WriteFloat(40, e.PSpaceWidth);
  WriteFloat(41, e.PSpaceHeight);
  WriteInt(68, e.StatusField);
  WriteInt(69, e.ThisID);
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
    for (int v : {0, 100, 1, 3, 0, 0, 0, 0}) WriteInt(1070, v);  // view mode .. isopair
    for (double v : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) WriteFloat(1040, v);  // snap, grid
    WriteInt(1070, 0);  // hidden lines removed when plotted
    WriteString(1002, "{");  // frozen layers: none kept in this form
    WriteString(1002, "}");
    WriteString(1002, "}");
    return;
  }
  WritePoint2(12, e.MSpaceCenter);
  WritePoint3(16, e.ViewDirection());
  WritePoint3(17, e.ViewTarget);
  WriteFloat(42, e.LensLength);
  WriteFloat(43, e.FrontClipPlane);
  WriteFloat(44, e.BackClipPlane);
  WriteFloat(45, e.MSpaceHeight);
  WriteFloat(51, e.ViewTwistAngle);
  WriteInt(90, e.Flags());
  // Group 331 holds the frozen layers in every version that has them.
  for (THandle h : e.FrozenLayers) WriteHandle(331, h);
  WriteHandle(340, e.ClippingBoundaryHandle);
}

}  // namespace kestrane

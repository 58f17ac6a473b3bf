// The "*ACTIVE" viewport record built from the image's current view.
#include <memory>

#include "model/tables/block.h"
#include "model/core/cad_image.h"
#include "model/objects/dictionary.h"
#include "model/core/group.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// What a viewport shows: the middle of the view, its height and paper width, and
// how it looks at the drawing.
struct View {
  TFPoint Centre;
  double Height = 0;
  double Width = 0;
  TFPoint Direction{0, 0, 1};
  TFPoint Target;
  double Twist = 0;
};

// Model space is shown as the drawing's own active viewport records it; a layout
// without such a record (or paper space) is shown whole.
View CurrentView(const TsgDXFConverter& conv, const TsgDXFLayout* layout) {
  View v;
  const bool model = !layout || layout == conv.Layouts(0);
  if (model)
    if (const TsgDXFTable* vports = conv.Table(msViewPorts))
      if (auto* active = dynamic_cast<const TsgDXFVport*>(vports->FindByName("*ACTIVE"));
          active && active->ViewHeight > 0) {
        v.Centre = active->ViewCenterPoint;
        v.Height = active->ViewHeight;
        v.Width = active->ViewHeight * active->ViewAspectRatio;
        v.Direction = active->ViewDirection();
        v.Target = active->ViewTarget;
        v.Twist = active->ViewTwistAngle;
        return v;
      }
  if (!layout) layout = conv.Layouts(0);
  const TsgDXFBlock* block = layout ? layout->BlockIfAny() : nullptr;
  TFRect box;
  if (block) block->GetBox(box);
  if (box.IsEmpty()) return v;
  v.Centre = {(box.TopLeft.X + box.BottomRight.X) / 2, (box.TopLeft.Y + box.BottomRight.Y) / 2, 0};
  v.Height = box.BottomRight.Y - box.TopLeft.Y;
  v.Width = box.BottomRight.X - box.TopLeft.X;
  return v;
}

}  // namespace

std::unique_ptr<TsgDXFVport> TsgCADImage::BuildActiveVPort(THandle handle) const {
  auto vport = std::make_unique<TsgDXFVport>();
  vport->SetName("*ACTIVE");
  vport->SetHandle(handle);
  const View v = CurrentView(Converter(), CurrentLayout());
  vport->ViewHeight = v.Height;
  vport->ViewAspectRatio = v.Height != 0 ? v.Width / v.Height : 1;
  vport->ViewCenterPoint = v.Centre;
  vport->ViewTarget = v.Target;
  vport->SetViewDirection(v.Direction);
  vport->ViewTwistAngle = v.Twist;
  vport->CircleZoomPercent = 100;
  vport->UCSOrigin = {0, 0, 0};
  vport->UCSXDir = {1, 0, 0};
  vport->UCSYDir = {0, 1, 0};
  vport->UCSVP = false;
  return vport;
}

}  // namespace kestrane

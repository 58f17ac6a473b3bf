// OLE frames: the rectangle that stands in for the frame in files without them.
#include "model/entities/ole_frame.h"

#include "model/core/group.h"
#include "model/entities/polyline_entities.h"
#include "model/export/replacement_members.h"

namespace kestrane {

bool TsgDXFOle2Frame::BuildChildGroup(TsgDXFConverter& conv) {
  TsgDXFGroup& group = EnsureChildGroup();
  group.ClearChildren();
  // Upper-left and lower-right corners on the XY plane.
  const TFPoint frame[] = {{Point.X, Point.Y, 0}, {Point1.X, Point.Y, 0},
                           {Point1.X, Point1.Y, 0}, {Point.X, Point1.Y, 0}};
  if (auto poly = MakePathPolyline(frame, true, *this, conv)) group.AddEntity(std::move(poly));
  return group.Count() > 0;
}

}  // namespace kestrane

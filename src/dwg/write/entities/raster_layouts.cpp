// Layouts of the raster entities and embedded data: IMAGE, WIPEOUT and OLE2FRAME.
#include <cmath>

#include "dwg/write/entities/entity_layouts.h"
#include "model/entities/ole_frame.h"
#include "model/entities/raster_entities.h"
#include "model/export/direct_export.h"

namespace kestrane {

void WriteRasterData(TsgDWGLayoutTarget& t, const TsgCADWipeout& e, THandle imageDef) {
  TsgDWGBits& b = t.Bits;
  b.WriteBL(0);  // class version
  b.Write3BD(e.Point);
  b.Write3BD(e.UVector);
  b.Write3BD(e.VVector);
  b.Write2RD(e.Size);
  b.WriteBS(e.DisplayFlags);
  b.WriteB(e.ClippingOn);
  b.WriteRC(e.Brightness);
  b.WriteRC(e.Contrast);
  b.WriteRC(e.Fade);
  const std::uint8_t type = e.ClipBoundaryType;
  const TF2DPointList& pts = e.ClipPoints;
  if (type == TsgCADWipeout::kClipRectangle && pts.size() >= 2) {
    b.WriteBS(type);
    b.Write2RD({pts[0].X, pts[0].Y, 0});
    b.Write2RD({pts[1].X, pts[1].Y, 0});
  } else if (type == TsgCADWipeout::kClipPolygon) {
    // A polygon is closed by repeating its first vertex.
    const bool close = pts.size() > 1 && (std::fabs(pts.front().X - pts.back().X) > 1e-9 ||
                                          std::fabs(pts.front().Y - pts.back().Y) > 1e-9);
    b.WriteBS(type);
    b.WriteBL(static_cast<std::int64_t>(pts.size() + (close ? 1 : 0)));
    for (const TF2DPoint& p : pts) b.Write2RD({p.X, p.Y, 0});
    if (close) b.Write2RD({pts.front().X, pts.front().Y, 0});
  } else {
    b.WriteBS(0);  // no boundary (a rectangle needs its two corners)
  }
  t.Reference(5, imageDef);
  t.Reference(3, 0);  // definition reactor
}

void WriteOle2FrameData(TsgDWGBits& b, const TsgDXFOle2Frame& e) {
  // The buffer grows once for the whole data.
  b.Reserve(static_cast<std::size_t>(b.ByteSize()) + e.OleData.size() + 256);
  b.WriteBS(e.OleObjectType);
  b.WriteBS(0);  // mode
  b.WriteBL(static_cast<std::int64_t>(e.OleData.size()) + 128);
  const std::vector<std::uint8_t> description = TsgCADDirectExport::BuildOleDescription(e);
  b.WriteBytes(description);
  b.WriteBytes(e.OleData);
  b.WriteRC(1);
}

}  // namespace kestrane

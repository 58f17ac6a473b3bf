// DWG decoders of arc length (ARC_DIMENSION) and jogged radius
// (LARGE_RADIAL_DIMENSION) dimensions: their points after the common
// dimension data.
#include "dwg/objects/newer_kind_decoders.h"

namespace kestrane {

void TdwgArcDimension::ReadDimensionData() {
  TdwgBitPos& p = S.Main;
  auto& d = static_cast<TsgDXFArcDimension&>(*item_);
  d.DefPoint = R.Read3BD(p);      // on the dimension arc
  d.LinDefPoint1 = R.Read3BD(p);  // extension line starts
  d.LinDefPoint2 = R.Read3BD(p);
  d.RadDefPoint = R.Read3BD(p);   // arc centre
  d.IsPartial = R.ReadB(p) != 0;
  d.ArcStart = R.ReadBD(p);
  d.ArcEnd = R.ReadBD(p);
  d.HasLeader = R.ReadB(p) != 0;
  d.ArcDefPoint = R.Read3BD(p);   // leader points
  d.LeaderPoint2 = R.Read3BD(p);
}

void TdwgLargeRadialDimension::ReadDimensionData() {
  TdwgBitPos& p = S.Main;
  auto& d = static_cast<TsgDXFRadialDimensionLarge&>(*item_);
  d.DefPoint = R.Read3BD(p);      // arc centre
  d.RadDefPoint = R.Read3BD(p);   // chord point on the arc
  d.JogAngle = R.ReadBD(p);
  d.LinDefPoint1 = R.Read3BD(p);  // override centre
  d.LinDefPoint2 = R.Read3BD(p);  // jog point
}

}  // namespace kestrane

// Members of replacement groups: plain entities that stand in for a kind an older
// file lacks, made with the properties of the entity they replace.
#pragma once
#include <memory>
#include <span>

#include "model/core/types.h"

namespace kestrane {

class TsgDXFConverter;
class TsgDXFEntity;
class TsgDXFPolyline;

// Gives `member` the layer, colour, linetype, linetype scale, line weight and
// visibility of `source`, and the database.
void CopyCommonProperties(TsgDXFEntity& member, const TsgDXFEntity& source,
                          TsgDXFConverter& conv);

// A polyline through world points: a 2D polyline at its elevation when the points
// lie in one plane parallel to XY, a 3D polyline otherwise. Closed when asked
// (the last point is not repeated). Needs at least two points; none otherwise.
std::unique_ptr<TsgDXFPolyline> MakePathPolyline(std::span<const TFPoint> points, bool closed,
                                                 const TsgDXFEntity& source,
                                                 TsgDXFConverter& conv);

}  // namespace kestrane

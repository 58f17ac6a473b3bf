// Rays and construction lines: direction normalisation, completion and box.
#include "model/entities/construction_lines.h"

#include <cmath>

#include "model/core/converter.h"
#include "model/geometry/ocs.h"

namespace kestrane {

// Keeps a ray as a base point and a unit direction, where an unusable vector leaves the earlier
// direction in place.
void TsgDXFRay::SetDirection(const TFPoint& d) {
  if (!std::isfinite(d.X) || !std::isfinite(d.Y) || !std::isfinite(d.Z)) return;
  direction_ = Normalized(d, direction_);
}

void TsgDXFRay::GetBox(TFRect& box) const {
  box = TFRect{};
  box.Add(Point);
}

void TsgDXFRay::AfterLoad(TsgDXFConverter& conv) {
  if (!Layer()) SetLayer(conv.ObtainLayer("0"));
  TsgDXFPenLine::AfterLoad(conv);
}

void TsgDXFRay::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFPenLine::AssignEntity(source);
  // A source that is no ray passes on only its pen properties; the copied direction is already
  // normalised.
  if (auto* r = dynamic_cast<const TsgDXFRay*>(&source)) {
    Point = r->Point;
    direction_ = r->direction_;
  }
}

}  // namespace kestrane

// The base of every curve entity: completion and the default computed points.
#include "model/entities/curve_base.h"

#include "model/core/converter.h"

namespace kestrane {

// Gives curve entities their shared completion, copying and point computation. The ComputedPoints
// overload without arguments picks the segment counts and calls the virtual one, which yields no
// points unless a derived curve overrides it.
void TsgCADBasePolyline::AfterLoad(TsgDXFConverter& conv) {
  if (!Layer()) SetLayer(conv.ObtainLayer("0"));
  TsgDXFPenLine::AfterLoad(conv);
}

void TsgCADBasePolyline::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFPenLine::AssignEntity(source);
  // A source of another entity kind passes on only what the base class copies; the flags and Point
  // here keep their values.
  if (auto* c = dynamic_cast<const TsgCADBasePolyline*>(&source)) {
    curveFlags_ = c->curveFlags_;
    Point = c->Point;
  }
}

std::vector<TFPoint> TsgCADBasePolyline::ComputedPoints(const TsgCurveSegments&) const {
  return {};
}

std::vector<TFPoint> TsgCADBasePolyline::ComputedPoints() const {
  const TsgDXFConverter* conv = Converter();
  return ComputedPoints(conv ? conv->CurveSegments() : DefaultCurveSegments());
}

}  // namespace kestrane

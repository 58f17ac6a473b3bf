// The base of every curve entity: its flags, completion and the computed points
// writers use where a target format has no form for the curve.
#pragma once

#include <cstdint>
#include <vector>

#include "model/geometry/curve_segments.h"
#include "model/core/entity.h"

namespace kestrane {

class TsgCADBasePolyline : public TsgDXFPenLine {
 public:
  static constexpr std::int32_t kClosed = 1;

  // The curve's own flags (DXF 70). They are kept apart from the model's bit 7
  // (invisible): polylines use 128 for continuous linetype generation.
  std::int32_t Flags() const override { return curveFlags_; }
  void SetFlags(std::int32_t f) override { curveFlags_ = f; }
  bool Closed() const { return (curveFlags_ & kClosed) != 0; }
  void SetClosed(bool on) { curveFlags_ = on ? (curveFlags_ | kClosed) : (curveFlags_ & ~kClosed); }

  // Puts a curve without a layer on layer "0" and gives it the BYLAYER linetype.
  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;

  // Points approximating the curve in world coordinates, in order; computed on
  // each call (nothing is stored). Empty for curves that need none.
  virtual std::vector<TFPoint> ComputedPoints(const TsgCurveSegments& segments) const;
  // The same with the segment counts of the entity's database, or the defaults.
  std::vector<TFPoint> ComputedPoints() const;

 private:
  std::int32_t curveFlags_ = 0;
};

}  // namespace kestrane

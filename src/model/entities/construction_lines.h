// Rays and construction lines: a base point and a unit direction, unbounded on
// one side (RAY) or both (XLINE).
#pragma once

#include "model/core/entity.h"

namespace kestrane {

class TsgDXFRay : public TsgDXFPenLine {
 public:
  TsgEntityKind EntityKind() const override { return ekRay; }
  // `Point` is the base point (DXF 10).
  const TFPoint& Direction() const { return direction_; }
  // Stored as a unit vector; a zero or non-finite vector is not set.
  void SetDirection(const TFPoint& d);
  // Only the base point: the line itself has no end.
  void GetBox(TFRect& box) const override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;

 private:
  TFPoint direction_{1, 0, 0};  // DXF 11
};

class TsgDXFXline : public TsgDXFRay {
 public:
  TsgEntityKind EntityKind() const override { return ekXline; }
};

}  // namespace kestrane

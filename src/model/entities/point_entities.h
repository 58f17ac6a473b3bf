// Entities defined by up to four points: point, line, solid, trace and 3D face.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "model/core/entity.h"

namespace kestrane {

// POINT: a location with its own extrusion and thickness.
class TsgDXFPoint : public TsgDXFCustomVertex {
 public:
  TsgEntityKind EntityKind() const override { return ekPoint; }
  TFPoint GetExtrusion() const override { return Extrusion; }
  void SetExtrusion(const TFPoint& e) override { Extrusion = e; }
  void AssignEntity(const TsgDXFEntity& source) override;

  TFPoint Extrusion = cnstExtrusion;  // DXF 210
  double Thickness = 0;               // DXF 39
  // The angle of the X axis of the point's own system in degrees (DXF 50),
  // which turns the symbol drawn for PDMODE.
  double Angle = 0;
};

// LINE (also the "3DLINE" of old files): start `Point`, end `Point1`.
class TsgDXFLine : public TsgDXFPenLine {
 public:
  TsgEntityKind EntityKind() const override { return ekLine; }
  void GetBox(TFRect& box) const override;
  // Puts an entity without a layer on layer "0" and gives it the BYLAYER linetype.
  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;

  TFPoint Point1;  // DXF 11
};

// SOLID: four corners in file order; the outline runs Point, Point1, Point3, Point2.
// A triangle repeats its third corner in Point3.
class TsgDXFSolid : public TsgDXFLine {
 public:
  TsgEntityKind EntityKind() const override { return ekSolid; }
  void GetBox(TFRect& box) const override;
  void AssignEntity(const TsgDXFEntity& source) override;

  // The four corners in file order, in the entity's own coordinate system.
  std::array<TFPoint, 4> Corners() const { return {Point, Point1, Point2, Point3}; }
  // The corners in world coordinates: converted by the extrusion when there is one.
  std::array<TFPoint, 4> WorldCorners() const;

  TFPoint Point2;  // DXF 12
  TFPoint Point3;  // DXF 13
};

// TRACE: stored exactly like a solid.
class TsgDXFTrace : public TsgDXFSolid {
 public:
  TsgEntityKind EntityKind() const override { return ekTrace; }
};

// 3DFACE: four world corners; Flags holds the edge visibility bits of DXF 70
// (1, 2, 4, 8: first to fourth edge invisible).
class TsgDXF3dFace : public TsgDXFSolid {
 public:
  static constexpr std::int32_t kEdgeBits = 0x0F;
  TsgEntityKind EntityKind() const override { return ek3dFace; }
  // A face lies in world coordinates whatever extrusion it was given.
  TFPoint GetExtrusion() const override { return cnstExtrusion; }
  void GetBox(TFRect& box) const override;
  // The edge bits are kept apart from the model's own flag bits (bit 7 = invisible).
  std::int32_t Flags() const override { return edgeFlags_; }
  void SetFlags(std::int32_t f) override { edgeFlags_ = f & kEdgeBits; }
  void AssignEntity(const TsgDXFEntity& source) override;

 private:
  std::int32_t edgeFlags_ = 0;
};

}  // namespace kestrane

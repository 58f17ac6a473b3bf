// Dimensions (DIMENSION): definition points, style, per-entity overrides and their block.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/entities/dimension_properties.h"
#include "model/entities/dimension_style_holder.h"
#include "model/entities/insert_entities.h"

namespace kestrane {

class TsgCADExtendedData;

// A dimension: an insert of the block that shows it (scale (1, 1, 1)).
class TsgDXFDimension : public TsgDXFInsert, public TsgDimStyleHolder {
 public:
  TsgDXFDimension() : TsgDimStyleHolder(static_cast<const TsgDXFEntity&>(*this)) {}
  // Flags bits above the type (bits 0 to 2).
  static constexpr std::int32_t kTypeMask = 7;
  static constexpr std::int32_t kOwnBlock = 32;
  static constexpr std::int32_t kOrdinateX = 64;
  static constexpr std::int32_t kUserText = 128;

  TsgEntityKind EntityKind() const override { return ekDimension; }

  TFPoint DefPoint;      // 10
  TFPoint MiddlePoint;   // 11
  TFPoint LinDefPoint1;  // 13
  TFPoint LinDefPoint2;  // 14
  TFPoint RadDefPoint;   // 15
  TFPoint ArcDefPoint;   // 16
  std::string TextOverride;  // 1; empty means the measurement
  double TextRotation = 0;   // 53
  double HorizontalDirection = 0;  // 51: the text's horizontal, against the OCS X axis
  double ObliqueAngle = 0;         // 52: of the extension lines of linear dimensions
  std::int32_t Attachment = 5;        // 71: the text's attachment point (MTEXT 71)
  std::int32_t LineSpacingStyle = 1;  // 72: 1 at least, 2 exactly
  // Values a file may leave out, kept only when given: the line spacing factor
  // (41), the measurement as last computed (42), the leader length of radial
  // and diameter dimensions (40), and groups 73, 74 and 75 (74 and 75 flip the
  // first and second arrowhead).
  std::optional<double> LineSpacingFactor;
  std::optional<double> Measurement;
  std::optional<double> LeaderLength;
  std::optional<std::int32_t> Group73, FlipArrow1, FlipArrow2;

  // "Rotated", "Aligned", "2LineAngular", "Diametric", "Radial", "3PointAngular", "Ordinate".
  std::string_view TypeName() const;

  // DXF 70 is kept apart from the model's own bit 7 (invisible): the format's
  // 128 means user-positioned text.
  std::int32_t Flags() const override { return dimFlags_; }
  void SetFlags(std::int32_t f) override { dimFlags_ = f; }

  // ACAD DSTYLE data of the overrides; true when any variable is overridden.
  bool WriteExtData(TsgCADExtendedData& data) const;

  // The rotation of a rotated dimension's line (DXF 50) is the insert's Angle;
  // the block itself is drawn in drawing coordinates and never turned.
  double Rotation() const { return Angle(); }

  // Without a block, or with a block of our own ("sgDim" in its name).
  bool MayGenerateBlock() const;
  // Fills the generated block of a rotated or aligned dimension: definition
  // points, extension lines, dimension line, arrows and the measurement text.
  // Waits for the end of a load; running it again rebuilds the same block.
  void BuildBlock(TsgDXFConverter& conv);

  void ResolveLinks(TsgDXFConverter& conv) override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void ClearReferences() override;
  void AssignEntity(const TsgDXFEntity& source) override;

 protected:
  double BlockAngle() const override { return 0; }

 private:
  std::int32_t dimFlags_ = 0;
};

}  // namespace kestrane

// Dimensions: style and overrides, completion and DSTYLE data.
#include "model/entities/dimension_entity.h"

#include <array>

#include "model/core/converter.h"
#include "model/core/extended_data.h"

namespace kestrane {

namespace {
// Supplies the type names of dimensions, their DSTYLE data, and their completion and copying.
// AfterLoad works in a fixed order: links are resolved, a missing style is filled in, the block is
// built from that style, and the insert completes last with the block in place. Outside a load,
// that makes every completion rebuild a generated block.
constexpr std::array<std::string_view, 7> kTypeNames{
    "Rotated", "Aligned", "2LineAngular", "Diametric", "Radial", "3PointAngular", "Ordinate"};
}  // namespace

std::string_view TsgDXFDimension::TypeName() const {
  // Only the low three bits count: flags 33 (32 + 1) give 1, "Aligned". The value 7 has no entry
  // and gives an empty name.
  const auto t = static_cast<size_t>(Flags() & kTypeMask);
  return t < kTypeNames.size() ? kTypeNames[t] : std::string_view{};
}

bool TsgDXFDimension::WriteExtData(TsgCADExtendedData& data) const {
  const TsgDXFDimensionProperties* props = PropertiesIfAny();
  if (!props) return false;
  data.AddString(1001, "ACAD");
  data.AddString(1000, "DSTYLE");
  data.AddString(1002, "{");
  props->WriteOverrides(data);
  data.AddString(1002, "}");
  // The frame is added whenever a properties object exists, so the result, not the added strings,
  // tells whether it holds overrides.
  return props->Overrides() != 0;
}

void TsgDXFDimension::ResolveLinks(TsgDXFConverter& conv) {
  TsgDXFInsert::ResolveLinks(conv);
  ResolveDimStyle(conv);
}

void TsgDXFDimension::AfterLoad(TsgDXFConverter& conv) {
  ResolveLinks(conv);
  CompleteDimStyle(conv);
  // The block is drawn at full size in drawing coordinates, so any other scale would distort it.
  PScale = {1, 1, 1};
  if (!conv.Loading() && MayGenerateBlock()) BuildBlock(conv);
  TsgDXFInsert::AfterLoad(conv);
}

void TsgDXFDimension::ClearReferences() {
  ClearDimStyle();
  TsgDXFInsert::ClearReferences();
}

void TsgDXFDimension::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFInsert::AssignEntity(source);
  const auto* d = dynamic_cast<const TsgDXFDimension*>(&source);
  if (!d) return;
  DefPoint = d->DefPoint;
  MiddlePoint = d->MiddlePoint;
  LinDefPoint1 = d->LinDefPoint1;
  LinDefPoint2 = d->LinDefPoint2;
  RadDefPoint = d->RadDefPoint;
  ArcDefPoint = d->ArcDefPoint;
  TextOverride = d->TextOverride;
  TextRotation = d->TextRotation;
  HorizontalDirection = d->HorizontalDirection;
  ObliqueAngle = d->ObliqueAngle;
  Attachment = d->Attachment;
  LineSpacingStyle = d->LineSpacingStyle;
  LineSpacingFactor = d->LineSpacingFactor;
  Measurement = d->Measurement;
  LeaderLength = d->LeaderLength;
  Group73 = d->Group73;
  FlipArrow1 = d->FlipArrow1;
  FlipArrow2 = d->FlipArrow2;
  dimFlags_ = d->dimFlags_;
  AssignDimStyle(*d);
}

}  // namespace kestrane

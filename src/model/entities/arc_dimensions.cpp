// Arc length and jogged radius dimensions: completion, copies and the insert
// of their block that stands for them in older files.
#include "model/entities/arc_dimensions.h"

#include "model/core/group.h"
#include "model/export/replacement_members.h"
#include "model/tables/block.h"

namespace kestrane {

void TsgDXFDimensionExtended::AfterLoad(TsgDXFConverter& conv) {
  ResolveLinks(conv);
  CompleteDimStyle(conv);
  PScale = {1, 1, 1};
  TsgDXFInsert::AfterLoad(conv);
}

bool TsgDXFDimensionExtended::BuildChildGroup(TsgDXFConverter& conv) {
  TsgDXFGroup& group = EnsureChildGroup();
  group.ClearChildren();
  TsgDXFBlock* block = Block();
  if (!block) return false;
  // The block is drawn in drawing coordinates: inserted at the origin, unturned.
  auto insert = std::make_unique<TsgDXFInsert>();
  CopyCommonProperties(*insert, *this, conv);
  insert->SetBlock(block);
  insert->SetExtrusion(GetExtrusion());
  group.AddEntity(std::move(insert));
  return true;
}

void TsgDXFArcDimension::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFDimension::AssignEntity(source);
  const auto* d = dynamic_cast<const TsgDXFArcDimension*>(&source);
  if (!d || d == this) return;
  IsPartial = d->IsPartial;
  ArcStart = d->ArcStart;
  ArcEnd = d->ArcEnd;
  HasLeader = d->HasLeader;
  LeaderPoint2 = d->LeaderPoint2;
}

void TsgDXFRadialDimensionLarge::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFDimension::AssignEntity(source);
  if (const auto* d = dynamic_cast<const TsgDXFRadialDimensionLarge*>(&source); d && d != this)
    JogAngle = d->JogAngle;
}

}  // namespace kestrane

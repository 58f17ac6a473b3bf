// DWG decoders of the block references and dimensions: INSERT, MINSERT, the seven DIMENSION kinds and the BLOCK entity.
#include <numbers>

#include "dwg/objects/entity_decoders.h"
#include "model/core/converter.h"
#include "model/core/section.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

}  // namespace

// ---- INSERT and MINSERT

void TdwgInsert::ReadInsertData() {
  TdwgBitPos& p = S.Main;
  TsgDXFInsert& e = M();
  e.Point = R.Read3BD(p);
  if (R2000()) {
    // Code 3: (1, 1, 1); 2: (x, x, x); 1: (1, y, z); 0: (x, y, z), y and z as changes of x.
    const unsigned code = R.ReadBB(p);
    const double x = (code & 1) ? 1.0 : R.ReadRD(p);
    TFPoint scale{x, x, x};
    if (code < 2) {
      scale.Y = R.ReadDD(p, x);
      scale.Z = R.ReadDD(p, x);
    }
    e.PScale = scale;
  } else {
    e.PScale = R.Read3BD(p);
  }
  e.SetAngle(R.ReadBD(p) * kRadToDeg);
  e.SetExtrusion(R.Read3BD(p));
  hasChildren_ = R.ReadB(p) != 0;  // attributes follow
  if (R2004() && hasChildren_) ownedCount_ = R.ReadBL(p);
}

void TdwgInsert::ReadEntityData() { ReadInsertData(); }

void TdwgInsert::ReadEntityHandles() {
  block_ = S.ReadHandle(frame_.Handle);
  if (hasChildren_) ReadChildHandles(ownedCount_);
}

void TdwgInsert::ResolveEntity() {
  if (TsgDXFEntity* r = Lookup(block_, TdwgRole::BlockRecord))
    M().SetBlock(&static_cast<TsgDXFBlockRecord*>(r)->Block());
}

void TdwgMInsert::ReadEntityData() {
  ReadInsertData();
  TdwgBitPos& p = S.Main;
  auto& m = static_cast<TsgCADMInsert&>(*item_);
  m.SetColumnCount(R.ReadBS(p));
  m.SetRowCount(R.ReadBS(p));
  m.ColSpacing = R.ReadBD(p);
  m.RowSpacing = R.ReadBD(p);
}

// ---- DIMENSION

void TdwgDimension::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFDimension& d = M();
  if (R2010()) R.SkipFields(p, {skRC});  // class version
  d.SetExtrusion(R.Read3BD(p));
  d.MiddlePoint = R.Read2RD(p);  // text middle point
  R.SkipFields(p, {skBD});       // elevation
  const std::uint8_t r = R.ReadRC(p);
  std::int32_t flags = 0;
  if (!(r & 1)) flags = TsgDXFDimension::kUserText;
  if (r & 2) flags |= TsgDXFDimension::kOwnBlock;
  d.TextOverride = S.ReadText();
  d.TextRotation = R.ReadBD(p) * kRadToDeg;  // DXF group 53
  R.SkipFields(p, {skBD});                   // horizontal direction
  d.PScale = R.Read3BD(p);   // insertion scale
  d.SetAngle(R.ReadBD(p) * kRadToDeg);
  if (R2000()) {
    d.Attachment = R.ReadBS(p);
    d.LineSpacingStyle = R.ReadBS(p);
    // DXF files leave the factor out at its default of 1.
    if (const double factor = R.ReadBD(p); factor != 1) d.LineSpacingFactor = factor;
    d.Measurement = R.ReadBD(p);
  }
  if (R2007()) {
    d.Group73 = R.ReadB(p) ? 1 : 0;
    d.FlipArrow1 = R.ReadB(p) ? 1 : 0;
    d.FlipArrow2 = R.ReadB(p) ? 1 : 0;
  }
  d.Point = R.Read2RD(p);  // clone insertion point
  ReadDimensionData();
  d.SetFlags(flags | d.Flags() | DimensionType());
}

void TdwgDimension::ReadEntityHandles() {
  dimStyle_ = S.ReadHandle(frame_.Handle);
  block_ = S.ReadHandle(frame_.Handle);
}

void TdwgDimension::ResolveEntity() {
  TdwgInsert::ResolveEntity();
  if (TsgDXFEntity* s = Lookup(dimStyle_, TdwgRole::DimStyle))
    M().SetDimStyle(static_cast<TsgDXFDimensionStyle*>(s));
}

void TdwgDimOrdinate::ReadDimensionData() {
  TdwgBitPos& p = S.Main;
  TsgDXFDimension& d = M();
  d.DefPoint = R.Read3BD(p);
  d.LinDefPoint1 = R.Read3BD(p);
  d.LinDefPoint2 = R.Read3BD(p);
  if (R.ReadRC(p) & 1) d.SetFlags(d.Flags() | TsgDXFDimension::kOrdinateX);
}

// The dimension rotation goes where a DXF file's group 50 goes.
void TdwgDimLinear::ReadDimensionData() {
  TdwgBitPos& p = S.Main;
  TsgDXFDimension& d = M();
  d.LinDefPoint1 = R.Read3BD(p);
  d.LinDefPoint2 = R.Read3BD(p);
  d.DefPoint = R.Read3BD(p);
  R.SkipFields(p, {skBD});  // extension line rotation
  d.SetAngle(R.ReadBD(p) * kRadToDeg);
}

void TdwgDimAligned::ReadDimensionData() {
  TdwgBitPos& p = S.Main;
  TsgDXFDimension& d = M();
  d.LinDefPoint1 = R.Read3BD(p);
  d.LinDefPoint2 = R.Read3BD(p);
  d.DefPoint = R.Read3BD(p);
  R.SkipFields(p, {skBD});  // extension line rotation
}

void TdwgDimAngular3P::ReadDimensionData() {
  TdwgBitPos& p = S.Main;
  TsgDXFDimension& d = M();
  d.DefPoint = R.Read3BD(p);
  d.LinDefPoint1 = R.Read3BD(p);
  d.LinDefPoint2 = R.Read3BD(p);
  d.RadDefPoint = R.Read3BD(p);
}

void TdwgDimAngular2L::ReadDimensionData() {
  TdwgBitPos& p = S.Main;
  TsgDXFDimension& d = M();
  d.ArcDefPoint = R.Read2RD(p);
  d.LinDefPoint1 = R.Read3BD(p);
  d.LinDefPoint2 = R.Read3BD(p);
  d.RadDefPoint = R.Read3BD(p);
  d.DefPoint = R.Read3BD(p);
}

void TdwgDimRadius::ReadDimensionData() {
  TdwgBitPos& p = S.Main;
  TsgDXFDimension& d = M();
  d.DefPoint = R.Read3BD(p);     // centre
  d.RadDefPoint = R.Read3BD(p);  // point on the arc
  R.SkipFields(p, {skBD});       // leader length
}

// A diameter stores its two chord points the other way round: the point of
// DXF group 15 first.
void TdwgDimDiameter::ReadDimensionData() {
  TdwgBitPos& p = S.Main;
  TsgDXFDimension& d = M();
  d.RadDefPoint = R.Read3BD(p);
  d.DefPoint = R.Read3BD(p);
  R.SkipFields(p, {skBD});  // leader length
}

// ---- BLOCK: the block's name comes from its block record.

void TdwgBlock::ReadEntityData() { S.ReadText(); }

// A BLOCK entity is read for its block record, into the record's block; one
// reached on its own has no block to go to.
TsgDXFEntity* TdwgBlock::GetOwner() { return nullptr; }

int TdwgBlock::AddToOwner(TsgDXFEntity& owner) {
  const int held = owner.IndexOfEntity(item_.get());
  if (held >= 0) {
    (void)item_.release();  // the section owns it already
    return held;
  }
  if (owner.IndexOfName(item_->GetName()) >= 0) return -1;
  return owner.AddEntity(std::move(item_));
}

}  // namespace kestrane

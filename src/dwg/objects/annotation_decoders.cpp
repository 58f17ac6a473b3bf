// DWG decoders of the annotations LEADER and TOLERANCE, with the dimension-style overrides of their ACAD extended data.
#include <numbers>

#include "dwg/objects/entity_decoders.h"
#include "dwg/objects/object_database.h"
#include "model/core/converter.h"
#include "model/core/extended_data.h"
#include "model/entities/mtext_entities.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

constexpr std::uint64_t kMin3BD = 6;
constexpr std::int32_t kNoAnnotation = 3;
// The value of a 1002 item that closes a brace.
constexpr int kCloseBrace = 1;

// Walks the "1070 code, value" pairs that stand inside braces.
template <class F>
void ForEachBracedPair(const TsgCADExtendedData& x, F&& f) {
  bool inside = false;
  for (int i = 0; i < x.Count(); ++i) {
    if (x.Code(i) == 1002) {
      inside = !inside;
      continue;
    }
    if (inside && x.Code(i) == 1070 && i + 1 < x.Count()) {
      f(static_cast<int>(x.AsInt16(i)), i + 1);
      ++i;
    }
  }
}

}  // namespace

// ---- LEADER

void TdwgLeader::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFLeader& e = M();
  R.SkipFields(p, {skB});
  annotationType_ = R.ReadBS(p);
  e.LeaderPathType = R.ReadBS(p) == 1 ? 1 : 0;
  const std::uint32_t n = CheckedCount(R.ReadBL(p), kMin3BD, "leader points");
  e.ControlPoints.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) e.ControlPoints.push_back(R.Read3BD(p));
  e.Point = e.ControlPoints.empty() ? TFPoint{} : e.ControlPoints.front();
  R.SkipFields(p, {sk3BD});  // origin
  e.SetExtrusion(R.Read3BD(p));
  horizontal_ = R.Read3BD(p);
  R.SkipFields(p, {sk3BD});  // offset to the block insertion
  if (Version() >= acR14) R.SkipFields(p, {sk3BD});  // offset to the annotation
  if (!R2000()) gap_ = R.ReadBD(p);
  if (!R2010()) {
    R.SkipFields(p, {skBD});  // box height
    boxWidth_ = R.ReadBD(p);
  }
  hookLine_ = R.ReadB(p) != 0;
  e.Arrowhead = R.ReadB(p) != 0 ? 1 : 0;
  if (!R2000()) {
    R.SkipFields(p, {skBS});
    arrowSize_ = R.ReadBD(p);
    R.SkipFields(p, {skB, skB, skBS});
  }
  R.SkipFields(p, {skBS, skB, skB});
}

void TdwgLeader::ReadEntityHandles() {
  S.ReadHandle(frame_.Handle);  // the annotation
  dimStyle_ = S.ReadHandle(frame_.Handle);
}

void TdwgLeader::ApplyExtendedData(const TsgCADExtendedData& x) {
  TakeXDataTrueColor(x);
  ForEachBracedPair(x, [&](int code, int i) {
    switch (code) {
      case 77: textPlacement_ = x.AsInt16(i); break;
      case 40: scaleOverride_ = x.AsDouble(i); break;
      case 41: arrowSizeOverride_ = x.AsDouble(i); break;
      case 147:
        gapOverride_ = x.AsDouble(i);
        hasGapOverride_ = true;
        break;
      case 340: textStyle_ = x.AsHandle(i); break;
      case 341:
        leaderArrow_ = x.AsHandle(i);
        arrowKinds_[3] = datNotSet;
        break;
      case 342: case 343: case 344:
        arrowBlocks_[code - 342] = x.AsHandle(i);
        arrowKinds_[code - 342] = datNotSet;
        break;
      case 5: case 6: case 7:
        arrowKinds_[code - 5] = ArrowTypeFromName(x.AsString(i), datNotSet);
        break;
      default: break;
    }
  });
}

// A leader arrow block given by handle wins; else the first arrow kind that
// applies, or the DIMBLK1 block when both ends share one.
void TdwgLeader::ResolveLeaderArrow(TsgDXFDimensionProperties& props) {
  using St = TsgDXFDimensionStyle;
  if (leaderArrow_ != 0) {
    if (TsgDXFEntity* r = Lookup(leaderArrow_, TdwgRole::BlockRecord))
      props.SetDimArrow(St::asLdrBlk, &static_cast<TsgDXFBlockRecord*>(r)->Block());
    return;
  }
  std::uint8_t kind = datNotSet;
  if (arrowKinds_[3] != datNotSet) kind = arrowKinds_[3];
  else if (arrowKinds_[1] != datNotSet && arrowKinds_[1] == arrowKinds_[2]) kind = arrowKinds_[1];
  else if (arrowKinds_[0] != datNotSet) kind = arrowKinds_[0];
  if (kind != datNotSet) {
    props.ValueSlot(St::asLdrBlk, true).ArrowCode(St::asLdrBlk) = kind;
    return;
  }
  if (arrowBlocks_[1] != 0 && arrowBlocks_[1] == arrowBlocks_[2])
    if (TsgDXFBlock* b = props.DimArrow(St::asBlk1)) props.SetDimArrow(St::asLdrBlk, b);
}

void TdwgLeader::ResolveEntity() {
  TsgDXFLeader& e = M();
  auto* style = static_cast<TsgDXFDimensionStyle*>(Lookup(dimStyle_, TdwgRole::DimStyle));
  if (!style) style = Conv().ObtainDimStyle("STANDARD");
  e.SetDimStyle(style);
  TsgDXFDimensionProperties& props = e.Properties();
  if (R2000()) {
    if (arrowSizeOverride_ != 0) {
      if (scaleOverride_ == 0) scaleOverride_ = props.DimScale();
      props.SetDimAsz(arrowSizeOverride_);
    }
    if (scaleOverride_ != 0) props.SetDimScale(scaleOverride_);
  } else if (arrowSize_ != 0) {
    props.SetDimAsz(arrowSize_);
  }
  if (TsgDXFEntity* t = Lookup(textStyle_, TdwgRole::TextStyle)) props.SetDimTextStyle(static_cast<TsgDXFStyle*>(t));
  for (int i = 0; i < 3; ++i)
    if (TsgDXFEntity* r = Lookup(arrowBlocks_[i], TdwgRole::BlockRecord))
      props.SetDimArrow(TsgDXFDimensionStyle::asBlk + i, &static_cast<TsgDXFBlockRecord*>(r)->Block());
  ResolveLeaderArrow(props);
  // The points are the path as the file gives it, hook line included (as in
  // the DXF form of the same drawing): nothing is added for the annotation.
}

// ---- TOLERANCE

void TdwgTolerance::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFTolerance& e = M();
  if (!R2000()) {
    R.SkipFields(p, {skBS});
    if (const double h = R.ReadBD(p); h != 0) e.Height = h;
    R.SkipFields(p, {skBD});  // gap
  }
  e.Point = R.Read3BD(p);
  e.SetDirection(R.Read3BD(p));
  e.SetExtrusion(R.Read3BD(p));
  e.TextValue = S.ReadTextEscaped();
}

void TdwgTolerance::ReadEntityHandles() { dimStyle_ = S.ReadHandle(frame_.Handle); }

// The pairs of code and value up to the closing brace.
void TdwgTolerance::ApplyExtendedData(const TsgCADExtendedData& x) {
  TakeXDataTrueColor(x);
  TsgDXFTolerance& e = M();
  for (int i = 0; i < x.Count(); ++i) {
    if (x.Code(i) == 1002) {
      if (x.AsInt16(i) == kCloseBrace) return;
      continue;
    }
    if (x.Code(i) != 1070 || i + 1 >= x.Count()) continue;
    const int v = i + 1;
    switch (x.AsInt16(i)) {
      case 176: dimLineColor_ = ColorFromIndex(x.AsInt16(v)); break;
      case 40: e.Scale = x.AsDouble(v); break;
      case 140: e.Height = x.AsDouble(v); break;
      default: break;  // 147, the gap: the model's tolerance draws with the style's
    }
    ++i;
  }
}

void TdwgTolerance::ResolveEntity() {
  TsgDXFTolerance& e = M();
  if (TsgDXFEntity* s = Lookup(dimStyle_, TdwgRole::DimStyle)) e.SetDimStyle(static_cast<TsgDXFDimensionStyle*>(s));
  e.TextColor = dimLineColor_;
}

}  // namespace kestrane

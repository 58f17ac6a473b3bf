// Dimension style overrides: the override mask, value slots and DSTYLE data.
#include "model/entities/dimension_properties.h"

#include <array>
#include <cmath>

#include "model/tables/block.h"
#include "model/core/extended_data.h"

namespace kestrane {

namespace {

// The standard line weights, in hundredths of a millimetre.
constexpr std::array<int, 24> kStandardWeights{0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                               53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// Selects the group code and the conversion for a value that AddValue receives as a plain double.
enum class ValueKind { Real, Int, Color, LineWeight };

void AddValue(TsgCADExtendedData& data, ValueKind kind, double v) {
  switch (kind) {
    case ValueKind::Real: data.AddDouble(1040, 1040, v); break;
    case ValueKind::Int: data.AddInt16(1070, static_cast<std::int16_t>(v)); break;
    case ValueKind::Color: data.AddInt16(1070, static_cast<std::int16_t>(v)); break;
    case ValueKind::LineWeight: data.AddInt16(1070, static_cast<std::int16_t>(DimLineWeightCode(v))); break;
  }
}

// These overloads let the DIM_VALUE macro pass any getter's result to AddValue: booleans become 1
// or 0 and colours become their number.
double AsNumber(double v) { return v; }
double AsNumber(bool v) { return v ? 1 : 0; }
double AsNumber(std::int32_t v) { return v; }
double AsNumber(const TsgColorCAD& c) { return DimColorNumber(c); }

}  // namespace

int DimColorNumber(const TsgColorCAD& color) {
  // True colours have no palette match here yet; they are written as BYLAYER.
  return color.Kind == TsgColorCAD::ckIndex ? color.Value : clByLayer;
}

int DimLineWeightCode(double mm) {
  // NaN and infinity have no integer form, so they are turned into 0 before any cast.
  if (!std::isfinite(mm)) return 0;
  // The negative special weights (BYLAYER, BYBLOCK, default) are codes already.
  const double hundredths = mm > 0 ? std::round(mm * 100.0) : std::round(mm);
  // Zero and negative codes leave here without the table lookup: -3 stays -3, and 0.004 mm rounds
  // to 0. The lower bound keeps the result within the 16 bits it is written in.
  if (hundredths <= 0) return hundredths < -32768 ? -32768 : static_cast<int>(hundredths);
  // The cap comes before the cast, so a huge width cannot overflow int.
  const int w = hundredths > 211 ? 211 : static_cast<int>(hundredths);
  int best = 0;
  // The table ascends, so the last weight that fits is the largest one: 0.37 mm gives 37 and ends
  // at 35.
  for (int s : kStandardWeights)
    if (s <= w) best = s;
  return best;
}

// Copies the style's values into the object's own storage and links the base last. With a null
// style, or the object itself, the overrides and the base are dropped while the own values stay as
// they were.
void TsgDXFDimensionProperties::SetBaseStyle(TsgDXFDimensionStyle* style) {
  mask_ = 0;
  base_ = nullptr;
  if (!style || style == this) return;
  for (int slot = 1; slot <= 4; ++slot) SetArrowBlock(slot, style->ArrowBlock(slot));
  SetTextStyle(style->TextStyle());
  DimProps = style->DimProps;
  base_ = style;
}

// Sets the bit before testing it, so a write lands in the own storage and leaves the shared style
// alone. With a base and bit 20 clear, a read of index 20 returns the base; a write sets bit 20
// and returns this object. The range checks keep kNoBit (32) out of the shifts, so that index
// resolves to the base whenever there is one.
TsgDXFDimensionStyle& TsgDXFDimensionProperties::ValueSlot(int index, bool write) {
  if (write && index >= 0 && index < 32) mask_ |= 1u << index;
  const bool overridden = index >= 0 && index < 32 && (mask_ & (1u << index)) != 0;
  if (base_ && !overridden) return *base_;
  return *this;
}

const TsgDXFDimensionStyle& TsgDXFDimensionProperties::ValueSlot(int index) const {
  const bool overridden = index >= 0 && index < 32 && (mask_ & (1u << index)) != 0;
  if (base_ && !overridden) return *base_;
  return *this;
}

TsgDXFBlock* TsgDXFDimensionProperties::DimArrow(int slot) const {
  if (slot < 1 || slot > 4) return nullptr;
  return ValueSlot(slot).ArrowBlock(slot);  // the arrow slots are override bits 1 to 4
}

void TsgDXFDimensionProperties::SetDimArrow(int slot, TsgDXFBlock* block) {
  if (slot < 1 || slot > 4) return;
  ValueSlot(slot, true).SetArrowBlock(slot, block);
}

// Code and block of an arrow share one override bit, so both come from the same style. Slots
// outside 1 to 4 give datNotSet.
std::uint8_t TsgDXFDimensionProperties::DimArrowCode(int slot) const {
  const TsgDimStyle& v = ValueSlot(slot).DimProps;
  switch (slot) {
    case asBlk: return v.DimBlk;
    case asBlk1: return v.DimBlk1;
    case asBlk2: return v.DimBlk2;
    case asLdrBlk: return v.DimLdrBlk;
    default: return datNotSet;
  }
}

void TsgDXFDimensionProperties::SetDimArrowHandle(int slot, THandle handle) {
  if (slot < 1 || slot > 4) return;
  // Clearing the block through SetDimArrow also sets the override bit, so the base style's arrow
  // no longer shows through while the handle waits to be resolved.
  SetDimArrow(slot, nullptr);
  ArrowHandles[static_cast<size_t>(slot - 1)] = handle;
}

// Expands the variable list once with the two macros below, so the order of that list is the order
// of the output. Values are read through the getters, which return the own storage because the bit
// is set.
void TsgDXFDimensionProperties::WriteOverrides(TsgCADExtendedData& data) const {
  // The shift has no range check, so each index in the list must lie between 0 and 31.
  auto bit = [this](int index) { return (mask_ & (1u << index)) != 0; };
#define DIM_VALUE(name, type, index, code, kind) \
  if (bit(index)) {                              \
    data.AddInt16(1070, code);                   \
    AddValue(data, ValueKind::kind, AsNumber(name())); \
  }
// Slot 0 stands for the text style, other slots for arrows. An arrow is written as the handle of
// its block record, not of the block; a missing reference is written as handle 0.
#define DIM_REF(name, index, code, slot)                                            \
  if (bit(index)) {                                                                 \
    data.AddInt16(1070, code);                                                      \
    const TsgDXFEntity* ref = nullptr;                                              \
    if ((slot) == 0)                                                                \
      ref = DimTextStyle();                                                         \
    else if (const TsgDXFBlock* b = DimArrow(slot))                                 \
      ref = &b->BlockRecord();                                                      \
    data.AddHandle(1005, 1005, ref ? ref->Handle() : 0);                            \
  }
#include "model/entities/dimension_overrides.def"
#undef DIM_VALUE
#undef DIM_REF
}

void TsgDXFDimensionProperties::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFDimensionStyle::AssignEntity(source);
  const auto* s = dynamic_cast<const TsgDXFDimensionStyle*>(&source);
  if (!s || s == this) return;
  // Copies the source's own storage, not the values it shows through its base. That is enough for
  // a properties source, since its base and mask follow below; a plain style leaves the base and
  // mask here unchanged.
  for (int slot = 1; slot <= 4; ++slot) SetArrowBlock(slot, s->ArrowBlock(slot));
  SetTextStyle(s->TextStyle());
  DimProps = s->DimProps;
  if (const auto* p = dynamic_cast<const TsgDXFDimensionProperties*>(&source)) {
    base_ = p->base_;
    mask_ = p->mask_;
  }
}

void TsgDXFDimensionProperties::ClearReferences() {
  base_ = nullptr;
  mask_ = 0;
  TsgDXFDimensionStyle::ClearReferences();
}

}  // namespace kestrane

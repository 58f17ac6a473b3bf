// Per-entity dimension style overrides of dimensions and leaders, and their ACAD DSTYLE data.
#pragma once

#include <cstdint>

#include "model/tables/table_records.h"

namespace kestrane {

class TsgCADExtendedData;

// The colour number written for a dimension colour: the index of an index colour.
int DimColorNumber(const TsgColorCAD& color);
// The line weight code written for a dimension line weight (millimetres): hundredths,
// rounded, at most 211 and lowered to the nearest standard weight; 0 and
// negative values are kept as rounded.
int DimLineWeightCode(double mm);

// A full set of dimension values over a base style: a value whose override bit
// is clear is read from and written to the base style; writing sets the bit first.
// Never placed in a table.
class TsgDXFDimensionProperties : public TsgDXFDimensionStyle {
 public:
  // Bit i of Overrides set: variable i is overridden (dimension_overrides.def).
  std::uint32_t Overrides() const { return mask_; }
  TsgDXFDimensionStyle* BaseStyle() const { return base_; }
  // Drops all overrides; with a style, copies its values and makes it the base.
  void SetBaseStyle(TsgDXFDimensionStyle* style);

  // The storage used for variable `index`: own or the base style's.
  TsgDXFDimensionStyle& ValueSlot(int index, bool write);
  const TsgDXFDimensionStyle& ValueSlot(int index) const;

#define DIM_VALUE(name, type, index, code, kind) \
  type name() const { return ValueSlot(index).DimProps.name; } \
  void Set##name(type v) { ValueSlot(index, true).DimProps.name = v; }
#define DIM_REF(name, index, code, slot)
#include "model/entities/dimension_overrides.def"
#undef DIM_VALUE
#undef DIM_REF

  // Variables without an override bit: always the base's when there is one.
  bool DimAlt() const { return ValueSlot(kNoBit).DimProps.DimAlt; }
  double DimAltF() const { return ValueSlot(kNoBit).DimProps.DimAltF; }
  const std::string& DimAPost() const { return ValueSlot(kNoBit).DimProps.DimAPost; }
  const std::string& DimPost() const { return ValueSlot(kNoBit).DimProps.DimPost; }

  // Arrow blocks (slots 1 to 4 as in TsgDXFDimensionStyle) and the text style, overridable.
  TsgDXFBlock* DimArrow(int slot) const;
  void SetDimArrow(int slot, TsgDXFBlock* block);
  // The arrow code of slot 1 to 4 (TsgDimArrowType), overridden with its block.
  std::uint8_t DimArrowCode(int slot) const;
  // An overridden arrow given by its block record's handle; ResolveLinks (of the
  // style class, which works on the own values) finds the block.
  void SetDimArrowHandle(int slot, THandle handle);
  TsgDXFStyle* DimTextStyle() const { return ValueSlot(kTextStyleBit).TextStyle(); }
  void SetDimTextStyle(TsgDXFStyle* style) { ValueSlot(kTextStyleBit, true).SetTextStyle(style); }

  // Adds, for each overridden variable in order, the 1070 code and the value.
  void WriteOverrides(TsgCADExtendedData& data) const;

  // From another properties object the base and mask come along.
  void AssignEntity(const TsgDXFEntity& source) override;
  void ClearReferences() override;

  static constexpr int kTextStyleBit = 20;
  static constexpr int kNoBit = 32;

 private:
  TsgDXFDimensionStyle* base_ = nullptr;
  std::uint32_t mask_ = 0;
};

}  // namespace kestrane

// The symbol table records: layers, linetypes, text styles, dimension styles, viewports.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/objects/dictionary.h"
#include "model/core/entity.h"
#include "model/core/header_vars.h"

namespace kestrane {

class TsgDXFBlock;
class TsgDXFStyle;

// Base of layer, linetype, text style and dimension style records: a name and
// 32-bit table flags (DXF group 70).
class TsgDXFPenTableItem : public TsgDXFPenEntity {
 public:
  std::string_view GetName() const override { return name_; }
  void SetName(std::string_view name) override;

 private:
  std::string name_;
};

class TsgDXFLayer : public TsgDXFPenTableItem {
 public:
  static constexpr std::int32_t kFrozen = 1;
  static constexpr std::int32_t kFrozenByNewViewPort = 2;
  static constexpr std::int32_t kLocked = 4;
  static constexpr std::int32_t kXrefLink = 16 | 32;

  TsgDXFLayer();
  TsgDXFLineType* LineType() const override { return lineType_; }
  void SetLineType(TsgDXFLineType* lt) override { lineType_ = lt; }
  double LineWeight() const override { return lineWeight_; }
  void SetLineWeight(double w) override { lineWeight_ = w; }
  void SetLayerOn(bool on) override { on_ = on; }
  bool IsOn() const { return on_; }
  void SetName(std::string_view name) override;

  // DXF group 290; a layer named DEFPOINTS never plots.
  bool IsPlotting() const;
  void SetIsPlotting(bool on) { plotting_ = on; }
  bool Frozen() const { return (Flags() & kFrozen) != 0; }
  void SetFrozen(bool on);
  bool Locked() const { return (Flags() & kLocked) != 0; }
  void SetXrefLink(bool on);

  void AfterLoad(TsgDXFConverter& conv) override;

 private:
  TsgDXFLineType* lineType_ = nullptr;
  double lineWeight_ = fLineWeightDefault;
  bool plotting_ = true;
  bool on_ = true;
};

// One element of a linetype pattern.
struct TsgLTypeElement {
  std::uint8_t ElementType = 0;  // 1 absolute rotation, 2 text, 4 shape (DXF 74)
  double Dash = 0;               // negative = gap (49)
  double Scale = 1;              // (46)
  double Rotation = 0;           // (50)
  double XOffset = 0;            // (44)
  double YOffset = 0;            // (45)
  std::string Text;              // (9)
  std::int16_t ShapeNumber = 0;  // (75)
  TsgDXFStyle* Style = nullptr;  // (340)
  THandle StyleHandle = 0;       // style handle until links are resolved
};

// The dash pattern of a linetype.
class TsgLTypePattern {
 public:
  void AddElement(TsgLTypeElement element) { elements_.push_back(std::move(element)); }
  void SetDashes(const std::vector<double>& dashes);
  void Clear() { elements_.clear(); length_ = 0; }
  const std::vector<TsgLTypeElement>& Elements() const { return elements_; }
  std::vector<TsgLTypeElement>& Elements() { return elements_; }
  // Below 1e-6 counts as 1; the absolute value is kept.
  void SetScale(double scale);
  double Scale() const { return scale_; }
  // Sum of the absolute dash lengths, computed on completion.
  double PatternLength() const { return length_; }
  void ComputeLength();

 private:
  std::vector<TsgLTypeElement> elements_;
  double scale_ = 1;
  double length_ = 0;
};

class TsgDXFLineType : public TsgDXFPenTableItem {
 public:
  TsgLTypePattern& Lines() { return pattern_; }
  const TsgLTypePattern& Lines() const { return pattern_; }
  // BYLAYER, BYBLOCK and CONTINUOUS are stored in capitals.
  void SetName(std::string_view name) override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void ResolveLinks(TsgDXFConverter& conv) override;

  std::string Description;  // DXF group 3, kept for writing

 private:
  TsgLTypePattern pattern_;
};

class TsgDXFStyle : public TsgDXFPenTableItem {
 public:
  TsgDXFStyle();
  std::string PrimaryFont = "txt";
  std::string BigFont;
  double FixedHeight = 0;
  double WidthFactor = 1;
  double LastHeightUsed = 2.5;
  double ObliqueAngle = 0;
  std::uint8_t TextGenFlags = 0;
  std::string FontName;        // TrueType family (extended data "ACAD", 1000)
  std::uint8_t FontStyle = 0;  // bit 0 italic, bit 1 bold

  // Bits of the extended data group 1071 value.
  static constexpr std::int32_t kXDataItalic = 0x01000000;
  static constexpr std::int32_t kXDataBold = 0x02000000;

  void AfterLoad(TsgDXFConverter& conv) override;
};

// The standard arrow blocks, in code order.
enum TsgDimArrowType : std::uint8_t {
  datClosedFilled, datClosedBlank, datClosed, datDot, datArchTick, datOblique, datOpen,
  datOrigin, datOrigin2, datOpen90, datOpen30, datDotSmall, datDotBlank, datSmall,
  datBoxBlank, datBoxFilled, datDatumBlank, datDatumFilled, datIntegral, datUserArrow, datNone,
  datNotSet = 255
};
inline constexpr int kArrowTypeCount = 21;
std::string_view ArrowTypeName(TsgDimArrowType type);
TsgDimArrowType ArrowTypeFromName(std::string_view name, TsgDimArrowType def);

class TsgDXFDimensionStyle : public TsgDXFPenTableItem {
 public:
  enum TArrowSlot { asBlk = 1, asBlk1 = 2, asBlk2 = 3, asLdrBlk = 4 };

  TsgDXFDimensionStyle();
  TsgDimStyle DimProps;

  TsgDXFStyle* TextStyle() const { return textStyle_; }
  void SetTextStyle(TsgDXFStyle* style) { textStyle_ = style; }
  TsgDXFBlock* ArrowBlock(int slot) const;
  // Stores the block and sets the slot's arrow code from its name.
  void SetArrowBlock(int slot, TsgDXFBlock* block);
  std::uint8_t& ArrowCode(int slot);

  // Handles and names given by a file, resolved by ResolveLinks.
  THandle TextStyleHandle = 0;
  std::array<THandle, 4> ArrowHandles{};

  void AfterLoad(TsgDXFConverter& conv) override;
  void ResolveLinks(TsgDXFConverter& conv) override;

 private:
  TsgDXFStyle* textStyle_ = nullptr;
  std::array<TsgDXFBlock*, 4> arrows_{};
};

// A viewport table record (VPORT): the view values the model keeps.
class TsgDXFVport : public TsgDXFOwneredItem {
 public:
  std::int32_t CircleZoomPercent = 100;
  double ViewAspectRatio = 1;
  TFPoint ViewCenterPoint{0, 0, 0};
  TFPoint ViewDirection() const { return viewDirection_; }
  // (0, 0, 0) is stored as (0, 0, 1).
  void SetViewDirection(const TFPoint& d);
  double ViewHeight = 0;
  TFPoint ViewTarget{0, 0, 0};
  double ViewTwistAngle = 0;
  TFPoint UCSOrigin{0, 0, 0};
  TFPoint UCSXDir{1, 0, 0};
  TFPoint UCSYDir{0, 1, 0};
  bool UCSVP = false;

 private:
  TFPoint viewDirection_{0, 0, 1};
};

}  // namespace kestrane

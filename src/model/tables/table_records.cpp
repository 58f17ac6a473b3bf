// Table records: names, defaults and the normalisation each applies on completion.
#include "model/tables/table_records.h"

#include <cmath>
#include <limits>

#include "model/tables/arrow_blocks.h"
#include "model/tables/block.h"
#include "model/core/converter.h"

namespace kestrane {

void TsgDXFPenTableItem::SetName(std::string_view name) {
  // The comparison is exact, so a change of case alone still counts as a rename. The old name is
  // moved out first because NotifyRenamed needs it once name_ already holds the new one.
  if (name == name_) return;
  std::string old = std::move(name_);
  name_ = std::string(name);
  NotifyRenamed(old);
}

// ---- layers

TsgDXFLayer::TsgDXFLayer() { SetColorCAD(ColorFromIndex(7)); }

void TsgDXFLayer::SetName(std::string_view name) {
  TsgDXFPenTableItem::SetName(name);
  if (SameName(name, "*ADSK_CONSTRAINTS")) SetFrozen(true);
}

// A layer named DEFPOINTS never plots, whatever plotting_ says.
bool TsgDXFLayer::IsPlotting() const { return plotting_ && !SameName(GetName(), "DEFPOINTS"); }

void TsgDXFLayer::SetFrozen(bool on) { SetFlags(on ? Flags() | kFrozen : Flags() & ~kFrozen); }

void TsgDXFLayer::SetXrefLink(bool on) { SetFlags(on ? Flags() | kXrefLink : Flags() & ~kXrefLink); }

void TsgDXFLayer::AfterLoad(TsgDXFConverter& conv) {
  TsgColorCAD c = GetColorCAD();
  // A negative index marks a layer that is off: -3 becomes colour 3 with the layer switched off. A
  // second pass sees a positive index and leaves the layer off.
  if (c.Kind == TsgColorCAD::ckIndex && c.Value < 0) {
    // The lowest 32-bit number has no positive counterpart: it takes the highest.
    c.Value = c.Value == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -c.Value;
    SetColorCAD(c);
    SetLayerOn(false);
  }
  // A layer is what BYLAYER refers to, so it needs a real linetype of its own.
  if (lineType_ && (SameName(lineType_->GetName(), "BYLAYER") ||
                    SameName(lineType_->GetName(), "BYBLOCK")))
    lineType_ = conv.ObtainLineType("CONTINUOUS");
  // Repeated from SetName, since flags assigned after the name can have cleared the frozen bit.
  if (SameName(GetName(), "*ADSK_CONSTRAINTS")) SetFrozen(true);
}

// ---- linetypes

void TsgLTypePattern::SetDashes(const std::vector<double>& dashes) {
  elements_.clear();
  for (double d : dashes) {
    TsgLTypeElement e;
    e.Dash = d;
    elements_.push_back(std::move(e));
  }
  ComputeLength();
}

// The sign is dropped and a scale near zero counts as unset: -2 gives 2, while 0 gives 1.
void TsgLTypePattern::SetScale(double scale) {
  scale = std::fabs(scale);
  scale_ = scale < 1e-6 ? 1.0 : scale;
}

// Gaps are negative dashes, so absolute values are summed: 0.5 and -0.25 give 0.75. The sum is
// stored, so it must be computed again after elements change.
void TsgLTypePattern::ComputeLength() {
  length_ = 0;
  for (const TsgLTypeElement& e : elements_) length_ += std::fabs(e.Dash);
}

void TsgDXFLineType::SetName(std::string_view name) {
  // The special names are stored in this one spelling, whatever case the caller uses.
  for (const char* special : {"BYLAYER", "CONTINUOUS", "BYBLOCK"})
    if (SameName(name, special)) {
      TsgDXFPenTableItem::SetName(special);
      return;
    }
  TsgDXFPenTableItem::SetName(name);
}

void TsgDXFLineType::AfterLoad(TsgDXFConverter&) {
  // A continuous line has no dashes, so any that were loaded are dropped before the length is
  // taken.
  if (SameName(GetName(), "CONTINUOUS")) pattern_.Clear();
  pattern_.ComputeLength();
}

void TsgDXFLineType::ResolveLinks(TsgDXFConverter& conv) {
  TsgDXFPenTableItem::ResolveLinks(conv);
  TsgDXFGroup* styles = conv.Sections(msTextStyles);
  if (!styles) return;
  for (TsgLTypeElement& e : pattern_.Elements()) {
    // Elements with a style, or with no handle to look up, are left alone. An unmatched handle
    // leaves the style null.
    if (e.Style || e.StyleHandle == 0) continue;
    for (int i = 0; i < styles->Count(); ++i)
      if (styles->Items(i)->Handle() == e.StyleHandle) {
        // The unchecked cast relies on the text style section holding only TsgDXFStyle items.
        e.Style = static_cast<TsgDXFStyle*>(styles->Items(i));
        break;
      }
  }
}

// ---- text styles

TsgDXFStyle::TsgDXFStyle() { SetName("STANDARD"); }

void TsgDXFStyle::AfterLoad(TsgDXFConverter&) {
  // Negative factors also become 1.
  if (WidthFactor < 1e-6) WidthFactor = 1;
  if (FontName.empty()) {
    const std::string_view font = PrimaryFont;
    if (font.size() >= 4 && SameName(font.substr(font.size() - 4), ".TTF")) {
      // No font service here: the family name is the file name without extension.
      std::string_view base = font.substr(0, font.size() - 4);
      // Both kinds of slash count, so fonts/Arial.ttf gives Arial.
      if (const size_t slash = base.find_last_of("/\\"); slash != std::string_view::npos)
        base = base.substr(slash + 1);
      FontName = std::string(base);
    } else if (font.empty()) {
      PrimaryFont = "simplex.shx";
    }
  }
}

// ---- dimension styles

namespace {
// The position is the arrow code and must match the order of kArrows in arrow_blocks.cpp, because
// ObtainArrowBlock uses one code for both the name and the geometry.
constexpr std::string_view kArrowNames[kArrowTypeCount] = {
    "_CLOSEDFILLED", "_CLOSEDBLANK", "_CLOSED",   "_DOT",       "_ARCHTICK",   "_OBLIQUE",
    "_OPEN",         "_ORIGIN",      "_ORIGIN2",  "_OPEN90",    "_OPEN30",     "_DOTSMALL",
    "_DOTBLANK",     "_SMALL",       "_BOXBLANK", "_BOXFILLED", "_DATUMBLANK", "_DATUMFILLED",
    "_INTEGRAL",     "_USERARROW",   "_NONE"};
}  // namespace

std::string_view ArrowTypeName(TsgDimArrowType type) {
  return type < kArrowTypeCount ? kArrowNames[type] : std::string_view{};
}

TsgDimArrowType ArrowTypeFromName(std::string_view name, TsgDimArrowType def) {
  if (name.empty()) return def;
  std::string upper = UpperName(name);
  // Names match with or without the underscore: Dot becomes _DOT, code 3. A name not in the table
  // is a user arrow; only an empty one gives def.
  if (upper.front() != '_') upper.insert(upper.begin(), '_');
  for (int i = 0; i < kArrowTypeCount; ++i)
    if (upper == kArrowNames[i]) return static_cast<TsgDimArrowType>(i);
  return datUserArrow;
}

TsgDXFDimensionStyle::TsgDXFDimensionStyle() {
  SetName("STANDARD");
  DimProps = TsgHeadVarStruct{}.DimProps;
}

// Returns a reference into DimProps, so SetArrowBlock can write through it. Slots without a case
// of their own share DimBlk.
std::uint8_t& TsgDXFDimensionStyle::ArrowCode(int slot) {
  switch (slot) {
    case asBlk1: return DimProps.DimBlk1;
    case asBlk2: return DimProps.DimBlk2;
    case asLdrBlk: return DimProps.DimLdrBlk;
    default: return DimProps.DimBlk;
  }
}

TsgDXFBlock* TsgDXFDimensionStyle::ArrowBlock(int slot) const {
  return slot >= 1 && slot <= 4 ? arrows_[static_cast<size_t>(slot - 1)] : nullptr;
}

void TsgDXFDimensionStyle::SetArrowBlock(int slot, TsgDXFBlock* block) {
  if (slot < 1 || slot > 4) return;
  arrows_[static_cast<size_t>(slot - 1)] = block;
  // The code follows the block's name, so a custom block sets datUserArrow. A null block clears
  // the pointer but keeps the code.
  if (block) ArrowCode(slot) = ArrowTypeFromName(block->GetName(), datClosedFilled);
}

void TsgDXFDimensionStyle::ResolveLinks(TsgDXFConverter& conv) {
  TsgDXFPenTableItem::ResolveLinks(conv);
  if (!textStyle_ && TextStyleHandle != 0)
    if (TsgDXFGroup* styles = conv.Sections(msTextStyles))
      for (int i = 0; i < styles->Count(); ++i)
        if (styles->Items(i)->Handle() == TextStyleHandle)
          textStyle_ = static_cast<TsgDXFStyle*>(styles->Items(i));
  for (int slot = 1; slot <= 4; ++slot) {
    const THandle h = ArrowHandles[static_cast<size_t>(slot - 1)];
    // A block already set wins over the handle.
    if (!ArrowBlock(slot) && h != 0)
      if (TsgDXFBlockRecord* rec = conv.FindBlockRecord(h)) SetArrowBlock(slot, &rec->Block());
  }
}

void TsgDXFDimensionStyle::AfterLoad(TsgDXFConverter& conv) {
  TsgDXFPenTableItem::AfterLoad(conv);
  for (int slot = 1; slot <= 4; ++slot) {
    const std::uint8_t code = ArrowCode(slot);
    // Blocks found by handle in ResolveLinks stay, so that step has to come first. Storing the
    // pointer directly matters for a code beyond the table: it gets the closed filled block, and
    // SetArrowBlock would overwrite the code from that block's name.
    if (!ArrowBlock(slot) && code != datNotSet && code != datUserArrow)
      if (TsgDXFBlock* b = ObtainArrowBlock(conv, static_cast<TsgDimArrowType>(code))) {
        arrows_[static_cast<size_t>(slot - 1)] = b;  // keeps the code as set
      }
  }
}

// ---- viewport records

void TsgDXFVport::SetViewDirection(const TFPoint& d) {
  // A zero vector has no direction, so it becomes the view along Z.
  viewDirection_ = (d == TFPoint{0, 0, 0}) ? TFPoint{0, 0, 1} : d;
}

}  // namespace kestrane

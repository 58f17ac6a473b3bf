// Dimensions: style and overrides, completion and DSTYLE data.
#include "model/dimension_entity.h"

#include <array>

#include "model/converter.h"
#include "model/extended_data.h"

namespace kestrane {

namespace {
// Holds a dimension's style as a pointer, or as a pending name until the style is found, and
// creates the set of style overrides on first request. ResolveLinks turns the name into a pointer.
// AfterLoad calls it first, falls back to STANDARD, and only then may build the display block.
constexpr std::array<std::string_view, 7> kTypeNames{
    "Rotated", "Aligned", "2LineAngular", "Diametric", "Radial", "3PointAngular", "Ordinate"};
}  // namespace

std::string_view TsgDXFDimension::TypeName() const {
  const auto t = static_cast<size_t>(Flags() & kTypeMask);
  // Type 2 gives "2LineAngular"; a number of 7 or more gives an empty name.
  return t < kTypeNames.size() ? kTypeNames[t] : std::string_view{};
}

void TsgDXFDimension::SetDimStyle(TsgDXFDimensionStyle* style) {
  dimStyle_ = style;
  pendingDimStyle_.clear();
  if (props_) props_->SetBaseStyle(style);
}

std::string_view TsgDXFDimension::DimStyleName() const {
  return dimStyle_ ? dimStyle_->GetName() : std::string_view(pendingDimStyle_);
}

void TsgDXFDimension::SetDimStyleName(std::string_view name) {
  // ResolveLinks looks a name up only while the pointer is null, so the old style must go for the
  // new name to count.
  dimStyle_ = nullptr;
  pendingDimStyle_ = name;
}

TsgDXFDimensionProperties& TsgDXFDimension::Properties() {
  if (!props_) {
    props_ = std::make_unique<TsgDXFDimensionProperties>();
    props_->SetConverter(Converter());
    props_->SetBaseStyle(dimStyle_);
  }
  return *props_;
}

bool TsgDXFDimension::WriteExtData(TsgCADExtendedData& data) const {
  if (!props_) return false;
  data.AddString(1001, "ACAD");
  data.AddString(1000, "DSTYLE");
  data.AddString(1002, "{");
  props_->WriteOverrides(data);
  data.AddString(1002, "}");
  return props_->Overrides() != 0;
}

void TsgDXFDimension::ResolveLinks(TsgDXFConverter& conv) {
  TsgDXFInsert::ResolveLinks(conv);
  if (props_) props_->ResolveLinks(conv);
  // A name that is not found stays pending, so a later call can try again.
  if (!dimStyle_ && !pendingDimStyle_.empty())
    if (TsgDXFGroup* styles = conv.Sections(msDimStyles))
      if (auto* s = dynamic_cast<TsgDXFDimensionStyle*>(styles->FindEntityByName(pendingDimStyle_))) {
        // A style found late is the base the overrides were read against.
        dimStyle_ = s;
        pendingDimStyle_.clear();
      }
}

void TsgDXFDimension::AfterLoad(TsgDXFConverter& conv) {
  ResolveLinks(conv);
  if (!dimStyle_) {
    dimStyle_ = conv.ObtainDimStyle("STANDARD");
    pendingDimStyle_.clear();
  }
  PScale = {1, 1, 1};
  // The style is settled and the scale reset by now, and nothing is built while the converter is
  // still loading.
  if (!conv.Loading() && MayGenerateBlock()) BuildBlock(conv);
  TsgDXFInsert::AfterLoad(conv);
}

void TsgDXFDimension::ClearReferences() {
  dimStyle_ = nullptr;
  pendingDimStyle_.clear();
  props_.reset();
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
  dimFlags_ = d->dimFlags_;
  dimStyle_ = d->dimStyle_;
  pendingDimStyle_ = d->pendingDimStyle_;
  // The style was copied above because Properties() takes it as the base when it creates the set.
  // A source without overrides removes those held here.
  if (d->props_) Properties().AssignEntity(*d->props_);
  else props_.reset();
}

}  // namespace kestrane

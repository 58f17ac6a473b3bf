// The dimension style of dimensions and leaders: linking by name and the overrides.
#include "model/entities/dimension_style_holder.h"

#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/tables/table_records.h"

namespace kestrane {

// Keeps an entity's dimension style either as a link or as a name waiting for its table, plus
// optional overrides. ResolveDimStyle turns the name into a link, and CompleteDimStyle must run
// after it, because it replaces any style still unlinked with STANDARD and drops the name. The
// overrides are made on demand by Properties, from the style linked at that moment.
TsgDimStyleHolder::TsgDimStyleHolder(const TsgDXFEntity& self) : self_(self) {}
TsgDimStyleHolder::~TsgDimStyleHolder() = default;

void TsgDimStyleHolder::SetDimStyle(TsgDXFDimensionStyle* style) {
  dimStyle_ = style;
  pendingDimStyle_.clear();
  if (props_) props_->SetBaseStyle(style);
}

std::string_view TsgDimStyleHolder::DimStyleName() const {
  return dimStyle_ ? dimStyle_->GetName() : std::string_view(pendingDimStyle_);
}

void TsgDimStyleHolder::SetDimStyleName(std::string_view name) {
  dimStyle_ = nullptr;
  pendingDimStyle_ = name;
}

TsgDXFDimensionProperties& TsgDimStyleHolder::Properties() {
  if (!props_) {
    props_ = std::make_unique<TsgDXFDimensionProperties>();
    props_->SetConverter(self_.Converter());
    props_->SetBaseStyle(dimStyle_);
  }
  return *props_;
}

void TsgDimStyleHolder::ResolveDimStyle(TsgDXFConverter& conv) {
  if (props_) props_->ResolveLinks(conv);
  if (!dimStyle_ && !pendingDimStyle_.empty())
    if (TsgDXFGroup* styles = conv.Sections(msDimStyles))
      if (auto* s = dynamic_cast<TsgDXFDimensionStyle*>(styles->FindEntityByName(pendingDimStyle_))) {
        // The link is set directly because SetDimStyle would re-base the overrides and so clear
        // their mask, losing what was read.
        dimStyle_ = s;
        pendingDimStyle_.clear();
      }
}

void TsgDimStyleHolder::CompleteDimStyle(TsgDXFConverter& conv) {
  if (!dimStyle_) {
    dimStyle_ = conv.ObtainDimStyle("STANDARD");
    pendingDimStyle_.clear();
  }
}

void TsgDimStyleHolder::ClearDimStyle() {
  dimStyle_ = nullptr;
  pendingDimStyle_.clear();
  props_.reset();
}

void TsgDimStyleHolder::AssignDimStyle(const TsgDimStyleHolder& source) {
  if (&source == this) return;
  dimStyle_ = source.dimStyle_;
  pendingDimStyle_ = source.pendingDimStyle_;
  // The style is copied before this, so a newly created properties object starts from it;
  // AssignEntity then brings the source's values, base and mask. A source without overrides
  // removes those held here.
  if (source.props_)
    Properties().AssignEntity(*source.props_);
  else
    props_.reset();
}

}  // namespace kestrane

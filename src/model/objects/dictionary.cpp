// Dictionary items and layouts.
#include "model/objects/dictionary.h"

#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/objects/plot_settings.h"

namespace kestrane {

// Setting the same name again is not reported. The new name is in place before the notification,
// which passes the old one along.
void TsgDXFOwneredItem::SetName(std::string_view name) {
  if (name == name_) return;
  std::string old = std::move(name_);
  name_ = std::string(name);
  NotifyRenamed(old);
}

TsgDXFLayout::TsgDXFLayout() : plotSettings_(std::make_unique<TsgDXFPlotSettings>()) {
  SetName("Model");
}

// Defined here because the header only forward-declares the plot settings, and their unique_ptr
// needs the complete type to delete them.
TsgDXFLayout::~TsgDXFLayout() = default;

namespace {
// A page setup of that name among the objects or in one of their dictionaries.
const TsgDXFPlotSettings* FindPageSetup(const TsgDXFEntity& objects, std::string_view name) {
  // The search goes one level deep and the first match wins. Direct items match by their own name
  // or their page setup name, dictionary entries only by the name they are found under.
  for (int i = 0; i < objects.Count(); ++i) {
    const TsgDXFEntity* item = objects.Items(i);
    if (auto* p = dynamic_cast<const TsgDXFPlotSettings*>(item)) {
      if (SameName(p->GetName(), name) || SameName(p->Data().PageSetupName, name)) return p;
    } else if (auto* d = dynamic_cast<const TsgDXFDictionary*>(item)) {
      if (auto* p = dynamic_cast<const TsgDXFPlotSettings*>(d->FindEntityByName(name))) return p;
    }
  }
  return nullptr;
}
}  // namespace

void TsgDXFLayout::AfterLoad(TsgDXFConverter& conv) {
  const std::string& setup = plotSettings_->Data().PageSetupName;
  if (!setup.empty())
    if (const TsgDXFGroup* objects = conv.Sections(msObjects))
      if (const TsgDXFPlotSettings* found = FindPageSetup(*objects, setup);
          found && found != plotSettings_.get())
        plotSettings_->SetData(found->Data());
  // Only marks the box as out of date; the measuring waits until Extents() is called.
  extentsMeasured_ = false;
}

// Reads block_ directly, so asking for the extents never creates a block. Without one, the empty
// box is cached like any other result.
const TFRect& TsgDXFLayout::Extents() const {
  if (!extentsMeasured_) {
    extents_ = TFRect{};
    if (block_) block_->GetBox(extents_);
    extentsMeasured_ = true;
  }
  return extents_;
}

void TsgDXFLayout::UpdateExtents() {
  extentsMeasured_ = false;
  Extents();
}

// The result can still be null, for instance when the layout has no converter.
TsgDXFBlock* TsgDXFLayout::Block() {
  if (!block_) {
    if (TsgDXFConverter* conv = Converter()) conv->LayoutBlock(*this);
  }
  return block_;
}

void TsgDXFLayout::SetBlock(TsgDXFBlock* block) {
  // The old block's back link is cleared only if it still points here, so a block already taken
  // over by another layout keeps its new owner.
  if (block_ && block_->Layout() == this) block_->SetLayout(nullptr);
  block_ = block;
  if (block_) block_->SetLayout(this);
}

}  // namespace kestrane

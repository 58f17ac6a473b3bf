// Dictionary items and layouts.
#include "model/dictionary.h"

#include "model/block.h"
#include "model/converter.h"

namespace kestrane {

// Renames items, passing on the old name once the new one is in place, and keeps a layout and its
// block linked both ways.
void TsgDXFOwneredItem::SetName(std::string_view name) {
  if (name == name_) return;
  std::string old = std::move(name_);
  name_ = std::string(name);
  NotifyRenamed(old);
}

TsgDXFBlock* TsgDXFLayout::Block() {
  if (!block_) {
    if (TsgDXFConverter* conv = Converter()) conv->LayoutBlock(*this);
  }
  return block_;
}

void TsgDXFLayout::SetBlock(TsgDXFBlock* block) {
  // A block already linked to another layout keeps that link.
  if (block_ && block_->Layout() == this) block_->SetLayout(nullptr);
  block_ = block;
  if (block_) block_->SetLayout(this);
}

}  // namespace kestrane

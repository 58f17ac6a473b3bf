// Blocks, block records and the BLOCK_RECORD view of BLOCKS.
#include "model/tables/block.h"

#include <algorithm>

#include "model/core/converter.h"

namespace kestrane {

namespace {
// ATTDEF group 70 bit 2: the attribute is constant.
constexpr std::int32_t kAttdefConstant = 2;
}  // namespace

TsgDXFBlock::TsgDXFBlock() : record_(std::make_unique<TsgDXFBlockRecord>(*this)) {}

TsgDXFBlock::~TsgDXFBlock() {
  // Entities go before the record, which answers for the block's name and children.
  TsgWithChildren::ClearChildren();
  // Inserts elsewhere outlive the block: they drop their reference.
  std::vector<TsgDXFEntity*> inserts;
  inserts.swap(inserts_);
  for (TsgDXFEntity* insert : inserts) insert->Notify(this, TsgNotifyAction::naDeleted);
}

// An insert lists itself once (it changes its reference only to a different
// block), so adding needs no search.
void TsgDXFBlock::AddInsert(TsgDXFEntity* insert) {
  if (insert) inserts_.push_back(insert);
}

// Inserts mostly go in reverse order of coming (containers free their last
// child first), so the search starts at the end.
void TsgDXFBlock::RemoveInsert(TsgDXFEntity* insert) {
  const auto it = std::find(inserts_.rbegin(), inserts_.rend(), insert);
  if (it != inserts_.rend()) inserts_.erase(std::next(it).base());
}

void TsgDXFBlock::SetConverter(TsgDXFConverter* conv) {
  TsgDXFGroupName::SetConverter(conv);
  record_->SetConverter(conv);
}

void TsgDXFBlock::RegisterHandle(TsgDXFConverter& conv) {
  TsgDXFGroupName::RegisterHandle(conv);
  record_->RegisterHandle(conv);
}

void TsgDXFBlock::UpdateAttributeFlag() {
  // Most blocks, and the large layout blocks, hold no definition: no walk.
  if (attdefs_ == 0) {
    SetFlags(Flags() & ~kHasAttributes);
    return;
  }
  bool any = false, constant = false;
  for (int i = 0; i < Count(); ++i) {
    const TsgDXFEntity* e = Items(i);
    if (e->EntityKind() != ekAttdef) continue;
    any = true;
    if (e->Flags() & kAttdefConstant) constant = true;
  }
  const std::int32_t f = Flags() & ~kHasAttributes;
  SetFlags(any && !constant ? f | kHasAttributes : f);
}

void TsgDXFBlock::AfterLoad(TsgDXFConverter& conv) {
  if (Sealed()) return;
  UpdateAttributeFlag();
  TsgDXFConverter::Complete(*record_, conv);
  // A block finished by a reader stays open until the end of the load, when
  // its entities are completed again with the whole drawing known.
  if (!conv.Loading()) SetStatus(Status() | kSealed);
}

void TsgDXFBlock::Notify(TsgDXFEntity* child, TsgNotifyAction action) {
  TsgDXFGroupName::Notify(child, action);
  if (child->EntityKind() != ekAttdef) return;
  attdefs_ += action == TsgNotifyAction::naAdded ? 1 : -1;
  if (action == TsgNotifyAction::naAdded) {
    const bool constant = (child->Flags() & kAttdefConstant) != 0;
    SetFlags(constant ? Flags() & ~kHasAttributes : Flags() | kHasAttributes);
  } else {
    UpdateAttributeFlag();
  }
}

void TsgDXFBlock::ClearChildren() {
  TsgDXFGroupName::ClearChildren();
  attdefs_ = 0;
  SetStatus(Status() & ~kSealed);
  SetFlags(Flags() & ~kHasAttributes);
}

bool TsgDXFBlock::AcceptsChild(const TsgDXFEntity&) const { return !Sealed() || IsLayoutBlock(); }

// ---- BLOCK_RECORD view

TsgDXFGroup* TsgDXFBlockRecords::Blocks() const {
  TsgDXFConverter* conv = Converter();
  return conv ? conv->Sections(msBlocks) : nullptr;
}

int TsgDXFBlockRecords::Count() const {
  const TsgDXFGroup* blocks = Blocks();
  return blocks ? blocks->Count() : 0;
}

TsgDXFEntity* TsgDXFBlockRecords::Items(int i) const {
  const TsgDXFGroup* blocks = Blocks();
  auto* b = blocks ? dynamic_cast<TsgDXFBlock*>(blocks->Items(i)) : nullptr;
  return b ? &b->BlockRecord() : nullptr;
}

int TsgDXFBlockRecords::AddEntity(std::unique_ptr<TsgDXFEntity> block) {
  TsgDXFGroup* blocks = Blocks();
  if (!blocks || !dynamic_cast<TsgDXFBlock*>(block.get())) return -1;
  return blocks->AddEntity(std::move(block));
}

std::unique_ptr<TsgDXFEntity> TsgDXFBlockRecords::DeleteEntity(int i) {
  TsgDXFGroup* blocks = Blocks();
  return blocks ? blocks->DeleteEntity(i) : nullptr;
}

int TsgDXFBlockRecords::IndexOfName(std::string_view name) const {
  const TsgDXFGroup* blocks = Blocks();
  return blocks ? blocks->IndexOfName(name) : -1;
}

}  // namespace kestrane

// The sort-entities table: finding the block it orders.
#include "model/objects/sort_entities.h"

#include "model/tables/block.h"
#include "model/core/converter.h"

namespace kestrane {

void TsgDXFSortEntsTable::SetBlockRecord(TsgDXFBlockRecord* record) {
  // A null record drops the block but leaves BlockRecordHandle, so a later ResolveLinks may find
  // the block again.
  block_ = record ? &record->Block() : nullptr;
  if (record && record->Handle() != 0) BlockRecordHandle = record->Handle();
}

void TsgDXFSortEntsTable::ResolveLinks(TsgDXFConverter& conv) {
  TsgDXFDictionaryItem::ResolveLinks(conv);
  // A block set directly wins over the handle; a handle that names no record leaves the block
  // null.
  if (!block_ && BlockRecordHandle != 0)
    if (TsgDXFBlockRecord* record = conv.FindBlockRecord(BlockRecordHandle))
      block_ = &record->Block();
}

void TsgDXFSortEntsTable::ClearReferences() {
  block_ = nullptr;
  TsgDXFDictionaryItem::ClearReferences();
}

}  // namespace kestrane

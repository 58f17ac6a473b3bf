// The sort-entities table (SORTENTSTABLE): the draw order of one block's entities
// as pairs of entity handle and sort handle.
#pragma once

#include <algorithm>
#include <vector>

#include "model/objects/dictionary.h"

namespace kestrane {

class TsgDXFBlock;
class TsgDXFBlockRecord;

class TsgDXFSortEntsTable : public TsgDXFDictionaryItem {
 public:
  // The block whose entities are ordered: its record's handle as the file gives
  // it (DXF 330 of the owner, DWG owner handle), or the record itself.
  THandle BlockRecordHandle = 0;
  void SetBlockRecord(TsgDXFBlockRecord* record);
  // The ordered block: the record's when one was set or the handle names one.
  TsgDXFBlock* Block() const { return block_; }
  // Finds the block from BlockRecordHandle when none is set yet.
  void ResolveLinks(TsgDXFConverter& conv) override;
  void ClearReferences() override;

  // Pair i: the entity with handle EntityHandles[i] is drawn as if its handle
  // were SortHandles[i] (DXF 331 and 5).
  std::vector<THandle> SortHandles;
  std::vector<THandle> EntityHandles;
  void AddPair(THandle entity, THandle sort) {
    EntityHandles.push_back(entity);
    SortHandles.push_back(sort);
  }
  size_t PairCount() const { return std::min(SortHandles.size(), EntityHandles.size()); }

 private:
  TsgDXFBlock* block_ = nullptr;
};

}  // namespace kestrane

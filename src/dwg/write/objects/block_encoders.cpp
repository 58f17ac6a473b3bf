// Block records of DWG 2000 files, each with its BLOCK entity, the entities of
// the block and its ENDBLK entity.
#include "dwg/write/objects/dwg_objects.h"
#include "model/core/converter.h"
#include "model/tables/block.h"

namespace kestrane {

// The model and paper spaces first (their entities follow the tables), then
// every other block with its entities.
void TsgDWGObjects::WriteBlocks() {
  std::vector<THandle> entries;
  for (const TBlockEntry& entry : blocks_) {
    const THandle record = HandleOf(entry.Block->BlockRecord());
    // The record goes first because it asks for the entity range, whose handles WriteEntities then
    // uses.
    WriteBlockRecord(entry);
    WriteBlockEntity(entry, record);
    if (entry.Space == 0 && entities_) entities_->WriteEntities(*this, *entry.Block, record, 0);
    WriteEndBlock(entry, record);
    // Ordinary blocks are listed as entries of the control object; the two spaces are passed to it
    // separately, as hard-owned handles.
    if (entry.Space == 0) entries.push_back(record);
  }
  const TsgDWGHandleArray spaces = {{hcHardOwner, modelRecord_}, {hcHardOwner, paperRecord_}};
  WriteControl(dotBlockControl, ControlHandle(dotBlockControl), entries, spaces);
}

void TsgDWGObjects::WriteBlockRecord(const TBlockEntry& entry) {
  const TsgDXFBlock& block = *entry.Block;
  const std::int32_t flags = block.Flags();
  const bool space = entry.Space != 0;
  const bool xref = (flags & (TsgDXFBlock::kXref | TsgDXFBlock::kXrefOverlay)) != 0;
  const std::pair<THandle, THandle> range =
      entities_ ? entities_->EntityRange(*this, block) : std::pair<THandle, THandle>{0, 0};
  // The inserts that refer to the block, when entities are written.
  std::vector<THandle> inserts;
  // Null inserts, and inserts whose owner is not a block, are left out. The list is built once
  // because it feeds both the count bytes and the references below.
  if (entities_)
    for (const TsgDXFEntity* insert : block.Inserts())
      if (insert && dynamic_cast<const TsgDXFBlock*>(insert->Owner())) inserts.push_back(HandleOf(*insert));

  TsgDWGBits& b = BeginObject(dotBlockHeader, HandleOf(block.BlockRecord()));
  std::string scratch;
  b.WriteTV(w_->FileText(entry.Name, scratch));
  b.WriteB(space || (flags & 64) != 0);
  b.WriteBS(0);
  b.WriteB((flags & 16) != 0);  // from an external reference
  // The model and paper spaces write false here and in the next three bits, whatever their flags
  // hold.
  b.WriteB(!space && (flags & 1) != 0);  // anonymous
  b.WriteB(!space && (flags & TsgDXFBlock::kHasAttributes) != 0);
  b.WriteB(!space && (flags & TsgDXFBlock::kXref) != 0);
  b.WriteB(!space && (flags & TsgDXFBlock::kXrefOverlay) != 0);
  b.WriteB(false);  // loaded
  b.Write3BD(space ? TFPoint{0, 0, 0} : block.BasePoint);
  b.WriteTV(w_->FileText(block.XrefPath, scratch));
  // The insert count is coded as one nonzero byte per insert, ended by a zero: three inserts give
  // 1, 1, 1, 0. It must match the insert handles in the references.
  for (std::size_t i = 0; i < inserts.size(); ++i) b.WriteRC(1);
  b.WriteRC(0);
  b.WriteTV(w_->FileText(block.Description, scratch));
  b.WriteBL(0);  // no preview

  // These go by position: the control object, no extension dictionary, no external reference
  // block, then the BLOCK entity.
  TsgDWGHandleArray refs = {{hcSoftPointer, ControlHandle(dotBlockControl)},
                            {hcHardOwner, 0},
                            {hcHardPointer, 0},
                            {hcHardOwner, HandleOf(block)}};
  // An external reference has no first and last entity handles. The reader learns this from the
  // two xref bits above, so both must follow the same flags.
  if (!xref) {
    refs.push_back({hcSoftPointer, range.first});
    refs.push_back({hcSoftPointer, range.second});
  }
  // The at() call throws if no ENDBLK handle was assigned to the block beforehand.
  refs.push_back({hcHardOwner, endBlocks_.at(&block)});
  for (const THandle h : inserts) refs.push_back({hcSoftPointer, h});
  refs.push_back({hcHardPointer, entry.Layout});
  w_->EndObject(refs);
}

void TsgDWGObjects::WriteBlockEntity(const TBlockEntry& entry, THandle record) {
  TsgDWGExportContext context;
  // BeginEntity writes the owner only when Space is 0. Previous and Next keep their 0, as BLOCK is
  // not linked into the entity list.
  context.Owner = record;
  context.Space = entry.Space;
  TsgDWGHandleArray refs;
  TsgDWGBits& b = BeginEntity(dotBlock, HandleOf(*entry.Block), entry.Block, context, refs);
  std::string scratch;
  b.WriteTV(w_->FileText(entry.Name, scratch));
  w_->EndObject(refs);
}

void TsgDWGObjects::WriteEndBlock(const TBlockEntry& entry, THandle record) {
  TsgDWGExportContext context;
  context.Owner = record;
  context.Space = entry.Space;
  TsgDWGHandleArray refs;
  // Passing no entity gives ENDBLK default common data and the default layer. The returned stream
  // is ignored because no fields of its own follow.
  BeginEntity(dotEndBlk, endBlocks_.at(entry.Block), nullptr, context, refs);
  w_->EndObject(refs);
}

}  // namespace kestrane

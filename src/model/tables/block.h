// Blocks and their records: the pair that holds a block's entities and its
// entry in the BLOCK_RECORD table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/core/group.h"

namespace kestrane {

class TsgDXFBlockRecord;
class TsgDXFLayout;

class TsgDXFBlock : public TsgDXFGroupName {
 public:
  // Flags (DXF group 70).
  static constexpr std::int32_t kHasAttributes = 2;
  static constexpr std::int32_t kXref = 4;
  static constexpr std::int32_t kXrefOverlay = 8;
  static constexpr std::int32_t kXrefResolved = 32;
  // Status bit 0: completed.
  static constexpr std::uint8_t kSealed = 0x01;

  TsgDXFBlock();
  ~TsgDXFBlock() override;

  TsgDXFBlockRecord& BlockRecord() { return *record_; }
  const TsgDXFBlockRecord& BlockRecord() const { return *record_; }

  TFPoint BasePoint;
  std::string XrefPath;   // DXF group 1
  std::string Description;  // DXF group 4

  TsgDXFLayout* Layout() const { return layout_; }
  void SetLayout(TsgDXFLayout* layout) { layout_ = layout; }
  bool IsLayoutBlock() const { return layout_ != nullptr; }
  bool Sealed() const { return (Status() & kSealed) != 0; }

  void SetConverter(TsgDXFConverter* conv) override;
  void RegisterHandle(TsgDXFConverter& conv) override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void Notify(TsgDXFEntity* child, TsgNotifyAction action) override;
  void ClearChildren() override;
  // Recomputes flag bit 2 from the attribute definitions held.
  void UpdateAttributeFlag();

  // The inserts that refer to this block; each is told (Notify with the block,
  // naDeleted) when the block is freed, so that none keeps a dangling reference.
  const std::vector<TsgDXFEntity*>& Inserts() const { return inserts_; }
  void AddInsert(TsgDXFEntity* insert);
  void RemoveInsert(TsgDXFEntity* insert);

 protected:
  bool AcceptsChild(const TsgDXFEntity& child) const override;

 private:
  std::unique_ptr<TsgDXFBlockRecord> record_;
  TsgDXFLayout* layout_ = nullptr;
  std::vector<TsgDXFEntity*> inserts_;
  int attdefs_ = 0;  // attribute definitions among the children
};

// The record of a block: its own handle; name and children are the block's.
class TsgDXFBlockRecord : public TsgDXFObjectEntity {
 public:
  explicit TsgDXFBlockRecord(TsgDXFBlock& block) : block_(block) {}
  TsgDXFBlock& Block() const { return block_; }
  std::string_view GetName() const override { return block_.GetName(); }
  void SetName(std::string_view name) override { block_.SetName(name); }
  int Count() const override { return block_.Count(); }
  TsgDXFEntity* Items(int i) const override { return block_.Items(i); }
  TsgDXFEntity* Owner() const { return block_.Owner(); }

  // DXF groups 70 (insertion units), 280 (explodable), 281 (scalable).
  std::int32_t Units = 0;
  bool Explodable = true;
  bool Scalable = true;
  // Layout object handle (DXF group 340), kept while loading.
  THandle LayoutHandle = 0;

 private:
  TsgDXFBlock& block_;
};

// The BLOCK_RECORD table: a view of BLOCKS in which item i is the record of block i.
class TsgDXFBlockRecords : public TsgDXFTable {
 public:
  int Count() const override;
  TsgDXFEntity* Items(int i) const override;
  // Takes a block (the owner of the record) and adds it to BLOCKS.
  int AddEntity(std::unique_ptr<TsgDXFEntity> block) override;
  std::unique_ptr<TsgDXFEntity> DeleteEntity(int i) override;
  int IndexOfName(std::string_view name) const override;
  void ClearChildren() override {}

 private:
  TsgDXFGroup* Blocks() const;
};

}  // namespace kestrane

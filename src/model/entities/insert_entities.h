// Block references (INSERT): plain, multiple (arrays), clipped and external, with their attributes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/core/entity_list.h"

namespace kestrane {

class TsgDXFBlock;
class TsgDXFBlockRecord;

// A block reference. Its children are its attributes (TsgDXFAttrib) only, in order.
class TsgDXFInsert : public TsgWithChildren<TsgDXFCustomVertex> {
 public:
  TsgDXFInsert() = default;
  ~TsgDXFInsert() override;

  TsgEntityKind EntityKind() const override { return ekInsert; }

  TFPoint PScale{1, 1, 1};

  // The referenced block. Blocks of BLOCKS list their inserts; a bare private
  // block (the laid-out text of a multiline text) is referenced but not listed.
  TsgDXFBlock* Block() const { return block_; }
  TsgDXFBlockRecord* BlockRecord() const;
  // Takes a block or its record (the record's block is kept).
  virtual void SetBlock(TsgDXFEntity* block);
  // The block's name, or the name still waiting for its block.
  std::string_view BlockName() const;
  // Keeps a name for a block not read yet; ResolveLinks and completion look it up.
  void SetBlockName(std::string_view name);

  // Degrees, stored in single precision.
  double Angle() const { return angle_; }
  // |a| >= 2147483647 is ignored; otherwise reduced to (-360, 360) keeping its
  // sign; the attributes turn with the insert about its point.
  virtual void SetAngle(double angle);

  TFPoint GetExtrusion() const override { return extrusion_; }
  // (0, 0, 0) is stored as (0, 0, 1).
  void SetExtrusion(const TFPoint& e) override;

  // Block to drawing coordinates: base point, scale, rotation, insertion point.
  TFMatrix BlockMatrix() const;
  // The block's box through BlockMatrix, with the attributes.
  void GetBox(TFRect& box) const override;

  // The block tells its inserts when it is freed.
  void Notify(TsgDXFEntity* child, TsgNotifyAction action) override;
  void ResolveLinks(TsgDXFConverter& conv) override;
  // Layer "0" when none; the block is completed on demand.
  void AfterLoad(TsgDXFConverter& conv) override;
  void ClearReferences() override;
  void AssignEntity(const TsgDXFEntity& source) override;

 protected:
  bool AcceptsChild(const TsgDXFEntity& child) const override;
  // The block box in block coordinates, of each copy for arrays.
  virtual void AddBlockBox(TFRect& box, const TFMatrix& m) const;
  // The rotation BlockMatrix turns the block by.
  virtual double BlockAngle() const { return Angle(); }
  // Whether `block` goes into its inserts list; private blocks do not.
  virtual bool ListsIn(const TsgDXFBlock& block) const;
  // Looks the waiting block name up in BLOCKS.
  void ResolveBlockName(TsgDXFConverter& conv);

 private:
  TsgDXFBlock* block_ = nullptr;
  bool listed_ = false;
  std::string pendingBlockName_;
  double angle_ = 0;
  TFPoint extrusion_ = cnstExtrusion;
};

// A rectangular array of a block (INSERT with columns and rows).
class TsgCADMInsert : public TsgDXFInsert {
 public:
  std::uint16_t ColumnCount() const { return columns_; }
  std::uint16_t RowCount() const { return rows_; }
  // Counts outside 1 to 65535 are ignored.
  void SetColumnCount(std::int64_t n);
  void SetRowCount(std::int64_t n);
  double ColSpacing = 0;
  double RowSpacing = 0;

  void AssignEntity(const TsgDXFEntity& source) override;

 protected:
  void AddBlockBox(TFRect& box, const TFMatrix& m) const override;

 private:
  std::uint16_t columns_ = 1;
  std::uint16_t rows_ = 1;
};

// A block reference with a spatial clipping boundary (its block's clip filter).
class TsgCADClipInsert : public TsgDXFInsert {};

// A reference to a block that is an external drawing.
class TsgDXFInsertXRef : public TsgDXFInsert {};

}  // namespace kestrane

// The decoders of the DWG symbol tables: the control objects that make the tables and the records they hold.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "dwg/objects/object_decoder.h"
#include "model/core/group.h"
#include "model/core/standard_section.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

#define KESTRANE_DWG_MODEL(T) \
  using Model = T;            \
  Model& M() const { return static_cast<Model&>(*item_); }

// --- control objects

// A table control: its table replaces the database's table of its kind (the
// records of the old one are kept aside, so nothing that points at them
// dangles); the entries with reference code 2 are its children, decoded in
// order in every version.
class TdwgCustomControl : public TdwgObject {
 public:
  KESTRANE_DWG_MODEL(TsgDXFTable)
  using TdwgObject::TdwgObject;
  void Resolve() override;
  TsgDXFEntity* Place(bool spacesOnly) override;

 protected:
  void ReadData() override;
  // The table's name among the tables ("LAYER").
  virtual std::string_view TableName() const = 0;
  // The handles after the data.
  virtual void ReadHandles(std::uint32_t count);
  // Handles the control keeps after its entries.
  virtual void ReadControlHandles() {}
  // The entry handles; by default `count` handles, those of code 2 kept.
  virtual void ReadEntryHandles(std::uint32_t count);
  // Rules of the kind once every entry is placed.
  virtual void AfterEntries() {}
  void AddChild(THandle h);

  std::int32_t count_ = 0;
  TsgDXFTable* installed_ = nullptr;
};

class TdwgBlockControl : public TdwgCustomControl {
 public:
  KESTRANE_DWG_MODEL(TsgDXFBlockRecords)
  using TdwgCustomControl::TdwgCustomControl;
  void Resolve() override;

 protected:
  std::string_view TableName() const override { return "BLOCK_RECORD"; }
  void ReadControlHandles() override;
  THandle model_ = 0, paper_ = 0;
};

class TdwgLayerControl : public TdwgCustomControl {
 public:
  using TdwgCustomControl::TdwgCustomControl;

 protected:
  std::string_view TableName() const override { return "LAYER"; }
  void AfterEntries() override;
};

class TdwgStyleControl : public TdwgCustomControl {
 public:
  using TdwgCustomControl::TdwgCustomControl;

 protected:
  std::string_view TableName() const override { return "STYLE"; }
  void AfterEntries() override;
};

class TdwgLTControl : public TdwgCustomControl {
 public:
  using TdwgCustomControl::TdwgCustomControl;
  void Resolve() override;

 protected:
  std::string_view TableName() const override { return "LTYPE"; }
  void ReadControlHandles() override;
  void AfterEntries() override;
  THandle byBlock_ = 0, byLayer_ = 0;
};

class TdwgDimStyleControl : public TdwgCustomControl {
 public:
  using TdwgCustomControl::TdwgCustomControl;

 protected:
  std::string_view TableName() const override { return "DIMSTYLE"; }
  void ReadHandles(std::uint32_t count) override;
};

class TdwgVPortControl : public TdwgCustomControl {
 public:
  using TdwgCustomControl::TdwgCustomControl;

 protected:
  std::string_view TableName() const override { return "VPORT"; }
};

class TdwgAppIDControl : public TdwgCustomControl {
 public:
  using TdwgCustomControl::TdwgCustomControl;

 protected:
  std::string_view TableName() const override { return "APPID"; }
  void AfterEntries() override;
};

// --- table entries

// A table entry: common entry data, then the kind's fields; its owner is its
// control's table, else the database's table of its kind.
class TdwgTableItem : public TdwgObject {
 public:
  using TdwgObject::TdwgObject;
  TsgDXFEntity* GetOwner() override;

 protected:
  // The database's table an entry goes to when its owner is not found.
  virtual TsgModelSection FallbackSection() const = 0;
  virtual TsgDXFEntity* FallbackOwner();
  // Owner, reactors and the external-reference handle after the fields.
  void ReadEntryHandles();
};

class TdwgBlockRecord : public TdwgTableItem {
 public:
  KESTRANE_DWG_MODEL(TsgDXFBlock)
  TdwgBlockRecord(TdwgDataBase& db, const TdwgFrame& frame, std::unique_ptr<TsgDXFEntity> item);
  void Resolve() override;
  TsgDXFEntity* Place(bool spacesOnly) override;
  TsgDXFEntity* EntryOf(TsgDXFEntity* item) const override;

 protected:
  void ReadData() override;
  TsgModelSection FallbackSection() const override { return msBlockRecords; }
  // The block the record fills: its own, or the prepared model or paper space block.
  TsgDXFBlock& Target() const { return *target_; }

 private:
  TsgDXFBlock* target_ = nullptr;
  THandle blockEntity_ = 0;
};

class TdwgLayer : public TdwgTableItem {
 public:
  KESTRANE_DWG_MODEL(TsgDXFLayer)
  using TdwgTableItem::TdwgTableItem;
  void Resolve() override;

 protected:
  void ReadData() override;
  TsgModelSection FallbackSection() const override { return msLayers; }

 private:
  THandle lineType_ = 0;
};

class TdwgStyle : public TdwgTableItem {
 public:
  KESTRANE_DWG_MODEL(TsgDXFStyle)
  using TdwgTableItem::TdwgTableItem;

 protected:
  void ReadData() override;
  TsgModelSection FallbackSection() const override { return msTextStyles; }
  bool WantsExtendedData() const override { return true; }
  void ApplyExtendedData(const TsgCADExtendedData& x) override;
};

class TdwgLType : public TdwgTableItem {
 public:
  KESTRANE_DWG_MODEL(TsgDXFLineType)
  using TdwgTableItem::TdwgTableItem;
  void Resolve() override;

 protected:
  void ReadData() override;
  TsgModelSection FallbackSection() const override { return msLineTypes; }

 private:
  std::vector<THandle> styles_;
};

class TdwgVPort : public TdwgTableItem {
 public:
  KESTRANE_DWG_MODEL(TsgDXFVport)
  using TdwgTableItem::TdwgTableItem;
  void Resolve() override;

 protected:
  void ReadData() override;
  TsgModelSection FallbackSection() const override { return msViewPorts; }
};

class TdwgAppID : public TdwgTableItem {
 public:
  KESTRANE_DWG_MODEL(TsgDXFPenTableItem)
  using TdwgTableItem::TdwgTableItem;

 protected:
  void ReadData() override;
  TsgModelSection FallbackSection() const override { return msTables; }
  TsgDXFEntity* FallbackOwner() override;
};

class TdwgDimStyle : public TdwgTableItem {
 public:
  KESTRANE_DWG_MODEL(TsgDXFDimensionStyle)
  using TdwgTableItem::TdwgTableItem;
  void Resolve() override;

 protected:
  void ReadData() override;
  TsgModelSection FallbackSection() const override { return msDimStyles; }

 private:
  void ReadFields2000();
  void ReadFields13();
  THandle textStyle_ = 0;
  std::array<THandle, 4> arrows_{};        // DIMLDRBLK, DIMBLK, DIMBLK1, DIMBLK2 (2000 on)
  std::array<std::string, 3> arrowNames_;  // DIMBLK, DIMBLK1, DIMBLK2 (R13 and R14)
};

#undef KESTRANE_DWG_MODEL

// A paper-space block name: "*PAPER_SPACE" (or "$PAPER_SPACE") alone or
// followed by more, letter case ignored.
bool IsPaperSpaceBlockName(std::string_view name);

}  // namespace kestrane

// The reader objects of DWG files before R13: one per record read, each
// creating and filling the model item of its record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dwg/legacy/legacy_file.h"
#include "model/core/entity.h"

namespace kestrane {

class Tdwg11Reader;
class TsgDXFBlock;
class TsgDXFLayer;
class TsgDXFLineType;

// Record type codes with a meaning to the reader itself.
enum : std::uint16_t {
  kLegacyBlock = 12, kLegacyEndBlk = 13, kLegacySeqEnd = 17, kLegacyVertex = 20,
  kLegacyBlockRecord = 256, kLegacyLineTypeRecord = 257, kLegacyLayerRecord = 258,
  kLegacyVPortRecord = 259
};

// Base of all reader objects: the record's type code and flags byte, and the
// model item until its container takes it.
class Tdwg12Object {
 public:
  virtual ~Tdwg12Object() = default;

  std::uint16_t TypeCode = 0;
  std::uint8_t RecordFlags = 0;

  // A record of a type without a reader class, skipped by its length.
  virtual bool IsDummy() const { return false; }
  TsgDXFEntity* Item() const { return item_.get(); }
  std::unique_ptr<TsgDXFEntity> TakeItem() { return std::move(item_); }

 protected:
  std::unique_ptr<TsgDXFEntity> item_;
};

class Tdwg12Dummy : public Tdwg12Object {
 public:
  bool IsDummy() const override { return true; }
};

// Base of entity records. After type, flags and length come the common
// header (layer, option word, extra byte, extended data, colour, linetype,
// elevation, thickness, handle, layout) and the fields of the type.
class Tdwg12Entity : public Tdwg12Object {
 public:
  // Reads from just after the record's length field.
  void Read(Tdwg11Reader& r, Tdwg12Cursor& c);

  std::uint16_t Option() const { return option_; }
  std::uint8_t Extra() const { return extra_; }
  bool PushedElevation() const { return pushedElevation_; }
  // The layout index of a paper-space entity (extra byte bit 4), else -1.
  int LayoutIndex() const { return layoutIndex_; }

  // The type code that ends the children following the record; 0: none.
  virtual std::uint16_t ChildrenEnd() const { return 0; }
  // The model item the children are handed to.
  virtual TsgDXFEntity* ChildOwner() { return Item(); }

 protected:
  // The model item, made once the header is known.
  virtual std::unique_ptr<TsgDXFEntity> NewItem() = 0;
  // Whether the header's elevation field is present when flags bit 4 is set.
  virtual bool HeaderElevation(const Tdwg11Reader&) const { return true; }
  virtual void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) = 0;
  // The common header's values go onto the item.
  virtual void ApplyHeader(Tdwg11Reader& r);

  std::uint16_t option_ = 0;
  std::uint8_t extra_ = 0;
  bool pushedElevation_ = false;
  int layoutIndex_ = -1;
  std::int16_t layerIndex_ = -1, lineTypeIndex_ = -1;
  int color_ = -1;
  double thickness_ = 0;
  bool hasThickness_ = false;
  THandle handle_ = 0;
  std::string_view xdata_;  // the extended data bytes, for viewports
};

class Tdwg12Line : public Tdwg12Entity {
 public:
  // The "3DLINE" of R10 files always stores two 3D points.
  explicit Tdwg12Line(bool always3D = false) : always3D_(always3D) {}
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  bool HeaderElevation(const Tdwg11Reader& r) const override;
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
 private:
  bool always3D_;
};

class Tdwg12Point : public Tdwg12Entity {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  bool HeaderElevation(const Tdwg11Reader& r) const override;
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

class Tdwg12Circle : public Tdwg12Entity {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

class Tdwg12Arc : public Tdwg12Entity {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

class Tdwg12Solid : public Tdwg12Entity {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

class Tdwg12Trace : public Tdwg12Solid {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
};

class Tdwg12Face : public Tdwg12Entity {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  bool HeaderElevation(const Tdwg11Reader&) const override { return false; }
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

class Tdwg12Text : public Tdwg12Entity {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

class Tdwg12Attdef : public Tdwg12Entity {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

class Tdwg12Attrib : public Tdwg12Attdef {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
};

class Tdwg12Vertex : public Tdwg12Entity {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

class Tdwg12Viewport : public Tdwg12Entity {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
 private:
  void ReadExtendedData(Tdwg11Reader& r, std::size_t recordStart);
  void ReadExtendedItems(Tdwg11Reader& r, Tdwg12Cursor& x);
};

// A record followed by children up to an end record.
class Tdwg12Group : public Tdwg12Entity {};

class Tdwg12PLine : public Tdwg12Group {
 public:
  std::uint16_t ChildrenEnd() const override { return kLegacySeqEnd; }
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

// Inserts and dimensions: a block by its index in the block table, and
// attributes up to a SEQEND when flags bit 0x80 is set.
class Tdwg12CustomInsert : public Tdwg12Group {
 public:
  std::uint16_t ChildrenEnd() const override { return (RecordFlags & 0x80) ? kLegacySeqEnd : 0; }
 protected:
  void ReadBlockIndex(Tdwg11Reader& r, Tdwg12Cursor& c);
};

class Tdwg12Insert : public Tdwg12CustomInsert {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

class Tdwg12Dim : public Tdwg12CustomInsert {
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override;
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

// The BLOCK record of the blocks region: fills the block made with its block
// record; the block's entities follow up to ENDBLK.
class Tdwg12Block : public Tdwg12Group {
 public:
  explicit Tdwg12Block(TsgDXFBlock& block) : block_(block) {}
  std::uint16_t ChildrenEnd() const override { return kLegacyEndBlk; }
  TsgDXFEntity* ChildOwner() override;
 protected:
  std::unique_ptr<TsgDXFEntity> NewItem() override { return nullptr; }
  void ApplyHeader(Tdwg11Reader&) override {}
  void ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) override;
 private:
  TsgDXFBlock& block_;
};

// The reader object for an entity type code (0 to 255): the type table.
std::unique_ptr<Tdwg12Object> NewLegacyEntityObject(std::uint8_t typeCode);

}  // namespace kestrane

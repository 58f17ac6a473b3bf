// The decoders of DWG objects: the frame of one object, its own handle, extended data, the data common to objects and entities, and the resolution of its handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dwg/bit_reader.h"
#include "dwg/object_streams.h"
#include "model/core/entity.h"

namespace kestrane {

class TdwgDataBase;
class TsgCADExtendedData;
class TsgDXFLineType;

// Where the data of one object lies, as the frame of the object gives it.
struct TdwgFrame {
  THandle Handle = 0;         // the handle the object map gives
  size_t Index = 0;           // its position in the object map
  int Kind = 0;               // object kind, after the classes
  TdwgBitPos DataStart = 0;   // the bit after the object size
  TdwgBitPos End = 0;         // data start + 8 × size
  TdwgBitPos Main = 0;        // the main data, after the type (and the sizes that follow it)
  TdwgBitPos Str = 0;         // string stream (2007 on)
  TdwgBitPos StrEnd = 0;
  TdwgBitPos Hdl = 0;         // handle stream (2007 on)
  std::uint64_t DataBits = 0; // 2000 and 2004: bits of the data before the handles
};

// What decoding one object left: its placed model item (none when it was not
// decoded or its owner refused it) and the next entity of its chain.
struct TdwgDecoded {
  TsgDXFEntity* Item = nullptr;
  THandle NextEntity = 0;
  bool Decoded = false;
};

// Roles a handle is resolved for: the object found must be of a kind the
// role accepts, else it counts as missing.
enum class TdwgRole : std::uint8_t {
  Any, Layer, LineType, TextStyle, BlockRecord, DimStyle, MLineStyle, ColorBook, AppId
};

// One object being decoded: a short-lived object on the stack of the lookup
// that asked for it. It reads the common data, lets its kind read the rest,
// resolves owner, children and properties, and hands its model item over.
class TdwgObject {
 public:
  TdwgObject(TdwgDataBase& db, const TdwgFrame& frame, std::unique_ptr<TsgDXFEntity> item);
  virtual ~TdwgObject();
  TdwgObject(const TdwgObject&) = delete;
  TdwgObject& operator=(const TdwgObject&) = delete;

  // Own handle, extended data and the data of the kind; a failure is recorded
  // as the object's failure and the object keeps what it read before it.
  void Read();
  // Owner, children and properties, after reading.
  virtual void Resolve();
  // Places the item in its owner and gives up the decoder's hold on it; the
  // result is the placed item or none (then the item is freed). With
  // `spacesOnly` an entity is placed only in the model or paper space block.
  virtual TsgDXFEntity* Place(bool spacesOnly = false);
  // What the object map keeps for an item of this decoder (a block record
  // keeps the record of its block).
  virtual TsgDXFEntity* EntryOf(TsgDXFEntity* item) const { return item; }

  virtual bool IsEntity() const { return false; }
  virtual TsgDXFEntity* GetOwner();
  virtual int AddToOwner(TsgDXFEntity& owner);

  THandle Handle() const { return frame_.Handle; }
  int Kind() const { return frame_.Kind; }
  THandle NextEntity() const { return nextEntity_; }
  THandle OwnerHandle() const { return ownerHandle_; }
  TsgDXFEntity* Item() const { return item_.get(); }

 protected:
  // The data of the kind (non-entities); entities read their common data here.
  virtual void ReadData() = 0;
  virtual bool WantsExtendedData() const { return false; }
  virtual void ApplyExtendedData(const TsgCADExtendedData&) {}
  // The common data of non-entities.
  void ReadObjectCommon();
  // The common data of table entries: that of objects, the name and the flags.
  void ReadTableEntryCommon();
  // Reactors and the extended dictionary before the kind's handles.
  void ReadReactorHandles(std::int32_t count, bool xdicPresent);

  // Child handles: first and last before 2004, the counted list from 2004.
  void ReadChildHandles(std::int32_t count);
  void ResolveChildren();

  // The model item a handle stands for, decoded when needed.
  TsgDXFEntity* Lookup(THandle h, TdwgRole role = TdwgRole::Any);
  // A count read from the object, refused when the rest of the object cannot
  // hold `bitsEach` bits for each element.
  std::uint32_t CheckedCount(std::int64_t n, std::uint64_t bitsEach, const char* what) const;

  TsgCADFileVersion Version() const { return S.Version(); }
  bool R2000() const { return Version() >= acR2000; }
  bool R2004() const { return Version() >= acR2004; }
  bool R2007() const { return Version() >= acR2007; }
  bool R2010() const { return Version() >= acR2010; }
  bool R2013() const { return Version() >= acR2013; }
  TsgDXFConverter& Conv() const;

  TdwgDataBase& Db;
  TdwgFrame frame_;
  TdwgBitReader R;
  TdwgStreams S;
  std::unique_ptr<TsgDXFEntity> item_;
  THandle ownerHandle_ = 0;
  THandle firstChild_ = 0, lastChild_ = 0;
  std::vector<THandle> children_;
  THandle nextEntity_ = 0;
  std::int32_t reactorCount_ = 0;
  THandle firstReactor_ = 0;
  bool xdicPresent_ = false;
  bool hasChildren_ = false;
  std::string entryName_;       // table entries
  std::int32_t entryFlags_ = 0;
  bool trueColorFromXData_ = false;
  TsgColorCAD xdataColor_;

 private:
  void ReadExtendedData();
  void ParseExtendedData(TdwgBitPos p, TdwgBitPos end, THandle app, TsgCADExtendedData& out) const;
  void ResolveChildChain();
  void ResolveChildList();
};

// The entities: common entity data and handles, then the kind's fields.
class TdwgEntity : public TdwgObject {
 public:
  using TdwgObject::TdwgObject;
  bool IsEntity() const override { return true; }
  TsgDXFEntity* GetOwner() override;
  void Resolve() override;

 protected:
  void ReadData() final;
  // The fields of the kind, after the common data.
  virtual void ReadEntityData() {}
  // The kind's handles, after the common ones.
  virtual void ReadEntityHandles() {}
  // The kind's links (styles, blocks), after the common properties.
  virtual void ResolveEntity() {}
  // An extended-data true colour (group 1071) wins over the colour index.
  void TakeXDataTrueColor(const TsgCADExtendedData& x);

  std::uint8_t mode_ = 0;        // 0 owner by handle, 1 paper space, 2 model space
  std::uint8_t ltFlags_ = 0;     // 0 by layer, 1 by block, 2 continuous, 3 handle
  std::uint8_t plotFlags_ = 0, materialFlags_ = 0;
  bool byLayerLt_ = true;        // R13 and R14
  bool noLinks_ = false;
  bool visible_ = true;
  std::uint32_t colorFlags_ = 0;
  TsgColorCAD color_ = ColorFromIndex(clByLayer);
  double ltScale_ = 1.0;
  double lineWeight_ = fLineWeightByLayer;
  THandle layer_ = 0, lineType_ = 0, colorBook_ = 0;
};

// Kinds known to the table without a decoder.
class TdwgNoDecoder;
// Entity kinds whose decoder is still to come: counted and reported as not read yet.
class TdwgNotReadYet;

}  // namespace kestrane

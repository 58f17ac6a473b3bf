// The item class tree's roots: TsgDXFEntity and the property layers every
// handle-carrying item, pen item and curve builds on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/core/entity_kind.h"
#include "model/core/item_pool.h"
#include "model/core/types.h"

namespace kestrane {

class TsgDXFConverter;
class TsgDXFLayer;
class TsgDXFLineType;
class TsgDXFGroup;
class TsgCADExtendedData;
class TsgLTypePattern;

// What happened to a child of a container (Notify).
enum class TsgNotifyAction : std::uint8_t { naAdded = 0, naExtracted = 1, naDeleted = 2 };

// Root of every model item. On its own it holds only its owner and answers
// neutral values; the property layers below add storage.
class TsgDXFEntity {
 public:
  TsgDXFEntity() = default;
  virtual ~TsgDXFEntity();
  TsgDXFEntity(const TsgDXFEntity&) = delete;
  TsgDXFEntity& operator=(const TsgDXFEntity&) = delete;
  // Items of every class come from the item pools; the destructor is virtual,
  // so a delete through any base gives back the size of the whole item.
  static void* operator new(std::size_t size) { return AllocateItem(size); }
  static void operator delete(void* p, std::size_t size) noexcept { FreeItem(p, size); }

  // Identity.
  virtual TsgEntityKind EntityKind() const { return ekNone; }
  // The DXF type name the item is read from and counted as.
  virtual std::string_view DxfTypeName() const { return EntityKindDxfName(EntityKind()); }
  virtual bool NeedsHandle() const { return false; }
  virtual THandle Handle() const { return 0; }
  virtual void SetHandle(THandle) {}
  virtual std::string_view GetName() const { return {}; }
  virtual void SetName(std::string_view) {}

  // Geometry.
  virtual void GetBox(TFRect& box) const { box = TFRect{}; }
  virtual TFPoint GetExtrusion() const { return cnstExtrusion; }
  virtual void SetExtrusion(const TFPoint&) {}

  // Pen properties.
  virtual TsgColorCAD GetColorCAD() const { return ColorFromIndex(clByLayer); }
  virtual void SetColorCAD(const TsgColorCAD&) {}
  virtual double LineWeight() const { return fLineWeightByLayer; }
  virtual void SetLineWeight(double) {}
  // Transparency as DXF group 440 holds it (0x01000000 by block, 0x02000000 |
  // alpha a value of its own); kTransparencyByLayer when the entity has none.
  static constexpr std::int32_t kTransparencyByLayer = -1;
  virtual std::int32_t Transparency() const { return kTransparencyByLayer; }
  virtual void SetTransparency(std::int32_t) {}
  virtual double LineTypeScale() const { return 1.0; }
  virtual void SetLineTypeScale(double) {}
  virtual TsgDXFLayer* Layer() const { return nullptr; }
  virtual void SetLayer(TsgDXFLayer*) {}
  virtual TsgDXFLineType* LineType() const { return nullptr; }
  virtual void SetLineType(TsgDXFLineType*) {}
  // The linetype pattern in use: the entity's own unless it is BYLAYER, else the layer's.
  const TsgLTypePattern* Lines() const;

  virtual std::uint8_t Status() const { return 0; }
  virtual void SetStatus(std::uint8_t) {}
  virtual std::int32_t Flags() const { return 0; }
  virtual void SetFlags(std::int32_t) {}
  virtual void SetVisible(bool) {}
  virtual bool Visible() const { return true; }
  virtual void SetLayerOn(bool) {}

  // Tree.
  TsgDXFEntity* Owner() const { return owner_; }
  void SetOwner(TsgDXFEntity* owner) { owner_ = owner; }
  virtual int Count() const { return 0; }
  virtual TsgDXFEntity* Items(int) const { return nullptr; }
  // Takes the child; returns its index, or -1 when refused (the child is then freed).
  virtual int AddEntity(std::unique_ptr<TsgDXFEntity> child);
  // Removes the child at i and hands it back.
  virtual std::unique_ptr<TsgDXFEntity> DeleteEntity(int i);
  virtual void InsertEntity(int i, std::unique_ptr<TsgDXFEntity> child);
  virtual void ExchangeEntities(int, int) {}
  virtual void ClearChildren() {}
  int IndexOfEntity(const TsgDXFEntity* child) const;
  // Last child of that name, without regard to case, or -1.
  virtual int IndexOfName(std::string_view name) const;
  TsgDXFEntity* FindEntityByName(std::string_view name) const;
  // A container's reaction to a child being added, extracted or deleted.
  virtual void Notify(TsgDXFEntity*, TsgNotifyAction) {}
  // A child's name changed (named containers keep an index).
  virtual void ChildRenamed(TsgDXFEntity*, std::string_view /*oldName*/) {}

  // The replacement group writers use for kinds a target lacks; none by default.
  virtual TsgDXFGroup* ChildGroup() { return nullptr; }
  // Whether the kind has a replacement group; BuildChildGroup makes it anew and
  // answers whether it has members. FreeChildGroup drops it.
  virtual bool CanBuildChildGroup() const { return false; }
  virtual bool BuildChildGroup(TsgDXFConverter&) { return false; }
  virtual void FreeChildGroup() {}

  // Extended entity data, when the item has any.
  virtual TsgCADExtendedData* ExtendedData() const { return nullptr; }
  virtual TsgCADExtendedData& EnsureExtendedData();

  // Database.
  virtual TsgDXFConverter* Converter() const { return owner_ ? owner_->Converter() : nullptr; }
  virtual void SetConverter(TsgDXFConverter*) {}
  virtual void RegisterHandle(TsgDXFConverter&) {}
  virtual void AfterLoad(TsgDXFConverter&) {}
  virtual void ResolveLinks(TsgDXFConverter& conv) { SetConverter(&conv); }
  virtual void ClearReferences() {}
  // Copies the properties of an item of a compatible class.
  virtual void AssignEntity(const TsgDXFEntity& source);

 protected:
  // Tells the owner that the name changed from oldName.
  void NotifyRenamed(std::string_view oldName);

 private:
  TsgDXFEntity* owner_ = nullptr;
};

// Every item that carries a handle: database link, handle, layer, status and flags.
class TsgDXFObjectEntity : public TsgDXFEntity {
 public:
  // Flags bit 7 is the model's own "invisible" bit (DXF group 60 = 1).
  static constexpr std::int32_t kInvisibleFlag = 0x80;

  TsgDXFObjectEntity();
  ~TsgDXFObjectEntity() override;

  bool NeedsHandle() const override { return true; }
  THandle Handle() const override { return handle_; }
  void SetHandle(THandle h) override { handle_ = h; }
  TsgDXFLayer* Layer() const override { return layer_; }
  void SetLayer(TsgDXFLayer* layer) override { layer_ = layer; }
  std::uint8_t Status() const override { return status_; }
  void SetStatus(std::uint8_t s) override { status_ = s; }
  std::int32_t Flags() const override { return flags_; }
  void SetFlags(std::int32_t f) override { flags_ = f; }
  std::int32_t Transparency() const override { return transparency_; }
  void SetTransparency(std::int32_t t) override { transparency_ = t; }
  void SetVisible(bool on) override;
  bool Visible() const override { return (flags_ & kInvisibleFlag) == 0; }

  TsgDXFConverter* Converter() const override;
  void SetConverter(TsgDXFConverter* conv) override;
  void RegisterHandle(TsgDXFConverter& conv) override;
  void ClearReferences() override;

  TsgDXFGroup* ChildGroup() override { return childGroup_.get(); }
  // Creates the replacement group on first use.
  TsgDXFGroup& EnsureChildGroup();
  void FreeChildGroup() override;

  TsgCADExtendedData* ExtendedData() const override { return extData_.get(); }
  TsgCADExtendedData& EnsureExtendedData() override;
  void AssignEntity(const TsgDXFEntity& source) override;

 private:
  TsgDXFConverter* converter_ = nullptr;
  THandle handle_ = 0;
  TsgDXFLayer* layer_ = nullptr;
  std::unique_ptr<TsgDXFGroup> childGroup_;
  std::unique_ptr<TsgCADExtendedData> extData_;
  std::int32_t flags_ = 0;
  std::uint8_t status_ = 0;

  friend class TsgDXFConverter;
  bool onPendingList_ = false;

 protected:
  // The line weight of the entity layers (TsgDXFObjectEntityLineType), in the
  // stored form of LineWeightToStored; kept here, where it fills what would be
  // padding, so that no entity grows for it.
  std::int16_t lineWeight_ = -1;

 private:
  std::int32_t transparency_ = kTransparencyByLayer;
};

// Adds a colour (default BYLAYER).
class TsgDXFObjectEntityColor : public TsgDXFObjectEntity {
 public:
  TsgColorCAD GetColorCAD() const override { return color_; }
  void SetColorCAD(const TsgColorCAD& c) override { color_ = c; }
  const TsgColorCAD& Color() const { return color_; }
  void AssignEntity(const TsgDXFEntity& source) override;

 private:
  TsgColorCAD color_;
};

// Adds the linetype scale (default 1).
class TsgDXFPenEntity : public TsgDXFObjectEntityColor {
 public:
  double LineTypeScale() const override { return ltScale_; }
  void SetLineTypeScale(double s) override { ltScale_ = s; }

 private:
  double ltScale_ = 1.0;
};

// Adds the linetype reference (BYLAYER after completion when none was given)
// and the line weight (default BYLAYER; 0 is the thinnest weight, not "none").
class TsgDXFObjectEntityLineType : public TsgDXFPenEntity {
 public:
  TsgDXFLineType* LineType() const override { return lineType_; }
  void SetLineType(TsgDXFLineType* lt) override { lineType_ = lt; }
  double LineWeight() const override { return LineWeightFromStored(lineWeight_); }
  void SetLineWeight(double w) override { lineWeight_ = LineWeightToStored(w); }
  void AfterLoad(TsgDXFConverter& conv) override;
  void ClearReferences() override;

 private:
  TsgDXFLineType* lineType_ = nullptr;
};

// Point-based entities: the first defining point.
class TsgDXFCustomVertex : public TsgDXFObjectEntityLineType {
 public:
  TFPoint Point;
  void GetBox(TFRect& box) const override;
};

// Curve entities: optional extrusion and thickness.
class TsgDXFPenLine : public TsgDXFCustomVertex {
 public:
  TFPoint GetExtrusion() const override { return extrusion_; }
  // A vector equal to (0, 0, 1) within 1e-9 in each coordinate removes it.
  void SetExtrusion(const TFPoint& e) override;
  bool HasExtrusion() const { return !(extrusion_.X == 0 && extrusion_.Y == 0 && extrusion_.Z == 1); }
  double Thickness = 0;
  void AssignEntity(const TsgDXFEntity& source) override;

 private:
  // Exactly (0, 0, 1) when none: SetExtrusion never keeps that vector itself.
  TFPoint extrusion_ = cnstExtrusion;
};

// Case-insensitive (ASCII letters) comparison of item names. Names are bytes in
// the drawing's code page, so only the ASCII letters fold; other bytes compare as they are.
bool SameName(std::string_view a, std::string_view b);
std::string UpperName(std::string_view name);

}  // namespace kestrane

// Containers of the item tree: plain groups, named groups and tables with a
// case-insensitive name index.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "model/core/entity_list.h"

namespace kestrane {

// An ordered list of child items with change notification.
class TsgDXFGroup : public TsgWithChildren<TsgDXFObjectEntity> {
 public:
  // Groups created for drawing or replacement carry no handle of their own.
  bool NeedsHandle() const override { return needsHandle_; }
  void SetNeedsHandle(bool on) { needsHandle_ = on; }
  void GetBox(TFRect& box) const override;

 private:
  bool needsHandle_ = false;
};

// A group with a name; the children's owner.
class TsgDXFGroupName : public TsgDXFGroup {
 public:
  TsgDXFGroupName() { SetNeedsHandle(true); }
  std::string_view GetName() const override { return name_; }
  void SetName(std::string_view name) override;

 private:
  std::string name_;
};

// A symbol table: a named group with a sorted case-insensitive name index that
// accepts duplicates.
class TsgDXFTable : public TsgDXFGroupName {
 public:
  int IndexOfName(std::string_view name) const override;
  TsgDXFEntity* FindByName(std::string_view name) const;
  void Notify(TsgDXFEntity* child, TsgNotifyAction action) override;
  void ChildRenamed(TsgDXFEntity* child, std::string_view oldName) override;

  // Status bit 2: shared records (LTYPE, LAYER, STYLE, DIMSTYLE).
  static constexpr std::uint8_t kSharedRecords = 0x04;

  // A standard table accepts only records of its own class; a file that puts a
  // LAYER record in the LTYPE table must not make the database hand out a
  // layer as a linetype.
  using TRecordCheck = bool (*)(const TsgDXFEntity&);
  void SetRecordCheck(TRecordCheck check) { recordCheck_ = check; }

 protected:
  bool AcceptsChild(const TsgDXFEntity& child) const override {
    return !recordCheck_ || recordCheck_(child);
  }

 private:
  TRecordCheck recordCheck_ = nullptr;
  void Unindex(TsgDXFEntity* child, std::string_view name);
  std::multimap<std::string, TsgDXFEntity*> index_;  // upper-cased name -> child
};

}  // namespace kestrane

// Behaviour of the item base classes: containers' defaults, handles, pens.
#include "model/core/entity.h"

#include <cmath>

#include "model/core/converter.h"
#include "model/core/extended_data.h"
#include "model/core/group.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {
// Only a to z change, by 32; any other byte passes through, so names that differ in the case of an
// accented letter stay different.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Names met again are nearly always spelled alike: compare exactly first.
  if (a == b) return true;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

std::string UpperName(std::string_view name) {
  std::string s(name);
  for (char& c : s) c = UpperAscii(c);
  return s;
}

// ---- TsgDXFEntity

TsgDXFEntity::~TsgDXFEntity() = default;

// An item with no line type, or one named BYLAYER in any case, takes its layer's; without a layer
// it keeps what it has. The pointer leads into the line type record, so it must not outlive that
// record.
const TsgLTypePattern* TsgDXFEntity::Lines() const {
  const TsgDXFLineType* lt = LineType();
  if ((!lt || SameName(lt->GetName(), "BYLAYER")) && Layer()) lt = Layer()->LineType();
  return lt ? &lt->Lines() : nullptr;
}

// An item that holds no children refuses with -1, and the child passed in is freed on return
// because the parameter owns it.
int TsgDXFEntity::AddEntity(std::unique_ptr<TsgDXFEntity>) { return -1; }
std::unique_ptr<TsgDXFEntity> TsgDXFEntity::DeleteEntity(int) { return nullptr; }
void TsgDXFEntity::InsertEntity(int, std::unique_ptr<TsgDXFEntity>) {}

int TsgDXFEntity::IndexOfEntity(const TsgDXFEntity* child) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i) == child) return i;
  return -1;
}

// The search runs from the end, so the last of several equal names wins: among "A", "B", "a",
// looking for "A" gives 2.
int TsgDXFEntity::IndexOfName(std::string_view name) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (SameName(Items(i)->GetName(), name)) return i;
  return -1;
}

TsgDXFEntity* TsgDXFEntity::FindEntityByName(std::string_view name) const {
  const int i = IndexOfName(name);
  return i >= 0 ? Items(i) : nullptr;
}

TsgCADExtendedData& TsgDXFEntity::EnsureExtendedData() {
  // Items without storage of their own keep none; a shared scratch object would
  // mix data of different items, so this is a programming error.
  throw std::logic_error("item kind keeps no extended data");
}

void TsgDXFEntity::AssignEntity(const TsgDXFEntity& source) {
  SetLineWeight(source.LineWeight());
  SetLineTypeScale(source.LineTypeScale());
  SetTransparency(source.Transparency());
}

void TsgDXFEntity::NotifyRenamed(std::string_view oldName) {
  if (owner_) owner_->ChildRenamed(this, oldName);
}

// ---- TsgDXFObjectEntity

TsgDXFObjectEntity::TsgDXFObjectEntity() = default;

// The converter's pending list holds plain pointers, so the item has to leave it before its memory
// goes.
TsgDXFObjectEntity::~TsgDXFObjectEntity() {
  if (onPendingList_ && converter_) converter_->RemovePending(*this);
}

void TsgDXFObjectEntity::SetVisible(bool on) {
  flags_ = on ? (flags_ & ~kInvisibleFlag) : (flags_ | kInvisibleFlag);
}

TsgDXFConverter* TsgDXFObjectEntity::Converter() const {
  return converter_ ? converter_ : TsgDXFEntity::Converter();
}

void TsgDXFObjectEntity::SetConverter(TsgDXFConverter* conv) {
  if (conv == converter_) {
    // Setting the same converter again still queues an item that has no handle and is not yet on
    // the list.
    if (conv && handle_ == 0 && !onPendingList_ && conv->DeferredHandles() && NeedsHandle())
      conv->AddPending(*this);
    return;
  }
  // The old list can only be reached through the old pointer, so this comes before the switch.
  if (onPendingList_ && converter_) converter_->RemovePending(*this);
  converter_ = conv;
  if (conv && handle_ == 0 && conv->DeferredHandles() && NeedsHandle()) conv->AddPending(*this);
}

// During a deferring load no number is given out: a known handle only raises the maximum (0x35
// over 0x20 makes it 0x35), and an item lacking one waits, so a new number cannot clash with a
// handle read later. Otherwise ReserveHandle numbers the item at once.
void TsgDXFObjectEntity::RegisterHandle(TsgDXFConverter& conv) {
  if (conv.Loading() && conv.DeferredHandles()) {
    if (handle_ != 0) {
      if (handle_ > conv.MaxHandle()) conv.SetMaxHandle(handle_);
    } else if (NeedsHandle()) {
      SetConverter(&conv);
      // SetConverter may have queued the item already; the test prevents a second entry.
      if (!onPendingList_) conv.AddPending(*this);
    }
    return;
  }
  THandle h = handle_;
  if (NeedsHandle() || h != 0) {
    if (conv.ReserveHandle(h)) handle_ = h;
  }
}

void TsgDXFObjectEntity::ClearReferences() {
  childGroup_.reset();
  layer_ = nullptr;
  // Must precede clearing converter_, since the destructor could no longer find the list
  // afterwards.
  if (onPendingList_ && converter_) converter_->RemovePending(*this);
  converter_ = nullptr;
}

// Created on first use and owned here; the reference is dead after FreeChildGroup or
// ClearReferences.
TsgDXFGroup& TsgDXFObjectEntity::EnsureChildGroup() {
  if (!childGroup_) {
    childGroup_ = std::make_unique<TsgDXFGroup>();
    childGroup_->SetOwner(this);
  }
  return *childGroup_;
}

void TsgDXFObjectEntity::FreeChildGroup() { childGroup_.reset(); }

TsgCADExtendedData& TsgDXFObjectEntity::EnsureExtendedData() {
  if (!extData_) extData_ = std::make_unique<TsgCADExtendedData>();
  return *extData_;
}

void TsgDXFObjectEntity::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFEntity::AssignEntity(source);
  SetLayer(source.Layer());
  SetColorCAD(source.GetColorCAD());
  SetLineType(source.LineType());
  // Takes over the invisible bit alone; the item's other flags stay as they were.
  flags_ = (flags_ & ~kInvisibleFlag) | (source.Visible() ? 0 : kInvisibleFlag);
}

// ---- pen layers

void TsgDXFObjectEntityColor::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFObjectEntity::AssignEntity(source);
}

// An item still without a line type gets BYLAYER, which Lines() then resolves through the layer.
void TsgDXFObjectEntityLineType::AfterLoad(TsgDXFConverter& conv) {
  if (!lineType_) lineType_ = conv.ObtainLineType("BYLAYER");
}

void TsgDXFObjectEntityLineType::ClearReferences() {
  lineType_ = nullptr;
  TsgDXFPenEntity::ClearReferences();
}

void TsgDXFCustomVertex::GetBox(TFRect& box) const {
  box = TFRect{};
  box.Add(Point);
}

void TsgDXFPenLine::SetExtrusion(const TFPoint& e) {
  if (std::fabs(e.X) <= 1e-9 && std::fabs(e.Y) <= 1e-9 && std::fabs(e.Z - 1) <= 1e-9)
    extrusion_ = cnstExtrusion;
  else
    extrusion_ = e;
}

void TsgDXFPenLine::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFCustomVertex::AssignEntity(source);
  SetExtrusion(source.GetExtrusion());
  // Other kinds of source leave the thickness unchanged.
  if (auto* pl = dynamic_cast<const TsgDXFPenLine*>(&source)) Thickness = pl->Thickness;
}

}  // namespace kestrane

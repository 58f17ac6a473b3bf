// The drawing database: creation, standard containers, handles, load cycle.
#include "model/core/converter.h"

#include <algorithm>

#include "model/tables/block.h"
#include "model/objects/dictionary.h"
#include "model/objects/mline_style.h"
#include "model/entities/raster_entities.h"
#include "model/core/section.h"
#include "model/tables/table_records.h"
#include "model/objects/table_style.h"

namespace kestrane {

namespace {
// File-driven nesting cannot complete blocks deeper than this.
constexpr size_t kMaxBlockNesting = 256;

// Keeps the drawing database as a tree of sections, tables, dictionaries and blocks, with an array
// of shortcuts to the standard containers beside it. SectionChildChanged sets the shortcuts as
// children come and go, so code that adds a container reads its shortcut afterwards. Linking and
// completing loaded items are separate passes over the same containers. SetLoading opens and
// closes a load, and closing it adds missing standard items and numbers those still waiting for a
// handle.
template <class T>
std::unique_ptr<TsgDXFEntity> Make() { return std::make_unique<T>(); }

// Accepts T and classes derived from it.
template <class T>
bool IsA(const TsgDXFEntity& e) { return dynamic_cast<const T*>(&e) != nullptr; }

// The record class each standard table holds.
TsgDXFTable::TRecordCheck RecordCheck(TsgModelSection s) {
  // Null means that the section has no record class to enforce, so ObtainTableItem takes whatever
  // it finds under the name.
  switch (s) {
    case msLineTypes: return &IsA<TsgDXFLineType>;
    case msLayers: return &IsA<TsgDXFLayer>;
    case msTextStyles: return &IsA<TsgDXFStyle>;
    case msDimStyles: return &IsA<TsgDXFDimensionStyle>;
    case msViewPorts: return &IsA<TsgDXFVport>;
    default: return nullptr;
  }
}
}  // namespace

// The flag holds until NumberPending clears it. While it is set, starting a load also resets the
// handles already given.
TsgDXFConverter::TsgDXFConverter(bool deferHandles) : deferHandles_(deferHandles) { Build(); }

// A new database: the sections, the standard dictionaries and two layouts.
void TsgDXFConverter::Build() {
  root_ = std::make_unique<TsgDXFSection>();
  root_->SetName("SECTIONS");
  root_->SetConverter(this);
  // The sections come first because the dictionaries below go into sections_[msObjects], which is
  // filled while OBJECTS is added. Without it they would end up as orphans outside the tree.
  for (auto [name, factory] : {std::pair{"TABLES", &Make<TsgDXFSectionTables>},
                               std::pair{"OBJECTS", &Make<TsgDXFSectionObjects>},
                               std::pair{"BLOCKS", &Make<TsgDXFSectionBlocks>}})
    FindOrCreateChild(root_.get(), factory, name);
  for (const char* name : {"MLINESTYLES", "LAYOUTS", "IMAGEDEFS"})
    FindOrCreateChild(sections_[msObjects], &Make<TsgDXFDictionary>, name);
  // The order matters: index 0 is taken as the model layout throughout, and LayoutBlockName gives
  // index 1 the first paper space.
  for (const char* name : {"Model", "Layout1"}) {
    auto layout = std::make_unique<TsgDXFLayout>();
    layout->SetName(name);
    AddLayout(std::move(layout));
  }
}

TsgDXFConverter::~TsgDXFConverter() {
  state_ = stDestroying;
  // The list holds raw pointers to items owned elsewhere. With the flags cleared, RemovePending
  // returns at once if an item calls it while being destroyed.
  for (TsgDXFObjectEntity* e : pending_)
    if (e) e->onPendingList_ = false;
  pending_.clear();
  root_.reset();
  orphans_.clear();
}

// ---- containers

TsgDXFGroup* TsgDXFConverter::Sections(TsgModelSection section) const {
  // Entities have no container of their own here; the block of the first layout stands in for it.
  if (section == msEntities) return ModelSpaceBlock();
  // Values past the array give null instead of an out-of-range read.
  return section < kModelSectionCount ? sections_[section] : nullptr;
}

TsgDXFTable* TsgDXFConverter::Table(TsgModelSection section) const {
  return dynamic_cast<TsgDXFTable*>(Sections(section));
}

// The caller still has to name the item, give it a converter and find it an owner. Block records
// and blocks both yield a block, because the record is part of the block.
std::unique_ptr<TsgDXFEntity> TsgDXFConverter::NewSectionItem(TsgModelSection section) const {
  switch (section) {
    case msLineTypes: return std::make_unique<TsgDXFLineType>();
    case msLayers: return std::make_unique<TsgDXFLayer>();
    case msTextStyles: return std::make_unique<TsgDXFStyle>();
    case msDimStyles: return std::make_unique<TsgDXFDimensionStyle>();
    case msBlockRecords:
    case msBlocks: return std::make_unique<TsgDXFBlock>();
    case msViewPorts: return std::make_unique<TsgDXFVport>();
    case msLayouts: return std::make_unique<TsgDXFLayout>();
    case msObjects: return std::make_unique<TsgDXFDictionary>();
    case msMLineStyles: return std::make_unique<TsgMLineStyle>();
    case msImageDefs: return std::make_unique<TsgDXFImageDef>();
    case msTableStyles: return std::make_unique<TsgDXFAcadTableStyle>();
    default: return nullptr;
  }
}

std::unique_ptr<TsgDXFEntity> TsgDXFConverter::NewSectionContainer(TsgModelSection section) const {
  switch (section) {
    case msTables: return std::make_unique<TsgDXFSectionTables>();
    case msBlocks: return std::make_unique<TsgDXFSectionBlocks>();
    case msObjects: return std::make_unique<TsgDXFSectionObjects>();
    case msBlockRecords: return std::make_unique<TsgDXFBlockRecords>();
    case msMLineStyles:
    case msImageDefs:
    case msLayouts:
    case msTableStyles: return std::make_unique<TsgDXFDictionary>();
    default: return std::make_unique<TsgDXFTable>();
  }
}

// Returns the child of that name whatever its class, so callers cast the result with a check. With
// no container, the new item goes to `orphan` if given, else to the database's own list, and the
// returned pointer refers to it there.
TsgDXFEntity* TsgDXFConverter::FindOrCreateChild(
    TsgDXFEntity* container, const std::function<std::unique_ptr<TsgDXFEntity>()>& factory,
    std::string_view name, std::unique_ptr<TsgDXFEntity>* orphan) {
  if (container) {
    if (TsgDXFEntity* found = container->FindEntityByName(name)) return found;
  }
  std::unique_ptr<TsgDXFEntity> item = factory();
  if (!item) return nullptr;
  // Converter and name are set before the item is added, because SectionChildChanged recognises a
  // container by its name.
  item->SetConverter(this);
  item->SetName(name);
  if (!container) {
    TsgDXFEntity* raw = item.get();
    if (orphan) *orphan = std::move(item);
    else KeepOrphan(std::move(item));
    return raw;
  }
  TsgDXFEntity* raw = item.get();
  // A refused item gives null, not a pointer to something the container did not take.
  return container->AddEntity(std::move(item)) >= 0 ? raw : nullptr;
}

TsgDXFTable* TsgDXFConverter::AddTable(std::string_view name) {
  TsgModelSection section = msTables;
  for (int s = msLineTypes; s <= msViewPorts; ++s)
    if (SameName(ModelSectionName(static_cast<TsgModelSection>(s)), name))
      section = static_cast<TsgModelSection>(s);
  auto* table = dynamic_cast<TsgDXFTable*>(FindOrCreateChild(
      sections_[msTables], [&] { return NewSectionContainer(section); }, name));
  // An existing table is registered again too, not only a new one.
  if (table) RegisterItem(*table);
  return table;
}

TsgDXFGroup* TsgDXFConverter::AddStandardTable(TsgModelSection section) {
  if (section == msTables || section == msBlocks || section == msObjects) {
    TsgDXFEntity* s = FindOrCreateChild(
        root_.get(), [&] { return NewSectionContainer(section); }, ModelSectionName(section));
    if (s) RegisterItem(*s);
    // Reading the shortcut instead of casting the child gives null when a child of that name is
    // not a group.
    return sections_[section];
  }
  if (section >= msMLineStyles && section <= msTableStyles) {
    TsgDXFEntity* d = FindOrCreateChild(
        sections_[msObjects], [&] { return NewSectionContainer(section); },
        ModelSectionName(section));
    if (d) RegisterItem(*d);
    return sections_[section];
  }
  if (section == msEntities) return ModelSpaceBlock();
  AddTable(ModelSectionName(section));
  return sections_[section];
}

void TsgDXFConverter::AttachSections() {
  for (TsgModelSection s : {msTables, msBlocks, msObjects})
    if (!sections_[s]) AddStandardTable(s);
  // Block records live inside TABLES, so that section has to be attached first.
  if (!sections_[msBlockRecords]) AddStandardTable(msBlockRecords);
}

void TsgDXFConverter::CreateStandardTables() {
  for (TsgModelSection s :
       {msLineTypes, msLayers, msTextStyles, msDimStyles, msBlockRecords, msViewPorts})
    AddStandardTable(s);
  AttachSections();
}

TsgDXFEntity* TsgDXFConverter::ObtainTableItem(std::string_view name, TsgModelSection section) {
  TsgDXFGroup* container = Sections(section);
  if (!container) container = AddStandardTable(section);
  if (!container) return nullptr;
  // A record of another class under the wanted name is passed over, because callers such as
  // ObtainLayer cast the result without a check.
  const TsgDXFTable::TRecordCheck check = RecordCheck(section);
  if (TsgDXFEntity* found = container->FindEntityByName(name); found && (!check || check(*found)))
    return found;
  std::unique_ptr<TsgDXFEntity> item = NewSectionItem(section);
  if (!item) return nullptr;
  item->SetConverter(this);
  item->SetName(name);
  TsgDXFEntity* raw = item.get();
  // A table that refuses it (or holds a record of another class under that
  // name) still gets a usable record: it is kept by the database.
  if (container->AddEntity(std::move(item)) < 0) {
    // Only sections with a record class get a spare record; for the others a refusal is reported
    // as null.
    if (!check) return nullptr;
    // The first item was moved into the refused call, so a second one has to be made.
    std::unique_ptr<TsgDXFEntity> spare = NewSectionItem(section);
    spare->SetConverter(this);
    spare->SetName(name);
    raw = KeepOrphan(std::move(spare));
  }
  RegisterItem(*raw);
  // The caller asked for a record, so it gets the one inside the new block and not the block
  // itself.
  if (section == msBlockRecords) return &static_cast<TsgDXFBlock*>(raw)->BlockRecord();
  return raw;
}

TsgDXFLayer* TsgDXFConverter::ObtainLayer(std::string_view name) {
  return static_cast<TsgDXFLayer*>(ObtainTableItem(name, msLayers));
}

TsgDXFStyle* TsgDXFConverter::ObtainTextStyle(std::string_view name) {
  // An empty name means the standard style. Others are looked up and created in upper case, so
  // "arial" yields a style named "ARIAL".
  const std::string upper = name.empty() ? std::string("STANDARD") : UpperName(name);
  return static_cast<TsgDXFStyle*>(ObtainTableItem(upper, msTextStyles));
}

TsgDXFDimensionStyle* TsgDXFConverter::ObtainDimStyle(std::string_view name) {
  return static_cast<TsgDXFDimensionStyle*>(ObtainTableItem(name, msDimStyles));
}

TsgDXFLineType* TsgDXFConverter::ObtainLineType(std::string_view name) {
  return static_cast<TsgDXFLineType*>(ObtainTableItem(name, msLineTypes));
}

TsgDXFVport* TsgDXFConverter::ActiveVPort() {
  // The result is cached, and SectionChildChanged drops it when the viewport table goes.
  if (!activeVPort_) activeVPort_ = static_cast<TsgDXFVport*>(ObtainTableItem("*ACTIVE", msViewPorts));
  return activeVPort_;
}

TsgDXFLineType* TsgDXFConverter::FindLineType(std::string_view name) const {
  TsgDXFGroup* t = sections_[msLineTypes];
  return t ? dynamic_cast<TsgDXFLineType*>(t->FindEntityByName(name)) : nullptr;
}

TsgDXFBlock* TsgDXFConverter::FindBlock(std::string_view name) const {
  TsgDXFGroup* b = sections_[msBlocks];
  return b ? dynamic_cast<TsgDXFBlock*>(b->FindEntityByName(name)) : nullptr;
}

TsgDXFBlockRecord* TsgDXFConverter::FindBlockRecord(THandle handle) const {
  TsgDXFGroup* b = sections_[msBlocks];
  // Handle 0 marks an item without a number, so searching for it would match the first unnumbered
  // block.
  if (!b || handle == 0) return nullptr;
  // Handles have no index here, so the cost of a lookup grows with the number of blocks.
  for (int i = 0; i < b->Count(); ++i)
    if (auto* block = dynamic_cast<TsgDXFBlock*>(b->Items(i)))
      if (block->BlockRecord().Handle() == handle) return &block->BlockRecord();
  return nullptr;
}

TsgDXFEntity* TsgDXFConverter::KeepOrphan(std::unique_ptr<TsgDXFEntity> item) {
  // Growth of the vector moves the owning pointers and not the items, so the returned pointer
  // stays valid until Clear or destruction.
  orphans_.push_back(std::move(item));
  return orphans_.back().get();
}

void TsgDXFConverter::SectionChildChanged(TsgDXFEntity& container, TsgDXFEntity& child,
                                          TsgNotifyAction action) {
  const bool added = action == TsgNotifyAction::naAdded;
  const std::string_view name = child.GetName();
  // An added child replaces the current shortcut, or sets it to null if it is not a group. A
  // leaving child clears the shortcut only if it is the one pointed at, so removing a second
  // container of the same name does no harm to the first.
  auto set = [&](TsgModelSection s) {
    auto* group = dynamic_cast<TsgDXFGroup*>(&child);
    if (added) sections_[s] = group;
    else if (sections_[s] == group) sections_[s] = nullptr;
  };
  // Parents are compared by address, so a container with a standard name elsewhere in the tree
  // changes no shortcut.
  if (&container == root_.get()) {
    for (TsgModelSection s : {msTables, msBlocks, msObjects})
      if (SameName(name, ModelSectionName(s))) set(s);
  } else if (&container == sections_[msTables]) {
    for (TsgModelSection s :
         {msBlockRecords, msLineTypes, msLayers, msTextStyles, msDimStyles, msViewPorts})
      if (SameName(name, ModelSectionName(s))) {
        set(s);
        // The table receives the same check that ObtainTableItem applies to the records it finds.
        if (auto* table = dynamic_cast<TsgDXFTable*>(&child); added && table && RecordCheck(s))
          table->SetRecordCheck(RecordCheck(s));
        // The range test depends on the order of the section constants: a new one placed between
        // these two would get the flag as well.
        if (added && s >= msLineTypes && s <= msDimStyles)
          child.SetStatus(child.Status() | TsgDXFTable::kSharedRecords);
      }
  } else if (&container == sections_[msObjects]) {
    struct Alias { const char* a; const char* b; TsgModelSection s; };
    static constexpr Alias kAliases[] = {{"LAYOUTS", "ACAD_LAYOUT", msLayouts},
                                         {"IMAGEDEFS", "ACAD_IMAGE_DICT", msImageDefs},
                                         {"MLINESTYLES", "ACAD_MLINESTYLE", msMLineStyles},
                                         {"TABLESTYLES", "ACAD_TABLESTYLE", msTableStyles}};
    // Each dictionary is known by two names, so adding "ACAD_LAYOUT" sets the same shortcut as
    // adding "LAYOUTS".
    for (const Alias& al : kAliases)
      if (SameName(name, al.a) || SameName(name, al.b)) set(al.s);
    if (SameName(name, "FIELDLIST") || SameName(name, "ACAD_FIELDLIST"))
      fieldList_ = added ? &child : (fieldList_ == &child ? nullptr : fieldList_);
    if (SameName(name, "SORTENTS"))
      sortEnts_ = added ? &child : (sortEnts_ == &child ? nullptr : sortEnts_);
  }
  // The cached viewport belonged to the table that has gone, so keeping it would leave a dangling
  // pointer.
  if (!added && sections_[msViewPorts] == nullptr) activeVPort_ = nullptr;
}

// ---- completion and handles

void TsgDXFConverter::Complete(TsgDXFEntity& item, TsgDXFConverter& conv) {
  // The converter is passed in because the item may not have one yet. AfterLoad comes last, once
  // handle registration has run and the converter is set.
  item.RegisterHandle(conv);
  item.SetConverter(&conv);
  item.AfterLoad(conv);
}

void TsgDXFConverter::RegisterItem(TsgDXFEntity& item) {
  Complete(item, *this);
  // Counts calls, so an item registered twice adds two.
  ++registered_;
}

bool TsgDXFConverter::ReserveHandle(THandle& handle) {
  // Zero asks for a new handle, which is written back, and the result is true. A given handle is
  // kept and only raises the counter: with the highest at 0x20, passing 0x35 moves it to 0x35, and
  // the next zero becomes 0x36.
  if (handle == 0) {
    handle = ++maxHandle_;
    return true;
  }
  if (handle > maxHandle_) maxHandle_ = handle;
  return false;
}

void TsgDXFConverter::AddPending(TsgDXFObjectEntity& item) {
  // The flag on the item keeps it from entering the list twice without a search.
  if (item.onPendingList_) return;
  item.onPendingList_ = true;
  pending_.push_back(&item);
}

void TsgDXFConverter::RemovePending(TsgDXFObjectEntity& item) {
  if (!item.onPendingList_) return;
  item.onPendingList_ = false;
  // Searching from the back finds a recently added item in few steps.
  auto it = std::find(pending_.rbegin(), pending_.rend(), &item);
  // The slot is emptied, not erased, so the other items keep their order; loops over the list skip
  // nulls.
  if (it != pending_.rend()) *it = nullptr;
}

void TsgDXFConverter::NumberPending() {
  std::vector<TsgDXFObjectEntity*> list;
  // Swapping the list out first means that a change to pending_ during numbering cannot disturb
  // the loop.
  list.swap(pending_);
  deferHandles_ = false;
  for (TsgDXFObjectEntity* e : list) {
    if (!e) continue;
    e->onPendingList_ = false;
    // Items that already have a handle keep it. The rest are numbered in list order above the
    // highest one seen: after 0x4F comes 0x50.
    if (e->Handle() == 0) e->SetHandle(++maxHandle_);
  }
}

// ---- layouts

TsgDXFDictionary* TsgDXFConverter::LayoutsDictionary() const {
  return dynamic_cast<TsgDXFDictionary*>(sections_[msLayouts]);
}

int TsgDXFConverter::LayoutCount() const {
  const TsgDXFDictionary* d = LayoutsDictionary();
  return d ? d->Count() : 0;
}

TsgDXFLayout* TsgDXFConverter::Layouts(int i) const {
  const TsgDXFDictionary* d = LayoutsDictionary();
  // Gives null both without a dictionary and for an entry that is not a layout, so callers have to
  // test the result.
  return d ? dynamic_cast<TsgDXFLayout*>(d->Items(i)) : nullptr;
}

TsgDXFBlock* TsgDXFConverter::ModelSpaceBlock() const {
  TsgDXFLayout* model = Layouts(0);
  return model ? model->Block() : nullptr;
}

void TsgDXFConverter::AddLayout(std::unique_ptr<TsgDXFLayout> layout) {
  TsgDXFDictionary* d = LayoutsDictionary();
  // The dictionary can be missing, for instance after it was removed from OBJECTS, and is then
  // made again.
  if (!d) d = dynamic_cast<TsgDXFDictionary*>(AddStandardTable(msLayouts));
  layout->SetConverter(this);
  if (d) d->AddEntity(std::move(layout));
  else KeepOrphan(std::move(layout));
}

std::string TsgDXFConverter::LayoutBlockName(int layoutIndex) {
  if (layoutIndex == 0) return "*MODEL_SPACE";
  if (layoutIndex == 1) return "*PAPER_SPACE";
  // Numbering starts at the third layout: index 2 gives "*PAPER_SPACE0" and index 3
  // "*PAPER_SPACE1".
  return "*PAPER_SPACE" + std::to_string(layoutIndex - 2);
}

TsgDXFBlock* TsgDXFConverter::LayoutBlock(TsgDXFLayout& layout) {
  if (layout.BlockIfAny()) return layout.BlockIfAny();
  const TsgDXFDictionary* d = LayoutsDictionary();
  const int index = d ? d->IndexOfEntity(&layout) : -1;
  // A layout outside the dictionary has no index to build a name from, so its own name is used:
  // "A" gives "*[A]".
  const std::string name =
      index >= 0 ? LayoutBlockName(index) : "*[" + std::string(layout.GetName()) + "]";
  // A block that already has the expected name is taken over, so the layout gets the content
  // stored there.
  TsgDXFBlock* block = FindBlock(name);
  if (!block) {
    if (!sections_[msBlocks]) AddStandardTable(msBlocks);
    auto fresh = std::make_unique<TsgDXFBlock>();
    fresh->SetName(name);
    block = fresh.get();
    fresh->SetLayout(&layout);  // layout blocks accept children even when sealed
    if (sections_[msBlocks]->AddEntity(std::move(fresh)) < 0) return nullptr;
    block->RegisterHandle(*this);
    block->SetConverter(this);
  }
  // Stored only once the block is in place, so a refused block leaves the layout without one.
  layout.SetBlock(block);
  return block;
}

// ---- load cycle

void TsgDXFConverter::ResetHandlesForLoad(TsgDXFEntity& item) {
  item.SetHandle(0);
  // The block record is not among the block's children, so the recursion below would miss it.
  if (auto* block = dynamic_cast<TsgDXFBlock*>(&item)) block->BlockRecord().SetHandle(0);
  for (int i = 0; i < item.Count(); ++i) ResetHandlesForLoad(*item.Items(i));
}

void TsgDXFConverter::SetLoading(bool on) {
  if (on) {
    // Runs only on entry to a load. Repeating it while loading would wipe handles already read
    // from the file.
    if (deferHandles_ && state_ != stLoading) {
      for (int i = 0; i < root_->Count(); ++i) ResetHandlesForLoad(*root_->Items(i));
      maxHandle_ = 0;
    }
    state_ = stLoading;
  } else {
    state_ = stIdle;
    EnsureStandardItems();
  }
}

void TsgDXFConverter::EnsureStandardItems() {
  if (!sections_[msLineTypes]) AddStandardTable(msLineTypes);
  for (const char* name : {"BYLAYER", "BYBLOCK", "CONTINUOUS"}) ObtainLineType(name);
  ObtainTextStyle(HeadVarStruct.TextStyle);
  TsgDXFDimensionStyle* ds = ObtainDimStyle(HeadVarStruct.DimStyle);
  // The header's text style is only a fallback; a dimension style that has its own keeps it.
  if (ds && !ds->TextStyle()) ds->SetTextStyle(ObtainTextStyle(HeadVarStruct.DIMTXSTY));
  ObtainTextStyle("STANDARD");
  ObtainDimStyle("STANDARD");
  for (TsgModelSection s : {msTables, msBlocks, msLineTypes, msLayers, msTextStyles, msDimStyles,
                            msBlockRecords, msViewPorts}) {
    TsgDXFGroup* g = sections_[s] ? sections_[s] : AddStandardTable(s);
    // Complete is used instead of RegisterItem, so these containers do not raise the registered
    // count here.
    if (g) Complete(*g, *this);
  }
  if (TsgDXFGroup* layers = sections_[msLayers]) {
    // Looked up at the first layer that lacks a line type and then shared by the rest.
    TsgDXFLineType* continuous = nullptr;
    for (int i = 0; i < layers->Count(); ++i) {
      TsgDXFEntity* layer = layers->Items(i);
      if (layer->LineType()) continue;
      if (!continuous) continuous = ObtainLineType("CONTINUOUS");
      layer->SetLineType(continuous);
    }
  }
  if (TsgDXFDictionary* d = LayoutsDictionary(); d && d->Count() >= 2 && Layouts(1)) {
    auto empty = [](TsgDXFLayout* l) {
      return l && (!l->BlockIfAny() || l->BlockIfAny()->Count() == 0);
    };
    // Goes backwards because a deletion shifts later entries down. With four layouts and both 2
    // and 3 empty, 3 goes first and 2 is still at its index.
    for (int i = d->Count() - 1; i >= 1; --i) {
      TsgDXFLayout* l = Layouts(i);
      if (i >= 2 && empty(l)) {
        // The link to the block is cut before the layout is deleted.
        l->SetBlock(nullptr);
        d->DeleteEntity(i);
      }
    }
    // Layout 1 is judged after the higher ones and goes only if it is empty as well. Layout 0
    // stays even when empty.
    if (d->Count() >= 2 && empty(Layouts(1))) {
      Layouts(1)->SetBlock(nullptr);
      d->DeleteEntity(1);
    }
  }
  // Comes last so that items created above are numbered too.
  if (deferHandles_) NumberPending();
}

void TsgDXFConverter::LinkTree(TsgDXFEntity& item) {
  // Children are linked before their parent, so a parent's ResolveLinks finds them done.
  for (int i = 0; i < item.Count(); ++i) LinkTree(*item.Items(i));
  item.ResolveLinks(*this);
}

void TsgDXFConverter::LinkLoadedItems() {
  root_->ResolveLinks(*this);
  // Text styles and line types precede the layers and dimension styles that refer to them.
  for (TsgModelSection s : {msTextStyles, msLineTypes, msLayers, msDimStyles, msBlockRecords}) {
    TsgDXFGroup* table = sections_[s];
    if (!table) continue;
    // The records themselves are skipped for block records, where only the table is linked; blocks
    // follow at the end.
    if (s != msBlockRecords) {
      for (int i = 0; i < table->Count(); ++i) LinkTree(*table->Items(i));
    }
    table->ResolveLinks(*this);
    if (s == msLineTypes || s == msLayers) {
      auto& kids = static_cast<TsgDXFTable*>(table)->Children();
      // Puts line types and layers in handle order whatever their order in the file, so 0x10 comes
      // before 0x2A. Equal handles keep their relative order.
      std::stable_sort(kids.begin(), kids.end(),
                       [](const auto& a, const auto& b) { return a->Handle() < b->Handle(); });
    }
  }
  if (TsgDXFGroup* objects = sections_[msObjects]) {
    // The count is read again on each pass, so objects appended while links are resolved are
    // visited too.
    for (int i = 0; i < objects->Count(); ++i) LinkTree(*objects->Items(i));
    objects->ResolveLinks(*this);
  }
  if (TsgDXFGroup* blocks = sections_[msBlocks]) LinkTree(*blocks);
}

void TsgDXFConverter::CompleteTree(TsgDXFEntity& item) {
  // Children are registered before the item that holds them.
  for (int i = 0; i < item.Count(); ++i) CompleteTree(*item.Items(i));
  RegisterItem(item);
}

void TsgDXFConverter::CompleteBlock(TsgDXFBlock& block) {
  if (block.Sealed()) return;
  // completing_ is the stack of blocks in progress. If A leads to B and B back to A, the second
  // call finds A on the stack, warns and returns instead of recursing without end.
  if (std::find(completing_.begin(), completing_.end(), &block) != completing_.end()) {
    Warnings.push_back("block \"" + std::string(block.GetName()) +
                       "\" refers to itself; the reference is skipped");
    return;
  }
  // Limits the recursion depth: with 256 blocks in progress, the next one is reported and left
  // uncompleted.
  if (completing_.size() >= kMaxBlockNesting) {
    Warnings.push_back("blocks nest deeper than " + std::to_string(kMaxBlockNesting) +
                       " levels; block \"" + std::string(block.GetName()) + "\" is not completed");
    return;
  }
  completing_.push_back(&block);
  // Takes the block off the stack on exceptions as well; a leftover entry would look like a
  // self-reference later.
  struct Pop {
    std::vector<TsgDXFBlock*>& v;
    ~Pop() { v.pop_back(); }
  } pop{completing_};
  for (int i = 0; i < block.Count(); ++i) CompleteTree(*block.Items(i));
  RegisterItem(block);
}

void TsgDXFConverter::CompleteLoadedItems() {
  state_ = stIdle;
  for (TsgModelSection s : {msTextStyles, msLineTypes, msLayers, msDimStyles})
    if (TsgDXFGroup* table = sections_[s])
      for (int i = 0; i < table->Count(); ++i) RegisterItem(*table->Items(i));
  // The layouts dictionary is held back here, because its layouts are registered last, after their
  // blocks.
  TsgDXFDictionary* layouts = LayoutsDictionary();
  if (TsgDXFGroup* objects = sections_[msObjects])
    for (int i = 0; i < objects->Count(); ++i)
      if (objects->Items(i) != layouts) CompleteTree(*objects->Items(i));
  if (TsgDXFGroup* blocks = sections_[msBlocks])
    for (int i = 0; i < blocks->Count(); ++i)
      if (auto* b = dynamic_cast<TsgDXFBlock*>(blocks->Items(i)); b && !b->IsLayoutBlock())
        CompleteBlock(*b);
  for (int i = 0; i < LayoutCount(); ++i)
    if (TsgDXFLayout* l = Layouts(i))
      if (TsgDXFBlock* b = l->Block()) {
        // CompleteBlock returns at once for a sealed block, so the mark is removed first.
        b->SetStatus(b->Status() & ~TsgDXFBlock::kSealed);
        CompleteBlock(*b);
      }
  for (int i = 0; i < LayoutCount(); ++i)
    if (TsgDXFLayout* l = Layouts(i)) RegisterItem(*l);
}

void TsgDXFConverter::Clear() {
  const TState old = state_;
  state_ = stClearing;
  for (TsgDXFObjectEntity* e : pending_)
    if (e) e->onPendingList_ = false;
  pending_.clear();
  // The shortcuts point into the tree, so they are emptied before it is destroyed.
  sections_.fill(nullptr);
  fieldList_ = sortEnts_ = nullptr;
  drawOrderPending_ = false;
  activeVPort_ = nullptr;
  root_.reset();
  orphans_.clear();
  completing_.clear();
  // Set before Build, so numbering in the new database starts from 1 again.
  maxHandle_ = 0;
  // A cleared database is a new one.
  Build();
  // Clearing during a load ends that load's state; any other state is put back as it was.
  state_ = old == stLoading ? stIdle : old;
}

void TsgDXFConverter::ResetHeadVars() { HeadVarStruct = TsgHeadVarStruct{}; }

// ---- versions

int TsgDXFConverter::VersionFromText(std::string_view text, TsgCADFileVersion& version) {
  // `version` is written only together with vtOk, so on other results the caller's value stays.
  if (text.size() < 4) return vtNoVersion;
  const std::string_view head = text.substr(0, 4);
  if (head != "AC10" && head != "AC2.") return vtNoVersion;
  if (text.size() < 6) return vtNoVersion;
  // Each character gives its low four bits as a digit.
  const int n = (text[4] & 0x0F) * 10 + (text[5] & 0x0F);
  // The older signature has its own short list: "AC2.10" gives 10 and is accepted, while a number
  // off the list counts as too old.
  if (head == "AC2.") {
    if (n == 10 || n == 21 || n == 22) {
      version = acR09;
      return vtOk;
    }
    return vtTooOld;
  }
  // "AC1015" gives 1 * 10 + 5 = 15 and so acR2000.
  switch (n) {
    case 1: case 2: case 3: case 4: version = acR09; return vtOk;
    case 6: version = acR10; return vtOk;
    case 9: version = acR12; return vtOk;
    case 12: version = acR13; return vtOk;
    case 13: case 14: version = acR14; return vtOk;
    case 15: version = acR2000; return vtOk;
    case 18: version = acR2004; return vtOk;
    case 21: version = acR2007; return vtOk;
    case 24: version = acR2010; return vtOk;
    case 27: version = acR2013; return vtOk;
    case 32: version = acR2018; return vtOk;
    // As 1 has its own case, only 0 counts as too old here; a gap such as 5 is unknown.
    default: return n <= 1 ? vtTooOld : vtUnknown;
  }
}

}  // namespace kestrane

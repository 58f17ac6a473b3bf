// The frame of a DXF load: top level, sections, tables, blocks, block records,
// layouts, the layout blocks and the forward references by name.
#include <algorithm>
#include <cstdio>

#include "dxf/read/dxf_objects.h"
#include "model/tables/arrow_blocks.h"
#include "model/tables/block.h"
#include "model/objects/dictionary.h"
#include "model/core/cad_image.h"
#include "model/core/model_error.h"
#include "model/objects/plot_settings.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

bool IsName(std::string_view a, std::string_view b) { return SameName(a, b); }

// Sections: children up to ENDSEC; data that ends first is a cut file.
class TdxfCustomSection : public TdxfObject {
 public:
  TdxfCustomSection() { HasChildren = true; }
  bool IsTerminator(const TdxfObject& child) const override {
    return child.Terminates == TdxfTerminator::EndSec;
  }
  void ReadChildren(TdxfLoader& l) override {
    for (;;) {
      if (l.R.IsEndOfData())
        throw EsgError("the data ends inside section " + std::string(Name) + " (no ENDSEC)");
      if (ReadChild(l, TrimDxfValue(l.R.GetString()))) return;
      if (TsgCADImage* image = TsgCADImage::CurrentLoadingImage()) image->ReleaseSourceBefore(l.R.Position());
    }
  }
  // Sections of other names and the CLASSES and THUMBNAILIMAGE sections keep nothing.
  bool AddChild(TdxfLoader&, TdxfObject& child) override { return child.InDatabase; }
};

class TdxfEntities : public TdxfCustomSection {
 public:
  bool HoldsEntities() const override { return true; }
  bool AddChild(TdxfLoader& l, TdxfObject& child) override {
    if (!child.Owned) return child.InDatabase;
    TsgDXFBlock* block = child.PaperSpace ? l.PaperSpace() : l.ModelSpace();
    TsgDXFEntity* e = child.Owned.get();
    if (!block || block->AddEntity(std::move(child.Owned)) < 0) return false;
    TsgDXFConverter::Complete(*e, l.Conv);
    return true;
  }
};

class TdxfBlocks : public TdxfCustomSection {
 public:
  bool AddChild(TdxfLoader& l, TdxfObject& child) override {
    if (child.InDatabase) return true;
    if (!child.Owned || !dynamic_cast<TsgDXFBlock*>(child.Owned.get())) return false;
    TsgDXFGroup* blocks = l.Conv.Sections(msBlocks);
    return blocks && blocks->AddEntity(std::move(child.Owned)) >= 0;
  }
};

class TdxfObjects : public TdxfCustomSection {
 public:
  std::unique_ptr<TdxfObject> CreateChild(TdxfLoader& l, std::string_view name) override {
    std::unique_ptr<TdxfObject> child = TdxfObject::CreateChild(l, name);
    child->Code66Nests = false;
    return child;
  }
  bool AddChild(TdxfLoader& l, TdxfObject& child) override {
    if (auto* layout = dynamic_cast<TsgDXFLayout*>(child.Owned.get())) {
      child.Owned.release();
      l.Layouts.emplace_back(layout);
      l.LayoutOwners.push_back(child.OwnerHandle);
      return true;
    }
    return PlaceObject(l, child);
  }
};

class TdxfHeaderSection : public TdxfCustomSection {};

// TABLES: TABLE readers up to ENDSEC.
class TdxfTables : public TdxfCustomSection {};

// A symbol table: its records up to ENDTAB. The model table is the database's
// table of that name; records of tables the model does not keep are dropped.
class TdxfTable : public TdxfObject {
 public:
  TdxfTable() { HasChildren = true; }
  void Apply(TdxfLoader& l) override {
    const std::string_view name = TrimDxfValue(Texts[2]);
    if (name.empty()) return;
    for (int s = msLineTypes; s <= msViewPorts; ++s)
      if (IsName(name, ModelSectionName(static_cast<TsgModelSection>(s)))) {
        TsgDXFTable* table = l.Conv.AddTable(ModelSectionName(static_cast<TsgModelSection>(s)));
        BindTo(table);
        if (table && Handle && table->Handle() == 0) table->SetHandle(Handle);
      }
  }
  bool IsTerminator(const TdxfObject& child) const override {
    return child.Terminates == TdxfTerminator::EndTab || child.Terminates == TdxfTerminator::EndSec;
  }
  void ReadChildren(TdxfLoader& l) override {
    while (!l.R.IsEndOfData())
      if (ReadChild(l, TrimDxfValue(l.R.GetString()))) return;
  }
  bool AddChild(TdxfLoader& l, TdxfObject& child) override {
    if (child.InDatabase) return true;
    auto* table = dynamic_cast<TsgDXFTable*>(Model);
    if (!table || !child.Owned) return false;
    TsgDXFEntity* item = child.Owned.get();
    if (dynamic_cast<TsgDXFBlock*>(item)) {
      // A block record arrives as its block; the BLOCK_RECORD table puts it in BLOCKS.
      if (table != l.Conv.Table(msBlockRecords)) return false;
      auto* block = static_cast<TsgDXFBlock*>(item);
      if (table->AddEntity(std::move(child.Owned)) < 0) return false;
      // Known by its record handle only once the database holds it: a record
      // that no table takes is freed with its reader object.
      if (const THandle h = block->BlockRecord().Handle()) l.BlocksByRecordHandle[h] = block;
      return true;
    }
    // A later record with the name of an earlier one is dropped.
    if (!item->GetName().empty() && table->FindByName(item->GetName())) return false;
    if (table->AddEntity(std::move(child.Owned)) < 0) return false;
    TsgDXFConverter::Complete(*item, l.Conv);
    return true;
  }
};

// BLOCK_RECORD: the record of a block, made with its block.
class TdxfBlockRecord : public TdxfObject {
 public:
  TdxfBlockRecord() { SetModel(std::make_unique<TsgDXFBlock>()); }
  void TakeCode(TdxfLoader& l) override {
    if (l.R.Code == 70) Flags = l.R.GetInteger();
    else if (l.R.Code == 340) LayoutHandle = l.R.GetHandle();
    else TdxfObject::TakeCode(l);
  }
  void Apply(TdxfLoader& l) override {
    auto* block = static_cast<TsgDXFBlock*>(Model);
    std::string name(TrimDxfValue(Texts[2]));
    if (name.empty()) {
      char hex[24];
      std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(Handle));
      name = std::string("*U$") + hex;
    } else if (name.size() == 2 && name[0] == '*') {
      if (TsgDXFGroup* blocks = l.Conv.Sections(msBlocks)) name += std::to_string(blocks->Count());
    }
    if (TsgDXFBlock* existing = l.Conv.FindBlock(name)) {
      BindTo(existing);
      block = existing;
    } else {
      block->SetName(name);
    }
    TsgDXFBlockRecord& record = block->BlockRecord();
    record.Units = Flags;
    record.LayoutHandle = LayoutHandle;
    if (Handle) {
      if (Handle > l.Conv.MaxHandle()) l.Conv.SetMaxHandle(Handle);
      record.SetHandle(Handle);
      if (InDatabase) l.BlocksByRecordHandle[Handle] = block;
    }
  }
  std::int32_t Flags = 0;
  THandle LayoutHandle = 0;
};

// BLOCK ... ENDBLK: joins the block of its record (by name or owner handle).
class TdxfBlock : public TdxfEntity {
 public:
  bool HoldsEntities() const override { return true; }
  TdxfBlock() {
    HasChildren = true;
    SetModel(std::make_unique<TsgDXFBlock>());
  }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    if (r.Code == 2 && !InDatabase) {
      if (TsgDXFBlock* b = l.Conv.FindBlock(TrimDxfValue(r.GetString()))) BindTo(b);
    } else if (r.Code == 330 && !InBraces && !InDatabase) {
      const auto it = l.BlocksByRecordHandle.find(r.GetHandle());
      if (it != l.BlocksByRecordHandle.end()) BindTo(it->second);
    }
    TdxfEntity::TakeCode(l);
  }
  void Apply(TdxfLoader& l) override {
    auto* block = static_cast<TsgDXFBlock*>(Model);
    if (Handle) {
      if (Handle > l.Conv.MaxHandle()) l.Conv.SetMaxHandle(Handle);
      block->SetHandle(Handle);
    }
    if (!InDatabase) block->SetName(TrimDxfValue(Texts[2]));
    block->XrefPath = std::string(TrimDxfValue(Texts[1]));
    block->BasePoint = Points[0];
    block->SetFlags(Ints[10]);
  }
  bool IsTerminator(const TdxfObject& child) const override {
    return child.Terminates == TdxfTerminator::EndBlk || child.Terminates == TdxfTerminator::EndSec;
  }
  void ReadChildren(TdxfLoader& l) override {
    while (!l.R.IsEndOfData())
      if (ReadChild(l, TrimDxfValue(l.R.GetString()))) return;
  }
  bool AddChild(TdxfLoader& l, TdxfObject& child) override {
    if (child.InDatabase) return true;
    if (!child.Owned) return false;
    TsgDXFEntity* e = child.Owned.get();
    if (Model->AddEntity(std::move(child.Owned)) < 0) return false;
    TsgDXFConverter::Complete(*e, l.Conv);
    return true;
  }
};

// LAYOUT: the plot settings part (up to the next subclass marker), then the
// name, tab order, UCS and the block record that owns it (the last 330).
class TdxfLayout : public TdxfObject {
 public:
  TdxfLayout() { SetModel(std::make_unique<TsgDXFLayout>()); }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto* layout = static_cast<TsgDXFLayout*>(Model);
    if (r.Code == 100) {
      plot_ = SameName(TrimDxfValue(r.GetString()), "AcDbPlotSettings");
    } else if (plot_) {
      if (!TakePlotSettingsCode(l, layout->PlotSettings().Data())) TdxfObject::TakeCode(l);
    } else if (r.Code == 71) {
      TabOrder = r.GetInteger();
    } else if (r.Code >= 13 && r.Code <= 37 && (r.Code % 10 == 3 || r.Code % 10 == 6 || r.Code % 10 == 7)) {
      TFPoint& p = r.Code % 10 == 3 ? layout->UCSOrigin : (r.Code % 10 == 6 ? layout->UCSXDir : layout->UCSYDir);
      (r.Code < 20 ? p.X : (r.Code < 30 ? p.Y : p.Z)) = r.GetFloat();
    } else {
      TdxfObject::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    ApplyHandle(l);
    auto* layout = static_cast<TsgDXFLayout*>(Model);
    layout->SetName(TrimDxfValue(Texts[1]));
    layout->TabOrder = TabOrder;
  }
  std::int32_t TabOrder = 0;

 private:
  bool plot_ = false;
};

// The top of the file: SECTION pairs, stray TABLEs, or bare objects.
class TdxfMain : public TdxfObject {
 public:
  void ReadChildren(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    while (!r.IsEndOfData()) {
      const std::string_view value = TrimDxfValue(r.GetString());
      if (r.Code == 0 && IsName(value, "SECTION")) {
        r.Next();
        if (r.Code == 2 && !r.AtEnd()) {
          ++l.SectionsRead;
          section_ = true;
          ReadChild(l, TrimDxfValue(r.GetString()));
          section_ = false;
        }
      } else if (r.Code == 0 && IsName(value, "TABLE")) {
        // A table outside any TABLES section.
        ++l.SectionsRead;
        TdxfTables tables;
        tables.Name = "TABLES";
        tables.Parent = this;
        while (!r.IsEndOfData() && IsName(TrimDxfValue(r.GetString()), "TABLE"))
          tables.ReadChild(l, "TABLE");
      } else if (ReadChild(l, value)) {
        return;
      }
    }
    // Loaded, but whatever followed the last complete section may be lost.
    if (r.AtEnd()) r.Warnings.push_back("the file ends without EOF: it may have been cut short");
  }
  std::unique_ptr<TdxfObject> CreateChild(TdxfLoader& l, std::string_view name) override {
    if (section_) return CreateSectionReader(l, name);
    return TdxfObject::CreateChild(l, name);
  }
  // Entities outside any section belong to model space.
  bool AddChild(TdxfLoader& l, TdxfObject& child) override {
    if (child.InDatabase || !child.Owned) return child.InDatabase;
    if (dynamic_cast<TsgDXFPenLine*>(child.Owned.get())) {
      TdxfEntities entities;
      return entities.AddChild(l, child);
    }
    return false;
  }

 private:
  bool section_ = false;
};

}  // namespace

std::unique_ptr<TdxfObject> CreateSectionReader(TdxfLoader&, std::string_view name) {
  std::unique_ptr<TdxfObject> s;
  if (IsName(name, "HEADER")) s = CreateHeaderReader();
  else if (IsName(name, "ENTITIES")) s = std::make_unique<TdxfEntities>();
  else if (IsName(name, "BLOCKS")) s = std::make_unique<TdxfBlocks>();
  else if (IsName(name, "TABLES")) s = std::make_unique<TdxfTables>();
  else if (IsName(name, "OBJECTS")) s = std::make_unique<TdxfObjects>();
  else s = std::make_unique<TdxfCustomSection>();
  s->Name = name;
  return s;
}

std::unique_ptr<TdxfObject> CreateStructureReader(std::string_view name) {
  std::unique_ptr<TdxfObject> o;
  if (IsName(name, "TABLE")) o = std::make_unique<TdxfTable>();
  else if (IsName(name, "BLOCK")) o = std::make_unique<TdxfBlock>();
  else if (IsName(name, "BLOCK_RECORD")) o = std::make_unique<TdxfBlockRecord>();
  else if (IsName(name, "LAYOUT")) o = std::make_unique<TdxfLayout>();
  return o;
}

// ---- TdxfLoader

TsgDXFBlock* TdxfLoader::LayoutBlockByName(std::string_view name) {
  if (TsgDXFBlock* b = Conv.FindBlock(name)) return b;
  TsgDXFGroup* blocks = Conv.Sections(msBlocks);
  if (!blocks) blocks = Conv.AddStandardTable(msBlocks);
  auto fresh = std::make_unique<TsgDXFBlock>();
  fresh->SetName(name);
  TsgDXFBlock* raw = fresh.get();
  return blocks && blocks->AddEntity(std::move(fresh)) >= 0 ? raw : nullptr;
}

TsgDXFBlock* TdxfLoader::ModelSpace() {
  if (!modelSpace_) modelSpace_ = LayoutBlockByName("*MODEL_SPACE");
  return modelSpace_;
}

TsgDXFBlock* TdxfLoader::PaperSpace() {
  if (!paperSpace_) paperSpace_ = LayoutBlockByName("*PAPER_SPACE");
  return paperSpace_;
}

TsgDXFLayer* TdxfLoader::LookupLayer(std::string_view name) {
  if (name.empty()) name = "0";
  const size_t hash = TSpellingHash{}(name);
  TRecentLayer& recent = recentLayers_[hash % recentLayers_.size()];
  if (recent.Spelling && *recent.Spelling == name) return recent.Layer;
  if (const auto it = layersBySpelling_.find(name); it != layersBySpelling_.end()) {
    recent = {&it->first, it->second};
    return it->second;
  }
  TsgDXFTable* t = Conv.Table(msLayers);
  auto* layer = t ? static_cast<TsgDXFLayer*>(t->FindByName(name)) : nullptr;
  if (!layer) {
    layer = Conv.ObtainLayer(name);
    RememberForwardItem(layer);
  }
  const auto it = layersBySpelling_.emplace(std::string(name), layer).first;
  recent = {&it->first, it->second};
  return layer;
}

TsgDXFLineType* TdxfLoader::LookupLineType(std::string_view name) {
  if (lastLineType_ && SameName(lastLineType_->GetName(), name)) return lastLineType_;
  TsgDXFTable* t = Conv.Table(msLineTypes);
  auto* lt = t ? static_cast<TsgDXFLineType*>(t->FindByName(name)) : nullptr;
  if (!lt) {
    lt = Conv.ObtainLineType(name);
    RememberForwardItem(lt);
  }
  lastLineType_ = lt;
  return lt;
}

namespace {

// Layout blocks by name: "*MODEL_SPACE", "*PAPER_SPACE", "*PAPER_SPACE0", ...
// and the "$" spelling of older files.
bool IsModelSpaceName(std::string_view n) {
  return IsName(n, "*MODEL_SPACE") || IsName(n, "$MODEL_SPACE");
}
bool IsLayoutBlockName(std::string_view n) {
  if (IsModelSpaceName(n)) return true;
  constexpr std::string_view kPaper = "*PAPER_SPACE";
  if (n.size() < kPaper.size()) return false;
  const std::string_view head = n.substr(0, kPaper.size());
  return IsName(head, kPaper) || IsName(head, "$PAPER_SPACE");
}

}  // namespace

std::vector<TsgDXFBlock*> TdxfLoader::LayoutBlocks() {
  // Model space is the block the ENTITIES section filled; R12 files written
  // by newer programs also carry an empty "$MODEL_SPACE" block, which is not.
  std::vector<TsgDXFBlock*> group{ModelSpace()};
  TsgDXFGroup* blocks = Conv.Sections(msBlocks);
  if (!blocks) return group;
  for (int i = 0; i < blocks->Count(); ++i)
    if (auto* b = dynamic_cast<TsgDXFBlock*>(blocks->Items(i));
        b && b != group.front() && IsLayoutBlockName(b->GetName()) && !IsModelSpaceName(b->GetName()))
      group.push_back(b);
  return group;
}

// Every layout block gets a layout: the LAYOUT object the file gave it, or a
// new one. Model space comes first, then the file's layouts in order of
// handle, then the new ones in the order of their blocks.
void TdxfLoader::BuildLayouts() {
  TsgDXFDictionary* dict = Conv.LayoutsDictionary();
  if (!dict) dict = dynamic_cast<TsgDXFDictionary*>(Conv.AddStandardTable(msLayouts));
  if (!dict) return;
  while (dict->Count() > 0) {
    if (auto* old = dynamic_cast<TsgDXFLayout*>(dict->Items(0))) old->SetBlock(nullptr);
    dict->DeleteEntity(0);
  }
  struct Entry {
    std::unique_ptr<TsgDXFLayout> Layout;
    TsgDXFBlock* Block;
  };
  std::vector<Entry> entries;
  std::vector<TsgDXFBlock*> group = LayoutBlocks();
  std::unordered_set<TsgDXFBlock*> taken;
  for (size_t i = 0; i < Layouts.size(); ++i) {
    const auto it = BlocksByRecordHandle.find(LayoutOwners[i]);
    TsgDXFBlock* block = it != BlocksByRecordHandle.end() ? it->second : nullptr;
    // Two layouts naming one block: the second gets none rather than sharing it.
    if (block && !taken.insert(block).second) block = nullptr;
    entries.push_back({std::move(Layouts[i]), block});
  }
  Layouts.clear();
  for (size_t i = 0; i < group.size(); ++i) {
    if (taken.count(group[i])) continue;
    auto fresh = std::make_unique<TsgDXFLayout>();
    fresh->SetName(i == 0 ? std::string("Model") : "Layout" + std::to_string(i));
    entries.push_back({std::move(fresh), group[i]});
    taken.insert(group[i]);
  }
  TsgDXFBlock* model = group.front();
  auto isModel = [&](const Entry& e) {
    return e.Block ? e.Block == model : SameName(e.Layout->GetName(), "Model");
  };
  auto rank = [&](const Entry& e) {
    if (isModel(e)) return 0;
    return e.Layout->Handle() != 0 ? 1 : 2;
  };
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return rank(a) == 1 && a.Layout->Handle() < b.Layout->Handle();
  });
  if (entries.empty() || !isModel(entries.front())) {
    auto modelLayout = std::make_unique<TsgDXFLayout>();
    modelLayout->SetName("Model");
    entries.insert(entries.begin(), Entry{std::move(modelLayout), model});
  }
  // The block named "*PAPER_SPACE" is the active paper space: its layout
  // follows model space, where the database looks for it.
  const auto paper = std::find_if(entries.begin() + 1, entries.end(), [](const Entry& e) {
    return e.Block && (IsName(e.Block->GetName(), "*PAPER_SPACE") || IsName(e.Block->GetName(), "$PAPER_SPACE"));
  });
  if (paper != entries.end()) std::rotate(entries.begin() + 1, paper, paper + 1);
  for (Entry& e : entries) {
    TsgDXFLayout* raw = e.Layout.get();
    Conv.AddLayout(std::move(e.Layout));
    if (e.Block && !e.Block->Layout()) raw->SetBlock(e.Block);
  }
}

// Standard arrows asked for as dimension style names ("_DOT") become the
// arrow blocks of the drawing; the first "*ACTIVE" viewport record is the
// active viewport when none was chosen.
void TdxfLoader::AddDefaultTableItems() {
  Conv.ObtainTextStyle("STANDARD");
  for (const char* name : {"BYBLOCK", "BYLAYER", "CONTINUOUS"}) Conv.ObtainLineType(name);
  Conv.ObtainLayer("0");
  for (const std::string& name : MissingDimStyles) {
    const TsgDimArrowType kind = ArrowTypeFromName(name, datUserArrow);
    if (kind < datUserArrow) ObtainArrowBlock(Conv, kind);
  }
}

// Layout blocks whose layout was dropped at the end of the load for being
// empty are dropped with it: a paper-space block without a layout is not a
// block the drawing's user made.
void TdxfLoader::DropOrphanLayoutBlocks() {
  TsgDXFGroup* blocks = Conv.Sections(msBlocks);
  if (!blocks) return;
  for (int i = blocks->Count() - 1; i >= 0; --i) {
    auto* b = dynamic_cast<TsgDXFBlock*>(blocks->Items(i));
    if (b && !b->IsLayoutBlock() && b->Count() == 0 && IsLayoutBlockName(b->GetName()) &&
        b != Conv.ModelSpaceBlock())
      blocks->DeleteEntity(i);
  }
}

void TdxfLoader::Read() {
  Conv.Clear();
  Conv.ResetHeadVars();
  Conv.SetLoading(true);
  TdxfMain main;
  main.Name = "SECTIONS";
  try {
    R.Next();
    main.ReadChildren(*this);
    if (SectionsRead == 0 && KnownObjects == 0)
      throw EsgError("no DXF section or object found: not a DXF file");
  } catch (const std::exception& e) {
    char head[64];
    std::snprintf(head, sizeof head, "DXF read error on line %d: ", R.LineNumber());
    std::string msg = head;
    msg.append(R.GetString().substr(0, 256));
    msg += "\r\n";
    msg += e.what();
    Conv.SetLoading(false);
    throw EsgError(msg);
  }
  for (const auto& [name, count] : UnreadEntities)
    R.Warnings.push_back(name + " entities are not read: " + std::to_string(count));
  Conv.AttachSections();
  ModelSpace();
  AddDefaultTableItems();
  BuildLayouts();
  NameObjects();
  Conv.LinkLoadedItems();
  Conv.CompleteLoadedItems();
  Conv.SetLoading(false);
  DropOrphanLayoutBlocks();
  Conv.RequestDrawOrder();
}

}  // namespace kestrane

// The object writer of DWG 2000 files: the objects a file needs that the
// drawing lacks, the handles of everything written, and the order of the objects.
#include "dwg/write/objects/dwg_objects.h"

#include "dwg/write/dwg_export_error.h"
#include "dwg/write/objects/dwg_object_writer.h"
#include "model/core/cad_image.h"
#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/entities/viewport.h"
#include "model/objects/dictionary.h"
#include "model/objects/drawing_variables.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// The named dictionaries of every written file, in the order they are made and written.
constexpr const char* kNamedDictionaries[] = {
    "DICTIONARY (NAMED OBJECTS)", "ACAD_GROUP", "ACAD_MATERIAL", "ACAD_MLINESTYLE", "ACAD_LAYOUT",
    "ACAD_SCALELIST", "AcDbVariableDictionary", "ACAD_MLEADERSTYLE", "ACAD_WIPEOUT_VARS", "DWGPROPS",
    "ACAD_IMAGE_DICT", "ACAD_IMAGE_VARS"};

// The raster display variables among the drawing's objects, when it has them.
const TsgCADRasterVariables* RasterVariables(const TsgDXFConverter& conv) {
  // A drawing may have no objects section; that counts as having no raster variables.
  const TsgDXFGroup* objects = conv.Sections(msObjects);
  if (!objects) return nullptr;
  for (int i = 0; i < objects->Count(); ++i)
    if (auto* v = dynamic_cast<const TsgCADRasterVariables*>(objects->Items(i))) return v;
  return nullptr;
}

// Goes by the order of the block's items, so an entity put in front changes the answer. A null
// block or one without viewports gives null, which callers take as no viewport.
const TsgDXFViewport* FirstViewport(const TsgDXFBlock* block) {
  if (!block) return nullptr;
  for (int i = 0; i < block->Count(); ++i)
    if (auto* v = dynamic_cast<const TsgDXFViewport*>(block->Items(i))) return v;
  return nullptr;
}

// The name a block record is written with: layout blocks are "*PAPER_SPACE"
// (the reader numbers them by their position), an anonymous block keeps the
// letter of its kind ("*U12" is "*U", "*" is "*A").
std::string RecordName(const TsgDXFBlock& block, const std::string& name, int layoutIndex) {
  // The layout test comes first, so a layout's block loses its own name whatever its flags say.
  // Flag bit 1 marks an anonymous block; without it the name is kept whole. An anonymous "d12" has
  // no star to remove and becomes "*D".
  if (layoutIndex >= 0) return "*PAPER_SPACE";
  if ((block.Flags() & 1) == 0) return name;
  std::string_view bare = name;
  if (!bare.empty() && bare.front() == '*') bare.remove_prefix(1);
  if (bare.empty()) return "*A";
  return std::string("*") + static_cast<char>(UpperName(bare.substr(0, 1))[0]);
}

}  // namespace

TsgDWGObjects::TsgDWGObjects(std::unique_ptr<TsgDWGEntityEncoder> entities) : entities_(std::move(entities)) {}

TsgDWGObjects::~TsgDWGObjects() = default;

std::unique_ptr<TsgDWGObjectWriter> CreateDwgObjectWriter(std::unique_ptr<TsgDWGEntityEncoder> entities) {
  return std::make_unique<TsgDWGObjects>(std::move(entities));
}

// Valid only once CompleteRequired or WriteObjects has set w_.
TsgDXFConverter& TsgDWGObjects::Conv() const { return w_->Converter(); }

// Drops what the last save left. The handles given by address must go together with the temporary
// items: a later item could be placed at the address of a freed one and would otherwise inherit
// its handle.
void TsgDWGObjects::Reset() {
  created_.Clear();
  handles_.clear();
  claimed_.Clear();
  blocks_.clear();
  layouts_.clear();
  endBlocks_.clear();
  controls_.clear();
  appIds_.clear();
  modelRecord_ = paperRecord_ = currentViewportHeader_ = 0;
  header_ = {};
  layerZero_.reset();
  byLayer_.reset();
  byBlock_.reset();
  standardStyle_.reset();
  standardDimStyle_.reset();
  activeVPort_.reset();
  paperBlock_.reset();
  modelBlock_.reset();
  addedViewport_.reset();
  viewportBlock_ = nullptr;
  if (entities_) entities_->Reset();
}

// ---- handles

THandle TsgDWGObjects::NewHandle() {
  // The writer's next handle may already belong to an item of the drawing, so claimed ones are
  // passed over. The result is not claimed here; callers that need that do it themselves.
  THandle h = w_->NewHandle();
  while (claimed_.Contains(h)) h = w_->NewHandle();
  return h;
}

// True when the handle was free or is already held by this same item, so asking again for an item
// does no harm. A null item never counts as the holder, so a second claim without an item is
// false.
bool TsgDWGObjects::Claim(THandle handle, const TsgDXFEntity* item) {
  bool added = false;
  const TsgDXFEntity* holder = claimed_.Claim(handle, item, added);
  return added || (item && holder == item);
}

THandle TsgDWGObjects::HandleOf(const TsgDXFEntity& item) {
  // Most items keep their own handle: the claim answers for them, and only
  // the items given a new handle for the save are kept by address.
  THandle h = item.Handle();
  // When two items carry handle 0x2A, the first one asked about keeps it and the second falls
  // through to a new handle, remembered by its address. The order of the first calls therefore
  // decides who keeps a shared handle. The items themselves are not changed.
  if (h != 0 && Claim(h, &item)) return h;
  if (const auto it = handles_.find(&item); it != handles_.end()) return it->second;
  h = NewHandle();
  Claim(h, &item);
  handles_.emplace(&item, h);
  return h;
}

THandle TsgDWGObjects::AddCreatedElement(std::string_view name, std::int32_t type, THandle associated, THandle handle) {
  if (handle == 0) handle = NewHandle();
  // The answer is not used: a handle passed in, such as that of the raster variables, may already
  // be claimed by its item. The claim matters for the handles that come later, which must avoid
  // this one.
  Claim(handle, nullptr);
  TsgDWGCreatedElement e;
  e.Handle = handle;
  e.Associated = associated;
  e.Type = type;
  e.Name = std::string(name);
  created_.AddElement(std::move(e));
  return handle;
}

// An item answers with its own handle. Without one, the created elements of the type are searched:
// a single element matches an empty name or its own name, while several need a name to choose by.
// Nothing found gives 0, or an error when mustExist is set.
THandle TsgDWGObjects::ResolveHandle(const TsgDXFEntity* item, std::string_view name, std::int32_t type,
                                     bool allocate, bool mustExist) {
  THandle h = 0;
  if (item) {
    h = HandleOf(*item);
  } else if (type != 0) {
    const std::vector<int>& of = created_.FindByType(type);
    if (of.size() == 1 && (name.empty() || SameName(created_[of.front()].Name, name))) {
      h = created_[of.front()].Handle;
    } else if (!of.empty() && !name.empty()) {
      const int i = created_.FindByName(name, type);
      h = i >= 0 ? created_[i].Handle : 0;
    }
    // A new element is made only when the type has none at all. If others of the type exist and
    // just the name is missing, the handle stays 0 even with `allocate`.
    if (h == 0 && allocate && of.empty()) h = AddCreatedElement(name, type);
  }
  TsgCADtoDWG::RaiseIf(mustExist && h == 0, "Handle is invalid");
  return h;
}

THandle TsgDWGObjects::ControlHandle(std::int32_t type) const {
  const auto it = controls_.find(type);
  // A control that was not registered during preparation is an error, not a null reference.
  const THandle h = it == controls_.end() ? 0 : it->second;
  TsgCADtoDWG::RaiseIf(h == 0, "Table (" + std::to_string(type) + ") cannot be found");
  return h;
}

// A table's control object is written with the handle of the drawing's table,
// or a new one when the drawing has no such table.
THandle TsgDWGObjects::TableHandle(TsgModelSection section) {
  if (const TsgDXFGroup* table = Conv().Sections(section)) return HandleOf(*table);
  // Without a table each call makes another handle, so the result has to be stored once, as
  // controls_ does.
  const THandle h = NewHandle();
  Claim(h, nullptr);
  return h;
}

TsgDXFEntity* TsgDWGObjects::FindTableItem(TsgModelSection section, std::string_view name) const {
  const TsgDXFGroup* table = Conv().Sections(section);
  return table ? table->FindEntityByName(name) : nullptr;
}

// The made layer exists only when the drawing has no layer "0", so the two cannot compete.
TsgDXFLayer* TsgDWGObjects::LayerZero() const {
  if (layerZero_) return layerZero_.get();
  return dynamic_cast<TsgDXFLayer*>(FindTableItem(msLayers, "0"));
}

// The layer of what has none: the current layer, else "0".
THandle TsgDWGObjects::DefaultLayerHandle() {
  // A current layer name that matches no layer falls through to "0"; only without either is the
  // handle 0.
  if (TsgDXFEntity* current = FindTableItem(msLayers, Conv().HeadVarStruct.CLayer)) return HandleOf(*current);
  TsgDXFLayer* zero = LayerZero();
  return zero ? HandleOf(*zero) : 0;
}

THandle TsgDWGObjects::LineTypeHandle(std::string_view name) {
  const std::string upper = UpperName(name);
  // The made linetypes exist only where the drawing's table lacks that name; otherwise the search
  // below finds the drawing's own.
  if (upper == "BYLAYER" && byLayer_) return HandleOf(*byLayer_);
  if (upper == "BYBLOCK" && byBlock_) return HandleOf(*byBlock_);
  TsgDXFEntity* lt = FindTableItem(msLineTypes, name);
  return lt ? HandleOf(*lt) : 0;
}

THandle TsgDWGObjects::TextStyleHandle(std::string_view name) {
  // The drawing's styles come first. The made "STANDARD" answers only for that name, so any other
  // unknown name gives 0.
  if (TsgDXFEntity* s = FindTableItem(msTextStyles, name)) return HandleOf(*s);
  if (standardStyle_ && SameName(name, "STANDARD")) return HandleOf(*standardStyle_);
  return 0;
}

THandle TsgDWGObjects::DimStyleHandle(std::string_view name) {
  if (TsgDXFEntity* s = FindTableItem(msDimStyles, name)) return HandleOf(*s);
  if (standardDimStyle_ && SameName(name, "STANDARD")) return HandleOf(*standardDimStyle_);
  return 0;
}

THandle TsgDWGObjects::BlockRecordHandle(std::string_view name) {
  // The two spaces are answered from the collected records and not by a block search, because
  // either block may be one made for the save and unknown to the drawing. CollectBlocks must have
  // run; until then these handles are 0.
  if (SameName(name, "*MODEL_SPACE")) return modelRecord_;
  if (SameName(name, "*PAPER_SPACE")) return paperRecord_;
  TsgDXFBlock* block = Conv().FindBlock(name);
  return block ? HandleOf(block->BlockRecord()) : 0;
}

THandle TsgDWGObjects::MLineStyleHandle(std::string_view name) {
  TsgDXFEntity* s = FindTableItem(msMLineStyles, name);
  return s ? HandleOf(*s) : 0;
}

// Application identifiers are made as extended data names them; each is
// written once, with the others, after every object that may name one.
THandle TsgDWGObjects::EnsureAppId(std::string_view name) {
  // Names are compared and kept in upper case, so "Acad" and "ACAD" share one identifier.
  const std::string upper = UpperName(name);
  for (const auto& [n, h] : appIds_)
    if (n == upper) return h;
  const THandle h = NewHandle();
  Claim(h, nullptr);
  appIds_.emplace_back(upper, h);
  return h;
}

// ---- preparation

void TsgDWGObjects::CompleteRequired(TsgCADtoDWG& writer) {
  w_ = &writer;
  CompleteRequiredElements();
}

// Control objects, the named dictionaries, the paper layout of a drawing
// without one, viewport entity headers, and the items made for the save.
void TsgDWGObjects::CompleteRequiredElements() {
  TsgDXFConverter& conv = Conv();
  // These four have no table in the drawing to take a handle from; they are looked up again by
  // type when controls_ is filled below.
  AddCreatedElement("APPID", dotAppIdControl);
  AddCreatedElement("UCS", dotUcsControl);
  AddCreatedElement("VIEW", dotViewControl);
  AddCreatedElement("VIEWPORT ENTITY CONTROL", dotVPEntHdrControl);

  const TsgCADRasterVariables* raster = RasterVariables(conv);
  // Stays 0 until the first dictionary is made, which then becomes the owner of all the others.
  // The root's name must therefore stay first in kNamedDictionaries.
  THandle root = 0;
  for (const char* name : kNamedDictionaries) {
    const std::string_view n = name;
    if (n == "ACAD_IMAGE_VARS") {
      // Takes the handle of the drawing's own object, so that the entry leads to the raster
      // variables themselves. Without such an object there is no entry.
      if (raster) AddCreatedElement(n, dotDictionary, root, HandleOf(*raster));
      continue;
    }
    const THandle h = AddCreatedElement(n, dotDictionary, root);
    if (root == 0) root = h;
  }

  controls_[dotBlockControl] = TableHandle(msBlockRecords);
  controls_[dotLayerControl] = TableHandle(msLayers);
  controls_[dotStyleControl] = TableHandle(msTextStyles);
  controls_[dotLTypeControl] = TableHandle(msLineTypes);
  controls_[dotVPortControl] = TableHandle(msViewPorts);
  controls_[dotDimStyleControl] = TableHandle(msDimStyles);
  // front() needs an element of each type, which the four additions at the top of this method
  // provide.
  for (const std::int32_t type : {dotAppIdControl, dotUcsControl, dotViewControl, dotVPEntHdrControl})
    controls_[type] = created_[created_.FindByType(type).front()].Handle;

  // The order matters: collecting the blocks sets the record handles and makes the "Layout1"
  // element that the layouts use, and the viewport headers need both the layouts and the block
  // list.
  MakeTemporaryItems();
  CollectBlocks();
  CollectLayouts();
  PrepareViewportHeaders();
}

void TsgDWGObjects::MakeTemporaryItems() {
  // Items made here stay with this object and are not added to the drawing's tables, so the
  // drawing is unchanged by the save. Each is made only if its name is missing, and the handle
  // lookups rely on that.
  TsgDXFConverter& conv = Conv();
  if (!FindTableItem(msLayers, "0")) {
    layerZero_ = std::make_unique<TsgDXFLayer>();
    layerZero_->SetName("0");
    layerZero_->SetColorCAD(ColorFromIndex(7));
    layerZero_->SetLineType(conv.FindLineType("CONTINUOUS"));
    layerZero_->SetLineWeight(0.0);
  }
  for (auto [slot, name] : {std::pair{&byLayer_, "BYLAYER"}, std::pair{&byBlock_, "BYBLOCK"}}) {
    if (FindTableItem(msLineTypes, name)) continue;
    *slot = std::make_unique<TsgDXFLineType>();
    (*slot)->SetName(name);
  }
  if (!FindTableItem(msTextStyles, "STANDARD")) {
    standardStyle_ = std::make_unique<TsgDXFStyle>();
    standardStyle_->SetName("STANDARD");
    standardStyle_->FixedHeight = 0;
    standardStyle_->WidthFactor = 1;
    standardStyle_->ObliqueAngle = 0;
    standardStyle_->TextGenFlags = 0;
    standardStyle_->LastHeightUsed = 10;
    standardStyle_->PrimaryFont = "simplex.shx";
    standardStyle_->BigFont.clear();
  }
  if (!FindTableItem(msDimStyles, "STANDARD")) {
    standardDimStyle_ = std::make_unique<TsgDXFDimensionStyle>();
    standardDimStyle_->SetName("STANDARD");
    // The made style starts from the dimension settings in the drawing's header, so it matches
    // what is in force there.
    standardDimStyle_->DimProps = conv.HeadVarStruct.DimProps;
  }
  // The drawing's own viewport records are not written: one "*ACTIVE" entry
  // shows the image's current view.
  activeVPort_ = w_->DrawingImage().BuildActiveVPort(0);
}

void TsgDWGObjects::CollectBlocks() {
  TsgDXFConverter& conv = Conv();
  TsgDXFBlock* model = conv.ModelSpaceBlock();
  if (!model) {
    modelBlock_ = std::make_unique<TsgDXFBlock>();
    modelBlock_->SetName("*MODEL_SPACE");
    model = modelBlock_.get();
  }
  TsgDXFLayout* paperLayout = w_->CurrentPaperLayout();
  TsgDXFBlock* paper = paperLayout ? paperLayout->BlockIfAny() : nullptr;
  // Also covers a paper layout that has no block: the layout keeps its own handle but gets an
  // empty block for the save.
  if (!paper) {
    paperBlock_ = std::make_unique<TsgDXFBlock>();
    paperBlock_->SetName("*PAPER_SPACE");
    paper = paperBlock_.get();
  }
  modelRecord_ = HandleOf(model->BlockRecord());
  paperRecord_ = HandleOf(paper->BlockRecord());
  TsgDXFLayout* modelLayout = conv.Layouts(0);
  // The model space must be entry 0 and the paper space entry 1, since WriteObjects and
  // PrepareViewportHeaders pick them by index. The numbers 2 and 1 are the same ones WriteObjects
  // passes to WriteEntities for these spaces; other blocks carry 0.
  blocks_.push_back({model, "*MODEL_SPACE", 2, modelLayout ? HandleOf(*modelLayout) : 0});
  // The layout of a paper space without a paper layout is the created "Layout1".
  blocks_.push_back({paper, "*PAPER_SPACE", 1, paperLayout ? HandleOf(*paperLayout) : AddCreatedElement("Layout1", dotLayout)});
  w_->EnumBlocks([&](TsgDXFBlock& block, const std::string& name, int layoutIndex) {
    // Both spaces are in the list already; listing them again would write them twice.
    if (&block == model || &block == paper) return;
    TsgDXFLayout* layout = layoutIndex >= 0 ? conv.Layouts(layoutIndex) : nullptr;
    blocks_.push_back({&block, RecordName(block, name, layoutIndex), 0, layout ? HandleOf(*layout) : 0});
  });
  // Runs last so that the made blocks and the enumerated ones alike get an end handle, kept by
  // block address.
  for (const TBlockEntry& b : blocks_) endBlocks_[b.Block] = NewHandle();
}

void TsgDWGObjects::CollectLayouts() {
  TsgDXFConverter& conv = Conv();
  TsgDXFLayout* current = w_->CurrentPaperLayout();
  // The model layout always comes first, with tab order 0, by which the layout writer knows it.
  // The 0 before it is the first viewport, filled in later where there is one.
  if (TsgDXFLayout* model = conv.Layouts(0)) layouts_.push_back({model, "Model", HandleOf(*model), modelRecord_, 0, 0});
  else layouts_.push_back({nullptr, "Model", AddCreatedElement("Model", dotLayout), modelRecord_, 0, 0});
  if (!current) {
    // CollectBlocks made this element under the same condition, no current paper layout, so it is
    // looked up here and not made a second time.
    layouts_.push_back({nullptr, "Layout1", CreatedHandle("Layout1", dotLayout), paperRecord_, 0, 1});
    return;
  }
  for (int i = 1; i < conv.LayoutCount(); ++i) {
    TsgDXFLayout* layout = conv.Layouts(i);
    if (!layout) continue;
    // The current layout uses the collected paper record, because its block may be one made for
    // the save. Any other layout must have a block of its own.
    THandle record = paperRecord_;
    if (layout != current) {
      TsgDXFBlock* block = layout->BlockIfAny();
      TsgCADtoDWG::RaiseIf(!block, "Handle is invalid");
      record = HandleOf(block->BlockRecord());
    }
    // The tab order is the layout's index in the drawing, so a skipped null layout leaves a gap:
    // with index 2 missing, the orders are 1 and 3.
    layouts_.push_back({layout, std::string(layout->GetName()), HandleOf(*layout), record, 0, i});
  }
}

// Each paper layout whose first viewport is the overall one (identifier 1)
// gets a viewport entity header; the current paper layout whose first
// viewport is another gets an overall viewport of its own for the save.
void TsgDWGObjects::PrepareViewportHeaders() {
  const TsgDXFLayout* current = w_->CurrentPaperLayout();
  const THandle control = ControlHandle(dotVPEntHdrControl);
  for (TLayoutEntry& l : layouts_) {
    if (!l.Layout || l.Layout == Conv().Layouts(0)) continue;
    // For the current layout the block is taken from entry 1 of the list, which is also right when
    // that block was made for the save.
    TsgDXFBlock* block = l.Layout == current ? blocks_[1].Block : l.Layout->BlockIfAny();
    const TsgDXFViewport* first = FirstViewport(block);
    if (!first) continue;
    if (first->ThisID != 1) {
      // Other layouts without an overall viewport first are left without a header, so at most one
      // viewport is ever added.
      if (l.Layout != current) continue;
      std::unique_ptr<TsgDXFViewport> overall = w_->MakePaperViewport(*l.Layout, NewHandle());
      // The pointer stays good after the move below, which passes on ownership and leaves the
      // viewport where it is. The viewport enters its block only while WriteObjects runs.
      first = overall.get();
      addedViewport_ = std::move(overall);
      viewportBlock_ = block;
    }
    const THandle viewport = HandleOf(*first);
    l.FirstViewport = viewport;
    // The viewport is stored as the associated handle, and ViewportEntityHeader finds the header
    // through it.
    const THandle h = AddCreatedElement("", dotVPEntHdr, viewport);
    // This reference holds only until the next element is added, so the fields are filled before
    // the loop goes on.
    TsgDWGCreatedElement& e = created_[created_.FindByHandle(h)];
    e.Position = 1;
    e.Handles = {{hcSoftPointer, control}, {hcHardOwner, 0}, {hcHardPointer, 0}, {hcSoftPointer, viewport},
                 {hcHardPointer, 0}};
    if (l.Layout == current) currentViewportHeader_ = h;
  }
}

// ---- the objects in file order

namespace {

// Puts the overall viewport made for the save into its block while the
// objects are written, and takes it out again however the writing ends.
class TAddedViewport {
 public:
  // Does nothing without a block or a viewport. Otherwise the block takes ownership and the slot
  // is left empty; index 0 makes the viewport the first of its block, as the overall one must be.
  TAddedViewport(TsgDXFBlock* block, std::unique_ptr<TsgDXFEntity>& viewport) : block_(block), slot_(viewport) {
    if (!block_ || !slot_) return;
    raw_ = slot_.get();
    block_->InsertEntity(0, std::move(slot_));
  }
  // Looks the viewport up by address, because its index may have changed, and puts ownership back
  // in the slot. The slot is held by reference and must outlive this object.
  ~TAddedViewport() {
    if (!raw_) return;
    const int i = block_->IndexOfEntity(raw_);
    if (i >= 0) slot_ = block_->DeleteEntity(i);
  }
  TAddedViewport(const TAddedViewport&) = delete;
  TAddedViewport& operator=(const TAddedViewport&) = delete;

 private:
  TsgDXFBlock* block_;
  std::unique_ptr<TsgDXFEntity>& slot_;
  TsgDXFEntity* raw_ = nullptr;
};

}  // namespace

void TsgDWGObjects::WriteObjects(TsgCADtoDWG& writer) {
  w_ = &writer;
  // Must stand before the first object is written and live to the end of the method, so that all
  // writers see the same block contents; its destructor also runs when one of them throws.
  TAddedViewport added(viewportBlock_, addedViewport_);
  // Asked for first, so "ACAD" heads the identifier list and is there even if no extended data
  // names it.
  EnsureAppId("ACAD");
  // The UCS and view controls are written with no entries.
  WriteControl(dotUcsControl, ControlHandle(dotUcsControl), {});
  WriteControl(dotViewControl, ControlHandle(dotViewControl), {});
  WriteViewportHeaders();
  WriteBlocks();
  WriteTextStyles();
  WriteLineTypes();
  WriteLayers();
  WriteVPort();
  WriteDimStyles();
  if (entities_) {
    entities_->WriteEntities(*this, *blocks_[0].Block, modelRecord_, 2);
    entities_->WriteEntities(*this, *blocks_[1].Block, paperRecord_, 1);
  }
  WriteDictionaries();
  // Has to follow the entities and dictionaries, since writing them may still add identifiers.
  WriteAppIds();
  FillHeaderHandles();
}

void TsgDWGObjects::FillHeaderHandles() {
  TsgDXFConverter& conv = Conv();
  const TsgHeadVarStruct& v = conv.HeadVarStruct;
  TsgDWGHeaderHandles& h = header_;
  h.CurrentViewportEntityHeader = currentViewportHeader_;
  TsgDXFEntity* layer = FindTableItem(msLayers, v.CLayer);
  // An unknown current layer falls back to layer "0", so new entities still have a layer to go to.
  h.CurrentLayer = layer ? HandleOf(*layer) : DefaultLayerHandle();
  h.CurrentTextStyle = TextStyleHandle(v.TextStyle);
  h.CurrentLineType = LineTypeHandle(v.CELType);
  h.CurrentDimStyle = DimStyleHandle(v.DimStyle);
  // The first style of the table is taken as the current one; without styles the handle keeps its
  // reset value.
  if (const TsgDXFGroup* styles = conv.Sections(msMLineStyles); styles && styles->Count() > 0)
    h.CurrentMLineStyle = HandleOf(*styles->Items(0));
  h.DimTextStyle = TextStyleHandle(v.DIMTXSTY);
  const TsgDimStyle& d = v.DimProps;
  auto arrow = [this](std::uint8_t code) {
    // Closed filled is the default arrow and has no block, so it is a null reference, as is a code
    // beyond the known types. Other codes go by the block of that arrow's name, and a block the
    // drawing lacks also gives 0.
    if (code == datClosedFilled || code >= kArrowTypeCount) return THandle{0};
    return BlockRecordHandle(ArrowTypeName(static_cast<TsgDimArrowType>(code)));
  };
  h.DimLdrBlk = arrow(d.DimLdrBlk);
  h.DimBlk = arrow(d.DimBlk);
  h.DimBlk1 = arrow(d.DimBlk1);
  h.DimBlk2 = arrow(d.DimBlk2);
  // operator[] would quietly add a 0 for a missing type; preparation fills in all the types read
  // here.
  h.BlockControl = controls_[dotBlockControl];
  h.LayerControl = controls_[dotLayerControl];
  h.StyleControl = controls_[dotStyleControl];
  h.LineTypeControl = controls_[dotLTypeControl];
  h.ViewControl = controls_[dotViewControl];
  h.UcsControl = controls_[dotUcsControl];
  h.VPortControl = controls_[dotVPortControl];
  h.AppIdControl = controls_[dotAppIdControl];
  h.DimStyleControl = controls_[dotDimStyleControl];
  h.ViewportEntityHeaderControl = controls_[dotVPEntHdrControl];
  h.GroupDictionary = CreatedHandle("ACAD_GROUP", dotDictionary);
  h.MLineStyleDictionary = CreatedHandle("ACAD_MLINESTYLE", dotDictionary);
  h.NamedObjectsDictionary = CreatedHandle("DICTIONARY (NAMED OBJECTS)", dotDictionary);
  h.LayoutsDictionary = CreatedHandle("ACAD_LAYOUT", dotDictionary);
  h.PaperSpaceBlockRecord = paperRecord_;
  h.ModelSpaceBlockRecord = modelRecord_;
  // Gives the drawing's own entry or the one made for the save, whichever exists.
  h.LineTypeByLayer = LineTypeHandle("BYLAYER");
  h.LineTypeByBlock = LineTypeHandle("BYBLOCK");
  h.LineTypeContinuous = LineTypeHandle("CONTINUOUS");
}

// Filled at the end of WriteObjects; asked for earlier, the handles are those of the last reset.
TsgDWGHeaderHandles TsgDWGObjects::HeaderHandles(TsgCADtoDWG&) { return header_; }

std::vector<std::string> TsgDWGObjects::Warnings() const {
  return entities_ ? entities_->Warnings() : std::vector<std::string>{};
}

THandle TsgDWGObjects::ViewportEntityHeader(THandle viewport) {
  // Dictionaries are indexed by their owner in the same map, so the type is checked before a match
  // counts as a header. A null or unmatched viewport gives 0.
  const int i = viewport ? created_.FindByAssociated(viewport) : -1;
  return i >= 0 && created_[i].Type == dotVPEntHdr ? created_[i].Handle : 0;
}

}  // namespace kestrane

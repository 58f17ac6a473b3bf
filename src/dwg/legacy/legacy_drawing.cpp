// The reader of DWG files before R13: tables, blocks region, entities region
// and the layout blocks the entities go to.
#include "dwg/legacy/legacy_drawing.h"

#include <algorithm>
#include <cctype>

#include "dwg/dwg_error.h"
#include "model/core/converter.h"
#include "model/core/section.h"
#include "model/entities/polyline_entities.h"
#include "model/objects/dictionary.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// Records of the tables and of the blocks region are read up to this many
// bytes before the region's end.
constexpr std::size_t kRegionMargin = 32;
// Type, flags and length; with the layer index and option word an entity
// record's smallest length, which a length field of 0 stands for.
constexpr std::size_t kFrameSize = 4, kSmallestRecord = 8;
// Block table flags: anonymous block; anonymous block of the "*U" kind.
constexpr std::uint8_t kAnonymous = 0x01, kAnonymousU = 0x80;
// Flags of the layout blocks the reader makes.
constexpr std::int32_t kLayoutBlockFlags = 64;

// Accepts only the "*" spelling, so it has to be asked after ReadBlockTable has rewritten a
// leading "$".
bool IsModelSpaceName(std::string_view n) { return SameName(n, "*MODEL_SPACE"); }

// "*PAPER_SPACE" alone or followed by a number; "$" for the "*" too.
bool IsPaperSpaceName(std::string_view n) {
  constexpr std::string_view kPaper = "*PAPER_SPACE";
  // The length test comes first: it keeps n[0] and both substr calls below inside the name.
  if (n.size() < kPaper.size() || (n[0] != '*' && n[0] != '$')) return false;
  if (!SameName(n.substr(1, kPaper.size() - 1), kPaper.substr(1))) return false;
  const std::string_view rest = n.substr(kPaper.size());
  // An empty rest passes, so the bare name counts too: "*PAPER_SPACE12" is accepted,
  // "*PAPER_SPACE_A" is not.
  return std::all_of(rest.begin(), rest.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string ModelLayoutBlockName() { return "*[Model]"; }
// MakeLayoutBlocks finds these blocks again by the prefix "*[Layout"; the two spellings must
// change together.
std::string PaperLayoutBlockName(int n) { return "*[Layout" + std::to_string(n) + "]"; }

}  // namespace

// The file image is held as a view and the converter by reference, so both must outlive the
// reader.
Tdwg11Reader::Tdwg11Reader(TsgDXFConverter& conv, std::string_view data, TsgCADFileVersion version)
    : conv_(conv), data_(data), version_(version) {}

// Defaulted here, not in the header: destroying newBlocks_ needs the complete TsgDXFBlock, which
// the header only forward-declares.
Tdwg11Reader::~Tdwg11Reader() = default;

void Tdwg11Reader::Warn(std::string text) { conv_.Warnings.push_back(std::move(text)); }

void Tdwg11Reader::ReadSections() {
  header_ = ReadLegacyFileHeader(data_, version_);
  // Set after the read, so a header that throws does not count as read.
  sectionsRead_ = true;
}

// ---- lookups by index

TsgDXFLayer* Tdwg11Reader::LayerAt(int index) const {
  // The sign is tested before the cast, which would turn -1 into a huge index. A valid index can
  // still give null, when the layer could not be added to its table.
  return index >= 0 && static_cast<std::size_t>(index) < layers_.size() ? layers_[index] : nullptr;
}

TsgDXFLineType* Tdwg11Reader::LineTypeAt(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < lineTypes_.size() ? lineTypes_[index]
                                                                          : nullptr;
}

// Blocks are null until AddBlocks has run, and stay null for a record whose block BLOCKS did not
// take; callers must test the result.
TsgDXFBlock* Tdwg11Reader::BlockAt(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < blockRecords_.size()
             ? blockRecords_[index]->Block
             : nullptr;
}

// ---- tables

template <class Record>
std::vector<std::unique_ptr<Record>> Tdwg11Reader::ReadTable(const Tdwg12TableDesc& desc,
                                                             const char*) {
  std::vector<std::unique_ptr<Record>> records;
  records.reserve(desc.Count);
  for (std::size_t i = 0; i < desc.Count; ++i) {
    // The stride is the descriptor's record size, not the bytes Read consumed. With Position 1000
    // and RecordSize 40, record 2 starts at 1080 and its cursor ends at 1120.
    const std::size_t pos = desc.Position + i * desc.RecordSize;
    Tdwg12Cursor c(data_, pos, pos, pos + desc.RecordSize);
    auto record = std::make_unique<Record>();
    record->Read(*this, c);
    records.push_back(std::move(record));
  }
  return records;
}

// Names are adjusted as they are read: "$MODEL_SPACE" and "$PAPER_SPACE"
// take a "*", anonymous blocks take their position in the table.
void Tdwg11Reader::ReadBlockTable() {
  blockRecords_ = ReadTable<Tdwg12BlockRecord>(header_.Blocks, "block");
  for (std::size_t i = 0; i < blockRecords_.size(); ++i) {
    Tdwg12BlockRecord& r = *blockRecords_[i];
    r.Index = static_cast<int>(i);
    if (SameName(r.Name, "$MODEL_SPACE") || SameName(r.Name, "$PAPER_SPACE")) r.Name[0] = '*';
    // The table position makes anonymous names distinct: "*D" in record 7 becomes "*D7".
    if (r.RecordFlags & kAnonymous) r.Name += std::to_string(i);
    // Tested separately and last, so with both flags set the whole name is replaced: record 7 ends
    // as "*U7".
    if (r.RecordFlags & kAnonymousU) r.Name = "*U" + std::to_string(i);
  }
  const bool hasModel = std::any_of(blockRecords_.begin(), blockRecords_.end(),
                                    [](const auto& r) { return IsModelSpaceName(r->Name); });
  if (!hasModel) {
    auto model = std::make_unique<Tdwg12BlockRecord>();
    model->Name = "*MODEL_SPACE";
    model->RecordFlags = kLayoutBlockFlags;
    // The added record goes to the end, which leaves the block indexes stored in inserts pointing
    // at the same records.
    model->Index = static_cast<int>(blockRecords_.size());
    blockRecords_.push_back(std::move(model));
  }
}

// Returns null when there is no BLOCKS section or it refuses the block. The raw pointer is taken
// before the move, as the section owns the block afterwards.
TsgDXFBlock* Tdwg11Reader::NewLayoutBlock(std::string name) {
  auto block = std::make_unique<TsgDXFBlock>();
  block->SetName(name);
  block->SetFlags(kLayoutBlockFlags);
  TsgDXFBlock* raw = block.get();
  TsgDXFGroup* blocks = conv_.Sections(msBlocks);
  if (!blocks) blocks = conv_.AddStandardTable(msBlocks);
  if (!blocks || blocks->AddEntity(std::move(block)) < 0) return nullptr;
  return raw;
}

// The model-space record's block is layout block 0, each paper-space
// record's block the next one; without a paper space one is made.
void Tdwg11Reader::MakeLayoutBlocks() {
  // Slot 0 is reserved for model space first, so that the paper-space blocks pushed below start at
  // 1.
  layouts_.assign(1, nullptr);
  int paper = 1;
  for (auto& r : blockRecords_) {
    if (IsModelSpaceName(r->Name) && !r->Block) {
      r->Name = ModelLayoutBlockName();
      r->RecordFlags = static_cast<std::uint8_t>(r->RecordFlags | kLayoutBlockFlags);
    } else if (IsPaperSpaceName(r->Name)) {
      // Numbers in the file's names are dropped and table order counts: "*PAPER_SPACE" followed by
      // "*PAPER_SPACE5" become "*[Layout1]" and "*[Layout2]".
      r->Name = PaperLayoutBlockName(paper++);
    }
  }
  // Names and flags must be final by now, since AddBlocks copies them into the blocks.
  AddBlocks();
  bool modelSeen = false;
  for (auto& r : blockRecords_) {
    if (!r->Block) continue;
    if (r->Name == ModelLayoutBlockName() && !modelSeen) {
      layouts_[0] = r->Block;
      modelSeen = true;
    } else if (r->Name.rfind("*[Layout", 0) == 0) {
      layouts_.push_back(r->Block);
    }
  }
  // Reached when no record yielded a model-space block; the substitute is named "*[Model]0".
  if (!layouts_[0]) layouts_[0] = NewLayoutBlock(ModelLayoutBlockName() + "0");
  if (layouts_.size() == 1) EnsureLayoutBlocks(1);
}

// Every record's block goes to BLOCKS; a name taken already keeps the first
// block, and the later record's entities are not read.
void Tdwg11Reader::AddBlocks() {
  TsgDXFGroup* blocks = conv_.Sections(msBlocks);
  if (!blocks) blocks = conv_.AddStandardTable(msBlocks);
  for (auto& r : blockRecords_) {
    if (TsgDXFBlock* existing = conv_.FindBlock(r->Name)) {
      Warn("DWG block table: block \"" + r->Name + "\" repeats an earlier name; its entities are not read");
      // Inserts that refer to this record by index still resolve, through BlockAt, to the first
      // block. No offset is registered for the record.
      r->Block = existing;
      r->Readable = false;
      continue;
    }
    auto block = std::make_unique<TsgDXFBlock>();
    block->SetName(r->Name);
    // The mask drops the "*U" bit, which has done its work in the name: flags 0x81 become 0x01.
    block->SetFlags(r->RecordFlags & 0x7F);
    TsgDXFBlock* raw = block.get();
    if (!blocks || blocks->AddEntity(std::move(block)) < 0) {
      r->Block = nullptr;
      r->Readable = false;
      continue;
    }
    r->Block = raw;
    r->Readable = r->Offset != Tdwg12BlockRecord::kNoOffset;
    // Keys are offsets from the start of the blocks region, as ReadBlocksRegion looks them up.
    // Should two records share an offset, emplace keeps the first.
    if (r->Readable) blocksByOffset_.emplace(r->Offset, r.get());
  }
}

void Tdwg11Reader::EnsureLayoutBlocks(int number) {
  if (number > kMaxLayoutBlocks) {
    Warn("DWG layout number " + std::to_string(number) + " is beyond " +
         std::to_string(kMaxLayoutBlocks) + " and is not followed");
    return;
  }
  // Counting from the current size makes a repeated or lower number a no-op. With two entries, a
  // number of 4 adds layouts 2, 3 and 4.
  for (int n = static_cast<int>(layouts_.size()); n <= number; ++n) {
    TsgDXFBlock* block = NewLayoutBlock(PaperLayoutBlockName(n));
    if (!block) block = conv_.FindBlock(PaperLayoutBlockName(n));
    // Pushed even when null, to keep each position equal to its layout number; SelectLayout and
    // BuildLayouts test for null.
    layouts_.push_back(block);
  }
}

// Items whose name repeats an earlier record's are not added; the earlier
// record stands for both.
template <class Item>
static Item* AddRecord(TsgDXFConverter& conv, TsgModelSection section, Tdwg12NamedEntity& record,
                       Tdwg11Reader& r, const char* what) {
  TsgDXFGroup* table = conv.Sections(section);
  if (!table) table = conv.AddStandardTable(section);
  if (!table) return nullptr;
  // An entity of another class under the same name does not count as a repeat.
  if (auto* existing = dynamic_cast<Item*>(table->FindEntityByName(record.Name))) {
    r.Warn(std::string("DWG ") + what + " table: \"" + record.Name +
           "\" repeats an earlier name; the earlier record is kept");
    return existing;
  }
  std::unique_ptr<TsgDXFEntity> item = record.TakeItem();
  // The cast is unchecked: the caller's Item has to match the class of item the record makes.
  Item* raw = static_cast<Item*>(item.get());
  item->SetConverter(&conv);
  return table->AddEntity(std::move(item)) >= 0 ? raw : nullptr;
}

void Tdwg11Reader::ReadLineTypes() {
  // One entry is pushed per record, repeated or failed ones included, so entity records can use
  // the file's index directly.
  for (auto& rec : ReadTable<Tdwg12LType>(header_.LineTypes, "linetype"))
    lineTypes_.push_back(AddRecord<TsgDXFLineType>(conv_, msLineTypes, *rec, *this, "linetype"));
}

void Tdwg11Reader::ReadLayers() {
  for (auto& rec : ReadTable<Tdwg12Layer>(header_.Layers, "layer"))
    layers_.push_back(AddRecord<TsgDXFLayer>(conv_, msLayers, *rec, *this, "layer"));
}

void Tdwg11Reader::ReadVPorts() {
  // Tiled viewports are several records of one name ("*ACTIVE"): all are kept.
  TsgDXFGroup* table = conv_.Sections(msViewPorts);
  if (!table) table = conv_.AddStandardTable(msViewPorts);
  for (auto& rec : ReadTable<Tdwg12VPort>(header_.VPorts, "viewport")) {
    std::unique_ptr<TsgDXFEntity> item = rec->TakeItem();
    item->SetConverter(&conv_);
    if (table) table->AddEntity(std::move(item));
  }
}

// ---- records

Tdwg11Reader::Frame Tdwg11Reader::ReadFrame(std::size_t pos, std::size_t regionEnd) const {
  // Callers must pass a position not beyond the region's end, or this unsigned subtraction wraps.
  if (regionEnd - pos < kFrameSize)
    throw EReadError("DWG record at offset " + OffsetText(pos) +
                     ": its header passes the region's end at " + OffsetText(regionEnd));
  Frame f;
  f.Type = static_cast<std::uint8_t>(data_[pos]);
  f.Flags = static_cast<std::uint8_t>(data_[pos + 1]);
  // The length is little-endian and counts from the record's first byte: bytes 0x2C 0x01 give 300.
  std::size_t length = static_cast<unsigned char>(data_[pos + 2]) |
                       static_cast<std::size_t>(static_cast<unsigned char>(data_[pos + 3])) << 8;
  if (length == 0) length = kSmallestRecord;
  // A minimum of 8 also guarantees that the region loops move forward with each frame.
  if (length < kSmallestRecord)
    throw EReadError("DWG record at offset " + OffsetText(pos) + ": its length " +
                     std::to_string(length) + " is shorter than its header");
  // Comparing with the bytes left avoids forming an end position before the length is known to
  // fit.
  if (length > regionEnd - pos)
    throw EReadError("DWG record at offset " + OffsetText(pos) + ": its length " +
                     std::to_string(length) + " reaches past the region's end at " +
                     OffsetText(regionEnd));
  f.End = pos + length;
  return f;
}

std::size_t Tdwg11Reader::ReadRecord(std::size_t pos, std::size_t regionEnd, TsgDXFEntity* owner,
                                     int depth, std::unique_ptr<Tdwg12Entity> object,
                                     std::uint8_t* type) {
  const Frame f = ReadFrame(pos, regionEnd);
  // Reported before any skipping: ENDBLK and SEQEND are themselves skipped as dummies, and the
  // parent's loop needs their type to stop.
  if (type) *type = f.Type;
  if (!object) {
    // A vertex belongs to a polyline; those of a skipped record (R10's type
    // 18) and stray ones are skipped too.
    if (f.Type == kLegacyVertex && !dynamic_cast<TsgDXFPolyline*>(owner)) {
      ++strayVertices_;
      return f.End;
    }
    std::unique_ptr<Tdwg12Object> any = NewLegacyEntityObject(f.Type);
    if (any->IsDummy()) return f.End;  // skipped by its length
    object.reset(static_cast<Tdwg12Entity*>(any.release()));
  }
  // Depths 0 to 7 pass. Records skipped above do not reach this test, so an end marker at depth 8
  // is still accepted.
  if (depth >= kMaxNesting)
    throw EReadError("DWG record at offset " + OffsetText(pos) + ": records nest deeper than " +
                     std::to_string(kMaxNesting) + " levels");
  Tdwg12Entity& e = *object;
  e.TypeCode = f.Type;
  e.RecordFlags = f.Flags;
  // Remembered so that whatever this record and its children push can be dropped at the end.
  const std::size_t elevationDepth = elevations_.size();
  // Model space is the default and must be set before Read, whose header part may call
  // SelectLayout to replace it.
  if (depth == 0 && inEntitiesRegion_) target_ = layouts_[0];
  Tdwg12Cursor c(data_, pos, pos + kFrameSize, f.End);
  // SelectLayout consults this during Read, so a child's own layout index cannot redirect its
  // parent.
  depth_ = depth;
  e.Read(*this, c);
  // Decided after Read, because target_ is not settled until the header has been parsed.
  if (!owner) owner = target_;
  std::size_t next = f.End;
  // A nonzero value is the type code that closes the children; they follow directly after this
  // record.
  if (const std::uint16_t end = e.ChildrenEnd()) {
    TsgDXFEntity* children = e.ChildOwner();
    for (;;) {
      if (next >= regionEnd)
        throw EReadError("DWG record at offset " + OffsetText(pos) + ": no " +
                         (end == kLegacyEndBlk ? "ENDBLK" : "SEQEND") +
                         " ends its children before the region's end at " + OffsetText(regionEnd));
      std::uint8_t childType = 0;
      next = ReadRecord(next, regionEnd, children, depth + 1, nullptr, &childType);
      if (childType == end) break;
    }
  }
  // An elevation holds for the record and its children: a polyline that pushes 5 gives its 2D
  // vertices Z 5, then the stack returns to its former size.
  elevations_.resize(elevationDepth);
  // The item is handed over after its children have been read; without an owner it is discarded.
  if (std::unique_ptr<TsgDXFEntity> item = e.TakeItem(); item && owner) owner->AddEntity(std::move(item));
  return next;
}

void Tdwg11Reader::SelectLayout(int index, std::size_t recordStart) {
  // Block contents and nested records keep the target they already have.
  if (!inEntitiesRegion_ || depth_ != 0) return;
  if (index >= 0 && static_cast<std::size_t>(index) < layouts_.size() && layouts_[index]) {
    target_ = layouts_[index];
    return;
  }
  Warn("DWG record at offset " + OffsetText(recordStart) + ": layout index " +
       std::to_string(index) + " is outside the " + std::to_string(layouts_.size()) +
       " layouts; the entity goes to model space");
  target_ = layouts_[0];
}

// A viewport of the current paper space numbered 1 stands for a new layout.
void Tdwg11Reader::ViewportLayoutNumber(int number, std::size_t recordStart) {
  const auto it = std::find(layouts_.begin(), layouts_.end(), target_);
  // -1 means the target is not a layout block, as when an ordinary block's contents are being
  // read.
  const int current = it == layouts_.end() ? -1 : static_cast<int>(it - layouts_.begin());
  // In layout 1 with two entries in the list, number 1 becomes 2 and "*[Layout2]" is made; in any
  // other layout, number 1 is left as it is.
  if (number == current && number == 1) number = static_cast<int>(layouts_.size());
  if (number < 0) {
    Warn("DWG record at offset " + OffsetText(recordStart) + ": viewport layout number " +
         std::to_string(number) + " is dropped");
    return;
  }
  EnsureLayoutBlocks(number);
}

// ---- regions

// A record whose position matches a block record's offset is that block;
// any other record is skipped by its length.
void Tdwg11Reader::ReadBlocksRegion() {
  const std::size_t start = header_.BlocksStart, end = header_.BlocksEnd;
  // The test keeps the subtraction from wrapping: a region of 32 bytes or less is not read. In one
  // of 100 bytes, records may start at 0 to 67, yet may extend to the true end.
  const std::size_t limit = end - start > kRegionMargin ? end - kRegionMargin : start;
  std::size_t pos = start;
  while (pos < limit) {
    const auto it = blocksByOffset_.find(static_cast<std::int64_t>(pos - start));
    if (it == blocksByOffset_.end()) {
      pos = ReadFrame(pos, end).End;
      continue;
    }
    TsgDXFBlock* block = it->second->Block;
    target_ = block;
    // Supplying the object bypasses the type table, so the matched record is read as a block
    // whatever its type byte says.
    pos = ReadRecord(pos, end, block, 0, std::make_unique<Tdwg12Block>(*block));
  }
  target_ = nullptr;
}

void Tdwg11Reader::ReadEntitiesRegion() {
  // Enables the model-space default in ReadRecord and the choice made in SelectLayout.
  inEntitiesRegion_ = true;
  std::size_t pos = header_.EntitiesStart;
  while (pos < header_.EntitiesEnd) pos = ReadRecord(pos, header_.EntitiesEnd, nullptr, 0);
  inEntitiesRegion_ = false;
  target_ = nullptr;
}

// The layouts of the database take the layout blocks in order: "Model" and
// "Layout1" onwards.
void Tdwg11Reader::BuildLayouts() {
  TsgDXFDictionary* dict = conv_.LayoutsDictionary();
  if (!dict) dict = dynamic_cast<TsgDXFDictionary*>(conv_.AddStandardTable(msLayouts));
  if (!dict) return;
  while (dict->Count() > 0) {
    if (auto* old = dynamic_cast<TsgDXFLayout*>(dict->Items(0))) old->SetBlock(nullptr);
    dict->DeleteEntity(0);
  }
  for (std::size_t i = 0; i < layouts_.size(); ++i) {
    auto layout = std::make_unique<TsgDXFLayout>();
    // Names follow the block names: position 2 gives "Layout2" for "*[Layout2]".
    layout->SetName(i == 0 ? std::string("Model") : "Layout" + std::to_string(i));
    layout->TabOrder = static_cast<std::int32_t>(i);
    TsgDXFLayout* raw = layout.get();
    conv_.AddLayout(std::move(layout));
    // A null slot, or a block already serving as a layout block, still gets its layout, but
    // without the block being set.
    if (layouts_[i] && !layouts_[i]->IsLayoutBlock()) raw->SetBlock(layouts_[i]);
  }
}

void Tdwg11Reader::BuildDrawing() {
  // Sections the caller has read already are not read again.
  if (!sectionsRead_) ReadSections();
  conv_.CreateStandardTables();
  ReadBlockTable();
  // Must precede both regions: it fills blocksByOffset_ for the blocks region and layouts_ for the
  // entities region.
  MakeLayoutBlocks();
  ReadLineTypes();
  // Linetypes and layers come before the regions, as entity headers look both up by index while
  // being read.
  ReadLayers();
  ReadVPorts();
  ReadBlocksRegion();
  ReadEntitiesRegion();
  if (strayVertices_ > 0)
    Warn("DWG: " + std::to_string(strayVertices_) + " VERTEX records outside a polyline are skipped");
  // Comes last because viewports met in the regions can still add layout blocks.
  BuildLayouts();
}

}  // namespace kestrane

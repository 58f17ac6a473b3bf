// Block references: block link, rotation with attributes, extents, arrays.
#include "model/entities/insert_entities.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/entities/text_entities.h"

namespace kestrane {

namespace {

// Blocks may (wrongly) hold references to themselves; extents stop at this depth.
constexpr int kMaxBoxDepth = 64;
thread_local int boxDepth = 0;
// The blocks whose boxes are being computed, outermost first.
thread_local std::vector<const TsgDXFBlock*> boxedBlocks;

// The box of a block in its own coordinates. A block that inserts itself,
// directly or through others, adds nothing more: without this a pair of
// blocks inserting each other twice would be walked 2^depth times.
// Within one outermost query each block's box is computed once, so that
// blocks inserting the next one several times over many levels stay linear.
thread_local std::unordered_map<const TsgDXFBlock*, TFRect> boxCache;

bool BlockBox(const TsgDXFBlock* block, TFRect& local) {
  if (!block || std::find(boxedBlocks.begin(), boxedBlocks.end(), block) != boxedBlocks.end())
    return false;
  if (auto it = boxCache.find(block); it != boxCache.end()) {
    local = it->second;
    return true;
  }
  boxedBlocks.push_back(block);
  block->GetBox(local);
  boxedBlocks.pop_back();
  if (boxedBlocks.empty())
    boxCache.clear();
  else
    boxCache.emplace(block, local);
  return true;
}

TFPoint Turn(const TFPoint& p, const TFPoint& centre, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const double x = p.X - centre.X, y = p.Y - centre.Y;
  return TFPoint{centre.X + x * c - y * s, centre.Y + x * s + y * c, p.Z};
}

void AddTransformedBox(TFRect& box, const TFRect& local, const TFMatrix& m) {
  if (local.IsEmpty()) return;
  for (int i = 0; i < 8; ++i) {
    const TFPoint corner{(i & 1) ? local.BottomRight.X : local.TopLeft.X,
                         (i & 2) ? local.BottomRight.Y : local.TopLeft.Y,
                         (i & 4) ? local.BottomRight.Z : local.TopLeft.Z};
    box.Add(m.Apply(corner));
  }
}

}  // namespace

TsgDXFInsert::~TsgDXFInsert() {
  if (listed_ && block_) block_->RemoveInsert(this);
}

TsgDXFBlockRecord* TsgDXFInsert::BlockRecord() const {
  return block_ ? &block_->BlockRecord() : nullptr;
}

void TsgDXFInsert::SetBlock(TsgDXFEntity* block) {
  TsgDXFBlock* b = nullptr;
  if (auto* rec = dynamic_cast<TsgDXFBlockRecord*>(block))
    b = &rec->Block();
  else
    b = dynamic_cast<TsgDXFBlock*>(block);
  if (b) pendingBlockName_.clear();
  if (b == block_) return;
  if (listed_ && block_) block_->RemoveInsert(this);
  block_ = b;
  listed_ = b && ListsIn(*b);
  if (listed_) b->AddInsert(this);
}

std::string_view TsgDXFInsert::BlockName() const {
  return block_ ? block_->GetName() : std::string_view(pendingBlockName_);
}

void TsgDXFInsert::SetBlockName(std::string_view name) {
  SetBlock(nullptr);
  pendingBlockName_ = name;
}

bool TsgDXFInsert::ListsIn(const TsgDXFBlock&) const { return true; }

void TsgDXFInsert::ResolveBlockName(TsgDXFConverter& conv) {
  if (block_ || pendingBlockName_.empty()) return;
  if (TsgDXFBlock* b = conv.FindBlock(pendingBlockName_)) SetBlock(b);
}

void TsgDXFInsert::SetAngle(double angle) {
  if (!(std::fabs(angle) < 2147483647.0)) return;  // also refuses NaN
  const double reduced = angle - 360.0 * std::trunc(angle / 360.0);
  const double old = angle_;
  angle_ = reduced;
  const double d = static_cast<double>(angle_) - old;
  if (d == 0) return;
  for (int i = 0; i < Count(); ++i) {
    auto* att = dynamic_cast<TsgDXFText*>(Items(i));
    if (!att) continue;
    att->Point = Turn(att->Point, Point, d);
    if (att->HasSecondPoint()) att->Point1 = Turn(att->Point1, Point, d);
    att->Rotation += d;
  }
}

void TsgDXFInsert::SetExtrusion(const TFPoint& e) {
  extrusion_ = e == cnstFPointZero ? cnstExtrusion : e;
}

TFMatrix TsgDXFInsert::BlockMatrix() const {
  const double a = BlockAngle() * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  TFMatrix m;
  m.M[0][0] = PScale.X * c;
  m.M[0][1] = PScale.X * s;
  m.M[0][2] = 0;
  m.M[1][0] = -PScale.Y * s;
  m.M[1][1] = PScale.Y * c;
  m.M[1][2] = 0;
  m.M[2][0] = 0;
  m.M[2][1] = 0;
  m.M[2][2] = PScale.Z;
  m.M[3][0] = m.M[3][1] = m.M[3][2] = 0;
  const TFPoint base = block_ ? m.Apply(block_->BasePoint) : TFPoint{};
  m.M[3][0] = Point.X - base.X;
  m.M[3][1] = Point.Y - base.Y;
  m.M[3][2] = Point.Z - base.Z;
  return m;
}

void TsgDXFInsert::AddBlockBox(TFRect& box, const TFMatrix& m) const {
  TFRect local;
  if (BlockBox(block_, local)) AddTransformedBox(box, local, m);
}

void TsgDXFInsert::GetBox(TFRect& box) const {
  box = TFRect{};
  if (boxDepth >= kMaxBoxDepth) return;
  ++boxDepth;
  AddBlockBox(box, BlockMatrix());
  for (int i = 0; i < Count(); ++i) {
    TFRect att;
    Items(i)->GetBox(att);
    box.Add(att);
  }
  --boxDepth;
}

void TsgDXFInsert::Notify(TsgDXFEntity* child, TsgNotifyAction action) {
  if (child && child == block_ && action == TsgNotifyAction::naDeleted) {
    // The block is being freed and has already forgotten this insert.
    block_ = nullptr;
    listed_ = false;
    return;
  }
  TsgWithChildren::Notify(child, action);
}

void TsgDXFInsert::ResolveLinks(TsgDXFConverter& conv) {
  TsgWithChildren::ResolveLinks(conv);
  ResolveBlockName(conv);
}

void TsgDXFInsert::AfterLoad(TsgDXFConverter& conv) {
  TsgWithChildren::AfterLoad(conv);
  if (!Layer()) SetLayer(conv.ObtainLayer("0"));
  ResolveBlockName(conv);
  // During a load every block is completed once at its end; completing the
  // block for each insert read would walk it once per insert.
  if (block_ && listed_ && !conv.Loading() && block_->Owner() &&
      block_->Owner() == conv.Sections(msBlocks))
    conv.CompleteBlock(*block_);
}

void TsgDXFInsert::ClearReferences() {
  SetBlock(nullptr);
  pendingBlockName_.clear();
  TsgWithChildren::ClearReferences();
}

void TsgDXFInsert::AssignEntity(const TsgDXFEntity& source) {
  TsgWithChildren::AssignEntity(source);
  const auto* s = dynamic_cast<const TsgDXFInsert*>(&source);
  if (!s) return;
  Point = s->Point;
  PScale = s->PScale;
  if (s->block_)
    SetBlock(s->block_);
  else
    SetBlockName(s->pendingBlockName_);
  angle_ = s->angle_;
  extrusion_ = s->extrusion_;
}

bool TsgDXFInsert::AcceptsChild(const TsgDXFEntity& child) const {
  return child.EntityKind() == ekAttrib;
}

// ---- arrays

void TsgCADMInsert::SetColumnCount(std::int64_t n) {
  if (n >= 1 && n <= 65535) columns_ = static_cast<std::uint16_t>(n);
}

void TsgCADMInsert::SetRowCount(std::int64_t n) {
  if (n >= 1 && n <= 65535) rows_ = static_cast<std::uint16_t>(n);
}

void TsgCADMInsert::AddBlockBox(TFRect& box, const TFMatrix& m) const {
  TFRect local;
  if (!BlockBox(Block(), local)) return;
  // The copies are translations of the first one: the four corner copies bound them all.
  const double a = Angle() * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  for (int col : {0, columns_ - 1})
    for (int row : {0, rows_ - 1}) {
      const double dx = col * ColSpacing, dy = row * RowSpacing;
      TFMatrix copy = m;
      copy.M[3][0] += dx * c - dy * s;
      copy.M[3][1] += dx * s + dy * c;
      AddTransformedBox(box, local, copy);
    }
}

void TsgCADMInsert::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFInsert::AssignEntity(source);
  if (const auto* s = dynamic_cast<const TsgCADMInsert*>(&source)) {
    columns_ = s->columns_;
    rows_ = s->rows_;
    ColSpacing = s->ColSpacing;
    RowSpacing = s->RowSpacing;
  }
}

}  // namespace kestrane

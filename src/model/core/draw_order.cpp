// Draw order after a load: sort-entities tables, else model space by Z.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/core/spare_thread.h"
#include "model/objects/dictionary.h"
#include "model/objects/sort_entities.h"

namespace kestrane {

namespace {

// Handle spans below this are ordered as slots indexed by handle, where an entity
// moved by the table lands after the entities already in its new slot.
constexpr THandle kSlotSpan = 5000000;
// Middle Z values closer than this are one level.
constexpr double kSameZ = 1e-6;

using Children = std::vector<std::unique_ptr<TsgDXFEntity>>;

// Puts the children in the order of `order` (indices into the current order).
void Reorder(Children& children, const std::vector<size_t>& order) {
  Children sorted;
  sorted.reserve(children.size());
  for (size_t i : order) sorted.push_back(std::move(children[i]));
  children = std::move(sorted);
}

void SortBlock(TsgDXFBlock& block, const TsgDXFSortEntsTable& table) {
  Children& children = block.Children();
  const size_t pairs = table.PairCount();
  if (children.size() < 2 || pairs == 0) return;

  // Entity handle -> index of its (last) pair: a later pair moves it again.
  std::unordered_map<THandle, size_t> listed;
  listed.reserve(pairs);
  THandle lo = ~THandle{0}, hi = 0;
  auto span = [&](THandle h) {
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  };
  for (size_t i = 0; i < pairs; ++i) {
    if (table.EntityHandles[i] == 0) continue;
    listed[table.EntityHandles[i]] = i;
    span(table.EntityHandles[i]);
    span(table.SortHandles[i]);
  }
  if (listed.empty()) return;

  struct Key {
    THandle key;
    std::uint8_t moved;  // slot order: entities that start in a slot come first
    size_t seq;          // then moved ones in table order; otherwise block order
  };
  std::vector<Key> keys(children.size());
  for (size_t i = 0; i < children.size(); ++i) {
    const THandle h = children[i]->Handle();
    span(h);
    const auto it = listed.find(h);
    keys[i] = it == listed.end() ? Key{h, 0, i} : Key{table.SortHandles[it->second], 1, it->second};
  }
  const bool slots = hi - lo < kSlotSpan;

  std::vector<size_t> order(children.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (slots) {
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const Key& x = keys[a];
      const Key& y = keys[b];
      if (x.key != y.key) return x.key < y.key;
      if (x.moved != y.moved) return x.moved < y.moved;
      return x.moved ? x.seq < y.seq : a < b;
    });
  } else {
    // Wide handle ranges: by key alone; equal keys keep the block's order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a].key < keys[b].key; });
  }
  Reorder(children, order);
}

// The middle of a box's Z extent; 0 when it is empty.
double MiddleZ(const TFRect& box) {
  if (box.IsEmpty()) return 0;
  const double z = (box.TopLeft.Z + box.BottomRight.Z) / 2;
  return std::isfinite(z) ? z : 0;
}

// Entities measured together; the pieces are shared out between threads.
constexpr size_t kMeasurePiece = 2048;

// Measures every child into its middle Z (`z`) and answers the box of them
// all. Long lists are measured in pieces on a spare thread as well; the
// pieces' boxes are joined in list order, which gives the box a single pass
// gives (of equal bounds the latest is kept either way).
TFRect MeasureChildren(const Children& children, std::vector<double>& z) {
  const size_t n = children.size();
  std::vector<TFRect> boxes(PieceCount(n, kMeasurePiece));
  RunInPieces(n, kMeasurePiece, [&](size_t piece, size_t begin, size_t end) {
    TFRect all;
    for (size_t i = begin; i < end; ++i) {
      TFRect box;
      children[i]->GetBox(box);
      all.Add(box);
      z[i] = MiddleZ(box);
    }
    boxes[piece] = all;
  });
  TFRect all;
  for (const TFRect& box : boxes) all.Add(box);
  return all;
}

// Sorts the block by the middle Z of its entities and answers the box of
// them all, measured on the way (the block's extents).
TFRect SortByZ(TsgDXFBlock& block) {
  Children& children = block.Children();
  std::vector<double> z(children.size());
  const TFRect all = MeasureChildren(children, z);
  bool differs = false;
  for (size_t i = 1; i < z.size() && !differs; ++i)
    if (std::fabs(z[i] - z[0]) > kSameZ) differs = true;
  if (!differs) return all;
  std::vector<size_t> order(children.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return z[a] < z[b]; });
  // Runs of middles that step by no more than the tolerance count as one level
  // and keep the order they were drawn in.
  size_t start = 0;
  for (size_t i = 1; i <= order.size(); ++i)
    if (i == order.size() || z[order[i]] - z[order[i - 1]] > kSameZ) {
      std::sort(order.begin() + static_cast<std::ptrdiff_t>(start),
                order.begin() + static_cast<std::ptrdiff_t>(i));
      start = i;
    }
  Reorder(children, order);
  return all;
}

}  // namespace

void TsgDXFConverter::ApplyDrawOrder() {
  drawOrderPending_ = false;
  if (ApplySortTables()) return;
  // Without tables, model space is drawn from the lowest entity up.
  if (TsgDXFLayout* model = Layouts(0))
    if (TsgDXFBlock* block = model->BlockIfAny()) {
      const TFRect extents = SortByZ(*block);
      // Measured anyway: the layout need not measure its entities again.
      if (model->BlockIfAny() == block) model->SetMeasuredExtents(extents);
    }
}

void TsgDXFConverter::RequestDrawOrder() {
  drawOrderPending_ = !ApplySortTables();
}

bool TsgDXFConverter::ApplySortTables() {
  TsgDXFEntity* dict = SortEntsDictionary();
  if (!dict || dict->Count() == 0) return false;
  for (int i = 0; i < dict->Count(); ++i)
    if (auto* table = dynamic_cast<TsgDXFSortEntsTable*>(dict->Items(i))) {
      if (!table->Block()) table->ResolveLinks(*this);
      if (TsgDXFBlock* block = table->Block()) SortBlock(*block, *table);
    }
  return true;
}

}  // namespace kestrane

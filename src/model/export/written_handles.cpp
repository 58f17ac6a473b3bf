// The handles a save has given out, each with the object written under it.
#include "model/export/written_handles.h"

namespace kestrane {

namespace {

// Keeps low handles in paged arrays and the others in a hash map. Claim asks Find whether a handle
// is taken, then picks the store by a bound that grows with the count. Find tries the pages first,
// then the map.
constexpr std::uint64_t kDenseStart = 1 << 16;
constexpr std::uint64_t kDenseSlotsPerHandle = 16;
const char kNoObjectMark = 0;

}  // namespace

const TsgDXFEntity* TWrittenHandles::NoObject() {
  return reinterpret_cast<const TsgDXFEntity*>(&kNoObjectMark);
}

void TWrittenHandles::Clear() {
  pages_.clear();
  sparse_.clear();
  sparseLow_ = 0;
  count_ = 0;
}

const TsgDXFEntity* const* TWrittenHandles::Find(THandle handle) const {
  const THandle page = handle >> kPageBits;
  if (page < pages_.size() && pages_[page]) {
    const TsgDXFEntity* const& slot = (*pages_[page])[handle & ((1 << kPageBits) - 1)];
    if (slot) return &slot;
  }
  // Most lookups are of handles below every large one.
  if (sparse_.empty() || handle < sparseLow_) return nullptr;
  // Entries stay in the map when the bound passes them: 70000 claimed first exceeds 65536, and at
  // 5000 claims the bound is 80000, yet its page slot is still null.
  const auto it = sparse_.find(handle);
  return it == sparse_.end() ? nullptr : &it->second;
}

const TsgDXFEntity* TWrittenHandles::Claim(THandle handle, const TsgDXFEntity* object,
                                              bool& claimed) {
  if (const TsgDXFEntity* const* found = Find(handle)) {
    claimed = false;
    // Null can also mean taken by no object, so `claimed` is what tells success.
    return *found == NoObject() ? nullptr : *found;
  }
  claimed = true;
  ++count_;
  const TsgDXFEntity* stored = object ? object : NoObject();
  const std::uint64_t bound =
      count_ * kDenseSlotsPerHandle > kDenseStart ? count_ * kDenseSlotsPerHandle : kDenseStart;
  if (handle < bound) {
    const THandle page = handle >> kPageBits;
    if (page >= pages_.size()) pages_.resize(static_cast<std::size_t>(page) + 1);
    // The parentheses zero the page; Find reads a null slot as free.
    if (!pages_[page]) pages_[page] = std::make_unique<TPage>();
    (*pages_[page])[handle & ((1 << kPageBits) - 1)] = stored;
  } else {
    if (sparse_.empty() || handle < sparseLow_) sparseLow_ = handle;
    sparse_.emplace(handle, stored);
  }
  return object;
}

}  // namespace kestrane

// The handles a save has given out, each with the object written under it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/core/types.h"

namespace kestrane {

class TsgDXFEntity;

// Drawings number their objects from 1 upwards with few gaps, so handles up to
// a bound that grows with the count go in an array indexed by the handle, made
// of pages that are allocated when a handle falls in them; the rare large ones
// go in a hash map. The page directory never covers more than 16 handles per
// handle given out (plus a small start), whatever the file says.
class TWrittenHandles {
 public:
  void Clear();
  bool Contains(THandle handle) const { return Find(handle) != nullptr; }
  // The object written under `handle`; null when none or when taken by no object.
  const TsgDXFEntity* Holder(THandle handle) const {
    const TsgDXFEntity* const* found = Find(handle);
    return found && *found != NoObject() ? *found : nullptr;
  }
  // Takes `handle` for `object` (null: written with no object) when it is
  // free; else returns the one that has it.
  const TsgDXFEntity* Claim(THandle handle, const TsgDXFEntity* object, bool& claimed);

 private:
  // The mark of a handle taken by no object, so that the array's empty value stays null.
  static const TsgDXFEntity* NoObject();
  const TsgDXFEntity* const* Find(THandle handle) const;

  static constexpr unsigned kPageBits = 9;
  using TPage = std::array<const TsgDXFEntity*, std::size_t{1} << kPageBits>;
  std::vector<std::unique_ptr<TPage>> pages_;
  std::unordered_map<THandle, const TsgDXFEntity*> sparse_;
  THandle sparseLow_ = 0;  // the smallest handle in sparse_
  std::uint64_t count_ = 0;
};

}  // namespace kestrane

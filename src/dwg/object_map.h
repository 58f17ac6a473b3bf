// The object map of a DWG file: where the data of each object handle lies.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/core/types.h"

namespace kestrane {

class TsgDXFEntity;

struct ObjectMapEntry {
  THandle Handle = 0;
  std::int64_t Location = 0;        // byte offset of the object in the memory image
  TsgDXFEntity* Item = nullptr;     // the model item decoded from it, once decoded
  std::uint32_t Visits = 0;         // 1 once decoding started (the item is final then)
  std::int16_t Kind = -1;           // object kind of the decoded object, -1 before
};

// Entries sorted by handle once the map is read; found by binary search.
class TdwgObjectMap {
 public:
  void Add(THandle handle, std::int64_t location) { entries_.push_back({handle, location, nullptr, 0, -1}); }
  void Sort() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const ObjectMapEntry& a, const ObjectMapEntry& b) { return a.Handle < b.Handle; });
  }
  void Clear() { entries_.clear(); }

  // The index of the (first) entry of a handle, or -1.
  std::int64_t IndexOf(THandle handle) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), handle,
                                     [](const ObjectMapEntry& e, THandle h) { return e.Handle < h; });
    return it != entries_.end() && it->Handle == handle ? it - entries_.begin() : -1;
  }

  size_t Count() const { return entries_.size(); }
  const ObjectMapEntry& operator[](size_t i) const { return entries_[i]; }
  ObjectMapEntry& operator[](size_t i) { return entries_[i]; }
  const std::vector<ObjectMapEntry>& Entries() const { return entries_; }

 private:
  std::vector<ObjectMapEntry> entries_;
};

}  // namespace kestrane

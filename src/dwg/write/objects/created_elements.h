// The objects a DWG save adds to what the drawing holds (control objects,
// dictionaries, viewport entity headers, scales, application identifiers),
// found by handle, type and name through indexes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dwg/write/cad_to_dwg.h"
#include "model/core/entity.h"
#include "model/core/types.h"

namespace kestrane {

struct TsgDWGCreatedElement {
  THandle Handle = 0;
  // A dictionary's owner; a viewport entity header's viewport; else 0.
  THandle Associated = 0;
  std::int32_t Position = -1;
  std::int32_t Type = 0;  // DWG object type or class number
  std::unique_ptr<TsgDXFEntity> Object;  // an empty model object of the element's kind, when one was made
  std::string Name;
  TsgDWGHandleArray Handles;  // references prepared for the object's handle stream
};

// Entries keep the order they were added in; a second entry with a handle the
// list holds is refused (the index of the first is returned).
class TsgDWGCreatedElements {
 public:
  TsgDWGCreatedElements() { elements_.reserve(1024); }

  int AddElement(TsgDWGCreatedElement element);
  int Count() const { return static_cast<int>(elements_.size()); }
  TsgDWGCreatedElement& operator[](int i) { return elements_[static_cast<std::size_t>(i)]; }
  const TsgDWGCreatedElement& operator[](int i) const { return elements_[static_cast<std::size_t>(i)]; }

  // The indexes of the entries of a type, in the order they were added.
  const std::vector<int>& FindByType(std::int32_t type) const;
  // The entry of that name (without regard to case) among those of `type`, or
  // of any type when `type` is 0; -1 when none.
  int FindByName(std::string_view name, std::int32_t type = 0) const;
  int FindByHandle(THandle handle) const;
  int FindByAssociated(THandle handle) const;
  void Clear();

 private:
  std::vector<TsgDWGCreatedElement> elements_;
  std::unordered_map<THandle, int> byHandle_;
  std::unordered_map<THandle, int> byAssociated_;
  std::unordered_map<std::int32_t, std::vector<int>> byType_;
  std::unordered_map<std::string, std::vector<int>> byName_;  // upper-cased
};

}  // namespace kestrane

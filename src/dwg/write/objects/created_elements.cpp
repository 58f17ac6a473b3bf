// The objects a DWG save adds, with their indexes by handle, type, name and associated handle.
#include "dwg/write/objects/created_elements.h"

namespace kestrane {

// Keeps the created objects in one list and answers lookups from maps that hold positions in that
// list, so entries are only appended, or all dropped together by Clear. Adding a handle already
// present changes nothing and gives back the earlier index; handle 0 is not indexed and so never
// counts as a duplicate. A lookup that finds nothing gives -1, or an empty list for a type.
int TsgDWGCreatedElements::AddElement(TsgDWGCreatedElement element) {
  if (element.Handle != 0)
    if (const auto it = byHandle_.find(element.Handle); it != byHandle_.end()) return it->second;
  const int index = Count();
  if (element.Handle != 0) byHandle_.emplace(element.Handle, index);
  // emplace keeps the first entry, so dictionaries that share an owner are found through it by the
  // first one only.
  if (element.Associated != 0) byAssociated_.emplace(element.Associated, index);
  byType_[element.Type].push_back(index);
  byName_[UpperName(element.Name)].push_back(index);
  elements_.push_back(std::move(element));
  return index;
}

const std::vector<int>& TsgDWGCreatedElements::FindByType(std::int32_t type) const {
  static const std::vector<int> kNone;
  const auto it = byType_.find(type);
  return it == byType_.end() ? kNone : it->second;
}

int TsgDWGCreatedElements::FindByName(std::string_view name, std::int32_t type) const {
  const auto it = byName_.find(UpperName(name));
  if (it == byName_.end()) return -1;
  for (const int i : it->second)
    if (type == 0 || elements_[static_cast<std::size_t>(i)].Type == type) return i;
  return -1;
}

int TsgDWGCreatedElements::FindByHandle(THandle handle) const {
  const auto it = byHandle_.find(handle);
  return it == byHandle_.end() ? -1 : it->second;
}

int TsgDWGCreatedElements::FindByAssociated(THandle handle) const {
  const auto it = byAssociated_.find(handle);
  return it == byAssociated_.end() ? -1 : it->second;
}

void TsgDWGCreatedElements::Clear() {
  elements_.clear();
  byHandle_.clear();
  byAssociated_.clear();
  byType_.clear();
  byName_.clear();
}

}  // namespace kestrane

// Containers: group extents, named groups and the table name index.
#include "model/core/group.h"

namespace kestrane {

// Nested groups recurse through their own GetBox. Without children the result is a default TFRect.
void TsgDXFGroup::GetBox(TFRect& box) const {
  box = TFRect{};
  for (int i = 0; i < Count(); ++i) {
    TFRect r;
    Items(i)->GetBox(r);
    box.Add(r);
  }
}

void TsgDXFGroupName::SetName(std::string_view name) {
  if (name == name_) return;
  // The old name must survive the change: the owner's table finds the stale entry by it and reads
  // the new one through GetName.
  std::string old = std::move(name_);
  name_ = std::string(name);
  NotifyRenamed(old);
}

// The index yields a pointer, so the position still has to be looked up among the children.
int TsgDXFTable::IndexOfName(std::string_view name) const {
  const TsgDXFEntity* e = FindByName(name);
  return e ? IndexOfEntity(e) : -1;
}

TsgDXFEntity* TsgDXFTable::FindByName(std::string_view name) const {
  auto it = index_.find(UpperName(name));
  return it != index_.end() ? it->second : nullptr;
}

void TsgDXFTable::Notify(TsgDXFEntity* child, TsgNotifyAction action) {
  if (action == TsgNotifyAction::naAdded)
    index_.emplace(UpperName(child->GetName()), child);
  else
    Unindex(child, child->GetName());
}

void TsgDXFTable::ChildRenamed(TsgDXFEntity* child, std::string_view oldName) {
  Unindex(child, oldName);
  index_.emplace(UpperName(child->GetName()), child);
}

void TsgDXFTable::Unindex(TsgDXFEntity* child, std::string_view name) {
  // Names differing only in ASCII case share a key, so the pointer decides which entry goes.
  auto [first, last] = index_.equal_range(UpperName(name));
  for (auto it = first; it != last; ++it)
    if (it->second == child) {
      index_.erase(it);
      return;
    }
}

}  // namespace kestrane

// Proxy entities: their children kept in the replacement group.
#include "model/entities/proxy_entity.h"

#include "model/core/converter.h"
#include "model/tables/table_records.h"

namespace kestrane {

int TsgDXFProxy::Count() const {
  // ChildGroup() is called on a non-const object, so the const is cast away here and in Items().
  // Without a group the proxy counts as having no children.
  auto* self = const_cast<TsgDXFProxy*>(this);
  TsgDXFGroup* g = self->ChildGroup();
  return g ? g->Count() : 0;
}

TsgDXFEntity* TsgDXFProxy::Items(int i) const {
  auto* self = const_cast<TsgDXFProxy*>(this);
  TsgDXFGroup* g = self->ChildGroup();
  return g ? g->Items(i) : nullptr;
}

int TsgDXFProxy::AddEntity(std::unique_ptr<TsgDXFEntity> child) {
  // Adding and inserting create the group when there is none; deleting, exchanging and clearing do
  // nothing then.
  return EnsureChildGroup().AddEntity(std::move(child));
}

std::unique_ptr<TsgDXFEntity> TsgDXFProxy::DeleteEntity(int i) {
  TsgDXFGroup* g = ChildGroup();
  return g ? g->DeleteEntity(i) : nullptr;
}

void TsgDXFProxy::InsertEntity(int i, std::unique_ptr<TsgDXFEntity> child) {
  EnsureChildGroup().InsertEntity(i, std::move(child));
}

void TsgDXFProxy::ExchangeEntities(int i, int j) {
  if (TsgDXFGroup* g = ChildGroup()) g->ExchangeEntities(i, j);
}

void TsgDXFProxy::ClearChildren() {
  if (TsgDXFGroup* g = ChildGroup()) g->ClearChildren();
}

bool TsgDXFProxy::BuildChildGroup(TsgDXFConverter&) {
  // Builds nothing, as the group already holds the children. The first child that can be written
  // settles the answer; one that needs a handle but still has 0 does not count.
  for (int i = 0; i < Count(); ++i) {
    const TsgDXFEntity* e = Items(i);
    if (e->EntityKind() != ekNone && (e->Handle() != 0 || !e->NeedsHandle())) return true;
  }
  return false;
}

void TsgDXFProxy::GetBox(TFRect& box) const {
  // The box is the union of the children's boxes and stays as reset when there are none.
  box = TFRect{};
  for (int i = 0; i < Count(); ++i) {
    TFRect r;
    Items(i)->GetBox(r);
    box.Add(r);
  }
}

void TsgDXFProxy::AfterLoad(TsgDXFConverter& conv) {
  // The layer is set first, so the base step works on an entity that has one.
  if (!Layer()) SetLayer(conv.ObtainLayer("0"));
  TsgDXFPenLine::AfterLoad(conv);
}

}  // namespace kestrane

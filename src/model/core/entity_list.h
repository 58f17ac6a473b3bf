// Child storage for items that own an ordered list of children: the container
// operations of the item tree over a vector of owning pointers.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "model/core/entity.h"

namespace kestrane {

// Mixes owned children into an item class. Adding a child makes this item its
// owner; Notify tells subclasses about every change.
template <class Base>
class TsgWithChildren : public Base {
 public:
  using Base::Base;

  int Count() const override { return static_cast<int>(children_.size()); }
  TsgDXFEntity* Items(int i) const override {
    return i >= 0 && i < Count() ? children_[static_cast<size_t>(i)].get() : nullptr;
  }

  int AddEntity(std::unique_ptr<TsgDXFEntity> child) override {
    if (!child || !AcceptsChild(*child)) return -1;
    child->SetOwner(this);
    children_.push_back(std::move(child));
    this->Notify(children_.back().get(), TsgNotifyAction::naAdded);
    return Count() - 1;
  }

  std::unique_ptr<TsgDXFEntity> DeleteEntity(int i) override {
    if (i < 0 || i >= Count()) return nullptr;
    std::unique_ptr<TsgDXFEntity> child = std::move(children_[static_cast<size_t>(i)]);
    children_.erase(children_.begin() + i);
    this->Notify(child.get(), TsgNotifyAction::naExtracted);
    child->SetOwner(nullptr);
    return child;
  }

  void InsertEntity(int i, std::unique_ptr<TsgDXFEntity> child) override {
    if (!child || !AcceptsChild(*child)) return;
    if (i < 0 || i > Count()) i = Count();
    child->SetOwner(this);
    TsgDXFEntity* raw = child.get();
    children_.insert(children_.begin() + i, std::move(child));
    this->Notify(raw, TsgNotifyAction::naAdded);
  }

  void ExchangeEntities(int i, int j) override {
    if (i < 0 || j < 0 || i >= Count() || j >= Count()) return;
    std::swap(children_[static_cast<size_t>(i)], children_[static_cast<size_t>(j)]);
  }

  void ClearChildren() override {
    while (!children_.empty()) {
      std::unique_ptr<TsgDXFEntity> child = std::move(children_.back());
      children_.pop_back();
      this->Notify(child.get(), TsgNotifyAction::naDeleted);
    }
  }

  // Direct access for passes that reorder all children at once (draw order).
  std::vector<std::unique_ptr<TsgDXFEntity>>& Children() { return children_; }
  const std::vector<std::unique_ptr<TsgDXFEntity>>& Children() const { return children_; }
  void Reserve(size_t n) { children_.reserve(n); }

 protected:
  // Whether a child may be added; a refused child is freed by the caller's loss of it.
  virtual bool AcceptsChild(const TsgDXFEntity&) const { return true; }

 private:
  std::vector<std::unique_ptr<TsgDXFEntity>> children_;
};

}  // namespace kestrane

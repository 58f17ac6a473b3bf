// A stand-in model entity for DXF entity kinds that have no model class of
// their own yet: it keeps the common pen values and counts under its DXF name.
#pragma once

#include <string_view>

#include "model/core/entity.h"

namespace kestrane {

class TsgDXFPlaceholderEntity : public TsgDXFPenLine {
 public:
  // `dxfName` must outlive the entity (the dispatch table's names do).
  explicit TsgDXFPlaceholderEntity(std::string_view dxfName) : dxfName_(dxfName) {}
  std::string_view DxfTypeName() const override { return dxfName_; }

 private:
  std::string_view dxfName_;
};

}  // namespace kestrane

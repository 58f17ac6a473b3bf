// Binary data that 2013 files keep outside the objects (the data-storage
// section), looked up by the handle of the object it belongs to.
#pragma once

#include <cstdint>
#include <span>

#include "model/core/types.h"

namespace kestrane {

// One record of the data storage: its content kind (1 binary solid-model data)
// and its bytes, which live as long as the storage.
struct TdwgDataRecord {
  int ContentKind = 0;
  std::span<const std::uint8_t> Bytes;
};

class TdwgDataStorage {
 public:
  virtual ~TdwgDataStorage() = default;
  // The record of an object's handle, none when the storage has no record for it.
  virtual const TdwgDataRecord* FindRecord(THandle handle) const = 0;
};

}  // namespace kestrane

// The section containers: the "SECTIONS" root and TABLES, BLOCKS, OBJECTS.
#pragma once

#include "model/core/group.h"

namespace kestrane {

// A section or the root of the sections. Changes of its children are reported
// to the database so that its direct references stay current.
class TsgDXFSection : public TsgDXFTable {
 public:
  bool NeedsHandle() const override { return false; }
  void Notify(TsgDXFEntity* child, TsgNotifyAction action) override;
};

class TsgDXFSectionTables : public TsgDXFSection {};
class TsgDXFSectionBlocks : public TsgDXFSection {};
class TsgDXFSectionObjects : public TsgDXFSection {};

}  // namespace kestrane

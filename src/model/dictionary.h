// Non-graphical objects kept in dictionaries, the dictionary itself and layouts.
#pragma once

#include <string>

#include "model/group.h"

namespace kestrane {

class TsgDXFBlock;

// A handle-carrying item with a name whose owner is its container.
class TsgDXFOwneredItem : public TsgDXFObjectEntity {
 public:
  std::string_view GetName() const override { return name_; }
  void SetName(std::string_view name) override;

 private:
  std::string name_;
};

// Base of the objects kept in dictionaries.
class TsgDXFDictionaryItem : public TsgDXFOwneredItem {};

// A named container of objects (DXF DICTIONARY).
class TsgDXFDictionary : public TsgDXFTable {
 public:
  // DXF group 281: duplicate record cloning flag.
  std::int32_t CloningFlag = 1;
  // DXF group 280: hard owner flag.
  bool HardOwner = false;
};

// A layout: its name and the block holding its entities.
class TsgDXFLayout : public TsgDXFDictionaryItem {
 public:
  // The block of the layout's entities, found or created in BLOCKS on first use.
  TsgDXFBlock* Block();
  TsgDXFBlock* BlockIfAny() const { return block_; }
  void SetBlock(TsgDXFBlock* block);

  // Position among the layouts (DXF group 71); 0 for model space.
  std::int32_t TabOrder = 0;

 private:
  TsgDXFBlock* block_ = nullptr;
};

}  // namespace kestrane

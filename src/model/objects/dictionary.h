// Non-graphical objects kept in dictionaries, the dictionary itself and layouts.
#pragma once

#include <memory>
#include <string>

#include "model/core/group.h"

namespace kestrane {

class TsgDXFBlock;
class TsgDXFPlotSettings;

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

// A layout: its name, the block holding its entities and its plot settings.
class TsgDXFLayout : public TsgDXFDictionaryItem {
 public:
  TsgDXFLayout();
  ~TsgDXFLayout() override;

  // The block of the layout's entities, found or created in BLOCKS on first use.
  TsgDXFBlock* Block();
  TsgDXFBlock* BlockIfAny() const { return block_; }
  void SetBlock(TsgDXFBlock* block);

  // Position among the layouts (DXF group 71); 0 for model space.
  std::int32_t TabOrder = 0;

  TsgDXFBlock* PaperSpaceBlock() { return Block(); }
  void SetPaperSpaceBlock(TsgDXFBlock* block) { SetBlock(block); }

  TsgDXFPlotSettings& PlotSettings() { return *plotSettings_; }
  const TsgDXFPlotSettings& PlotSettings() const { return *plotSettings_; }

  TFPoint UCSOrigin;
  TFPoint UCSXDir;
  TFPoint UCSYDir;
  // Box of the layout's content, measured when first asked for after the
  // load completes (measuring a large drawing costs a pass over every entity,
  // which a load that only counts or converts without extents never needs).
  const TFRect& Extents() const;
  // Measures the content now.
  void UpdateExtents();
  // The box of the content, as measured by whoever measured it last.
  void SetMeasuredExtents(const TFRect& box) {
    extents_ = box;
    extentsMeasured_ = true;
  }
  TFMatrix ViewTransformation;

  // Takes the values of the page setup it names, then measures its content.
  void AfterLoad(TsgDXFConverter& conv) override;

 private:
  TsgDXFBlock* block_ = nullptr;
  std::unique_ptr<TsgDXFPlotSettings> plotSettings_;
  mutable TFRect extents_;
  mutable bool extentsMeasured_ = false;
};

}  // namespace kestrane

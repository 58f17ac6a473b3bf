// The readers of DWG files before R13: Tdwg11Reader for R9 and R10 files,
// Tdwg12Reader for R11 and R12 files. They read the file header, the tables,
// the blocks region and the entities region into the drawing database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dwg/legacy/legacy_file.h"
#include "dwg/legacy/legacy_tables.h"

namespace kestrane {

class TsgDXFConverter;
class TsgDXFBlock;
class TsgDXFLayer;
class TsgDXFLineType;

class Tdwg11Reader {
 public:
  // Records and their children nest at most this deep (a block, an insert or
  // polyline, an attribute or vertex are three levels).
  static constexpr int kMaxNesting = 8;
  // Layout numbers beyond this in viewport data are not followed.
  static constexpr int kMaxLayoutBlocks = 256;

  Tdwg11Reader(TsgDXFConverter& conv, std::string_view data, TsgCADFileVersion version);
  virtual ~Tdwg11Reader();
  Tdwg11Reader(const Tdwg11Reader&) = delete;
  Tdwg11Reader& operator=(const Tdwg11Reader&) = delete;

  // The file header and table descriptors.
  void ReadSections();
  // Tables, blocks and entities into the database, and the layouts.
  void BuildDrawing();

  // --- for the reader objects
  TsgDXFConverter& Conv() { return conv_; }
  TsgCADFileVersion Version() const { return version_; }
  bool AfterR9() const { return version_ > acR09; }
  virtual std::size_t NameFieldSize() const { return 32; }
  virtual std::int16_t ReadLineTypeIndex(Tdwg12Cursor& c) { return c.ReadRC(); }

  TsgDXFLayer* LayerAt(int index) const;
  TsgDXFLineType* LineTypeAt(int index) const;
  TsgDXFBlock* BlockAt(int index) const;

  // The top of the elevation stack: the Z of 2D points.
  double Elevation() const { return elevations_.back(); }
  void PushElevation(double z) { elevations_.push_back(z); }

  // A paper-space entity header's layout index.
  void SelectLayout(int index, std::size_t recordStart);
  // A viewport's layout number (its extended data).
  void ViewportLayoutNumber(int number, std::size_t recordStart);
  // Layout blocks "*[Layout<n>]" exist for every n up to `number`.
  void EnsureLayoutBlocks(int number);
  const std::vector<TsgDXFBlock*>& LayoutList() const { return layouts_; }

  void Warn(std::string text);

 private:
  struct Frame {
    std::uint8_t Type = 0, Flags = 0;
    std::size_t End = 0;
  };
  Frame ReadFrame(std::size_t pos, std::size_t regionEnd) const;
  template <class Record>
  std::vector<std::unique_ptr<Record>> ReadTable(const Tdwg12TableDesc& desc, const char* what);
  void ReadBlockTable();
  void MakeLayoutBlocks();
  void AddBlocks();
  void ReadLineTypes();
  void ReadLayers();
  void ReadVPorts();
  void ReadBlocksRegion();
  void ReadEntitiesRegion();
  void BuildLayouts();
  TsgDXFBlock* NewLayoutBlock(std::string name);
  // Reads the record at `pos` and its children, hands its item to `owner`
  // (none: the layout its header chose) and returns the next record's position.
  std::size_t ReadRecord(std::size_t pos, std::size_t regionEnd, TsgDXFEntity* owner, int depth,
                         std::unique_ptr<Tdwg12Entity> object = nullptr,
                         std::uint8_t* type = nullptr);

  TsgDXFConverter& conv_;
  std::string_view data_;
  TsgCADFileVersion version_;
  Tdwg12FileHeader header_;
  bool sectionsRead_ = false;

  std::vector<std::unique_ptr<Tdwg12BlockRecord>> blockRecords_;
  std::vector<std::unique_ptr<TsgDXFBlock>> newBlocks_;  // until BLOCKS takes them
  std::unordered_map<std::int64_t, Tdwg12BlockRecord*> blocksByOffset_;
  std::vector<TsgDXFLayer*> layers_;
  std::vector<TsgDXFLineType*> lineTypes_;

  std::vector<TsgDXFBlock*> layouts_;  // position 0: model space, then the paper spaces
  TsgDXFBlock* target_ = nullptr;      // where a top-level entity of the entities region goes
  bool inEntitiesRegion_ = false;
  int depth_ = 0;
  int strayVertices_ = 0;
  std::vector<double> elevations_{0.0};
};

// R11 and R12 files: 34-byte names, 16-bit linetype indexes.
class Tdwg12Reader : public Tdwg11Reader {
 public:
  using Tdwg11Reader::Tdwg11Reader;
  std::size_t NameFieldSize() const override { return 34; }
  std::int16_t ReadLineTypeIndex(Tdwg12Cursor& c) override { return c.ReadRS(); }
};

}  // namespace kestrane

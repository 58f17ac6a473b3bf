// The drawing database: sections, standard containers, handles and the
// operations readers and writers use to reach and create items.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/geometry/curve_segments.h"
#include "model/core/entity.h"
#include "model/core/header_vars.h"
#include "model/core/standard_section.h"
#include "model/core/types.h"

namespace kestrane {

class TsgDXFGroup;
class TsgDXFTable;
class TsgDXFSection;
class TsgDXFBlock;
class TsgDXFBlockRecord;
class TsgDXFLayout;
class TsgDXFLayer;
class TsgDXFLineType;
class TsgDXFStyle;
class TsgDXFDimensionStyle;
class TsgDXFVport;
class TsgDXFDictionary;

// Result of VersionFromText.
enum : int {
  vtOk = 0, vtNoVersion = 1, vtTooOld = 2, vtUnknown = 3, vtError = 255
};

class TsgDXFConverter {
 public:
  // deferHandles: number items without a handle only at the end of a load,
  // after every handle of the file is known.
  explicit TsgDXFConverter(bool deferHandles = false);
  virtual ~TsgDXFConverter();
  TsgDXFConverter(const TsgDXFConverter&) = delete;
  TsgDXFConverter& operator=(const TsgDXFConverter&) = delete;

  enum TState : std::uint8_t { stIdle = 0, stLoading = 1, stClearing = 3, stDestroying = 4 };

  // --- containers
  TsgDXFSection& Root() { return *root_; }
  TsgDXFGroup* Sections(TsgModelSection section) const;
  TsgDXFTable* Table(TsgModelSection section) const;
  TsgDXFEntity* FieldList() const { return fieldList_; }
  TsgDXFEntity* SortEntsDictionary() const { return sortEnts_; }

  TsgDXFEntity* ObtainTableItem(std::string_view name, TsgModelSection section);
  TsgDXFLayer* ObtainLayer(std::string_view name);
  TsgDXFStyle* ObtainTextStyle(std::string_view name);
  TsgDXFDimensionStyle* ObtainDimStyle(std::string_view name);
  TsgDXFLineType* ObtainLineType(std::string_view name);
  TsgDXFVport* ActiveVPort();

  TsgDXFLineType* FindLineType(std::string_view name) const;
  TsgDXFBlock* FindBlock(std::string_view name) const;
  TsgDXFBlockRecord* FindBlockRecord(THandle handle) const;

  // The child of `container` named `name`, created (with `factory`) and added when absent.
  // A refused new child is freed and the result is none; without a container the
  // new object is returned free-standing through `orphan`.
  TsgDXFEntity* FindOrCreateChild(TsgDXFEntity* container,
                                  const std::function<std::unique_ptr<TsgDXFEntity>()>& factory,
                                  std::string_view name,
                                  std::unique_ptr<TsgDXFEntity>* orphan = nullptr);
  TsgDXFTable* AddTable(std::string_view name);
  TsgDXFGroup* AddStandardTable(TsgModelSection section);
  void AttachSections();
  void CreateStandardTables();

  // Complete(item): handle, database link, class completion, in this order.
  void RegisterItem(TsgDXFEntity& item);
  static void Complete(TsgDXFEntity& item, TsgDXFConverter& conv);
  std::uint64_t RegisteredCount() const { return registered_; }

  // --- handles
  THandle MaxHandle() const { return maxHandle_; }
  void SetMaxHandle(THandle h) { maxHandle_ = h; }
  // handle 0: a new one (returns true); otherwise MaxHandle rises to it.
  bool ReserveHandle(THandle& handle);
  bool DeferredHandles() const { return deferHandles_; }
  void AddPending(TsgDXFObjectEntity& item);
  void RemovePending(TsgDXFObjectEntity& item);

  // --- layouts
  TsgDXFDictionary* LayoutsDictionary() const;
  int LayoutCount() const;
  TsgDXFLayout* Layouts(int i) const;
  TsgDXFBlock* ModelSpaceBlock() const;
  void AddLayout(std::unique_ptr<TsgDXFLayout> layout);
  // The block holding a layout's entities, found or created in BLOCKS.
  TsgDXFBlock* LayoutBlock(TsgDXFLayout& layout);
  static std::string LayoutBlockName(int layoutIndex);

  // --- load cycle
  TState State() const { return state_; }
  bool Loading() const { return state_ == stLoading; }
  void SetLoading(bool on);
  void EnsureStandardItems();
  void LinkLoadedItems();
  void CompleteLoadedItems();
  // Sorts blocks into draw order now (sort-entities tables, else model space by Z).
  void ApplyDrawOrder();
  // The draw order a load ends with: sort-entities tables at once; the order
  // by Z when first needed, since it measures every entity. Writers ask
  // before they save.
  void RequestDrawOrder();
  void EnsureDrawOrder() {
    if (drawOrderPending_) ApplyDrawOrder();
  }
  void Clear();

  // Completes a block once, on demand, guarded against cycles and depth.
  void CompleteBlock(TsgDXFBlock& block);

  // --- versions
  virtual int VersionFromText(std::string_view text, TsgCADFileVersion& version);

  // --- curve approximation; a count of 1 or less restores the process default.
  const TsgCurveSegments& CurveSegments() const { return curveSegments_; }
  void SetCircleSegments(int n);
  void SetSplineSegments(int n);

  // --- header
  TsgHeadVarStruct HeadVarStruct;
  void ResetHeadVars();

  // File name of the loaded drawing (no folder) and the folders searched for
  // fonts and referenced files (the drawing's own folder first).
  std::string FileName;
  std::vector<std::string> SearchFolders;

  // Warnings of the load, for the image to report.
  std::vector<std::string> Warnings;

  // Running number of the names of generated blocks ("*sgDim" and the number).
  std::uint32_t GeneratedBlockNumber = 0;

  // Called by the section containers when their children change.
  void SectionChildChanged(TsgDXFEntity& container, TsgDXFEntity& child, TsgNotifyAction action);

  // Keeps free-standing items (records referenced before their table exists).
  TsgDXFEntity* KeepOrphan(std::unique_ptr<TsgDXFEntity> item);

 private:
  // Orders the blocks that sort-entities tables name; false when there are none.
  bool ApplySortTables();
  bool drawOrderPending_ = false;
  void Build();
  std::unique_ptr<TsgDXFEntity> NewSectionItem(TsgModelSection section) const;
  std::unique_ptr<TsgDXFEntity> NewSectionContainer(TsgModelSection section) const;
  void ResetHandlesForLoad(TsgDXFEntity& item);
  void NumberPending();
  void LinkTree(TsgDXFEntity& item);
  void CompleteTree(TsgDXFEntity& item);

  std::unique_ptr<TsgDXFSection> root_;
  std::array<TsgDXFGroup*, kModelSectionCount> sections_{};
  TsgDXFEntity* fieldList_ = nullptr;
  TsgDXFEntity* sortEnts_ = nullptr;
  TsgDXFVport* activeVPort_ = nullptr;
  std::vector<std::unique_ptr<TsgDXFEntity>> orphans_;
  std::vector<TsgDXFObjectEntity*> pending_;
  std::vector<TsgDXFBlock*> completing_;  // blocks being completed (cycle guard)
  THandle maxHandle_ = 0;
  TsgCurveSegments curveSegments_ = DefaultCurveSegments();
  std::uint64_t registered_ = 0;
  bool deferHandles_;
  TState state_ = stIdle;
};

}  // namespace kestrane

// Proxy entities (ACAD_PROXY_ENTITY) and surfaces: entities of classes we do not
// know, shown by the model entities decoded from their graphics.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/core/entity.h"
#include "model/core/group.h"

namespace kestrane {

// The decoded entities are the proxy's children. They live in its replacement
// group, which writers write in the proxy's place; it is never rebuilt or
// dropped, since nothing else holds them.
class TsgDXFProxy : public TsgDXFPenLine {
 public:
  TsgEntityKind EntityKind() const override { return ekProxy; }

  std::int32_t ProxyClassID = 498;        // DXF 90: 498 entity, 499 object
  std::int32_t ApplicationClassID = 0;    // DXF 91
  std::int32_t ObjectDrawingFormat = 0;   // DXF 95
  bool OriginalDataFormat = false;        // DXF 70: 0 DWG, 1 DXF
  std::string OriginalClassName;          // DXF class name the proxy stands for
  std::vector<std::uint8_t> GraphicsData; // the proxy graphics as read

  int Count() const override;
  TsgDXFEntity* Items(int i) const override;
  int AddEntity(std::unique_ptr<TsgDXFEntity> child) override;
  std::unique_ptr<TsgDXFEntity> DeleteEntity(int i) override;
  void InsertEntity(int i, std::unique_ptr<TsgDXFEntity> child) override;
  void ExchangeEntities(int i, int j) override;
  void ClearChildren() override;

  bool CanBuildChildGroup() const override { return true; }
  // Answers whether a child can be written: it has a kind and a handle, or
  // needs none.
  bool BuildChildGroup(TsgDXFConverter& conv) override;
  void FreeChildGroup() override {}

  void GetBox(TFRect& box) const override;
  void AfterLoad(TsgDXFConverter& conv) override;
};

// A surface stored as a proxy; it keeps the ACIS text of the surface as well.
class TsgDXFSurface : public TsgDXFProxy {
 public:
  TsgEntityKind EntityKind() const override { return ekSurface; }
  std::vector<std::string> Lines;
};

}  // namespace kestrane

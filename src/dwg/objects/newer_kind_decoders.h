// The decoders of the DWG kinds that only classes reach and that came with
// 2000 and later releases: multileaders and their styles, arc length and
// jogged radius dimensions, subdivision meshes, underlays and their
// definitions, lights, surfaces and section planes.
#pragma once

#include <cstdint>
#include <vector>

#include "dwg/objects/entity_decoders.h"
#include "dwg/objects/object_decoders.h"
#include "model/entities/arc_dimensions.h"
#include "model/entities/light.h"
#include "model/entities/mesh.h"
#include "model/entities/multileader.h"
#include "model/entities/section_object.h"
#include "model/entities/surface_entities.h"
#include "model/entities/underlay.h"
#include "model/objects/mleader_style.h"

namespace kestrane {

// Before 2007 the handles of an object follow its data in the main stream;
// where the data size is known they start there, whatever the data left unread.
void SkipToHandles(const TdwgFrame& frame, TdwgBitPos& main);

#define KESTRANE_DWG_MODEL(T) \
  using Model = T;            \
  Model& M() const { return static_cast<Model&>(*item_); }

// MULTILEADER: the annotation context (leader roots first), then the
// entity's own settings. Handles are read after the data, in the order the
// data names them.
class TdwgMultiLeader : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgCADMultiLeader)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;

 private:
  void ReadRoot(TsgMLeaderRoot& root);
  void ReadLine(TsgMLeaderLine& line);
  void ReadTextContent(TsgMLeaderText& text);
  void ReadBlockContent(TsgMLeaderBlockContent& block);
  std::uint32_t arrowheads_ = 0;  // arrowhead list of files up to 2007, not kept
};

class TdwgMLeaderStyle : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgCADMLeaderStyle)
  using TdwgDictionaryObject::TdwgDictionaryObject;

 protected:
  void ReadData() override;
};

// ARC_DIMENSION and LARGE_RADIAL_DIMENSION: the common dimension data, then their points.
class TdwgArcDimension : public TdwgDimension {
 public:
  using TdwgDimension::TdwgDimension;

 protected:
  void ReadDimensionData() override;
  std::int32_t DimensionType() const override { return 5; }
};

class TdwgLargeRadialDimension : public TdwgDimension {
 public:
  using TdwgDimension::TdwgDimension;

 protected:
  void ReadDimensionData() override;
  std::int32_t DimensionType() const override { return 9; }
};

// MESH (subdivision mesh).
class TdwgSubDMesh : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgCADMesh)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
};

// PDFUNDERLAY, DWFUNDERLAY, DGNUNDERLAY: one layout, the format from the kind.
class TdwgUnderlay : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgCADUnderlay)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;
  void ResolveEntity() override;
  virtual TsgUnderlayFormat Format() const = 0;
};

template <TsgUnderlayFormat F>
class TdwgUnderlayOf : public TdwgUnderlay {
 public:
  using TdwgUnderlay::TdwgUnderlay;

 protected:
  TsgUnderlayFormat Format() const override { return F; }
};
using TdwgPdfUnderlay = TdwgUnderlayOf<TsgUnderlayFormat::Pdf>;
using TdwgDwfUnderlay = TdwgUnderlayOf<TsgUnderlayFormat::Dwf>;
using TdwgDgnUnderlay = TdwgUnderlayOf<TsgUnderlayFormat::Dgn>;

// PDFDEFINITION, DWFDEFINITION, DGNDEFINITION.
class TdwgUnderlayDefinition : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgCADUnderlayDefinition)
  using TdwgDictionaryObject::TdwgDictionaryObject;

 protected:
  void ReadData() override;
  virtual TsgUnderlayFormat Format() const = 0;
};

template <TsgUnderlayFormat F>
class TdwgUnderlayDefinitionOf : public TdwgUnderlayDefinition {
 public:
  using TdwgUnderlayDefinition::TdwgUnderlayDefinition;

 protected:
  TsgUnderlayFormat Format() const override { return F; }
};
using TdwgPdfDefinition = TdwgUnderlayDefinitionOf<TsgUnderlayFormat::Pdf>;
using TdwgDwfDefinition = TdwgUnderlayDefinitionOf<TsgUnderlayFormat::Dwf>;
using TdwgDgnDefinition = TdwgUnderlayDefinitionOf<TsgUnderlayFormat::Dgn>;

class TdwgLight : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgCADLight)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
};

class TdwgSectionObject : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgCADSectionObject)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;
};

// The surfaces: the solid-model data as REGION has it, then the isoline
// counts of a plane surface; the type from the kind.
class TdwgSurface : public TdwgACIS {
 public:
  using TdwgACIS::TdwgACIS;

 protected:
  void ReadEntityData() override;
  virtual TsgSurfaceType Type() const = 0;
};

template <TsgSurfaceType T>
class TdwgSurfaceOf : public TdwgSurface {
 public:
  using TdwgSurface::TdwgSurface;

 protected:
  TsgSurfaceType Type() const override { return T; }
};
using TdwgPlaneSurface = TdwgSurfaceOf<TsgSurfaceType::Plane>;
using TdwgExtrudedSurface = TdwgSurfaceOf<TsgSurfaceType::Extruded>;
using TdwgLoftedSurface = TdwgSurfaceOf<TsgSurfaceType::Lofted>;
using TdwgRevolvedSurface = TdwgSurfaceOf<TsgSurfaceType::Revolved>;
using TdwgSweptSurface = TdwgSurfaceOf<TsgSurfaceType::Swept>;

#undef KESTRANE_DWG_MODEL

}  // namespace kestrane

// The decoders of the DWG entities of geometry, text, block references and dimensions: the fields each kind stores after the common entity data.
#pragma once

#include "dwg/objects/object_decoder.h"
#include "model/entities/circular_entities.h"
#include "model/entities/construction_lines.h"
#include "model/entities/dimension_entity.h"
#include "model/entities/insert_entities.h"
#include "model/entities/mline.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/spline_entities.h"
#include "model/entities/text_entities.h"
#include "model/tables/block.h"
#include "model/entities/acis_entities.h"
#include "model/entities/hatch.h"
#include "model/entities/leader_entity.h"
#include "model/entities/ole_frame.h"
#include "model/entities/proxy_entity.h"
#include "model/entities/proxy_graphics.h"
#include "model/entities/raster_entities.h"
#include "model/entities/viewport.h"

namespace kestrane {

// A decoder works on the model class its kind's row names, which derives
// from its Model.
#define KESTRANE_DWG_MODEL(T) \
  using Model = T;            \
  Model& M() const { return static_cast<Model&>(*item_); }

// --- geometry

class TdwgLine : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFLine)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  bool WantsExtendedData() const override { return true; }
  void ApplyExtendedData(const TsgCADExtendedData& x) override { TakeXDataTrueColor(x); }
};

class TdwgCircle : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFCircle)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
};

class TdwgArc : public TdwgCircle {
 public:
  KESTRANE_DWG_MODEL(TsgDXFArc)
  using TdwgCircle::TdwgCircle;

 protected:
  void ReadEntityData() override;
};

class TdwgEllipse : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFEllipse)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
};

class TdwgPoint : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFPoint)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
};

class TdwgSolid : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFSolid)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
};

class TdwgTrace : public TdwgSolid {
 public:
  using TdwgSolid::TdwgSolid;
};

class Tdwg3DFace : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXF3dFace)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
};

// RAY and XLINE: base point and direction.
class TdwgRay : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFRay)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
};

class TdwgSpline : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFSpline)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
};

// --- polylines

// Polylines own their vertices: a chain of entities before 2004, a counted
// list of handles from 2004.
class TdwgPolyline : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFPolyline)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;
  void ReadOwnedCount();
  std::int32_t ownedCount_ = 0;
};

class TdwgPolyline3D : public TdwgPolyline {
 public:
  using TdwgPolyline::TdwgPolyline;

 protected:
  void ReadEntityData() override;
};

class TdwgPFace : public TdwgPolyline {
 public:
  using TdwgPolyline::TdwgPolyline;

 protected:
  void ReadEntityData() override;
};

class TdwgMesh : public TdwgPolyline {
 public:
  using TdwgPolyline::TdwgPolyline;

 protected:
  void ReadEntityData() override;
};

class TdwgVertex : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFVertex)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
};

class TdwgVertex2D : public TdwgVertex {
 public:
  using TdwgVertex::TdwgVertex;

 protected:
  void ReadEntityData() override;
};

class TdwgVertexFace : public TdwgVertex {
 public:
  using TdwgVertex::TdwgVertex;

 protected:
  void ReadEntityData() override;
};

class TdwgLWPline : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFLWPolyline)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
};

class TdwgMLine : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgCADMLine)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;
  void ResolveEntity() override;

 private:
  THandle style_ = 0;
};

// --- texts

class TdwgText : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFText)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;
  void ResolveEntity() override;
  THandle style_ = 0;
};

class TdwgAttrib : public TdwgText {
 public:
  KESTRANE_DWG_MODEL(TsgDXFAttdef)
  using TdwgText::TdwgText;

 protected:
  void ReadEntityData() override;

 private:
  std::string ReadEmbeddedMText();
};

class TdwgAttdef : public TdwgAttrib {
 public:
  using TdwgAttrib::TdwgAttrib;

 protected:
  void ReadEntityData() override;
};

class TdwgShape : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFShape)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;
  void ResolveEntity() override;

 private:
  THandle style_ = 0;
};

class TdwgMText : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFMText)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;
  void ResolveEntity() override;

 private:
  THandle style_ = 0;
};

// --- block references and dimensions

class TdwgInsert : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFInsert)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;
  void ResolveEntity() override;
  // Point, scale, rotation, extrusion and the attributes flag.
  void ReadInsertData();
  THandle block_ = 0;
  std::int32_t ownedCount_ = 0;
};

class TdwgMInsert : public TdwgInsert {
 public:
  using TdwgInsert::TdwgInsert;

 protected:
  void ReadEntityData() override;
};

class TdwgDimension : public TdwgInsert {
 public:
  KESTRANE_DWG_MODEL(TsgDXFDimension)
  using TdwgInsert::TdwgInsert;

 protected:
  void ReadEntityData() final;
  void ReadEntityHandles() override;
  void ResolveEntity() override;
  // The fields of the dimension kind, after the common dimension data.
  virtual void ReadDimensionData() = 0;
  // The dimension type of the kind (DXF group 70, low bits).
  virtual std::int32_t DimensionType() const = 0;
  THandle dimStyle_ = 0;
};

class TdwgDimOrdinate : public TdwgDimension {
 public:
  using TdwgDimension::TdwgDimension;

 protected:
  void ReadDimensionData() override;
  std::int32_t DimensionType() const override { return 6; }
};

class TdwgDimLinear : public TdwgDimension {
 public:
  using TdwgDimension::TdwgDimension;

 protected:
  void ReadDimensionData() override;
  std::int32_t DimensionType() const override { return 0; }
};

class TdwgDimAligned : public TdwgDimension {
 public:
  using TdwgDimension::TdwgDimension;

 protected:
  void ReadDimensionData() override;
  std::int32_t DimensionType() const override { return 1; }
};

class TdwgDimAngular3P : public TdwgDimension {
 public:
  using TdwgDimension::TdwgDimension;

 protected:
  void ReadDimensionData() override;
  std::int32_t DimensionType() const override { return 5; }
};

class TdwgDimAngular2L : public TdwgDimension {
 public:
  using TdwgDimension::TdwgDimension;

 protected:
  void ReadDimensionData() override;
  std::int32_t DimensionType() const override { return 2; }
};

class TdwgDimRadius : public TdwgDimension {
 public:
  using TdwgDimension::TdwgDimension;

 protected:
  void ReadDimensionData() override;
  std::int32_t DimensionType() const override { return 4; }
};

class TdwgDimDiameter : public TdwgDimRadius {
 public:
  using TdwgDimRadius::TdwgDimRadius;

 protected:
  void ReadDimensionData() override;
  std::int32_t DimensionType() const override { return 3; }
};

// The BLOCK entity: its model block goes to the blocks section.
class TdwgBlock : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFBlock)
  using TdwgEntity::TdwgEntity;
  TsgDXFEntity* GetOwner() override;
  int AddToOwner(TsgDXFEntity& owner) override;

 protected:
  void ReadEntityData() override;
};

// --- areas, annotations, viewports, pictures and embedded data

// Where the main data of an object ends: the handles of R13 to 2004 files
// follow it, the string stream of 2007 and later files.
inline TdwgBitPos MainDataEnd(const TdwgFrame& f) {
  if (f.DataBits != 0 && f.DataStart + f.DataBits <= f.End) return f.DataStart + f.DataBits;
  if (f.Str > f.DataStart && f.Str <= f.End) return f.Str;
  return f.End;
}

// HATCH: boundary paths, pattern and gradient. A solid fill is read into a
// curve polygon that takes the hatch's place.
class TdwgHatch : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgCADCurvePolygon)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  virtual bool IsMPolygon() const { return false; }

 private:
  void ReadGradient();
  void ReadEdgePath(Tsg2DBoundaryList& path);
  void ReadPolylinePath(Tsg2DBoundaryList& path, bool closedFirst);
  void ReadPattern(TsgCADHatch* hatch);
  void BecomeSolidFill();
};

// MPOLYGON: polyline paths, a solid-fill flag of its own and a fill colour.
class TdwgMPolygon : public TdwgHatch {
 public:
  using TdwgHatch::TdwgHatch;

 protected:
  bool IsMPolygon() const override { return true; }
};

class TdwgLeader : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFLeader)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;
  void ResolveEntity() override;
  bool WantsExtendedData() const override { return true; }
  void ApplyExtendedData(const TsgCADExtendedData& x) override;

 private:
  void ResolveLeaderArrow(TsgDXFDimensionProperties& props);

  std::int32_t annotationType_ = 3;  // 3: no annotation
  bool hookLine_ = true;
  TFPoint horizontal_{1, 0, 0};
  double boxWidth_ = 0, gap_ = 0, arrowSize_ = 0;
  std::int32_t textPlacement_ = -1;  // -1: the style's
  double scaleOverride_ = 0, arrowSizeOverride_ = 0, gapOverride_ = 0;
  bool hasGapOverride_ = false;
  THandle textStyle_ = 0, leaderArrow_ = 0, dimStyle_ = 0;
  THandle arrowBlocks_[3] = {0, 0, 0};        // DIMBLK, DIMBLK1, DIMBLK2
  std::uint8_t arrowKinds_[4] = {255, 255, 255, 255};  // DIMBLK, DIMBLK1, DIMBLK2, leader
};

class TdwgTolerance : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFTolerance)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;
  void ResolveEntity() override;
  bool WantsExtendedData() const override { return true; }
  void ApplyExtendedData(const TsgCADExtendedData& x) override;

 private:
  TsgColorCAD dimLineColor_ = ColorFromIndex(clByLayer);
  THandle dimStyle_ = 0;
};

class TdwgViewport : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFViewport)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;
  void ResolveEntity() override;
  bool WantsExtendedData() const override { return true; }
  void ApplyExtendedData(const TsgCADExtendedData& x) override;

 private:
  std::int32_t frozenCount_ = 0;
  THandle clipBoundary_ = 0;
};

// WIPEOUT, and IMAGE which adds its image definition.
class TdwgWipeOut : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgCADWipeout)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;

 private:
  void ReadTagged();
};

class TdwgImageEnt : public TdwgWipeOut {
 public:
  KESTRANE_DWG_MODEL(TsgDXFImageEnt)
  using TdwgWipeOut::TdwgWipeOut;

 protected:
  void ReadEntityHandles() override;
  void ResolveEntity() override;
};

class TdwgOLE2Frame : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFOle2Frame)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
};

// REGION, 3DSOLID and BODY: ACIS data as text or binary.
class TdwgACIS : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFACISEntity)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ResolveEntity() override;

 private:
  void ReadTextBlocks();
  void ReadBinaryBlocks();
};

// The record proxy graphics name by index: a layer by the index itself, a
// linetype by the index + 2 (past BYBLOCK and BYLAYER) modulo the count;
// none for a negative index, an index past the table or an empty table.
TsgDXFEntity* ProxyTableRecord(const TsgDXFGroup* table, std::int32_t index, bool lineType);

// Proxy entities and surfaces: the entities their graphics draw become their children.
class TdwgProxy : public TdwgEntity {
 public:
  KESTRANE_DWG_MODEL(TsgDXFProxy)
  using TdwgEntity::TdwgEntity;

 protected:
  void ReadEntityData() override;
  void ResolveEntity() override;

 private:
  // The graphics block the common data stepped over, interpreted within its size.
  void InterpretGraphics();

  std::vector<std::unique_ptr<TsgDXFEntity>> drawn_;
  std::vector<TsgProxyAttributes> attributes_;
};

// ACAD_TABLE: kept as a reference to the block that shows it.
class TdwgAcadTable : public TdwgInsert {
 public:
  using TdwgInsert::TdwgInsert;

 protected:
  void ReadEntityData() override;
  void ReadEntityHandles() override;

 private:
  THandle tableStyle_ = 0;
};

#undef KESTRANE_DWG_MODEL

}  // namespace kestrane

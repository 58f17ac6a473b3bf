// Heavy and lightweight polylines and their vertices.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/entities/curve_base.h"
#include "model/core/entity_list.h"

namespace kestrane {

// VERTEX of a polyline: no kind and no handle from the database (it keeps the
// file's handle, if any).
class TsgDXFVertex : public TsgDXFEntity {
 public:
  // DXF 70 bits.
  static constexpr std::int32_t kCurveFitExtra = 1;
  static constexpr std::int32_t kSplineFrame = 16;
  static constexpr std::int32_t k3dPolylineVertex = 32;
  static constexpr std::int32_t kMeshVertex = 64;
  static constexpr std::int32_t kPolyfaceVertex = 128;

  THandle Handle() const override { return handle_; }
  void SetHandle(THandle h) override { handle_ = h; }
  // Keeps the file's handle from being given to another item; never allocates one.
  void RegisterHandle(TsgDXFConverter& conv) override;
  std::int32_t Flags() const override { return flags_; }
  void SetFlags(std::int32_t f) override { flags_ = f; }
  bool Is3dVertex() const { return (flags_ & k3dPolylineVertex) != 0; }
  // Marks the vertex as one of a 3D polyline: widths and bulge become 0 and stay so.
  void MarkAs3dVertex();

  // Widths and bulge cannot be set on a 3D polyline vertex.
  double StartWidth() const { return startWidth_; }
  void SetStartWidth(double w) {
    if (!Is3dVertex()) startWidth_ = w;
  }
  double EndWidth() const { return endWidth_; }
  void SetEndWidth(double w) {
    if (!Is3dVertex()) endWidth_ = w;
  }
  double Bulge() const { return bulge_; }
  void SetBulge(double b) {
    if (!Is3dVertex()) bulge_ = b;
  }

  // Polyface vertex indices 1 to 4 (DXF 71 to 74); -1 when never set. Other
  // indices read -1 and are not stored.
  std::int32_t FaceIndex(int i) const;
  void SetFaceIndex(int i, std::int32_t value);
  bool HasFaceIndices() const { return faces_ != nullptr; }
  // Whether index i was set: an index left unset also reads -1, the value of
  // vertex 1 behind an invisible edge.
  bool HasFaceIndex(int i) const { return i >= 1 && i <= 4 && (facesSet_ & (1u << (i - 1))) != 0; }

  void GetBox(TFRect& box) const override;
  void AssignEntity(const TsgDXFEntity& source) override;

  TFPoint Point;  // DXF 10/20/30

 private:
  // Ordered without padding: drawings hold vertices by the million.
  THandle handle_ = 0;
  double startWidth_ = 0, endWidth_ = 0, bulge_ = 0;
  std::unique_ptr<std::array<std::int32_t, 4>> faces_;
  std::int32_t flags_ = 0;
  std::uint8_t facesSet_ = 0;  // bit i - 1 for each index set
};

// POLYLINE (heavy polyline, 3D polyline, polygon mesh, polyface mesh); its
// children are its vertices. `Point`.Z is the elevation.
class TsgDXFPolyline : public TsgWithChildren<TsgCADBasePolyline> {
 public:
  // DXF 70 bits.
  static constexpr std::int32_t kCurveFit = 2;
  static constexpr std::int32_t kSplineFit = 4;
  static constexpr std::int32_t k3dPolyline = 8;
  static constexpr std::int32_t k3dMesh = 16;
  static constexpr std::int32_t kMeshClosedN = 32;
  static constexpr std::int32_t kPolyfaceMesh = 64;
  static constexpr std::int32_t kContinuousLinetype = 128;

  TsgEntityKind EntityKind() const override { return ekPolyline; }
  TsgDXFVertex* Vertex(int i) const { return static_cast<TsgDXFVertex*>(Items(i)); }

  bool Is3DPolyline() const { return (Flags() & k3dPolyline) != 0; }
  bool IsMesh() const { return MeshM > 1 && MeshN > 1; }
  bool IsPolyfaceMesh() const;
  // 3D polylines and 3D meshes lie in world coordinates: no extrusion.
  TFPoint GetExtrusion() const override;

  void GetBox(TFRect& box) const override;
  void AssignEntity(const TsgDXFEntity& source) override;

  double StartWidth = 0;   // DXF 40
  double EndWidth = 0;     // DXF 41
  double GlobalWidth = 0;  // DXF 43
  std::int32_t MeshM = 0;  // DXF 71 (73 when that is not 0)
  std::int32_t MeshN = 0;  // DXF 72 (74 when that is not 0)

 protected:
  // Only plain vertices are children of a polyline.
  bool AcceptsChild(const TsgDXFEntity& child) const override;
  void Notify(TsgDXFEntity* child, TsgNotifyAction action) override;
};

// LWPOLYLINE: a two-dimensional polyline; the elevation (DXF 38) is `Point`.Z.
class TsgDXFLWPolyline : public TsgDXFPolyline {
 public:
  TsgEntityKind EntityKind() const override { return ekLWPolyline; }
  double Elevation() const { return Point.Z; }
  void SetElevation(double z) { Point.Z = z; }
};

}  // namespace kestrane

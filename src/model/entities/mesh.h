// Subdivision meshes (MESH): vertices, faces of any vertex count, edges and their creases.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/core/entity.h"

namespace kestrane {

class TsgCADMesh : public TsgDXFObjectEntityLineType {
 public:
  TsgEntityKind EntityKind() const override { return ekMesh; }

  std::int32_t Version = 2;          // 71
  bool BlendCrease = false;          // 72
  std::int32_t SubdivisionLevel = 0;  // 91
  std::vector<TFPoint> Vertices;     // 92, then 10 each
  // Each face as the indices of its vertices (the file's list: a count, then
  // that many indices, per face).
  std::vector<std::vector<std::int32_t>> Faces;  // 93, then 90 each
  std::vector<std::pair<std::int32_t, std::int32_t>> Edges;  // 94, then two 90 each
  std::vector<double> Creases;  // 95, then 140 each

  // Faces whose indices all name vertices; the others cannot be drawn.
  bool FaceIsValid(const std::vector<std::int32_t>& face) const;

  void GetBox(TFRect& box) const override;
  // Files without meshes get a polyface mesh: faces of more than four
  // vertices become fans of triangles whose inner edges are hidden.
  bool CanBuildChildGroup() const override { return true; }
  bool BuildChildGroup(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;
};

}  // namespace kestrane

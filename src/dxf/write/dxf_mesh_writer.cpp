// The DXF writer's subdivision meshes (MESH).
#include <algorithm>

#include "dxf/write/cad_to_dxf.h"
#include "model/entities/mesh.h"

namespace kestrane {

void TsgCADtoDXF::WriteMesh(const TsgCADMesh& e) {
  if (e.Vertices.empty()) return NotWritten(e, "no vertices");
  WriteEntityHeader(e, "MESH", "SubDMesh");
  WriteInt(71, e.Version);
  WriteInt(72, e.BlendCrease ? 1 : 0);
  WriteInt(91, e.SubdivisionLevel);
  WriteInt(92, static_cast<std::int64_t>(e.Vertices.size()));
  for (const TFPoint& p : e.Vertices) WritePoint3(10, p);
  // Faces that name a missing vertex are left out: readers would reject the mesh.
  std::size_t listSize = 0;
  for (const auto& face : e.Faces)
    if (e.FaceIsValid(face)) listSize += face.size() + 1;
  WriteInt(93, static_cast<std::int64_t>(listSize));
  for (const auto& face : e.Faces) {
    if (!e.FaceIsValid(face)) continue;
    WriteInt(90, static_cast<std::int64_t>(face.size()));
    for (std::int32_t i : face) WriteInt(90, i);
  }
  std::size_t edges = 0;
  const auto vertexCount = static_cast<std::int32_t>(e.Vertices.size());
  auto validEdge = [vertexCount](const std::pair<std::int32_t, std::int32_t>& edge) {
    return edge.first >= 0 && edge.first < vertexCount && edge.second >= 0 && edge.second < vertexCount;
  };
  for (const auto& edge : e.Edges) edges += validEdge(edge);
  WriteInt(94, static_cast<std::int64_t>(edges));
  for (const auto& edge : e.Edges) {
    if (!validEdge(edge)) continue;
    WriteInt(90, edge.first);
    WriteInt(90, edge.second);
  }
  // A crease belongs to an edge: no more creases than edges.
  const std::size_t creases = std::min(e.Creases.size(), edges);
  WriteInt(95, static_cast<std::int64_t>(creases));
  for (std::size_t i = 0; i < creases; ++i) WriteFloat(140, e.Creases[i]);
  WriteInt(90, 0);  // no overridden sub-entities
}

}  // namespace kestrane

// DWG decoder of subdivision meshes (MESH).
#include <string>

#include "dwg/objects/newer_kind_decoders.h"
#include "dwg/objects/object_database.h"

namespace kestrane {

void TdwgSubDMesh::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgCADMesh& m = M();
  m.Version = R.ReadBS(p);
  m.BlendCrease = R.ReadB(p) != 0;
  m.SubdivisionLevel = R.ReadBL(p);
  const std::uint32_t vertices = CheckedCount(R.ReadBL(p), 6, "mesh vertices");
  m.Vertices.reserve(vertices);
  for (std::uint32_t i = 0; i < vertices; ++i) m.Vertices.push_back(R.Read3BD(p));
  // The face list: per face a vertex count, then that many vertex indices.
  const std::uint32_t listSize = CheckedCount(R.ReadBL(p), 2, "face list entries");
  bool bad = false;
  for (std::uint32_t i = 0; i < listSize;) {
    const std::int32_t n = R.ReadBL(p);
    ++i;
    if (n < 0 || static_cast<std::uint32_t>(n) > listSize - i) {
      bad = true;
      for (; i < listSize; ++i) R.ReadBL(p);
      break;
    }
    std::vector<std::int32_t> face(static_cast<std::size_t>(n));
    for (std::int32_t& v : face) v = R.ReadBL(p);
    i += static_cast<std::uint32_t>(n);
    if (!m.FaceIsValid(face)) bad = true;
    m.Faces.push_back(std::move(face));
  }
  const std::uint32_t edges = CheckedCount(R.ReadBL(p), 4, "mesh edges");
  m.Edges.reserve(edges);
  for (std::uint32_t i = 0; i < edges; ++i) {
    const std::int32_t a = R.ReadBL(p);
    m.Edges.emplace_back(a, R.ReadBL(p));
  }
  const std::uint32_t creases = CheckedCount(R.ReadBL(p), 2, "mesh creases");
  m.Creases.reserve(creases);
  for (std::uint32_t i = 0; i < creases; ++i) m.Creases.push_back(R.ReadBD(p));
  if (bad)
    Conv().Warnings.push_back("MESH: a face or list does not match its count or names a missing vertex; "
                              "what cannot be drawn is left out");
  // Overridden faces and edges: their properties are not kept; the entity's
  // handles follow wherever their data ends.
  if (R.ReadBL(p) != 0) Conv().Warnings.push_back("MESH: the properties of overridden faces and edges are not kept");
}

}  // namespace kestrane

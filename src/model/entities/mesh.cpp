// Subdivision meshes: extents, copies and the polyface mesh that stands for
// them in older files.
#include "model/entities/mesh.h"

#include <cstdlib>

#include "model/core/group.h"
#include "model/entities/polyline_entities.h"
#include "model/export/replacement_members.h"

namespace kestrane {

namespace {

// Polyface vertex indices are 16-bit numbers in every file format.
constexpr std::size_t kMaxPolyfaceVertices = 32767;

}  // namespace

bool TsgCADMesh::FaceIsValid(const std::vector<std::int32_t>& face) const {
  if (face.size() < 3) return false;
  for (std::int32_t i : face)
    if (i < 0 || static_cast<std::size_t>(i) >= Vertices.size()) return false;
  return true;
}

void TsgCADMesh::GetBox(TFRect& box) const {
  box = TFRect{};
  for (const TFPoint& p : Vertices) box.Add(p);
}

bool TsgCADMesh::BuildChildGroup(TsgDXFConverter& conv) {
  TsgDXFGroup& group = EnsureChildGroup();
  group.ClearChildren();
  if (Vertices.empty() || Vertices.size() > kMaxPolyfaceVertices) return false;
  auto poly = std::make_unique<TsgDXFPolyline>();
  poly->SetFlags(TsgDXFPolyline::kPolyfaceMesh);  // before the properties: visibility is a flag bit
  CopyCommonProperties(*poly, *this, conv);
  for (const TFPoint& p : Vertices) {
    auto v = std::make_unique<TsgDXFVertex>();
    v->SetFlags(TsgDXFVertex::kMeshVertex | TsgDXFVertex::kPolyfaceVertex);
    v->Point = p;
    poly->AddEntity(std::move(v));
  }
  // A face record names up to four vertices from 1; a negative number hides
  // the edge that starts at that vertex.
  int faces = 0;
  auto record = [&](std::initializer_list<std::pair<std::int32_t, bool>> corners) {
    auto f = std::make_unique<TsgDXFVertex>();
    f->SetFlags(TsgDXFVertex::kPolyfaceVertex);
    if (!Vertices.empty()) f->Point = Vertices[static_cast<std::size_t>(corners.begin()->first)];
    int k = 1;
    for (const auto& [index, visible] : corners) f->SetFaceIndex(k++, visible ? index + 1 : -(index + 1));
    poly->AddEntity(std::move(f));
    ++faces;
  };
  for (const std::vector<std::int32_t>& face : Faces) {
    if (!FaceIsValid(face)) continue;
    if (face.size() == 3) {
      record({{face[0], true}, {face[1], true}, {face[2], true}});
    } else if (face.size() == 4) {
      record({{face[0], true}, {face[1], true}, {face[2], true}, {face[3], true}});
    } else {
      const std::size_t last = face.size() - 1;
      for (std::size_t i = 1; i < last; ++i)
        record({{face[0], i == 1}, {face[i], true}, {face[i + 1], i + 1 == last}});
    }
  }
  poly->MeshM = static_cast<std::int32_t>(Vertices.size());
  poly->MeshN = faces;
  group.AddEntity(std::move(poly));
  return true;
}

void TsgCADMesh::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFObjectEntityLineType::AssignEntity(source);
  const auto* m = dynamic_cast<const TsgCADMesh*>(&source);
  if (!m || m == this) return;
  Version = m->Version;
  BlendCrease = m->BlendCrease;
  SubdivisionLevel = m->SubdivisionLevel;
  Vertices = m->Vertices;
  Faces = m->Faces;
  Edges = m->Edges;
  Creases = m->Creases;
}

}  // namespace kestrane

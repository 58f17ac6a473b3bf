// Reader of MESH entities (subdivision meshes): each count group announces how
// many of the following 90 (or 140) groups are its list.
#include <string>

#include "dxf/read/dxf_objects.h"
#include "model/entities/mesh.h"

namespace kestrane {

namespace {

// Reads a subdivision mesh whose faces, edges and overrides all use group 90, so the meaning of a
// 90 depends on the count group before it. Start notes the current list and how many values it may
// take, and Take90 files each value by that state. Faces stay one flat list until Apply, which
// cuts it up, drops an unfinished edge and adds the warnings.
class TdxfMesh : public TdxfEntity {
 public:
  TdxfMesh() { SetModel(std::make_unique<TsgCADMesh>()); }

  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    const int code = r.Code;
    if (code == 100) {
      own_ = TrimDxfValue(r.GetString()) == "AcDbSubDMesh";
      return;
    }
    if (!own_ || code == 102 || code >= 1000) return TdxfEntity::TakeCode(l);
    auto& m = static_cast<TsgCADMesh&>(*Model);
    switch (code) {
      case 71: m.Version = r.GetInteger(); return;
      case 72: m.BlendCrease = r.GetInteger() != 0; return;
      // This is the subdivision level only before the first list; later 91s are ignored.
      case 91: if (list_ == List::None) m.SubdivisionLevel = r.GetInteger(); return;
      // The vertex count itself is not used; entering the state is what shuts out later 91s.
      case 92: if (list_ == List::None) list_ = List::Vertices; return;
      case 10: m.Vertices.push_back(TFPoint{r.GetFloat(), 0, 0}); return;
      case 20: if (!m.Vertices.empty()) m.Vertices.back().Y = r.GetFloat(); return;
      case 30: if (!m.Vertices.empty()) m.Vertices.back().Z = r.GetFloat(); return;
      case 93: Start(List::Faces, r.GetInteger()); return;
      case 94: Start(List::Edges, r.GetInteger()); return;
      case 95: Start(List::Creases, r.GetInteger()); return;
      case 140: if (list_ == List::Creases && left_ > 0) { m.Creases.push_back(r.GetFloat()); --left_; } return;
      case 90: Take90(m, r.GetInteger()); return;
      default: return;  // the properties of overridden sub-entities are not kept
    }
  }

  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& m = static_cast<TsgCADMesh&>(*Model);
    // The face list: per face a vertex count, then that many indices.
    std::size_t bad = 0;
    // The values 4 0 1 2 3 3 0 1 4 give the faces (0, 1, 2, 3) and (0, 1, 4).
    for (std::size_t i = 0; i < faceList_.size();) {
      const std::int32_t n = faceList_[i++];
      // After a negative or too large count the start of the next face is unknown, so cutting
      // stops here.
      if (n < 0 || static_cast<std::size_t>(n) > faceList_.size() - i) {
        ++bad;
        break;
      }
      std::vector<std::int32_t> face(faceList_.begin() + static_cast<std::ptrdiff_t>(i),
                                     faceList_.begin() + static_cast<std::ptrdiff_t>(i + static_cast<std::size_t>(n)));
      i += static_cast<std::size_t>(n);
      // A face with a bad index is counted but still stored, so the numbers of later faces do not
      // shift.
      if (!m.FaceIsValid(face)) ++bad;
      m.Faces.push_back(std::move(face));
    }
    // The last edge got only its first index; its second is still the -1 placeholder.
    if (edgeOdd_) m.Edges.pop_back();
    if (bad > 0 || left_ > 0)
      l.R.Warnings.push_back("MESH: a face or list does not match its count or names a missing vertex; "
                             "what cannot be drawn is left out");
    if (overrides_) l.R.Warnings.push_back("MESH: the properties of overridden faces and edges are not kept");
  }

 private:
  enum class List : std::uint8_t { None, Vertices, Faces, Edges, Creases, Overrides };

  // Edges take two values each, so a count of 3 allows 6. A count of zero or less allows none.
  void Start(List list, std::int32_t count) {
    list_ = list;
    // The count only limits what follows: nothing is reserved by it.
    left_ = count > 0 ? static_cast<std::size_t>(count) * (list == List::Edges ? 2 : 1) : 0;
  }

  void Take90(TsgCADMesh& m, std::int32_t v) {
    if (list_ == List::Faces && left_ > 0) {
      faceList_.push_back(v);
      --left_;
    } else if (list_ == List::Edges && left_ > 0) {
      if (!edgeOdd_) m.Edges.emplace_back(v, -1);
      else m.Edges.back().second = v;
      edgeOdd_ = !edgeOdd_;
      --left_;
    } else if (list_ == List::Creases || list_ == List::Edges || list_ == List::Faces) {
      // Reached by the first 90 that the current list cannot take. Further 90s are then ignored
      // until a new list starts.
      list_ = List::Overrides;  // the overridden sub-entity count; what follows is skipped
      overrides_ = v > 0;
    }
  }

  bool own_ = false;
  List list_ = List::None;
  // Values the current list may still take; if any remain at the end, Apply warns.
  std::size_t left_ = 0;
  bool edgeOdd_ = false;
  bool overrides_ = false;
  std::vector<std::int32_t> faceList_;
};

}  // namespace

std::unique_ptr<TdxfObject> MakeMeshReader() { return std::make_unique<TdxfMesh>(); }

}  // namespace kestrane

// Reader of the surface entities (PLANESURFACE, EXTRUDEDSURFACE,
// LOFTEDSURFACE, REVOLVEDSURFACE, SWEPTSURFACE): the ACIS data of their
// modeler geometry and the isoline counts. The subclass data of how a
// surface was made is stepped over: the surface is drawn from its ACIS edges.
#include <string>

#include "dxf/read/dxf_objects.h"
#include "model/entities/surface_entities.h"

namespace kestrane {

namespace {

class TdxfSurface : public TdxfEntity {
 public:
  explicit TdxfSurface(TsgSurfaceType type) { SetModel(std::make_unique<TsgCADModelerSurface>(type)); }

  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    const int code = r.Code;
    if (code == 100) {
      const std::string_view marker = TrimDxfValue(r.GetString());
      part_ = marker == "AcDbModelerGeometry" ? Part::Geometry
              : marker == "AcDbSurface"       ? Part::Surface
              : marker == "AcDbEntity"        ? Part::Common
                                              : Part::Other;
      return;
    }
    if (code == 102 || code >= 1000 || part_ == Part::Common) return TdxfEntity::TakeCode(l);
    auto& s = static_cast<TsgCADModelerSurface&>(*Model);
    auto& lines = s.Lines();
    if (part_ == Part::Geometry) {
      switch (code) {
        case 70: s.Version = static_cast<std::uint8_t>(r.GetInteger()); return;
        case 1: lines.emplace_back(r.GetString()); return;
        case 3:
          // Lines longer than a group continue in group 3 unless the line closed with "|".
          if (lines.empty() || (!lines.back().empty() && lines.back().back() == '|')) lines.emplace_back(r.GetString());
          else lines.back() += r.GetString();
          return;
        default: return;
      }
    }
    if (part_ == Part::Surface) {
      if (code == 71) s.UIsolines = r.GetInteger();
      else if (code == 72) s.VIsolines = r.GetInteger();
    }
    // The groups of how the surface was made are not kept.
  }

  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& s = static_cast<TsgCADModelerSurface&>(*Model);
    if (s.Version == 0) s.Version = 1;
    s.PenItem().SetHandle(Handle);
    s.PenItem().SetLayer(s.Layer());
    s.PenItem().SetVisible(Ints[0] == 0);
  }

 private:
  enum class Part : std::uint8_t { Common, Geometry, Surface, Other };
  Part part_ = Part::Common;
};

}  // namespace

std::unique_ptr<TdxfObject> MakeSurfaceReader(TsgSurfaceType type) { return std::make_unique<TdxfSurface>(type); }

}  // namespace kestrane

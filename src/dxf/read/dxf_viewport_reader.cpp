// Reader of VIEWPORT entities: the paper-space frame and the model-space view.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "dxf/read/dxf_entity_reader_base.h"
#include "model/entities/viewport.h"

namespace kestrane {

namespace {

// ---- VIEWPORT, OLE2FRAME

class TdxfViewport : public TdxfEntity {
 public:
  TdxfViewport() {
    SetModel(std::make_unique<TsgDXFViewport>());
    Ints[8] = Ints[9] = 1;  // status and number
  }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& v = ModelAs<TsgDXFViewport>(*this);
    switch (r.Code) {
      case 90: flags_ = r.GetInteger(); return;
      case 331: case 341: v.FrozenLayers.push_back(r.GetHandle()); return;
      case 340: v.ClippingBoundaryHandle = r.GetHandle(); return;
      default: TdxfEntity::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& v = ModelAs<TsgDXFViewport>(*this);
    v.PSpaceCenter = Points[0];
    v.MSpaceCenter = Points[2];
    v.SetViewDirection(Points[6]);
    v.ViewTarget = Points[7];
    v.PSpaceWidth = Reals[0];
    v.PSpaceHeight = Reals[1];
    v.LensLength = Reals[2] != 0 ? Reals[2] : v.LensLength;
    v.FrontClipPlane = Reals[3];
    v.BackClipPlane = Reals[4];
    v.MSpaceHeight = Reals[5];
    v.ViewTwistAngle = Reals[11];
    v.StatusField = Ints[8];
    v.ThisID = Ints[9];
    v.SetFlags(flags_);
    // The viewport keeps its handle from the file at once: layouts refer to it.
    if (Handle) v.RegisterHandle(l.Conv);
  }

 private:
  std::int32_t flags_ = 0;
};

}  // namespace

std::unique_ptr<TdxfObject> MakeViewportReader() { return std::make_unique<TdxfViewport>(); }

}  // namespace kestrane

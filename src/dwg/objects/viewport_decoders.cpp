// DWG decoder of VIEWPORT: the 2000 fields and the view data R13 and R14 files keep in ACAD extended data.
#include <numbers>

#include "dwg/objects/entity_decoders.h"
#include "model/core/extended_data.h"

namespace kestrane {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr std::uint64_t kMinHandle = 8;

}  // namespace

void TdwgViewport::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFViewport& v = M();
  v.PSpaceCenter = R.Read3BD(p);
  v.PSpaceWidth = R.ReadBD(p);
  v.PSpaceHeight = R.ReadBD(p);
  if (!R2000()) return;
  v.ViewTarget = R.Read3BD(p);
  v.SetViewDirection(R.Read3BD(p));
  v.ViewTwistAngle = R.ReadBD(p) * kRadToDeg;
  v.MSpaceHeight = R.ReadBD(p);
  v.LensLength = R.ReadBD(p);
  v.FrontClipPlane = R.ReadBD(p);
  v.BackClipPlane = R.ReadBD(p);
  R.SkipFields(p, {skBD});  // snap angle
  v.MSpaceCenter = R.Read2RD(p);
  R.SkipFields(p, {sk2RD, sk2RD, sk2RD, skBS});  // snap base and spacing, grid spacing, circle zoom
  if (R2007()) R.SkipFields(p, {skBS});         // grid major
  frozenCount_ = R.ReadBL(p);
  v.SetFlags(R.ReadBL(p));
  S.ReadText();  // plot style sheet
  R.SkipFields(p, {skRC, skBB, sk3BD, sk3BD, sk3BD, skBD, skBS});  // render mode and the viewport's UCS
  if (R2004()) R.SkipFields(p, {skBB});
}

// The handles after the clip boundary (UCS, visual styles) are not used and not read.
void TdwgViewport::ReadEntityHandles() {
  const THandle h = frame_.Handle;
  if (!R2000()) {
    S.ReadHandle(h);  // viewport entity header
    return;
  }
  TsgDXFViewport& v = M();
  const std::uint32_t n = CheckedCount(frozenCount_, kMinHandle, "frozen layers");
  v.FrozenLayers.reserve(v.FrozenLayers.size() + n);
  for (std::uint32_t i = 0; i < n; ++i) v.FrozenLayers.push_back(S.ReadHandle(h));
  clipBoundary_ = S.ReadHandle(h);
}

// R13 and R14 keep the view in the reals and points of the "MVIEW" data.
void TdwgViewport::ApplyExtendedData(const TsgCADExtendedData& x) {
  TsgDXFViewport& v = M();
  int reals = 0, points = 0;
  for (int i = 0; i < x.Count(); ++i) {
    const int code = x.Code(i);
    if (code == 1003) {
      v.FrozenLayers.push_back(x.AsHandle(i));
    } else if (code >= 1040 && code <= 1042) {
      const double d = x.AsDouble(i);
      switch (reals++) {
        case 0: v.ViewTwistAngle = d * kRadToDeg; break;
        case 1: v.MSpaceHeight = d; break;
        case 2: v.MSpaceCenter.X += d; break;
        case 3: v.MSpaceCenter.Y += d; break;
        case 4: v.LensLength = d; break;
        case 5: v.FrontClipPlane = d; break;
        case 6: v.BackClipPlane = d; break;
        default: break;
      }
    } else if (code >= 1010 && code <= 1013) {
      switch (points++) {
        case 0: v.ViewTarget = x.AsPoint(i); break;
        case 1: v.SetViewDirection(x.AsPoint(i)); break;
        default: break;
      }
    }
  }
}

void TdwgViewport::ResolveEntity() {
  if (clipBoundary_ != 0 && Lookup(clipBoundary_)) M().ClippingBoundaryHandle = clipBoundary_;
}

}  // namespace kestrane

// Reader of VIEWPORT entities: the paper-space frame and the model-space view.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dxf/read/dxf_entity_reader_base.h"
#include "model/core/extended_data.h"
#include "model/entities/viewport.h"

namespace kestrane {

namespace {

// ---- VIEWPORT, OLE2FRAME

// View mode bits of the R12 to R14 "MVIEW" data within the status bits (DXF 90).
constexpr std::int32_t kViewModeBits = 0x1F, kFastZoom = 0x80, kSnapOn = 0x100, kGridOn = 0x200,
                       kIsometricSnap = 0x400, kHidePlot = 0x800;
// Shifts of two-bit fields: 3 << 5 is 0x60, between the view mode bits and kFastZoom, and 3 << 12
// is 0x3000, above kHidePlot, so the fields do not overlap.
constexpr int kUcsIconShift = 5, kIsoPairShift = 12;

// Builds a viewport whose view can come from two sources. TakeCode stores many groups directly in
// the model and leaves the rest to the base class's Points, Reals and Ints, which Apply copies
// over once the entity is complete. If none of the view points 12, 16 or 17 was read, Apply lets
// the "MVIEW" extended data replace the view and then takes the frozen layers from the same data.
class TdxfViewport : public TdxfEntity {
 public:
  TdxfViewport() {
    SetModel(std::make_unique<TsgDXFViewport>());
    Ints[8] = Ints[9] = 1;  // status and number
    // Apply needs the extended data for the older form of the view, and releases it when done.
    KeepsXData = true;
  }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& v = ModelAs<TsgDXFViewport>(*this);
    const int code = r.Code;
    switch (code) {
      case 90: flags_ = r.GetInteger(); return;
      case 331: case 341: v.FrozenLayers.push_back(r.GetHandle()); return;
      case 340: v.ClippingBoundaryHandle = r.GetHandle(); return;
      // These only note that ordinary groups give the view; the break lets the base class store
      // the point for Apply.
      case 12: case 16: case 17: viewGiven_ = true; break;
      case 13: case 23: Coordinate(v.SnapBase, code, r.GetFloat()); return;
      case 14: case 24: Coordinate(v.SnapSpacing, code, r.GetFloat()); return;
      case 15: case 25: Coordinate(v.GridSpacing, code, r.GetFloat()); return;
      case 50: v.SnapAngle = r.GetFloat(); return;
      case 61: v.GridMajor = r.GetInteger(); return;
      case 72: v.CircleZoom = r.GetInteger(); return;
      case 1: v.PlotStyleSheet = std::string(l.Decode(r.GetString(), TextStore(1))); return;
      case 71: v.UcsPerViewport = r.GetInteger(); return;
      case 74: v.UcsIcon = r.GetInteger(); return;
      // Taking 100 off lets Coordinate sort these codes too: 121 becomes 21, which is Y.
      case 110: case 120: case 130: Coordinate(v.UcsOrigin, code - 100, r.GetFloat()); return;
      case 111: case 121: case 131: Coordinate(v.UcsXAxis, code - 100, r.GetFloat()); return;
      case 112: case 122: case 132: Coordinate(v.UcsYAxis, code - 100, r.GetFloat()); return;
      case 79: v.UcsOrthoType = r.GetInteger(); return;
      case 146: v.UcsElevation = r.GetFloat(); return;
      case 345: v.NamedUcs = r.GetHandle(); return;
      case 346: v.BaseUcs = r.GetHandle(); return;
      case 281: v.RenderMode = r.GetInteger(); return;
      case 170: v.ShadePlotMode = r.GetInteger(); return;
      case 332: v.Background = r.GetHandle(); return;
      case 333: v.ShadePlot = r.GetHandle(); return;
      case 348: v.VisualStyle = r.GetHandle(); return;
      case 292: v.DefaultLighting = r.GetInteger() != 0; return;
      case 282: v.LightingType = r.GetInteger(); return;
      case 141: v.Brightness = r.GetFloat(); return;
      case 142: v.Contrast = r.GetFloat(); return;
      case 63: v.AmbientColor = ColorFromIndex(r.GetInteger()); v.AmbientColorGiven = true; return;
      case 421:
        // The mask keeps the 24 colour bits. An index from an earlier 63 stays with the true
        // colour; otherwise kNoIndex is passed.
        v.AmbientColor = ColorFromTrueColor(static_cast<std::uint32_t>(r.GetInteger()) & 0xFFFFFF,
                                            v.AmbientColor.Kind == TsgColorCAD::ckIndex
                                                ? v.AmbientColor.Value
                                                : TsgColorCAD::kNoIndex);
        v.AmbientColorGiven = true;
        return;
      case 431: v.AmbientColor.ColorBook = InternColorBookName(TrimDxfValue(r.GetString())); return;
      case 361: v.Sun = r.GetHandle(); return;
      default: break;
    }
    TdxfEntity::TakeCode(l);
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
    // The status bits go in before TakeMView, which starts from v.Flags() and replaces just its
    // own bits.
    v.SetFlags(flags_);
    if (XData && !viewGiven_) {
      TakeMView(*XData, v);
      // The frozen layers by name, after the view's data.
      bool layers = false;
      for (int i = 0; i < XData->Count(); ++i) {
        // A "{" straight after a 1000 string such as "MVIEW" opens the view data; one after
        // another kind of group opens the layer list. The closing "}" is a 1002 as well and ends
        // the list.
        if (XData->Code(i) == 1002) layers = XData->AsString(i) == "{" && i > 0 && XData->Code(i - 1) != 1000;
        else if (layers && XData->Code(i) == 1003)
          if (TsgDXFEntity* layer = l.FindTableItem(msLayers, XData->AsString(i)); layer && layer->Handle())
            v.FrozenLayers.push_back(layer->Handle());
      }
    }
    XData.reset();
    // The viewport keeps its handle from the file at once: layouts refer to it.
    if (Handle) v.RegisterHandle(l.Conv);
  }

 private:
  // The parts of a DXF point lie ten codes apart: 13 is X, 23 is Y, and 30 or more is Z.
  static void Coordinate(TFPoint& p, int code, double value) {
    if (code < 20) p.X = value;
    else if (code < 30) p.Y = value;
    else p.Z = value;
  }
  // Files before 2000 give the view in the ACAD "MVIEW" extended data: a
  // version, target and direction, seven reals of the view, eight integers of
  // its modes, seven reals of snap and grid, and the plot's hidden-line flag.
  static void TakeMView(const TsgCADExtendedData& x, TsgDXFViewport& v) {
    int i = 0;
    // Without the marker i ends at Count(), the next loop does not run and the size check returns.
    for (; i < x.Count(); ++i)
      if (x.Code(i) == 1000 && x.AsString(i) == "MVIEW") break;
    std::vector<TFPoint> points;
    std::vector<double> reals;
    std::vector<std::int32_t> ints;
    for (++i; i < x.Count(); ++i) {
      const int code = x.Code(i);
      // The "{" that opens the view data comes before any point and is passed over; one met after
      // a point ends the data.
      if (code == 1002 && !points.empty() && x.AsString(i) == "{") break;  // the frozen layers
      if (code == 1010) points.push_back(x.AsPoint(i));
      else if (code == 1040) reals.push_back(x.AsDouble(i));
      else if (code == 1070) ints.push_back(x.AsInt16(i));
    }
    // Checked before anything is assigned, so short data leaves the viewport as it was. Nine
    // integers cover ints[0] to ints[8].
    if (points.size() < 2 || reals.size() < 7 || ints.size() < 9) return;
    v.ViewTarget = points[0];
    v.SetViewDirection(points[1]);
    v.ViewTwistAngle = reals[0];
    v.MSpaceHeight = reals[1];
    v.MSpaceCenter = TFPoint{reals[2], reals[3], 0};
    v.LensLength = reals[4];
    v.FrontClipPlane = reals[5];
    v.BackClipPlane = reals[6];
    // ints[0] is the data's version.
    std::int32_t flags = v.Flags() & ~(kViewModeBits | kFastZoom | kSnapOn | kGridOn |
                                       kIsometricSnap | kHidePlot | (3 << kUcsIconShift) |
                                       (3 << kIsoPairShift));
    flags |= ints[1] & kViewModeBits;
    v.CircleZoom = ints[2];
    if (ints[3]) flags |= kFastZoom;
    // Masking to two bits keeps a larger value out of the neighbouring flags: 3 gives 0x60, and so
    // does 7.
    flags |= (ints[4] & 3) << kUcsIconShift;
    if (ints[5]) flags |= kSnapOn;
    if (ints[6]) flags |= kGridOn;
    if (ints[7]) flags |= kIsometricSnap;
    flags |= (ints[8] & 3) << kIsoPairShift;
    // Snap and grid are optional: fourteen reals reach index 13, and with fewer the values read
    // from the groups stay.
    if (reals.size() >= 14) {
      v.SnapAngle = reals[7];
      v.SnapBase = TFPoint{reals[8], reals[9], 0};
      v.SnapSpacing = TFPoint{reals[10], reals[11], 0};
      v.GridSpacing = TFPoint{reals[12], reals[13], 0};
    }
    if (ints.size() >= 10 && ints[9]) flags |= kHidePlot;
    v.SetFlags(flags);
  }

  std::int32_t flags_ = 0;
  bool viewGiven_ = false;
};

}  // namespace

std::unique_ptr<TdxfObject> MakeViewportReader() { return std::make_unique<TdxfViewport>(); }

}  // namespace kestrane

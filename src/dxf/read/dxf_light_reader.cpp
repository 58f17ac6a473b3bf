// Reader of LIGHT entities. Codes of the AcDbLight subclass reuse numbers of
// the common entity groups (1, 10, 11, 40-42, 50, 51, 70-73), so they are
// told apart by the subclass marker.
#include <numbers>
#include <string>

#include "dxf/read/dxf_objects.h"
#include "model/entities/light.h"

namespace kestrane {

namespace {

// Reads a light into its model, switching between two meanings of the same codes at each subclass
// marker. Inside AcDbLight the values go straight into the model; elsewhere they go to the common
// entity groups. The colour waits in the reader until Apply, which sets it after the common step.
constexpr double kDegToRad = std::numbers::pi / 180.0;

class TdxfLight : public TdxfEntity {
 public:
  TdxfLight() { SetModel(std::make_unique<TsgCADLight>()); }

  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    const int code = r.Code;
    if (code == 100) {
      own_ = TrimDxfValue(r.GetString()) == "AcDbLight";
      return;
    }
    // Groups opened by 102 and extended data (1000 and up) stay common even inside the subclass.
    if (!own_ || code == 102 || code >= 1000) return TdxfEntity::TakeCode(l);
    auto& e = static_cast<TsgCADLight&>(*Model);
    switch (code) {
      case 90: e.ClassVersion = r.GetInteger(); return;
      case 1: {
        std::string store;
        e.Name = std::string(l.Decode(r.GetString(), store));
        return;
      }
      case 70: e.LightType = r.GetInteger(); return;
      case 290: e.On = r.GetInteger() != 0; return;
      case 63: colorIndex_ = r.GetInteger(); return;
      // The mask keeps 24 bits, so a given colour is never negative and -1 can mean that none was
      // given.
      case 421: trueColor_ = r.GetInteger() & 0xFFFFFF; return;
      case 291: e.PlotGlyph = r.GetInteger() != 0; return;
      case 40: e.Intensity = r.GetFloat(); return;
      case 10: e.Point.X = r.GetFloat(); return;
      case 20: e.Point.Y = r.GetFloat(); return;
      case 30: e.Point.Z = r.GetFloat(); return;
      case 11: e.Target.X = r.GetFloat(); return;
      case 21: e.Target.Y = r.GetFloat(); return;
      case 31: e.Target.Z = r.GetFloat(); return;
      case 72: e.Attenuation = r.GetInteger(); return;
      case 292: e.UseAttenuationLimits = r.GetInteger() != 0; return;
      case 41: e.AttenuationStart = r.GetFloat(); return;
      case 42: e.AttenuationEnd = r.GetFloat(); return;
      // The file holds degrees and the model radians: 45 becomes about 0.785.
      case 50: e.HotspotAngle = r.GetFloat() * kDegToRad; return;
      case 51: e.FalloffAngle = r.GetFloat() * kDegToRad; return;
      case 293: e.CastShadows = r.GetInteger() != 0; return;
      case 73: e.ShadowType = r.GetInteger(); return;
      case 91: e.ShadowMapSize = r.GetInteger(); return;
      case 280: e.ShadowSoftness = r.GetInteger(); return;
      // Unknown codes of the subclass are dropped, as the base would take them for common groups.
      default: return;
    }
  }

  void Apply(TdxfLoader& l) override {
    auto& e = static_cast<TsgCADLight&>(*Model);
    const TFPoint position = e.Point;
    TdxfEntity::Apply(l);
    e.Point = position;  // the common groups hold no point of a light
    // A true colour wins over an index when both are given.
    if (trueColor_ >= 0) e.LightColor = ColorFromTrueColor(static_cast<std::uint32_t>(trueColor_));
    else if (colorIndex_ >= 0) e.LightColor = ColorFromIndex(colorIndex_);
  }

 private:
  bool own_ = false;
  std::int32_t colorIndex_ = -1, trueColor_ = -1;
};

}  // namespace

std::unique_ptr<TdxfObject> MakeLightReader() { return std::make_unique<TdxfLight>(); }

}  // namespace kestrane

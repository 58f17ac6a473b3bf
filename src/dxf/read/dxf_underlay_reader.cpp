// Readers of underlays (PDFUNDERLAY, DWFUNDERLAY, DGNUNDERLAY) and of their
// definition objects (PDFDEFINITION, DWFDEFINITION, DGNDEFINITION).
#include <algorithm>
#include <numbers>
#include <string>

#include "dxf/read/dxf_objects.h"
#include "model/entities/underlay.h"

namespace kestrane {

namespace {

// Turns the DXF groups of underlays and their definition objects into model objects, with the
// format fixed when a reader is made. For an underlay, TakeCode puts handles, clip vertices and
// flags straight into the model, while contrast and fade wait in members and other groups go to
// the base class. Apply then converts and checks the collected values, so it has to run after the
// last group.
constexpr double kDegToRad = std::numbers::pi / 180.0;

class TdxfUnderlay : public TdxfEntity {
 public:
  explicit TdxfUnderlay(TsgUnderlayFormat format) { SetModel(std::make_unique<TsgCADUnderlay>(format)); }

  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& u = static_cast<TsgCADUnderlay&>(*Model);
    switch (r.Code) {
      case 340: u.DefinitionHandle = r.GetHandle(); return;
      case 11: u.ClipBoundary.push_back(TF2DPoint{r.GetFloat(), 0}); return;
      // A 21 completes the vertex opened by the last 11; one that comes before any 11 is dropped.
      case 21: if (!u.ClipBoundary.empty()) u.ClipBoundary.back().Y = r.GetFloat(); return;
      case 280: u.UnderlayFlags = static_cast<std::uint8_t>(r.GetInteger()); return;
      case 281: contrast_ = r.GetInteger(); return;
      case 282: fade_ = r.GetInteger(); return;
      default: TdxfEntity::TakeCode(l);
    }
  }

  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& u = static_cast<TsgCADUnderlay&>(*Model);
    // A factor of 0 is replaced by 1, so 0, 2, 2 gives 1, 2, 2.
    u.Scale = {Reals[1] != 0 ? Reals[1] : 1, Reals[2] != 0 ? Reals[2] : 1, Reals[3] != 0 ? Reals[3] : 1};
    u.Rotation = Reals[10] * kDegToRad;
    // Contrast and fade have their ranges; values beyond them are brought in.
    if (contrast_ < 20 || contrast_ > 100 || fade_ < 0 || fade_ > 80)
      l.R.Warnings.push_back(std::string(u.DxfTypeName()) + ": a contrast or fade outside its range is brought into it");
    // Clamping comes before the narrowing: 300 cast to eight bits would turn into 44, which looks
    // like a valid contrast.
    u.Contrast = static_cast<std::uint8_t>(std::clamp(contrast_, 20, 100));
    u.Fade = static_cast<std::uint8_t>(std::clamp(fade_, 0, 80));
  }

 private:
  // These start inside their ranges, so an underlay without 281 and 282 raises no warning.
  std::int32_t contrast_ = 100, fade_ = 0;
};

class TdxfUnderlayDefinition : public TdxfObject {
 public:
  explicit TdxfUnderlayDefinition(TsgUnderlayFormat format) {
    SetModel(std::make_unique<TsgCADUnderlayDefinition>(format));
  }
  void Apply(TdxfLoader& l) override {
    TdxfObject::Apply(l);
    auto& d = static_cast<TsgCADUnderlayDefinition&>(*Model);
    d.FileName = std::string(Texts[1]);
    d.ItemName = std::string(Texts[2]);
  }
};

}  // namespace

std::unique_ptr<TdxfObject> MakeUnderlayReader(TsgUnderlayFormat format) {
  return std::make_unique<TdxfUnderlay>(format);
}

std::unique_ptr<TdxfObject> MakeUnderlayDefinitionReader(TsgUnderlayFormat format) {
  return std::make_unique<TdxfUnderlayDefinition>(format);
}

}  // namespace kestrane

// Reader of SECTIONOBJECT entities (section planes). The indicator colour of
// the AcDbSection subclass uses the entity colour's codes 62 and 420, so the
// subclass marker tells them apart.
#include <string>

#include "dxf/read/dxf_objects.h"
#include "model/entities/section_object.h"

namespace kestrane {

namespace {

// Until a code 100 names AcDbSection, codes go to the base class; after it they fill the model
// directly. The two colour codes are only held, and Apply combines them, so their order in the
// data does not matter.
class TdxfSection : public TdxfEntity {
 public:
  // TakeCode and Apply cast Model to this type unchecked, so it must stay a TsgCADSectionObject.
  TdxfSection() { SetModel(std::make_unique<TsgCADSectionObject>()); }

  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    const int code = r.Code;
    if (code == 100) {
      // A later marker with another name clears the flag, handing the following codes back to the
      // base class.
      own_ = TrimDxfValue(r.GetString()) == "AcDbSection";
      return;
    }
    if (!own_ || code == 102 || code >= 1000) return TdxfEntity::TakeCode(l);
    auto& e = static_cast<TsgCADSectionObject&>(*Model);
    // X appends a point and Y or Z fill the last one, so X must come first: 11=5, 21=7 gives (5,
    // 7, 0). A Y or Z before the first X is dropped.
    auto coordinate = [&](std::vector<TFPoint>& list, int axis) {
      const double v = r.GetFloat();
      if (axis == 0) list.push_back(TFPoint{v, 0, 0});
      else if (!list.empty()) (axis == 1 ? list.back().Y : list.back().Z) = v;
    };
    switch (code) {
      case 90: e.State = r.GetInteger(); return;
      case 91: e.SectionFlags = r.GetInteger(); return;
      case 1: {
        std::string store;
        e.Name = std::string(l.Decode(r.GetString(), store));
        return;
      }
      case 10: e.VerticalDirection.X = r.GetFloat(); return;
      case 20: e.VerticalDirection.Y = r.GetFloat(); return;
      case 30: e.VerticalDirection.Z = r.GetFloat(); return;
      case 40: e.TopHeight = r.GetFloat(); return;
      case 41: e.BottomHeight = r.GetFloat(); return;
      case 70: e.IndicatorTransparency = r.GetInteger(); return;
      case 62: colorIndex_ = r.GetInteger(); return;
      // The mask keeps 24 bits, so a value with its top bit set cannot turn negative and pass for
      // the -1 of "not given".
      case 420: trueColor_ = r.GetInteger() & 0xFFFFFF; return;
      // The counts (92, 93) only announce the lists that follow.
      case 11: coordinate(e.Vertices, 0); return;
      case 21: coordinate(e.Vertices, 1); return;
      case 31: coordinate(e.Vertices, 2); return;
      case 12: coordinate(e.BackLineVertices, 0); return;
      case 22: coordinate(e.BackLineVertices, 1); return;
      case 32: coordinate(e.BackLineVertices, 2); return;
      case 360: e.SettingsHandle = r.GetHandle(); return;
      default: return;
    }
  }

  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& e = static_cast<TsgCADSectionObject&>(*Model);
    // The true colour wins; an index from 0 to 256 goes along with it, any other becomes kNoIndex.
    if (trueColor_ >= 0)
      e.IndicatorColor = ColorFromTrueColor(static_cast<std::uint32_t>(trueColor_),
                                            colorIndex_ >= 0 && colorIndex_ <= 256 ? colorIndex_ : TsgColorCAD::kNoIndex);
    else if (colorIndex_ >= 0) e.IndicatorColor = ColorFromIndex(colorIndex_);
  }

 private:
  bool own_ = false;
  std::int32_t colorIndex_ = -1, trueColor_ = -1;
};

}  // namespace

std::unique_ptr<TdxfObject> MakeSectionReader() { return std::make_unique<TdxfSection>(); }

}  // namespace kestrane

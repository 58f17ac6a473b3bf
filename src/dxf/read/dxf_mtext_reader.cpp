// Readers of MTEXT and TOLERANCE entities: text in chunks, the text frame
// and the layout groups.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "dxf/read/dxf_entity_reader_base.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/dimension_entity.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// ---- MTEXT, TOLERANCE

// Blocks of table entities lay their texts out by the table's rules: an
// anonymous block named "*T" and a digit, or "*TsgTbl...".
bool IsTableBlock(const TsgDXFBlock& b) {
  const std::string_view n = b.GetName();
  const bool anonymous = (b.Flags() & 1) != 0 || (!n.empty() && n[0] == '*');
  if (!anonymous || n.size() < 3 || (n[1] != 'T' && n[1] != 't')) return false;
  return (n[2] >= '0' && n[2] <= '9') || n.starts_with("*TsgTbl");
}

class TdxfMText : public TdxfEntity {
 public:
  TdxfMText() : TdxfMText(std::make_unique<TsgDXFMText>()) {}
  explicit TdxfMText(std::unique_ptr<TsgDXFMText> model) {
    SetModel(std::move(model));
    Points[1] = cnstFPointUnset;
    Reals[4] = 1;   // line spacing factor
    Ints[13] = 1;   // line spacing style
  }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    // The text comes in chunks of 250: every group 3 in order, then the group 1.
    if (r.Code == 3) {
      std::string store;
      chunks_ += l.Decode(r.GetString(), store);
      return;
    }
    TdxfEntity::TakeCode(l);
  }
  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& m = ModelAs<TsgDXFMText>(*this);
    const std::string_view name = TrimDxfValue(Texts[7]);
    if (auto* s = dynamic_cast<TsgDXFStyle*>(l.FindTableItem(msTextStyles, name))) m.SetStyle(s);
    else if (!name.empty()) m.SetStyleName(name);
    m.Point = Points[0];
    m.Height = Reals[0];
    m.RectWidth = Reals[1];
    m.SetAngle(Reals[10]);
    if (!IsUnset(Points[1])) m.SetDirection(Points[1]);
    m.Attachment = static_cast<std::uint8_t>(Ints[11]);
    m.LineSpacingFactor = Reals[4];
    m.LineSpacingStyle = static_cast<std::uint8_t>(Ints[13]);
    m.TextValue = std::move(chunks_);
    m.TextValue += Texts[1];
    for (const TdxfObject* p = Parent; p; p = p->Parent)
      if (auto* b = dynamic_cast<const TsgDXFBlock*>(p->Model)) {
        if (IsTableBlock(*b)) m.AlternativeLayout = 1;
        break;
      }
  }

 protected:
  std::string chunks_;
};

class TdxfTolerance : public TdxfMText {
 public:
  TdxfTolerance() : TdxfMText(std::make_unique<TsgDXFTolerance>()) { KeepsXData = true; }
  void TakeCode(TdxfLoader& l) override { TdxfEntity::TakeCode(l); }
  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    auto& t = ModelAs<TsgDXFTolerance>(*this);
    t.TextValue = std::string(Texts[1]);
    t.Point = Points[0];
    if (!IsUnset(Points[1])) t.SetDirection(Points[1]);
    const std::string_view style = TrimDxfValue(Texts[3]);
    if (!style.empty()) t.SetDimStyle(l.Conv.ObtainDimStyle(style));
    ForEachDimPair(XData.get(), [&](int code, int i) {
      const TsgCADExtendedData& x = *XData;
      switch (code) {
        case 40: t.Scale = std::fabs(x.AsDouble(i)); break;
        case 140: t.Height = std::fabs(x.AsDouble(i)); break;
        case 176: t.TextColor = ColorFromIndex(x.AsInt16(i)); break;
        case 340: {
          TsgDXFGroup* styles = l.Conv.Sections(msTextStyles);
          for (int k = 0; styles && k < styles->Count(); ++k)
            if (auto* s = dynamic_cast<TsgDXFStyle*>(styles->Items(k)); s && s->Handle() == x.AsHandle(i))
              t.SetStyle(s);
          break;
        }
        default: break;
      }
    });
  }
};

}  // namespace

std::unique_ptr<TdxfObject> MakeMTextReader() { return std::make_unique<TdxfMText>(); }
std::unique_ptr<TdxfObject> MakeToleranceReader() { return std::make_unique<TdxfTolerance>(); }

}  // namespace kestrane

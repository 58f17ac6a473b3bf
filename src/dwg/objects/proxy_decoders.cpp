// DWG decoder of the entities shown by their proxy graphics: proxy entities and surfaces.
#include <algorithm>
#include <string>
#include <string_view>

#include "dwg/objects/entity_decoders.h"
#include "dwg/objects/object_database.h"
#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// The graphics of a proxy read in place from the object's bits; the reader's
// limit is the end of the graphics, so reads past it throw.
class TdwgProxyBits : public TsgProxyDataReader {
 public:
  TdwgProxyBits(const TdwgBitReader& r, TdwgBitPos start, TdwgBitPos end) : r_(r), p_(start), mark_(start), end_(end) {
    r_.SetLimit(end, "proxy graphics");
  }
  double ReadDouble() override { return r_.ReadRD(p_); }
  std::int32_t ReadLong() override { return r_.ReadRL(p_); }
  std::int16_t ReadShort() override { return static_cast<std::int16_t>(r_.ReadRS(p_)); }
  std::uint8_t ReadByte() override { return r_.ReadRC(p_); }
  void Mark() override { mark_ = p_; }
  void Restore() override { p_ = mark_; }
  void Skip(std::int64_t n) override {
    if (n < 0) r_.FailAt(p_ >> 3, "a negative step");
    r_.Advance(p_, 8 * static_cast<std::uint64_t>(n));
  }
  std::uint64_t Remaining() const override { return p_ < end_ ? (end_ - p_) / 8 : 0; }

 private:
  TdwgBitReader r_;
  TdwgBitPos p_, mark_, end_;
};

// The text style whose font file is `font`, or else the one whose font file
// has the same name without extension.
TsgDXFStyle* StyleOfFont(TsgDXFConverter& conv, std::string_view font) {
  TsgDXFGroup* styles = conv.Sections(msTextStyles);
  if (!styles || font.empty()) return nullptr;
  auto find = [&](std::string_view name, bool stripped) -> TsgDXFStyle* {
    for (int i = 0; i < styles->Count(); ++i) {
      auto* s = dynamic_cast<TsgDXFStyle*>(styles->Items(i));
      if (!s) continue;
      std::string_view f = s->PrimaryFont;
      if (stripped) f = f.substr(0, f.rfind('.') == std::string_view::npos ? f.size() : f.rfind('.'));
      if (SameName(f, name)) return s;
    }
    return nullptr;
  };
  if (TsgDXFStyle* s = find(font, false)) return s;
  const size_t dot = font.rfind('.');
  return dot == std::string_view::npos ? nullptr : find(font.substr(0, dot), true);
}

}  // namespace

TsgDXFEntity* ProxyTableRecord(const TsgDXFGroup* table, std::int32_t index, bool lineType) {
  const int count = table ? table->Count() : 0;
  if (index < 0 || count <= 0) return nullptr;
  if (lineType) return table->Items(static_cast<int>((static_cast<std::int64_t>(index) + 2) % count));
  return index < count ? table->Items(index) : nullptr;
}

// ---- proxy entities and surfaces

// The common data stepped over the graphics; they are found again behind the
// own handle and the extended data, and read within their stated size and
// the object's end.
void TdwgProxy::InterpretGraphics() {
  TdwgBitPos p = frame_.Main;
  R.ReadH(p, 0);
  for (std::int32_t n; (n = R.ReadBS(p)) > 0;) {
    R.ReadH(p, frame_.Handle);
    R.Advance(p, 8 * static_cast<std::uint64_t>(n));
  }
  if (!R.ReadB(p)) return;
  const std::uint64_t size = R2010() ? R.ReadBLL(p) : static_cast<std::uint32_t>(R.ReadRL(p));
  const std::uint64_t room = p < frame_.End ? (frame_.End - p) / 8 : 0;
  TdwgProxyBits bits(R, p, p + 8 * std::min(size, room));
  InterpretProxyGraphics(bits, &Conv(), drawn_, attributes_);
}

void TdwgProxy::ReadEntityData() {
  InterpretGraphics();
  // The data of the proxied class is not decoded.
  TdwgBitPos& p = S.Main;
  p = std::max(p, MainDataEnd(frame_));
}

// Each drawn entity takes the proxy's visibility and linetype scale, and the
// layer, linetype and colour its attributes name or else the proxy's.
void TdwgProxy::ResolveEntity() {
  TsgDXFProxy& proxy = M();
  TsgDXFConverter& conv = Conv();
  const TsgDXFGroup* layers = conv.Sections(msLayers);
  const TsgDXFGroup* lineTypes = conv.Sections(msLineTypes);
  for (size_t i = 0; i < drawn_.size(); ++i) {
    TsgDXFEntity& c = *drawn_[i];
    const TsgProxyAttributes a = i < attributes_.size() ? attributes_[i] : TsgProxyAttributes{};
    c.SetVisible(proxy.Visible());
    c.SetLineTypeScale(proxy.LineTypeScale());
    c.SetColorCAD(a.ColorIndex > 0 ? ColorFromIndex(a.ColorIndex) : proxy.GetColorCAD());
    TsgDXFEntity* layer = ProxyTableRecord(layers, a.LayerIndex, false);
    c.SetLayer(layer ? static_cast<TsgDXFLayer*>(layer) : proxy.Layer());
    TsgDXFEntity* lt = ProxyTableRecord(lineTypes, a.LineTypeIndex, true);
    c.SetLineType(lt ? static_cast<TsgDXFLineType*>(lt) : proxy.LineType());
    if (auto* t = dynamic_cast<TsgDXFText*>(&c))
      if (TsgDXFStyle* s = StyleOfFont(conv, a.FontName)) t->SetStyle(s);
    proxy.AddEntity(std::move(drawn_[i]));
  }
  drawn_.clear();
  attributes_.clear();
}

}  // namespace kestrane

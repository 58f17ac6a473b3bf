// Readers of MTEXT and TOLERANCE entities: text in chunks, the text frame
// and the layout groups.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

// The ACAD extended data of a multiline text in 2007 to 2013 files: the
// column layout, the handles of the further columns and the defined height,
// each between its "_BEGIN" and "_END" marker as "1070 code, value" pairs.
void TakeAcadMTextData(const TsgCADExtendedData& x, TsgDXFMText& m, std::vector<THandle>& columns) {
  enum { kOther, kInfo, kColumns, kHeight } part = kOther;
  bool acad = false;
  for (int i = 0; i < x.Count(); ++i) {
    const int code = x.Code(i);
    if (code == 1001) {
      acad = x.AsString(i) == "ACAD";
      part = kOther;
      continue;
    }
    if (!acad) continue;
    if (code == 1000) {
      const std::string marker = x.AsString(i);
      if (marker == "ACAD_MTEXT_COLUMN_INFO_BEGIN") part = kInfo, m.Columns.Given = true;
      else if (marker == "ACAD_MTEXT_COLUMNS_BEGIN") part = kColumns;
      else if (marker == "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN") part = kHeight;
      else part = kOther;
      continue;
    }
    if (part == kColumns && code == 1005) {
      // At most one further column per handle the data holds.
      columns.push_back(x.AsHandle(i));
      continue;
    }
    if (code != 1070 || part == kOther || i + 1 >= x.Count()) continue;
    const int name = x.AsInt16(i);
    const int v = i + 1;
    TsgMTextColumns& c = m.Columns;
    switch (part == kHeight ? (name == 46 ? 46 : 0) : name) {
      case 75: c.Type = x.AsInt16(v); break;
      case 76: c.Count = x.AsInt16(v); break;
      case 78: c.FlowReversed = x.AsInt16(v) != 0; break;
      case 79: c.AutoHeight = x.AsInt16(v) != 0; break;
      case 48: c.Width = x.AsDouble(v); break;
      case 49: c.Gutter = x.AsDouble(v); break;
      case 46: if (!m.DefinedHeight) m.DefinedHeight = x.AsDouble(v); break;
      case 50: {
        // The count, then one real per column.
        const int n = x.AsInt16(v);
        c.Heights.clear();
        int k = v + 1;
        for (; k < x.Count() && static_cast<int>(c.Heights.size()) < n && x.Code(k) == 1040; ++k)
          c.Heights.push_back(x.AsDouble(k));
        i = k - 1;
        continue;
      }
      case 47: break;  // the column count again, before the handles
      default: break;
    }
    ++i;
  }
}

class TdxfMText : public TdxfEntity {
 public:
  TdxfMText() : TdxfMText(std::make_unique<TsgDXFMText>()) { KeepsXData = true; }
  explicit TdxfMText(std::unique_ptr<TsgDXFMText> model) {
    SetModel(std::move(model));
    Points[1] = cnstFPointUnset;
    Reals[4] = 1;   // line spacing factor
    Ints[13] = 1;   // line spacing style
  }
  // A first column that nobody took (a parent that refuses its children) is
  // freed with this reader: its columns must not find it.
  ~TdxfMText() override {
    if (!owners_ || !Owned) return;
    std::erase_if(*owners_, [&](const auto& entry) { return entry.second == Owned.get(); });
  }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& m = ModelAs<TsgDXFMText>(*this);
    TsgMTextBackground& b = m.Background;
    switch (r.Code) {
      case 3: {
        // The text comes in chunks of 250: every group 3 in order, then the group 1.
        std::string store;
        chunks_ += l.Decode(r.GetString(), store);
        return;
      }
      case 46: m.DefinedHeight = r.GetFloat(); return;
      case 72: m.FlowDirection = r.GetInteger(); return;
      case 90: b.Flags = r.GetInteger(); b.Given = true; return;
      case 63: b.Color = ColorFromIndex(r.GetInteger()); return;
      case 421: b.Color = ColorFromTrueColor(static_cast<std::uint32_t>(r.GetInteger()) & 0xFFFFFF,
                                             b.Color.Kind == TsgColorCAD::ckIndex ? b.Color.Value
                                                                                 : TsgColorCAD::kNoIndex);
        return;
      case 431: b.Color.ColorBook = InternColorBookName(TrimDxfValue(r.GetString())); return;
      case 45: b.Scale = r.GetFloat(); return;
      case 441: b.Transparency = r.GetInteger(); return;
      default: TdxfEntity::TakeCode(l);
    }
  }
  // The 2018 form of the columns, after the text's own groups: the frame
  // again (70 attachment, 10 direction, 11 insertion point, 40 and 41 the
  // frame's size), 42 and 43 the extents, then the columns: 71 type, 72 count,
  // 44 width, 45 gutter, 73 auto height, 74 flow reversed, 46 the heights.
  void TakeEmbeddedObject(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    TsgMTextColumns& c = ModelAs<TsgDXFMText>(*this).Columns;
    c.Given = true;
    for (r.Next(); r.Code != 0; r.Next()) {
      switch (r.Code) {
        case 42: c.ExtentsWidth = r.GetFloat(); break;
        case 43: c.ExtentsHeight = r.GetFloat(); break;
        case 71: c.Type = r.GetInteger(); break;
        case 72: c.Count = r.GetInteger(); break;
        case 44: c.Width = r.GetFloat(); break;
        case 45: c.Gutter = r.GetFloat(); break;
        case 73: c.AutoHeight = r.GetInteger() != 0; break;
        case 74: c.FlowReversed = r.GetInteger() != 0; break;
        case 46:
          // One height per column; more than the count is a damaged file.
          if (c.Heights.size() < static_cast<std::size_t>(std::max(c.Count, 0))) c.Heights.push_back(r.GetFloat());
          break;
        default: break;
      }
    }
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
    if (Name != "MTEXT") return;
    if (XData) {
      std::vector<THandle> columns;
      TakeAcadMTextData(*XData, m, columns);
      XData.reset();
      KeepColumns(l, m, columns);
    }
    JoinFirstColumn(l, m);
  }

 protected:
  std::string chunks_;

 private:
  // The first column names its further columns: they are awaited by handle.
  void KeepColumns(TdxfLoader& l, TsgDXFMText& m, const std::vector<THandle>& handles) {
    if (handles.empty()) return;
    TsgMTextColumns& c = m.Columns;
    c.FirstLength = m.TextValue.size();
    for (THandle h : handles) {
      if (h == 0 || l.MTextColumnOwners.count(h)) continue;
      c.Parts.push_back(TsgMTextColumns::TPart{h, {}, {}, false});
      l.MTextColumnOwners.emplace(h, &m);
      owners_ = &l.MTextColumnOwners;
    }
  }
  // A further column joins the first one: its text goes to the end of the
  // whole text, in the order the first one names the columns, and it is not
  // kept as an entity of its own.
  void JoinFirstColumn(TdxfLoader& l, TsgDXFMText& m) {
    if (Handle == 0) return;
    const auto it = l.MTextColumnOwners.find(Handle);
    if (it == l.MTextColumnOwners.end() || it->second == &m) return;
    TsgDXFMText& first = *it->second;
    l.MTextColumnOwners.erase(it);
    TsgMTextColumns& c = first.Columns;
    for (TsgMTextColumns::TPart& part : c.Parts)
      if (part.Handle == Handle && !part.Read) {
        part.Read = true;
        part.Point = m.Point;
        part.Text = std::move(m.TextValue);
      }
    first.TextValue.resize(std::min(c.FirstLength, first.TextValue.size()));
    for (const TsgMTextColumns::TPart& part : c.Parts) first.TextValue += part.Text;
    Owned.reset();
    Model = nullptr;
  }

  std::unordered_map<THandle, TsgDXFMText*>* owners_ = nullptr;
};

class TdxfTolerance : public TdxfMText {
 public:
  TdxfTolerance() : TdxfMText(std::make_unique<TsgDXFTolerance>()) { KeepsXData = true; }
  void TakeEmbeddedObject(TdxfLoader& l) override { TdxfObject::TakeEmbeddedObject(l); }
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

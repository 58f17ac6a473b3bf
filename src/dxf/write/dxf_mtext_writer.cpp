// The DXF writer's multiline texts: the text in pieces and the layout groups.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>
#include <string_view>

#include "dxf/write/cad_to_dxf.h"
#include "model/core/text_encoding.h"
#include "model/entities/mtext_entities.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// Multiline texts are cut into pieces of at most this many bytes (group 3).
constexpr std::size_t kMTextChunk = 250;

// The byte count of the longest run at the front of `text` of at most `limit`
// bytes that does not split a character: a UTF-8 sequence when the output is
// UTF-8, an escape "\U+XXXX" or a double-byte character otherwise.
std::size_t ChunkLength(std::string_view text, std::size_t limit, bool utf8) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  if (utf8) {
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  } else {
    // Move back over an escape that the cut would split.
    for (std::size_t back = 1; back < 7 && back <= cut; ++back) {
      if (text.substr(cut - back, 3) == "\\U+" && back < 7) {
        cut -= back;
        break;
      }
    }
    // A lead byte of a double-byte code page just before the cut: keep them together.
    if (cut > 0 && static_cast<unsigned char>(text[cut - 1]) >= 0x81) {
      std::size_t high = 0;
      while (high < cut && static_cast<unsigned char>(text[cut - 1 - high]) >= 0x81) ++high;
      if (high % 2 == 1 && high < cut) {
        // Odd run of high bytes: ambiguous only in double-byte code pages; cutting
        // one earlier never splits a pair there and is harmless elsewhere.
        --cut;
      }
    }
  }
  return cut == 0 ? limit : cut;
}

// Column counts above this are a damaged file.
constexpr int kMaxColumns = 1000;

// The text of each column as the 2007 to 2013 form writes it: the columns as
// read when they still make up the whole text; else static columns end at
// their column breaks ("\N") and dynamic ones leave the text to the first.
std::vector<std::string_view> ColumnTexts(const TsgDXFMText& e) {
  const TsgMTextColumns& c = e.Columns;
  const std::string_view text = e.TextValue;
  std::vector<std::string_view> pieces;
  std::size_t rest = c.FirstLength;
  for (const TsgMTextColumns::TPart& p : c.Parts) rest += p.Text.size();
  if (!c.Parts.empty() && rest == text.size()) {
    pieces.push_back(text.substr(0, c.FirstLength));
    std::size_t at = c.FirstLength;
    bool same = true;
    for (const TsgMTextColumns::TPart& p : c.Parts) {
      same = same && text.substr(at, p.Text.size()) == p.Text;
      pieces.push_back(text.substr(at, p.Text.size()));
      at += p.Text.size();
    }
    if (same) return pieces;
    pieces.clear();
  }
  const std::size_t count = static_cast<std::size_t>(std::clamp(c.Count, 1, kMaxColumns));
  std::string_view left = text;
  while (pieces.size() + 1 < count && c.Type == TsgMTextColumns::kStatic) {
    std::size_t at = 0;
    std::size_t brk = std::string_view::npos;
    // A "\N" whose backslash is not itself escaped.
    while ((at = left.find('\\', at)) != std::string_view::npos && at + 1 < left.size()) {
      if (left[at + 1] == 'N') {
        brk = at + 2;
        break;
      }
      at += 2;
    }
    if (brk == std::string_view::npos) break;
    pieces.push_back(left.substr(0, brk));
    left.remove_prefix(brk);
  }
  pieces.push_back(left);
  while (pieces.size() < count) pieces.push_back({});
  return pieces;
}

}  // namespace

void TsgCADtoDXF::WriteMText(const TsgDXFMText& e) {
  const TsgMTextColumns& c = e.Columns;
  // 2007 to 2013 hold further columns as MTEXTs of their own that the first
  // one names in its extended data; older versions get the same entities
  // (the data is harmless where columns are unknown).
  if (!c.Given || c.Type == TsgMTextColumns::kNone || Version() >= acR2018) {
    WriteMTextEntity(e, e.TextValue, nullptr);
    return;
  }
  const std::vector<std::string_view> pieces = ColumnTexts(e);
  std::vector<std::unique_ptr<TsgDXFMText>> columns;
  std::vector<THandle> handles;
  const double angle = e.TextAngle() * std::numbers::pi / 180.0;
  const TFPoint step{std::cos(angle) * (c.Width + c.Gutter), std::sin(angle) * (c.Width + c.Gutter), 0};
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    auto column = std::make_unique<TsgDXFMText>();
    column->AssignEntity(e);
    column->Columns = TsgMTextColumns{};
    column->TextValue = std::string(pieces[i]);
    const TsgMTextColumns::TPart* part = i - 1 < c.Parts.size() ? &c.Parts[i - 1] : nullptr;
    const double k = static_cast<double>(i);
    column->Point = part && part->Read ? part->Point
                                       : TFPoint{e.Point.X + step.X * k, e.Point.Y + step.Y * k, e.Point.Z};
    column->SetHandle(part ? part->Handle : 0);
    handles.push_back(HandleOf(column.get()));
    columns.push_back(std::move(column));
  }
  WriteMTextEntity(e, pieces.front(), &handles);
  // The further columns stand for part of this text.
  const TsgDXFEntity* const replaced = replaced_;
  replaced_ = &e;
  for (const auto& column : columns) {
    WriteMTextEntity(*column, column->TextValue, nullptr);
    ForgetNewHandles(*column);
  }
  replaced_ = replaced;
}

void TsgCADtoDXF::WriteMTextEntity(const TsgDXFMText& e, std::string_view value,
                                   const std::vector<THandle>* columns) {
  WriteEntityHeader(e, "MTEXT", "MText");
  WritePoint3(10, e.Point);
  WriteFloat(40, e.Height);
  // Pieces of at most 250 bytes as written, never splitting a character.
  std::string text;
  if (utf8_) {
    AppendCodePageToUtf8(text, value, codePage_);
  } else {
    text = value;
  }
  std::string_view rest = text;
  const bool wasUtf8 = utf8_;
  utf8_ = false;  // already converted
  while (rest.size() >= kMTextChunk) {
    const std::size_t n = ChunkLength(rest, kMTextChunk, wasUtf8);
    WriteString(3, rest.substr(0, n));
    rest.remove_prefix(n);
  }
  WriteString(1, rest);
  utf8_ = wasUtf8;
  if (e.HasDirection()) {
    WriteFloat(50, e.TextAngle());
  } else {
    WriteFloat(50, e.Angle());
  }
  WriteFloat(41, e.RectWidth);
  if (e.DefinedHeight && Version() >= acR2007) WriteFloat(46, *e.DefinedHeight);
  if (e.Style()) WriteString(7, CleanName(e.Style()->GetName()));
  WriteInt(71, e.Attachment);
  if (e.FlowDirection) WriteInt(72, *e.FlowDirection);
  if (e.HasDirection()) WritePoint3(11, e.Direction());
  WriteExtrusion(e.GetExtrusion());
  WriteInt(73, e.LineSpacingStyle);
  WriteFloat(44, e.LineSpacingFactor);
  const TsgMTextBackground& b = e.Background;
  // The background mask came with 2004, its transparency with 2007.
  if (b.Given && Version() >= acR2004) {
    WriteInt(90, b.Flags);
    if (b.Flags & (TsgMTextBackground::kFill | TsgMTextBackground::kWindowColor)) {
      WriteInt(63, NearestColorIndex(b.Color));
      if (b.Color.Kind == TsgColorCAD::ckTrue) WriteInt(421, TrueColorToRGB(b.Color));
      if (b.Color.ColorBook) WriteString(431, *b.Color.ColorBook);
      WriteFloat(45, b.Scale);
      if (Version() >= acR2007) WriteInt(441, b.Transparency);
    }
  }
  if (Version() >= acR2018) {
    WriteMTextEmbeddedColumns(e);
    return;
  }
  const bool hasColumns = e.Columns.Given && e.Columns.Type != TsgMTextColumns::kNone;
  if (!hasColumns && !(e.DefinedHeight && *e.DefinedHeight != 0 && Version() >= acR2000)) return;
  WriteMTextColumnData(e, columns);
}

// The ACAD extended data of the 2007 to 2013 form: the column layout, the
// handles of the further columns and the defined height.
void TsgCADtoDXF::WriteMTextColumnData(const TsgDXFMText& e, const std::vector<THandle>* columns) {
  const TsgMTextColumns& c = e.Columns;
  WriteString(1001, "ACAD");
  if (c.Given && c.Type != TsgMTextColumns::kNone) {
    WriteString(1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN");
    WriteInt(1070, 75);
    WriteInt(1070, c.Type);
    WriteInt(1070, 79);
    WriteInt(1070, c.AutoHeight ? 1 : 0);
    WriteInt(1070, 76);
    WriteInt(1070, c.Count);
    WriteInt(1070, 78);
    WriteInt(1070, c.FlowReversed ? 1 : 0);
    WriteInt(1070, 48);
    WriteFloat(1040, c.Width);
    WriteInt(1070, 49);
    WriteFloat(1040, c.Gutter);
    if (c.Type == TsgMTextColumns::kDynamic && !c.AutoHeight) {
      WriteInt(1070, 50);
      WriteInt(1070, static_cast<std::int64_t>(c.Heights.size()));
      for (double h : c.Heights) WriteFloat(1040, h);
    }
    WriteString(1000, "ACAD_MTEXT_COLUMN_INFO_END");
    if (columns && !columns->empty()) {
      WriteString(1000, "ACAD_MTEXT_COLUMNS_BEGIN");
      WriteInt(1070, 47);
      WriteInt(1070, static_cast<std::int64_t>(columns->size() + 1));
      for (THandle h : *columns) WriteHandle(1005, h);
      WriteString(1000, "ACAD_MTEXT_COLUMNS_END");
    }
  }
  if (e.DefinedHeight && *e.DefinedHeight != 0) {
    WriteString(1000, "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN");
    WriteInt(1070, 46);
    WriteFloat(1040, *e.DefinedHeight);
    WriteString(1000, "ACAD_MTEXT_DEFINED_HEIGHT_END");
  }
}

// The 2018 form: the frame again and the columns, as an embedded object.
void TsgCADtoDXF::WriteMTextEmbeddedColumns(const TsgDXFMText& e) {
  const TsgMTextColumns& c = e.Columns;
  if (!c.Given) return;
  WriteString(101, "Embedded Object");
  WriteInt(70, e.Attachment);
  const double angle = e.TextAngle() * std::numbers::pi / 180.0;
  WritePoint3(10, e.HasDirection() ? e.Direction() : TFPoint{std::cos(angle), std::sin(angle), 0});
  WritePoint3(11, e.Point);
  WriteFloat(40, e.RectWidth);
  // Dynamic columns of manual height have no one frame height: their heights stand for it.
  const bool manual = c.Type == TsgMTextColumns::kDynamic && !c.AutoHeight;
  WriteFloat(41, manual ? 0.0 : e.DefinedHeight.value_or(0));
  // Columns read in the 2007 form come without extents: those of the frame
  // stand for them.
  double width = c.ExtentsWidth, height = c.ExtentsHeight;
  if (width == 0 && height == 0 && c.Count > 0) {
    width = c.Count * c.Width + (c.Count - 1) * c.Gutter;
    height = e.DefinedHeight.value_or(0);
    for (double h : c.Heights) height = std::max(height, h);
  }
  WriteFloat(42, width);
  WriteFloat(43, height);
  WriteInt(71, c.Type);
  if (c.Type == TsgMTextColumns::kNone) return;
  WriteInt(72, c.Count);
  WriteFloat(44, c.Width);
  WriteFloat(45, c.Gutter);
  WriteInt(73, c.AutoHeight ? 1 : 0);
  WriteInt(74, c.FlowReversed ? 1 : 0);
  if (c.Type == TsgMTextColumns::kDynamic && !c.AutoHeight)
    for (double h : c.Heights) WriteFloat(46, h);
}

}  // namespace kestrane

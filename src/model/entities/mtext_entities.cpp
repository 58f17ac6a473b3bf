// Multiline texts with their simple line layout, and geometric tolerances.
#include "model/entities/mtext_entities.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "model/tables/block.h"
#include "model/entities/dimension_properties.h"
#include "model/core/converter.h"
#include "model/core/extended_data.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// Codes whose argument runs to the next ';'.
bool CodeWithArgument(char c) {
  switch (c) {
    case 'A': case 'C': case 'c': case 'F': case 'f': case 'H': case 'Q':
    case 'T': case 'W': case 'p':
      return true;
    default:
      return false;
  }
}

// Line spacing of multiline texts: 5/3 of the character height at factor 1.
constexpr double kLineSpacing = 5.0 / 3.0;

// Line width estimate without font metrics, in text heights. A line font
// (SHX) advances about one height a character. TrueType fonts are
// proportional: spaces, small letters, digits and capitals take about 0.39,
// 0.70, 0.78 and 0.95 of the height (the cap height); a "\U+XXXX" escape is
// one character.
double TextUnits(std::string_view text, bool trueType) {
  double units = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' && i + 6 < text.size() && (text[i + 1] == 'U' || text[i + 1] == 'u') &&
        text[i + 2] == '+') {
      i += 6;
      units += 1.0;
    } else if (!trueType) {
      units += 1.0;
    } else if (c == ' ') {
      units += 0.39;
    } else if (c >= 'a' && c <= 'z') {
      units += 0.70;
    } else if (c >= '0' && c <= '9') {
      units += 0.78;
    } else if (c >= 'A' && c <= 'Z') {
      units += 0.95;
    } else if (c >= 0x80) {
      units += 0.75;  // letters of the drawing's code page
    } else {
      units += 0.45;  // punctuation
    }
  }
  return units;
}

double TextWidth(std::string_view text, double height, bool trueType) {
  return height * TextUnits(text, trueType);
}

// Breaks a paragraph at spaces so that each line fits `width` where it can.
// Widths add up word by word, so a long paragraph costs its length once.
std::vector<std::string> Wrap(const std::string& paragraph, double height, bool trueType, double width) {
  if (width <= 0 || height <= 0 || TextWidth(paragraph, height, trueType) <= width) return {paragraph};
  const double space = TextWidth(" ", height, trueType);
  std::vector<std::string> lines;
  std::string line;
  double lineWidth = 0;
  bool empty = true;
  size_t i = 0;
  while (i < paragraph.size()) {
    size_t end = paragraph.find(' ', i);
    if (end == std::string::npos) end = paragraph.size();
    const std::string_view word(paragraph.data() + i, end - i);
    const double wordWidth = TextWidth(word, height, trueType);
    if (!line.empty() && lineWidth + space + wordWidth > width) {
      lines.push_back(std::move(line));
      line.assign(word);
      lineWidth = wordWidth;
    } else {
      if (!empty) {
        line += ' ';
        lineWidth += space;
      }
      line += word;
      lineWidth += wordWidth;
    }
    empty = false;
    i = end + 1;
  }
  lines.push_back(std::move(line));
  return lines;
}

// Whether a font file name has the extension `ext` (any case).
bool HasExtension(std::string_view file, std::string_view ext) {
  return file.size() >= ext.size() && SameName(file.substr(file.size() - ext.size()), ext);
}

// Whether the text is drawn in a TrueType font: named by its style, or
// switched to inline by "\f".
bool UsesTrueType(const TsgDXFStyle* style, std::string_view value) {
  return value.find("\\f") != std::string_view::npos ||
         (style && (!style->FontName.empty() || HasExtension(style->PrimaryFont, ".ttf") ||
                    HasExtension(style->PrimaryFont, ".ttc") || HasExtension(style->PrimaryFont, ".otf")));
}

}  // namespace

std::vector<TsgMTextParagraph> MTextParagraphs(std::string_view value) {
  std::vector<TsgMTextParagraph> out(1);
  // Colour codes hold to the end of their brace group.
  std::optional<int> color;
  std::vector<std::optional<int>> saved;
  std::size_t unsaved = 0;  // groups opened past the nesting kept
  bool started = false;  // the paragraph has a character, so its colour is known
  auto emit = [&](std::string_view text) {
    if (!started) {
      out.back().ColorIndex = color;
      started = true;
    }
    out.back().Text += text;
  };
  auto nextParagraph = [&] {
    out.emplace_back();
    started = false;
  };
  size_t i = 0;
  while (i < value.size()) {
    const char c = value[i];
    if (c == '{') {
      if (saved.size() < 64) saved.push_back(color);
      else ++unsaved;
      ++i;
      continue;
    }
    if (c == '}') {
      if (unsaved > 0) {
        --unsaved;
      } else if (!saved.empty()) {
        color = saved.back();
        saved.pop_back();
      }
      ++i;
      continue;
    }
    if (c == '\n') {
      nextParagraph();
      ++i;
      continue;
    }
    // Control characters in the caret form the files use: "^J" a line feed,
    // "^I" a tab, "^M" a carriage return, "^ " the caret itself.
    if (c == '^' && i + 1 < value.size()) {
      const char next = value[i + 1];
      if (next == 'J' || next == 'I' || next == 'M' || next == ' ') {
        if (next == 'J') nextParagraph();
        else if (next == 'I') emit(" ");
        else if (next == ' ') emit("^");
        i += 2;
        continue;
      }
    }
    if (c != '\\' || i + 1 >= value.size()) {
      emit(value.substr(i, 1));
      ++i;
      continue;
    }
    const char code = value[i + 1];
    if (code == 'P') {
      nextParagraph();
      i += 2;
    } else if (code == '\\' || code == '{' || code == '}') {
      emit(value.substr(i + 1, 1));
      i += 2;
    } else if (code == '~') {
      emit(" ");
      i += 2;
    } else if (code == 'S') {
      // Stacked text "a^b", "a/b" or "a#b" up to ';'.
      size_t end = value.find(';', i + 2);
      if (end == std::string_view::npos) end = value.size();
      std::string stack(value.substr(i + 2, end - i - 2));
      std::replace(stack.begin(), stack.end(), '^', '/');
      std::replace(stack.begin(), stack.end(), '#', '/');
      emit(stack);
      i = end + 1;
    } else if (CodeWithArgument(code)) {
      size_t end = value.find(';', i + 2);
      if (end == std::string_view::npos) end = value.size();
      if (code == 'C') {
        // An index colour, 0 (by block) to 256 (by layer); others are ignored.
        const std::string_view arg = value.substr(i + 2, end - i - 2);
        int index = -1;
        const auto [ptr, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), index);
        if (ec == std::errc() && ptr == arg.data() + arg.size() && index >= 0 && index <= 256) color = index;
      }
      i = end == value.size() ? end : end + 1;
    } else if (code == 'U' || code == 'M') {
      // Character escapes of the model's texts stay.
      emit("\\");
      ++i;
    } else {
      i += 2;  // toggles: \L \l \O \o \K \k \N and unknown codes
    }
  }
  return out;
}

// ---- multiline text

TsgDXFMText::TsgDXFMText() : textBlock_(std::make_unique<TsgDXFBlock>()) {
  SetBlock(textBlock_.get());
}

TsgDXFMText::~TsgDXFMText() {
  // The pieces go first; the insert part forgets the block that goes with them.
  SetBlock(nullptr);
}

bool TsgDXFMText::HasDirection() const {
  return direction_.X != cnstFPointUnset.X && direction_.Y != cnstFPointUnset.Y &&
         (direction_.X != 0 || direction_.Y != 0);
}

void TsgDXFMText::SetAngle(double angle) {
  TsgDXFInsert::SetAngle(angle);
  direction_ = cnstFPointUnset;
}

double TsgDXFMText::TextAngle() const {
  if (!HasDirection()) return Angle();
  return std::atan2(direction_.Y, direction_.X) * 180.0 / std::numbers::pi;
}

bool TsgDXFMText::ListsIn(const TsgDXFBlock& block) const { return &block != textBlock_.get(); }

void TsgDXFMText::Layout() {
  if (Block() != textBlock_.get()) SetBlock(textBlock_.get());
  FillTextBlock();
}

void TsgDXFMText::FillTextBlock() const {
  textBlock_->ClearChildren();
  MakePieces([this](std::unique_ptr<TsgDXFText> piece) { textBlock_->AddEntity(std::move(piece)); });
  laidOut_ = true;
}

const TsgDXFBlock& TsgDXFMText::TextBlock() const {
  if (!laidOut_) FillTextBlock();
  return *textBlock_;
}

TsgDXFBlock& TsgDXFMText::TextBlock() {
  if (!laidOut_) FillTextBlock();
  return *textBlock_;
}

void TsgDXFMText::MakePieces(const std::function<void(std::unique_ptr<TsgDXFText>)>& take) const {
  const double h = Height > 0 ? Height : 0;
  const bool trueType = UsesTrueType(Style(), TextValue);
  std::vector<std::string> lines;
  std::vector<std::optional<int>> lineColors;  // an inline colour of the line's paragraph
  for (const TsgMTextParagraph& p : MTextParagraphs(TextValue))
    for (std::string& l : Wrap(p.Text, h, trueType, RectWidth)) {
      lines.push_back(std::move(l));
      lineColors.push_back(p.ColorIndex);
    }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) return;

  const double spacing = h * kLineSpacing * (LineSpacingFactor > 0 ? LineSpacingFactor : 1.0f);
  const double total = h + spacing * static_cast<double>(lines.size() - 1);
  const int a = Attachment >= 1 && Attachment <= 9 ? Attachment : 1;
  const int column = (a - 1) % 3, row = (a - 1) / 3;  // left/centre/right, top/middle/bottom
  const double top = row == 0 ? 0 : row == 1 ? total / 2 : total;
  TsgDXFConverter* conv = Converter();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    auto piece = std::make_unique<TsgDXFText>();
    const double w = TextWidth(lines[i], h, trueType);
    const double x = column == 0 ? 0 : column == 1 ? -w / 2 : -w;
    const double y = top - h - spacing * static_cast<double>(i);
    piece->Point = TFPoint{x, y, 0};
    // Centred and right-aligned lines hang on their alignment point, so that
    // a program with the real font metrics places them exactly.
    piece->HAlign = static_cast<std::uint8_t>(column);
    piece->Point1 = column == 0 ? cnstFPointUnset : TFPoint{0, y, 0};
    piece->Height = h;
    piece->SetText(lines[i], conv ? conv->HeadVarStruct.CodePage : 0);
    piece->SetStyle(Style());
    piece->SetLayer(Layer());
    // By block: the text's own colour, whatever it is when drawn.
    piece->SetColorCAD(ColorFromIndex(lineColors[i] ? *lineColors[i] : clByBlock));
    take(std::move(piece));
  }
}

void TsgDXFMText::GetBox(TFRect& box) const {
  box = TFRect{};
  TFRect local;
  if (laidOut_) {
    textBlock_->GetBox(local);
  } else {
    // Extents alone need no stored pieces: a drawing's texts are measured
    // once at the end of a load, and most are never drawn piece by piece.
    MakePieces([&local](std::unique_ptr<TsgDXFText> piece) {
      TFRect r;
      piece->GetBox(r);
      local.Add(r);
    });
  }
  if (local.IsEmpty()) return;
  const TFMatrix m = BlockMatrix();
  for (int i = 0; i < 8; ++i)
    box.Add(m.Apply(TFPoint{(i & 1) ? local.BottomRight.X : local.TopLeft.X,
                            (i & 2) ? local.BottomRight.Y : local.TopLeft.Y,
                            (i & 4) ? local.BottomRight.Z : local.TopLeft.Z}));
}

void TsgDXFMText::ResolveLinks(TsgDXFConverter& conv) {
  TsgDXFInsert::ResolveLinks(conv);
  style_.Resolve(conv, false);
}

void TsgDXFMText::AfterLoad(TsgDXFConverter& conv) {
  // The insert's completion is not run: the private block is not in BLOCKS.
  TsgDXFCustomVertex::AfterLoad(conv);
  style_.Resolve(conv, true);
  // Laid out again when the pieces are next needed, with the drawing's styles
  // and layers as they are then.
  textBlock_->ClearChildren();
  laidOut_ = false;
}

void TsgDXFMText::ClearReferences() {
  style_.Clear();
  textBlock_->ClearChildren();
  laidOut_ = false;
  TsgDXFInsert::ClearReferences();
  SetBlock(textBlock_.get());
}

void TsgDXFMText::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFInsert::AssignEntity(source);
  SetBlock(textBlock_.get());
  textBlock_->ClearChildren();
  laidOut_ = false;
  const auto* m = dynamic_cast<const TsgDXFMText*>(&source);
  if (!m) return;
  Attachment = m->Attachment;
  Height = m->Height;
  AlternativeLayout = m->AlternativeLayout;
  LineSpacingFactor = m->LineSpacingFactor;
  LineSpacingStyle = m->LineSpacingStyle;
  RectWidth = m->RectWidth;
  TextValue = m->TextValue;
  FlowDirection = m->FlowDirection;
  DefinedHeight = m->DefinedHeight;
  Background = m->Background;
  Columns = m->Columns;
  direction_ = m->direction_;
  style_ = m->style_;
}

// ---- tolerance

void TsgDXFTolerance::SetDimStyle(TsgDXFDimensionStyle* style) {
  dimStyle_ = style;
  pendingDimStyle_.clear();
}

std::string_view TsgDXFTolerance::DimStyleName() const {
  return dimStyle_ ? dimStyle_->GetName() : std::string_view(pendingDimStyle_);
}

void TsgDXFTolerance::SetDimStyleName(std::string_view name) {
  dimStyle_ = nullptr;
  pendingDimStyle_ = name;
}

void TsgDXFTolerance::ResolveLinks(TsgDXFConverter& conv) {
  TsgDXFMText::ResolveLinks(conv);
  if (!dimStyle_ && !pendingDimStyle_.empty())
    if (TsgDXFGroup* styles = conv.Sections(msDimStyles))
      if (auto* s = dynamic_cast<TsgDXFDimensionStyle*>(styles->FindEntityByName(pendingDimStyle_)))
        SetDimStyle(s);
}

void TsgDXFTolerance::AfterLoad(TsgDXFConverter& conv) {
  ResolveLinks(conv);
  if (!dimStyle_) SetDimStyle(conv.ObtainDimStyle("STANDARD"));
  if (!Style()) {
    if (dimStyle_ && dimStyle_->TextStyle())
      SetStyle(dimStyle_->TextStyle());
    else
      SetStyle(conv.ObtainTextStyle("STANDARD"));
  }
  if (Height == 0 && dimStyle_) Height = dimStyle_->DimProps.DimTxt;
  // The layout runs on the scaled height with the text hanging from the point
  // raised by that height; both are put back afterwards.
  const double height = Height;
  const TFPoint point = Point;
  Height = height * static_cast<double>(Scale);
  Point.Y += Height;
  TsgDXFMText::AfterLoad(conv);
  Height = height;
  Point = point;
}

void TsgDXFTolerance::ClearReferences() {
  dimStyle_ = nullptr;
  pendingDimStyle_.clear();
  TsgDXFMText::ClearReferences();
}

void TsgDXFTolerance::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFMText::AssignEntity(source);
  if (const auto* t = dynamic_cast<const TsgDXFTolerance*>(&source)) {
    TextColor = t->TextColor;
    Scale = t->Scale;
    dimStyle_ = t->dimStyle_;
    pendingDimStyle_ = t->pendingDimStyle_;
  }
}

bool TsgDXFTolerance::WriteExtData(TsgCADExtendedData& data) const {
  data.AddString(1001, "ACAD");
  data.AddString(1000, "DSTYLE");
  data.AddString(1002, "{");
  data.AddInt16(1070, 176);
  data.AddInt16(1070, static_cast<std::int16_t>(DimColorNumber(TextColor)));
  if (Style() && Style()->Handle() != 0) {
    data.AddInt16(1070, 340);
    data.AddHandle(1005, 1005, Style()->Handle());
  }
  data.AddInt16(1070, 40);
  data.AddDouble(1040, 1040, Scale);
  data.AddInt16(1070, 140);
  data.AddDouble(1040, 1040, Height);
  data.AddString(1002, "}");
  return true;
}

bool TsgDXFMText::BuildChildGroup(TsgDXFConverter& conv) {
  TsgDXFGroup& group = EnsureChildGroup();
  group.ClearChildren();
  const TFMatrix m = BlockMatrix();
  const double turn = BlockAngle();
  for (int i = 0; i < TextBlock().Count(); ++i) {
    const auto* piece = dynamic_cast<const TsgDXFText*>(TextBlock().Items(i));
    if (!piece || piece->Text().empty()) continue;
    auto text = std::make_unique<TsgDXFText>();
    text->AssignEntity(*piece);
    text->SetLayer(Layer());
    const TsgColorCAD color = piece->GetColorCAD();
    text->SetColorCAD(color == ColorFromIndex(clByBlock) ? GetColorCAD() : color);
    text->SetLineType(LineType());
    text->SetVisible(Visible());
    text->Point = m.Apply(piece->Point);
    if (piece->HasSecondPoint()) text->Point1 = m.Apply(piece->Point1);
    text->Rotation = piece->Rotation + turn;
    text->SetConverter(&conv);
    group.AddEntity(std::move(text));
  }
  return group.Count() > 0;
}

}  // namespace kestrane

// Single-line texts, attribute definitions, attributes and shapes.
#include "model/entities/text_entities.h"

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

#include "model/core/converter.h"
#include "model/tables/table_records.h"
#include "model/core/text_encoding.h"

namespace kestrane {

namespace {

// Converts %% codes in texts, links texts and shapes to their styles, and estimates the boxes of
// both. Strings given to SetText pass through ReplaceTextSpecials, and SetTag and SetValue store
// the converted result a second time as tag or value. A style is held as a pointer or, until it is
// found, as a pending name. ResolveLinks looks the name up and keeps it if there is no match;
// AfterLoad tries again and then falls back to STANDARD.
struct Special {
  char letter;        // after "%%", lower case
  const char* utf8;   // the character
  const char* escape; // its escape when the code page lacks it
  bool alwaysEscape;
};

constexpr std::array<Special, 3> kSpecials{{
    {'d', "\xC2\xB0", "\\U+00B0", false},      // degree sign
    {'p', "\xC2\xB1", "\\U+00B1", false},      // plus-minus sign
    {'c', "\xE2\x88\x85", "\\U+2205", true},   // diameter sign
}};

bool SetPoint(const TFPoint& p) { return p.X != cnstFPointUnset.X && p.Y != cnstFPointUnset.Y; }

// Box of a rectangle of width w and height h whose lower left corner is at
// `origin`, turned by `degrees` about it.
void AddTurnedRect(TFRect& box, const TFPoint& origin, double w, double h, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}})
    box.Add(TFPoint{origin.X + x * c - y * s, origin.Y + x * s + y * c, origin.Z});
}

}  // namespace

// Scans from left to right and copies unknown codes unchanged. In "%%%d" the first percent sign
// matches no code and is copied, then "%%d" becomes the degree sign.
std::string ReplaceTextSpecials(std::string_view text, int codePage) {
  if (text.find("%%") == std::string_view::npos) return std::string(text);
  // Holds each converted form for the length of the call, so a code that repeats is normally
  // converted once.
  std::array<std::string, kSpecials.size()> forms;
  std::string out;
  out.reserve(text.size() + 8);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '%') {
      // The cast matters because tolower is undefined for negative values, which bytes above 127
      // can be where char is signed.
      const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
      size_t k = 0;
      while (k < kSpecials.size() && kSpecials[k].letter != letter) ++k;
      if (k < kSpecials.size()) {
        std::string& form = forms[k];
        // The code page's own character, or its escape where the code page lacks it.
        if (form.empty())
          form = kSpecials[k].alwaysEscape ? kSpecials[k].escape
                                           : Utf8ToCodePage(kSpecials[k].utf8, codePage);
        out += form;
        i += 3;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// ---- style reference

void TsgTextStyleRef::SetStyle(TsgDXFStyle* style) {
  style_ = style;
  pendingName_.clear();
}

// The view points into storage held elsewhere, so it must not be kept across a change of style or
// name.
std::string_view TsgTextStyleRef::StyleName() const {
  return style_ ? style_->GetName() : std::string_view(pendingName_);
}

void TsgTextStyleRef::SetStyleName(std::string_view name) {
  style_ = nullptr;
  pendingName_ = name;
}

// An existing link is left alone. Without orStandard a failed lookup keeps the pending name, so a
// later call can still find the style.
void TsgTextStyleRef::Resolve(TsgDXFConverter& conv, bool orStandard) {
  if (style_) return;
  if (!pendingName_.empty())
    if (TsgDXFGroup* styles = conv.Sections(msTextStyles))
      if (auto* s = dynamic_cast<TsgDXFStyle*>(styles->FindEntityByName(pendingName_)))
        SetStyle(s);
  if (!style_ && orStandard) SetStyle(conv.ObtainTextStyle("STANDARD"));
}

// ---- text

bool TsgDXFText::HasSecondPoint() const { return SetPoint(Point1); }

int TsgDXFText::CodePage() const {
  const TsgDXFConverter* conv = Converter();
  return conv ? conv->HeadVarStruct.CodePage : 0;
}

void TsgDXFText::SetText(std::string_view text) { SetText(text, CodePage()); }

void TsgDXFText::SetText(std::string_view text, int codePage) {
  text_ = ReplaceTextSpecials(text, codePage);
}

void TsgDXFText::SetObliqueAngle(double angle) {
  if (!std::isfinite(angle)) angle = 0;
  // Folds the angle into the range from 0 up to 180: -15 gives floor(-0.083) = -1, so 180 is added
  // and 165 is stored.
  double a = angle - std::floor(angle / 180.0) * 180.0;
  // At 90 degrees the slant has no finite tangent, so upright is stored instead. 270 folds to 90
  // and ends the same way.
  if (std::fabs(a) == 90.0) a = 0;
  oblique_ = a;
}

void TsgDXFText::GetBox(TFRect& box) const {
  box = TFRect{};
  // Without font metrics a character is taken as wide as the text is high.
  const double h = Height;
  // size() counts bytes, so an escape such as \U+2205 counts as seven characters here.
  const double w = h * (WidthFactor > 0 ? WidthFactor : 1) * static_cast<double>(text_.size());
  TFPoint origin = Point;
  if (HasSecondPoint() && (HAlign != 0 || VAlign != 0)) {
    // Aligned and fitted texts run from Point to Point1; the others hang on Point1.
    if (HAlign == 3 || HAlign == 5) {
      box.Add(Point);
      box.Add(Point1);
      box.Add(TFPoint{Point.X, Point.Y + h, Point.Z});
      box.Add(TFPoint{Point1.X, Point1.Y + h, Point1.Z});
      return;
    }
    const double a = Rotation * std::numbers::pi / 180.0;
    const double dx = HAlign == 1 || HAlign == 4 ? w / 2 : HAlign == 2 ? w : 0;
    const double dy = VAlign == 2 || HAlign == 4 ? h / 2 : VAlign == 3 ? h : 0;
    // Steps back from Point1 by dx along the baseline and dy across it, both turned by Rotation.
    // Right and top aligned text with w 10, h 2, no rotation and Point1 (20, 5) starts at (10, 3).
    origin = TFPoint{Point1.X - dx * std::cos(a) + dy * std::sin(a),
                     Point1.Y - dx * std::sin(a) - dy * std::cos(a), Point1.Z};
  }
  AddTurnedRect(box, origin, w, h, Rotation);
}

void TsgDXFText::ResolveLinks(TsgDXFConverter& conv) {
  TsgDXFCustomVertex::ResolveLinks(conv);
  style_.Resolve(conv, false);
}

void TsgDXFText::AfterLoad(TsgDXFConverter& conv) {
  style_.Resolve(conv, true);
  TsgDXFCustomVertex::AfterLoad(conv);
}

void TsgDXFText::ClearReferences() {
  style_.Clear();
  TsgDXFCustomVertex::ClearReferences();
}

void TsgDXFText::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFCustomVertex::AssignEntity(source);
  const auto* t = dynamic_cast<const TsgDXFText*>(&source);
  if (!t) return;
  Point = t->Point;
  Point1 = t->Point1;
  Height = t->Height;
  WidthFactor = t->WidthFactor;
  Rotation = t->Rotation;
  GenerationFlags = t->GenerationFlags;
  HAlign = t->HAlign;
  VAlign = t->VAlign;
  text_ = t->text_;
  oblique_ = t->oblique_;
  style_ = t->style_;
  extrusion_ = t->extrusion_;
}

// ---- attribute definitions and attributes

void TsgDXFAttdef::StoreTag(std::string_view tag) {
  // Copied before the overwrite because NotifyRenamed needs the old tag; an unchanged tag sends no
  // notice.
  const std::string old = tag_;
  tag_ = tag;
  if (old != tag_) NotifyRenamed(old);
}

// The tag is read back from Text(), so it holds the converted characters, and the definition's own
// text becomes the tag too.
void TsgDXFAttdef::SetTag(std::string_view tag) {
  SetText(tag);
  StoreTag(Text());
}

void TsgDXFAttdef::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFText::AssignEntity(source);
  if (const auto* a = dynamic_cast<const TsgDXFAttdef*>(&source)) {
    // Goes through StoreTag so that a copy which changes the tag also reports the rename.
    StoreTag(a->tag_);
    value_ = a->value_;
    Prompt = a->Prompt;
    FieldLength = a->FieldLength;
    ObjectVersion = a->ObjectVersion;
    LockPosition = a->LockPosition;
    AttributeType = a->AttributeType;
    Group72 = a->Group72;
    MText = a->MText;
  }
}

// Turns \P into a space and a doubled backslash into one; other codes and a lone final backslash
// stay. Both characters of a pair are consumed together, so the second backslash of "\\P" does not
// start a paragraph break.
std::string TsgAttribMText::SingleLineText() const {
  std::string line;
  line.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\\' && i + 1 < Text.size() && (Text[i + 1] == 'P' || Text[i + 1] == '\\')) {
      // "\\" is a backslash of the text itself, written plain on a single line.
      line += Text[i + 1] == 'P' ? ' ' : '\\';
      ++i;
      continue;
    }
    line += Text[i];
  }
  return line;
}

void TsgDXFAttrib::SetValue(std::string_view value) {
  SetText(value);
  StoreValue(Text());
}

// ---- shapes

void TsgDXFShape::GetBox(TFRect& box) const {
  box = TFRect{};
  // The shape's own outline is not consulted: the box is Height tall and Height times WidthFactor
  // wide, with a factor of zero or less taken as 1.
  AddTurnedRect(box, Point, Height * (WidthFactor > 0 ? WidthFactor : 1), Height, Rotation);
}

void TsgDXFShape::ResolveLinks(TsgDXFConverter& conv) {
  TsgDXFCustomVertex::ResolveLinks(conv);
  style_.Resolve(conv, false);
}

void TsgDXFShape::AfterLoad(TsgDXFConverter& conv) {
  // Last lookup of the style by name, with STANDARD as the fallback.
  style_.Resolve(conv, true);
  TsgDXFCustomVertex::AfterLoad(conv);
}

void TsgDXFShape::ClearReferences() {
  style_.Clear();
  TsgDXFCustomVertex::ClearReferences();
}

void TsgDXFShape::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFCustomVertex::AssignEntity(source);
  const auto* s = dynamic_cast<const TsgDXFShape*>(&source);
  if (!s) return;
  Point = s->Point;
  ShapeName = s->ShapeName;
  Height = s->Height;
  WidthFactor = s->WidthFactor;
  Rotation = s->Rotation;
  ObliqueAngle = s->ObliqueAngle;
  style_ = s->style_;
  extrusion_ = s->extrusion_;
}

}  // namespace kestrane

// Single-line texts and their attribute forms (TEXT, ATTDEF, ATTRIB) and shapes (SHAPE).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/core/entity.h"

namespace kestrane {

class TsgDXFStyle;

// The text and shape entities refer to a text style; a file may name it before
// the STYLE table is read, so the name is kept until the reference resolves.
class TsgTextStyleRef {
 public:
  TsgDXFStyle* Style() const { return style_; }
  void SetStyle(TsgDXFStyle* style);
  // The style's name, or the name still waiting to be resolved.
  std::string_view StyleName() const;
  // Keeps the name; ResolveLinks or completion looks it up in STYLE.
  void SetStyleName(std::string_view name);
  // Finds a named style in STYLE; with `orStandard`, a style still missing becomes STANDARD.
  void Resolve(TsgDXFConverter& conv, bool orStandard);
  void Clear() { style_ = nullptr; pendingName_.clear(); }

 private:
  TsgDXFStyle* style_ = nullptr;
  std::string pendingName_;
};

// "%%d", "%%p" and "%%c" in any letter case become the degree sign, the
// plus-minus sign and the diameter sign. Texts are kept in the drawing's code
// page: the degree and plus-minus signs are that code page's bytes where it has
// them, else the escapes "\U+00B0" and "\U+00B1"; the diameter sign is always
// "\U+2205". Code page 0 is the default ANSI code page (1252).
std::string ReplaceTextSpecials(std::string_view text, int codePage);

class TsgDXFText : public TsgDXFCustomVertex {
 public:
  // GenerationFlags bits.
  static constexpr std::uint8_t kBackward = 2;
  static constexpr std::uint8_t kUpsideDown = 4;

  TsgEntityKind EntityKind() const override { return ekText; }

  TFPoint Point1{0, 0, 0};  // second alignment point; unset when the file gives none
  double Height = 0;
  double WidthFactor = 1;
  double Rotation = 0;
  std::uint8_t GenerationFlags = 0;
  std::uint8_t HAlign = 0;  // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  std::uint8_t VAlign = 0;  // 0 baseline, 1 bottom, 2 middle, 3 top

  // A point is set when neither X nor Y is the unset marker.
  bool HasSecondPoint() const;

  const std::string& Text() const { return text_; }
  // Stores the text after the "%%" replacements, in the code page of the
  // database the text belongs to (the default ANSI code page without one).
  void SetText(std::string_view text);
  void SetText(std::string_view text, int codePage);

  double ObliqueAngle() const { return oblique_; }
  // Reduced to [0, 180); a result of exactly 90 becomes 0.
  void SetObliqueAngle(double angle);

  TsgDXFStyle* Style() const { return style_.Style(); }
  void SetStyle(TsgDXFStyle* style) { style_.SetStyle(style); }
  std::string_view StyleName() const { return style_.StyleName(); }
  void SetStyleName(std::string_view name) { style_.SetStyleName(name); }

  TFPoint GetExtrusion() const override { return extrusion_; }
  void SetExtrusion(const TFPoint& e) override { extrusion_ = e; }

  // Estimated from the point, height, width factor, length and rotation.
  void GetBox(TFRect& box) const override;
  void ResolveLinks(TsgDXFConverter& conv) override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void ClearReferences() override;
  void AssignEntity(const TsgDXFEntity& source) override;

 protected:
  int CodePage() const;

 private:
  std::string text_;
  double oblique_ = 0;
  TsgTextStyleRef style_;
  TFPoint extrusion_ = cnstExtrusion;
};

// The multiline text of a multiline attribute (from 2018: the groups after
// "101 Embedded Object" of an ATTRIB or ATTDEF), with the MTEXT group codes.
struct TsgAttribMText {
  TFPoint Point;                  // 10
  double Height = 0;              // 40
  double RectWidth = 0;           // 41
  double DefinedHeight = 0;       // 46
  std::int32_t Attachment = 1;    // 71
  std::int32_t Direction = 5;     // 72: drawing direction, 5 by style
  std::string Text;               // 3 pieces then 1, joined
  std::int32_t LineSpacingStyle = 1;  // 73
  double LineSpacingFactor = 1;   // 44
  // The other groups as the file gives them, in order (style 7, extrusion 210,
  // direction 11, sizes 42 and 43, rotation 50, background fill ...).
  std::vector<std::pair<int, std::string>> OtherGroups;

  // The text on one line, for files that hold only single-line attributes:
  // paragraph breaks become spaces.
  std::string SingleLineText() const;
};

// An attribute definition of a block. Flags() holds DXF group 70.
class TsgDXFAttdef : public TsgDXFText {
 public:
  static constexpr std::int32_t kAttInvisible = 1;
  static constexpr std::int32_t kAttConstant = 2;
  static constexpr std::int32_t kAttVerify = 4;
  static constexpr std::int32_t kAttPreset = 8;

  TsgEntityKind EntityKind() const override { return ekAttdef; }

  // The tag is the attribute's name, so that its block finds it by name.
  const std::string& Tag() const { return tag_; }
  std::string_view GetName() const override { return tag_; }
  void SetName(std::string_view name) override { SetTag(name); }
  // A definition shows its tag: the text becomes the tag after the replacements.
  virtual void SetTag(std::string_view tag);

  // The default value of a definition, the value of an attribute.
  const std::string& Value() const { return value_; }
  virtual void SetValue(std::string_view value) { value_ = value; }

  std::string Prompt;               // DXF 3, of a definition
  std::int32_t FieldLength = 0;     // DXF 73
  std::int32_t ObjectVersion = 0;   // DXF 280 first in the attribute part, from 2010
  bool LockPosition = false;        // DXF 280 after 74, from 2010
  // DXF 71 of the attribute part from 2018: 1 single line, 2 multiline
  // attribute, 4 multiline definition; 72 after it, kept as given.
  std::int32_t AttributeType = 1;
  std::int32_t Group72 = 0;
  // The multiline text of a multiline attribute; none for single-line ones.
  std::optional<TsgAttribMText> MText;

  void AssignEntity(const TsgDXFEntity& source) override;

 protected:
  void StoreTag(std::string_view tag);
  void StoreValue(std::string_view value) { value_ = value; }

 private:
  std::string tag_;
  std::string value_;
};

// An attribute of a block reference; its value is its text.
class TsgDXFAttrib : public TsgDXFAttdef {
 public:
  TsgEntityKind EntityKind() const override { return ekAttrib; }
  void SetTag(std::string_view tag) override { StoreTag(tag); }
  void SetValue(std::string_view value) override;
};

// A shape of a shape file (SHAPE), named by group 2.
class TsgDXFShape : public TsgDXFCustomVertex {
 public:
  TsgEntityKind EntityKind() const override { return ekShape; }

  std::string ShapeName;
  double Height = 0;  // size
  double WidthFactor = 1;
  double Rotation = 0;
  double ObliqueAngle = 0;

  TsgDXFStyle* Style() const { return style_.Style(); }
  void SetStyle(TsgDXFStyle* style) { style_.SetStyle(style); }
  std::string_view StyleName() const { return style_.StyleName(); }
  void SetStyleName(std::string_view name) { style_.SetStyleName(name); }

  TFPoint GetExtrusion() const override { return extrusion_; }
  void SetExtrusion(const TFPoint& e) override { extrusion_ = e; }

  void GetBox(TFRect& box) const override;
  void ResolveLinks(TsgDXFConverter& conv) override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void ClearReferences() override;
  void AssignEntity(const TsgDXFEntity& source) override;

 private:
  TsgTextStyleRef style_;
  TFPoint extrusion_ = cnstExtrusion;
};

}  // namespace kestrane

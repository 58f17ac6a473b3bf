// Multiline texts (MTEXT) and geometric tolerances (TOLERANCE).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/entities/insert_entities.h"
#include "model/entities/text_entities.h"

namespace kestrane {

class TsgDXFDimensionStyle;
class TsgCADExtendedData;

// One paragraph of a multiline text as plain text, with the index colour an
// inline "\C" code gives its first character (none when the text's own colour holds).
struct TsgMTextParagraph {
  std::string Text;
  std::optional<int> ColorIndex;
};

// The paragraphs of a multiline text: "\P", line feeds and "^J" break paragraphs,
// formatting codes and grouping braces are dropped, "\\", "\{" and "\}" give
// their characters, "\~" a space, a stack "\Sa^b;" gives "a/b", and
// "\U+XXXX" escapes stay as they are. "\C" colours hold to the end of their group.
std::vector<TsgMTextParagraph> MTextParagraphs(std::string_view value);

// A multiline text: an insert of a private block (owned, never in BLOCKS) that
// holds the laid-out lines as TsgDXFText pieces. The pieces serve drawing and
// extents only; writers take the text from TextValue.
class TsgDXFMText : public TsgDXFInsert {
 public:
  TsgDXFMText();
  ~TsgDXFMText() override;

  TsgEntityKind EntityKind() const override { return ekMText; }

  std::uint8_t Attachment = 1;  // 1 top left ... 9 bottom right
  double Height = 0;
  std::uint8_t AlternativeLayout = 0;
  double LineSpacingFactor = 1.0;
  std::uint8_t LineSpacingStyle = 1;
  double RectWidth = 0;
  // The whole text with its formatting codes, exactly as read.
  std::string TextValue;

  // X-axis direction; unset when not given (the rotation applies then).
  TFPoint Direction() const { return direction_; }
  void SetDirection(const TFPoint& d) { direction_ = d; }
  bool HasDirection() const;
  // Setting the rotation drops the direction.
  void SetAngle(double angle) override;
  // Rotation in degrees of the text's X axis: from the direction when set.
  double TextAngle() const;

  TsgDXFStyle* Style() const { return style_.Style(); }
  void SetStyle(TsgDXFStyle* style) { style_.SetStyle(style); }
  std::string_view StyleName() const { return style_.StyleName(); }
  void SetStyleName(std::string_view name) { style_.SetStyleName(name); }

  // The private block with the laid-out pieces, laid out on first need after
  // each completion.
  TsgDXFBlock& TextBlock();
  const TsgDXFBlock& TextBlock() const;
  // Empties the private block and lays TextValue out again.
  void Layout();

  void GetBox(TFRect& box) const override;
  void ResolveLinks(TsgDXFConverter& conv) override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void ClearReferences() override;
  void AssignEntity(const TsgDXFEntity& source) override;

  // For targets without multiline text: one TEXT per laid-out line, placed in
  // the drawing, with the text's layer, colour and linetype.
  bool CanBuildChildGroup() const override { return true; }
  bool BuildChildGroup(TsgDXFConverter& conv) override;

 protected:
  bool ListsIn(const TsgDXFBlock& block) const override;
  double BlockAngle() const override { return TextAngle(); }
  TsgTextStyleRef& StyleRef() { return style_; }

 private:
  // The pieces of the layout, one by one, to `take`.
  void MakePieces(const std::function<void(std::unique_ptr<TsgDXFText>)>& take) const;
  // Lays the pieces out into the private block (a cache of TextValue's layout).
  void FillTextBlock() const;

  std::unique_ptr<TsgDXFBlock> textBlock_;
  mutable bool laidOut_ = false;
  TFPoint direction_ = cnstFPointUnset;
  TsgTextStyleRef style_;
};

// A geometric tolerance: TextValue is the tolerance text, Direction its X axis.
class TsgDXFTolerance : public TsgDXFMText {
 public:
  TsgEntityKind EntityKind() const override { return ekTolerance; }

  TsgColorCAD TextColor = ColorFromIndex(clByLayer);
  double Scale = 1.0;

  TsgDXFDimensionStyle* DimStyle() const { return dimStyle_; }
  void SetDimStyle(TsgDXFDimensionStyle* style);
  std::string_view DimStyleName() const;
  // Keeps a name for a style not read yet.
  void SetDimStyleName(std::string_view name);

  void ResolveLinks(TsgDXFConverter& conv) override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void ClearReferences() override;
  void AssignEntity(const TsgDXFEntity& source) override;

  // ACAD DSTYLE data: text colour, text style, scale and height; always true.
  bool WriteExtData(TsgCADExtendedData& data) const;

 private:
  TsgDXFDimensionStyle* dimStyle_ = nullptr;
  std::string pendingDimStyle_;
};

}  // namespace kestrane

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

// The background of a multiline text (DXF 90, 63/421/431, 45, 441).
struct TsgMTextBackground {
  static constexpr std::int32_t kFill = 1;         // fill with Color
  static constexpr std::int32_t kWindowColor = 2;  // fill with the drawing window's colour
  static constexpr std::int32_t kTextFrame = 16;
  std::int32_t Flags = 0;
  TsgColorCAD Color = ColorFromIndex(clByLayer);
  double Scale = 1.5;              // the fill box around the text, in text heights
  std::int32_t Transparency = 0;   // as the files store it
  bool Given = false;              // the file gave the background groups
};

// The columns of a multiline text. 2018 files hold them in the text itself
// (an embedded object); 2007 to 2013 files write each further column as an
// MTEXT of its own, named by the first one's ACAD extended data. The text of
// the model is the whole text, all columns in order.
struct TsgMTextColumns {
  static constexpr std::int32_t kNone = 0, kStatic = 1, kDynamic = 2;
  std::int32_t Type = kNone;
  std::int32_t Count = 0;
  double Width = 0;
  double Gutter = 0;
  bool AutoHeight = false;
  bool FlowReversed = false;
  std::vector<double> Heights;  // dynamic columns of manual height, one each
  // The extents of the laid-out text as the 2018 form gives them.
  double ExtentsWidth = 0, ExtentsHeight = 0;
  bool Given = false;  // the file gave column data (a single column has some too)

  // A further column as an MTEXT of its own, as read: its handle, insertion
  // point and part of the text.
  struct TPart {
    THandle Handle = 0;
    TFPoint Point;
    std::string Text;
    bool Read = false;  // the column's MTEXT was met
  };
  std::vector<TPart> Parts;
  // The bytes of the whole text that the first column holds, when Parts are kept.
  std::size_t FirstLength = 0;
};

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
  // DXF 72: 1 left to right, 3 top to bottom, 5 by style; none when not given.
  std::optional<std::int32_t> FlowDirection;
  // DXF 46, the height of the text frame; none when not given.
  std::optional<double> DefinedHeight;
  TsgMTextBackground Background;
  TsgMTextColumns Columns;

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

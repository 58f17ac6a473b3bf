// Multileaders (MULTILEADER): leader roots with their leader lines, landing,
// and MText or block content, over a multileader style.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/core/entity.h"
#include "model/objects/mleader_style.h"

namespace kestrane {

class TsgDXFLineType;
class TsgDXFStyle;
class TsgDXFBlock;
class TsgDXFAttdef;

// A gap in a leader line or in a root's landing.
struct TsgMLeaderBreak {
  TFPoint Start, End;
};

// One leader line: its vertices from the arrowhead towards the landing.
struct TsgMLeaderLine {
  // Which of the line's own settings the file gives (2010 on).
  static constexpr std::uint8_t kGivenType = 1, kGivenColor = 2, kGivenLineType = 4,
                                kGivenWeight = 8, kGivenArrowSize = 16, kGivenArrow = 32,
                                kGivenFlags = 64;

  std::vector<TFPoint> Points;          // 10
  std::int32_t BreakSegment = 0;        // 90, with breaks only
  std::vector<TsgMLeaderBreak> Breaks;  // 11 / 12
  std::int32_t Index = 0;               // 91
  std::uint8_t Given = 0;
  std::int32_t LineType = 1;            // 170
  std::int32_t Color = kRawColorByBlock;  // 92
  TsgHandleLink<TsgDXFLineType> LineTypeRef;  // 340
  std::int32_t LineWeight = -2;         // 171
  double ArrowSize = 0;                 // 40
  TsgHandleLink<TsgDXFBlock> Arrow;     // 341
  std::int32_t OverrideFlags = 0;       // 93: 1 type, 2 colour, 4 linetype, 8 weight, 16 arrow size, 32 arrowhead
};

// A leader root: where its lines meet the landing, and the landing (dogleg).
struct TsgMLeaderRoot {
  bool HasConnection = true;            // 290
  bool HasDogleg = true;                // 291
  TFPoint Connection;                   // 10, the last point of every line
  TFPoint DoglegDirection{1, 0, 0};     // 11
  std::vector<TsgMLeaderBreak> Breaks;  // 12 / 13
  std::int32_t Index = 0;               // 90
  double DoglegLength = 0;              // 40
  std::vector<TsgMLeaderLine> Lines;
  std::int32_t AttachmentDirection = 0;  // 271 (2010 on)
};

// MText content of the annotation context.
struct TsgMLeaderText {
  std::string Text;                     // 304, with MTEXT formatting codes
  TFPoint Normal{0, 0, 1};              // 11
  TsgHandleLink<TsgDXFStyle> Style;     // 340
  TFPoint Location;                     // 12
  TFPoint Direction{1, 0, 0};           // 13
  double Rotation = 0;                  // 42, radians
  double Width = 0;                     // 43
  double Height = 0;                    // 44
  double LineSpacingFactor = 1;         // 45
  std::int32_t LineSpacingStyle = 1;    // 170
  std::int32_t Color = kRawColorByBlock;  // 90
  std::int32_t Alignment = 1;           // 171: 1 left, 2 centre, 3 right
  std::int32_t FlowDirection = 1;       // 172
  std::int32_t BackgroundColor = kRawColorByBlock;  // 91
  double BackgroundScale = 1.5;         // 141
  std::int32_t BackgroundTransparency = 0;  // 92
  bool BackgroundOn = false;            // 291
  bool BackgroundMask = false;          // 292
  std::int32_t ColumnType = 0;          // 173
  bool AutoHeight = false;              // 293
  double ColumnWidth = 0;               // 142
  double ColumnGutter = 0;              // 143
  bool ColumnFlowReversed = false;      // 294
  std::vector<double> ColumnSizes;      // 144
  bool WordBreak = false;               // 295
};

// Block content of the annotation context.
struct TsgMLeaderBlockContent {
  TsgHandleLink<TsgDXFBlock> Block;     // 341
  TFPoint Normal{0, 0, 1};              // 14
  TFPoint Location;                     // 15
  TFPoint Scale{1, 1, 1};               // 16
  double Rotation = 0;                  // 46, radians
  std::int32_t Color = kRawColorByBlock;  // 93
  std::array<double, 16> Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // 47, row by row
};

// The annotation context: what the multileader shows at its scale.
struct TsgMLeaderContext {
  std::vector<TsgMLeaderRoot> Roots;    // 302 LEADER{ ... 303 }
  double Scale = 1;                     // 40
  TFPoint ContentBase;                  // 10
  double TextHeight = 0;                // 41
  double ArrowSize = 0;                 // 140
  double LandingGap = 0;                // 145
  std::int32_t LeftAttachment = 1;      // 174
  std::int32_t RightAttachment = 1;     // 175
  std::int32_t TextAlign = 0;           // 176
  std::int32_t AttachmentType = 0;      // 177
  bool HasText = false;                 // 290
  TsgMLeaderText Text;
  bool HasBlock = false;                // 296
  TsgMLeaderBlockContent Block;
  TFPoint BasePoint;                    // 110
  TFPoint BaseDirection{1, 0, 0};       // 111
  TFPoint BaseVertical{0, 1, 0};        // 112
  bool NormalReversed = false;          // 297
  std::int32_t TopAttachment = 9;       // 273 (2010 on)
  std::int32_t BottomAttachment = 9;    // 272 (2010 on)
};

// A label of block content: the value of one attribute definition of the block.
struct TsgMLeaderBlockLabel {
  TsgHandleLink<TsgDXFAttdef> Attdef;   // 330
  std::string Text;                     // 302
  std::int32_t UIIndex = 0;             // 177
  double Width = 0;                     // 44
};

class TsgCADMultiLeader : public TsgDXFObjectEntityLineType {
 public:
  // Content types (172).
  static constexpr std::int32_t kContentNone = 0, kContentBlock = 1, kContentMText = 2,
                                kContentTolerance = 3;

  TsgEntityKind EntityKind() const override { return ekMultiLeader; }

  std::int32_t ClassVersion = 2;          // 270 (2010 on)
  TsgMLeaderContext Context;              // 300 CONTEXT_DATA{ ... 301 }
  TsgHandleLink<TsgCADMLeaderStyle> Style;  // 340
  std::int32_t PropertyOverrides = 0;     // 90
  std::int32_t LeaderLineType = 1;        // 170: 0 invisible, 1 straight, 2 spline
  std::int32_t LeaderLineColor = kRawColorByBlock;  // 91
  TsgHandleLink<TsgDXFLineType> LeaderLineTypeRef;  // 341
  std::int32_t LeaderLineWeight = -2;     // 171
  bool LandingEnabled = true;             // 290
  bool DoglegEnabled = true;              // 291
  double DoglegLength = 0;                // 41
  TsgHandleLink<TsgDXFBlock> ArrowHead;   // 342, none: the closed filled arrow
  double ArrowHeadSize = 0;               // 42
  std::int32_t ContentType = kContentMText;  // 172
  TsgHandleLink<TsgDXFStyle> TextStyle;   // 343
  std::int32_t TextLeftAttachment = 1;    // 173
  std::int32_t TextRightAttachment = 1;   // 95
  std::int32_t TextAngleType = 1;         // 174
  std::int32_t TextAlignment = 0;         // 175
  std::int32_t TextColor = kRawColorByBlock;  // 92
  bool TextFrame = false;                 // 292
  TsgHandleLink<TsgDXFBlock> BlockContent;  // 344
  std::int32_t BlockColor = kRawColorByBlock;  // 93
  TFPoint BlockScale{1, 1, 1};            // 10
  double BlockRotation = 0;               // 43, radians
  std::int32_t BlockConnection = 0;       // 176
  bool Annotative = false;                // 293
  std::vector<TsgMLeaderBlockLabel> BlockLabels;  // 330 177 44 302 each
  bool TextDirectionNegative = false;     // 294
  std::int32_t TextAlignInIPE = 0;        // 178
  std::int32_t TextAttachmentPoint = 1;   // 179: 1 left, 2 centre, 3 right
  double ScaleFactor = 1;                 // 45
  std::int32_t TextAttachmentDirection = 0;  // 271 (2010 on)
  std::int32_t BottomAttachment = 9;      // 272 (2010 on)
  std::int32_t TopAttachment = 9;         // 273 (2010 on)
  bool LeaderExtendedToText = false;      // 295 (2013 on)

  // The drawn path of a leader line: its vertices, the root's connection point
  // and, with a landing, the landing's end.
  std::vector<TFPoint> LinePath(const TsgMLeaderRoot& root, const TsgMLeaderLine& line) const;

  void GetBox(TFRect& box) const override;
  // Files without multileaders get each leader line as a LEADER and the
  // content as an MTEXT or an INSERT of the content block.
  bool CanBuildChildGroup() const override { return true; }
  bool BuildChildGroup(TsgDXFConverter& conv) override;
  // Links the style, linetypes, arrowheads, text styles and blocks given by handle.
  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;
};

}  // namespace kestrane

// Multileader styles (MLEADERSTYLE): the defaults a multileader takes its leader,
// landing, text and block settings from.
#pragma once

#include <cstdint>
#include <string>

#include "model/core/standard_section.h"
#include "model/objects/dictionary.h"

namespace kestrane {

class TsgDXFBlock;
class TsgDXFLineType;
class TsgDXFStyle;

// The name of the dictionary (under the named-object dictionary) that holds the styles.
inline constexpr std::string_view kMLeaderStyleDictionary = "ACAD_MLEADERSTYLE";

// Colours of multileaders and their styles are stored whole, as the files
// give them: the method in the high byte (0xC0 by block, 0xC1 by layer,
// 0xC2 true colour in the low 24 bits, 0xC3 colour index in the low byte).
inline constexpr std::int32_t kRawColorByBlock = static_cast<std::int32_t>(0xC0000000u);
inline constexpr std::int32_t kRawColorByLayer = static_cast<std::int32_t>(0xC1000000u);
TsgColorCAD ColorFromRawColor(std::int32_t raw);
std::int32_t RawColorFromColor(const TsgColorCAD& color);

// A table record of `section` by handle, or a block by its record's handle
// for msBlocks and msBlockRecords; none for handle 0 or when missing.
TsgDXFEntity* FindItemByHandle(const TsgDXFConverter& conv, TsgModelSection section, THandle handle);

// A reference the file makes by handle: kept as read, linked at completion.
template <class T>
struct TsgHandleLink {
  THandle Handle = 0;
  T* Item = nullptr;
  // Links the item when a handle is given and nothing is linked yet.
  void Resolve(const TsgDXFConverter& conv, TsgModelSection section) {
    if (!Item && Handle != 0) Item = dynamic_cast<T*>(FindItemByHandle(conv, section, Handle));
  }
};

class TsgCADMLeaderStyle : public TsgDXFDictionaryItem {
 public:
  std::int32_t ClassVersion = 2;          // 179 (2010 on)
  std::int32_t ContentType = 2;           // 170: 0 none, 1 block, 2 MText, 3 tolerance
  std::int32_t DrawMLeaderOrder = 0;      // 171
  std::int32_t DrawLeaderOrder = 0;       // 172
  std::int32_t MaxLeaderPoints = 2;       // 90
  double FirstSegmentAngle = 0;           // 40
  double SecondSegmentAngle = 0;          // 41
  std::int32_t LeaderLineType = 1;        // 173: 0 invisible, 1 straight, 2 spline
  std::int32_t LeaderLineColor = kRawColorByBlock;  // 91
  TsgHandleLink<TsgDXFLineType> LeaderLineTypeRef;  // 340
  std::int32_t LeaderLineWeight = -2;     // 92
  bool LandingEnabled = true;             // 290
  double LandingGap = 2;                  // 42
  bool DoglegEnabled = true;              // 291
  double DoglegLength = 8;                // 43
  std::string Description;                // 3
  TsgHandleLink<TsgDXFBlock> ArrowHead;   // 341, none: the closed filled arrow
  double ArrowHeadSize = 4;               // 44
  std::string DefaultText;                // 300
  TsgHandleLink<TsgDXFStyle> TextStyle;   // 342
  std::int32_t TextLeftAttachment = 1;    // 174
  std::int32_t TextRightAttachment = 1;   // 178
  std::int32_t TextAngleType = 1;         // 175
  std::int32_t TextAlignment = 0;         // 176
  std::int32_t TextColor = kRawColorByBlock;  // 93
  double TextHeight = 4;                  // 45
  bool TextFrame = false;                 // 292
  bool AlwaysAlignTextLeft = false;       // 297
  double AlignSpace = 4;                  // 46
  TsgHandleLink<TsgDXFBlock> BlockContent;  // 343
  std::int32_t BlockColor = kRawColorByBlock;  // 94
  TFPoint BlockScale{1, 1, 1};            // 47, 49, 140
  bool BlockScaleEnabled = true;          // 293
  double BlockRotation = 0;               // 141, radians
  bool BlockRotationEnabled = true;       // 294
  std::int32_t BlockConnection = 0;       // 177
  double Scale = 1;                       // 142
  bool PropertyChanged = false;           // 295
  bool Annotative = false;                // 296
  double BreakGapSize = 3.75;             // 143
  std::int32_t TextAttachmentDirection = 0;  // 271 (2010 on)
  std::int32_t BottomAttachment = 9;      // 272 (2010 on)
  std::int32_t TopAttachment = 9;         // 273 (2010 on)
  bool TextExtended = false;              // 298 (2013 on)

  // Links the linetype, arrowhead, text style and block given by handle.
  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;
};

}  // namespace kestrane

// Multileader styles: links by handle, copies, and the colours kept as the files store them.
#include "model/objects/mleader_style.h"

#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

// The value is made unsigned first so that the shift yields the plain high byte instead of a
// sign-extended number. 0xC3000005 has method 0xC3 and gives index 5, while index 0 under that
// method counts as by block. Methods not listed, 0xC1 among them, give by layer.
TsgColorCAD ColorFromRawColor(std::int32_t raw) {
  const auto value = static_cast<std::uint32_t>(raw);
  switch (value >> 24) {
    case 0xC0: return ColorFromIndex(clByBlock);
    case 0xC2: return ColorFromTrueColor(value & 0xFFFFFF);
    case 0xC3: {
      const int index = static_cast<int>(value & 0xFF);
      return ColorFromIndex(index == 0 ? clByBlock : index);
    }
    default: return ColorFromIndex(clByLayer);
  }
}

// The reverse of ColorFromRawColor: index 7 becomes 0xC3000007. By block is tested before the
// range check, which turns values outside 1 to 255 into by layer.
std::int32_t RawColorFromColor(const TsgColorCAD& color) {
  if (color.Kind == TsgColorCAD::ckTrue)
    return static_cast<std::int32_t>(0xC2000000u | TrueColorToRGB(color));
  if (color.Value == clByBlock) return kRawColorByBlock;
  if (color.Value <= 0 || color.Value >= 256) return kRawColorByLayer;
  return static_cast<std::int32_t>(0xC3000000u | static_cast<std::uint32_t>(color.Value));
}

// Blocks are looked up through their block record, so the handle to pass is the record's, not the
// block's. Other sections are scanned item by item, and a section that does not exist gives null.
TsgDXFEntity* FindItemByHandle(const TsgDXFConverter& conv, TsgModelSection section, THandle handle) {
  if (handle == 0) return nullptr;
  if (section == msBlocks || section == msBlockRecords) {
    TsgDXFBlockRecord* record = conv.FindBlockRecord(handle);
    return record ? &record->Block() : nullptr;
  }
  const TsgDXFGroup* group = conv.Sections(section);
  for (int i = 0; group && i < group->Count(); ++i)
    if (TsgDXFEntity* item = group->Items(i); item && item->Handle() == handle) return item;
  return nullptr;
}

// Links that are already set are kept. A handle that finds nothing, or an item of another type,
// leaves Item null while Handle keeps the value read, so the reference is not lost. The links are
// made before the base class completes the style.
void TsgCADMLeaderStyle::AfterLoad(TsgDXFConverter& conv) {
  LeaderLineTypeRef.Resolve(conv, msLineTypes);
  ArrowHead.Resolve(conv, msBlocks);
  TextStyle.Resolve(conv, msTextStyles);
  BlockContent.Resolve(conv, msBlocks);
  TsgDXFDictionaryItem::AfterLoad(conv);
}

void TsgCADMLeaderStyle::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFDictionaryItem::AssignEntity(source);
  const auto* s = dynamic_cast<const TsgCADMLeaderStyle*>(&source);
  // A source of another class contributes only what the base class copies.
  if (!s || s == this) return;
  // The fields are copied one by one, so a field added to the class needs a line here too;
  // otherwise the target silently keeps its old value.
  ClassVersion = s->ClassVersion;
  ContentType = s->ContentType;
  DrawMLeaderOrder = s->DrawMLeaderOrder;
  DrawLeaderOrder = s->DrawLeaderOrder;
  MaxLeaderPoints = s->MaxLeaderPoints;
  FirstSegmentAngle = s->FirstSegmentAngle;
  SecondSegmentAngle = s->SecondSegmentAngle;
  LeaderLineType = s->LeaderLineType;
  // Colours are copied in their raw form, so no conversion can alter them.
  LeaderLineColor = s->LeaderLineColor;
  // Copying a link takes both the handle and the pointer, so the copy refers to the same item as
  // the source and a later Resolve leaves it unchanged.
  LeaderLineTypeRef = s->LeaderLineTypeRef;
  LeaderLineWeight = s->LeaderLineWeight;
  LandingEnabled = s->LandingEnabled;
  LandingGap = s->LandingGap;
  DoglegEnabled = s->DoglegEnabled;
  DoglegLength = s->DoglegLength;
  Description = s->Description;
  ArrowHead = s->ArrowHead;
  ArrowHeadSize = s->ArrowHeadSize;
  DefaultText = s->DefaultText;
  TextStyle = s->TextStyle;
  TextLeftAttachment = s->TextLeftAttachment;
  TextRightAttachment = s->TextRightAttachment;
  TextAngleType = s->TextAngleType;
  TextAlignment = s->TextAlignment;
  TextColor = s->TextColor;
  TextHeight = s->TextHeight;
  TextFrame = s->TextFrame;
  AlwaysAlignTextLeft = s->AlwaysAlignTextLeft;
  AlignSpace = s->AlignSpace;
  BlockContent = s->BlockContent;
  BlockColor = s->BlockColor;
  BlockScale = s->BlockScale;
  BlockScaleEnabled = s->BlockScaleEnabled;
  BlockRotation = s->BlockRotation;
  BlockRotationEnabled = s->BlockRotationEnabled;
  BlockConnection = s->BlockConnection;
  Scale = s->Scale;
  PropertyChanged = s->PropertyChanged;
  Annotative = s->Annotative;
  BreakGapSize = s->BreakGapSize;
  TextAttachmentDirection = s->TextAttachmentDirection;
  BottomAttachment = s->BottomAttachment;
  TopAttachment = s->TopAttachment;
  TextExtended = s->TextExtended;
}

}  // namespace kestrane

// Multileaders: links by handle, extents, copies, and the leaders and content
// that stand for them in older files.
#include "model/entities/multileader.h"

#include <cmath>
#include <numbers>

#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/entities/insert_entities.h"
#include "model/entities/leader_entity.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/text_entities.h"
#include "model/export/replacement_members.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// Block rotations are kept in radians while SetAngle takes degrees, so a stored pi/2 becomes 90.
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// One NaN or infinite coordinate is enough to reject a point; BuildChildGroup uses this to leave
// out geometry that has no usable place.
bool IsFinite(const TFPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z); }

// A stored colour that names a colour of its own (not BYBLOCK: the entity's).
void ApplyRawColor(TsgDXFEntity& member, std::int32_t raw) {
  // The cast to unsigned comes before the shift because a negative value would otherwise carry its
  // sign bits down and never equal 0xC0. On this value the member keeps the colour it already has,
  // so callers run CopyCommonProperties first.
  if (static_cast<std::uint32_t>(raw) >> 24 == 0xC0) return;
  member.SetColorCAD(ColorFromRawColor(raw));
}

}  // namespace

// Works on a copy of the vertices, so the stored line stays as read. Vertices (0,0,0) with a
// connection at (10,5,0), direction (1,0,0) and landing 2 give (0,0,0), (10,5,0), (12,5,0).
std::vector<TFPoint> TsgCADMultiLeader::LinePath(const TsgMLeaderRoot& root,
                                                 const TsgMLeaderLine& line) const {
  std::vector<TFPoint> path = line.Points;
  if (root.HasConnection) path.push_back(root.Connection);
  // A root length of 0 means the root has none of its own, and the multileader's DoglegLength
  // applies.
  const double landing = root.DoglegLength != 0 ? root.DoglegLength : DoglegLength;
  // The landing starts at the connection point, so without one it is not drawn, whatever the
  // dogleg flags say.
  if (root.HasConnection && root.HasDogleg && DoglegEnabled && landing > 0)
    path.push_back(root.Connection + root.DoglegDirection * landing);
  return path;
}

// Gathers stored points only: connections, line vertices and the content's location. The landing's
// end and the size of the text or block do not enter the box.
void TsgCADMultiLeader::GetBox(TFRect& box) const {
  box = TFRect{};
  for (const TsgMLeaderRoot& root : Context.Roots) {
    if (root.HasConnection) box.Add(root.Connection);
    for (const TsgMLeaderLine& line : root.Lines)
      for (const TFPoint& p : line.Points) box.Add(p);
  }
  if (Context.HasText) box.Add(Context.Text.Location);
  if (Context.HasBlock) box.Add(Context.Block.Location);
}

// Rebuilds the group from nothing on each call, so repeated calls do not pile up members. It reads
// the Item side of the links, which AfterLoad fills from handles, and therefore belongs after
// loading.
bool TsgCADMultiLeader::BuildChildGroup(TsgDXFConverter& conv) {
  TsgDXFGroup& group = EnsureChildGroup();
  group.ClearChildren();
  // A positive context size is used as it stands; only the fallback is multiplied by the scale, so
  // head size 4 at scale factor 2 gives 8.
  const double arrowSize = Context.ArrowSize > 0 ? Context.ArrowSize : ArrowHeadSize * ScaleFactor;
  TsgDXFDimensionStyle* standard = nullptr;
  // Without a style table or a STANDARD entry this stays null, and the leaders are built with no
  // dimension style set.
  if (TsgDXFGroup* styles = conv.Sections(msDimStyles))
    standard = dynamic_cast<TsgDXFDimensionStyle*>(styles->FindEntityByName("STANDARD"));
  for (const TsgMLeaderRoot& root : Context.Roots) {
    for (const TsgMLeaderLine& line : root.Lines) {
      // A line's own value counts only when its Given bit is set; otherwise the field holds just a
      // default and the multileader's value rules.
      const bool own = (line.Given & TsgMLeaderLine::kGivenType) != 0;
      const std::int32_t type = own ? line.LineType : LeaderLineType;
      if (type == 0) continue;  // an invisible leader line
      std::vector<TFPoint> path = LinePath(root, line);
      // A leader needs two points, which one vertex plus the root's connection already supplies.
      bool finite = path.size() >= 2;
      for (const TFPoint& p : path) finite = finite && IsFinite(p);
      if (!finite) continue;
      auto leader = std::make_unique<TsgDXFLeader>();
      CopyCommonProperties(*leader, *this, conv);
      ApplyRawColor(*leader, (line.Given & TsgMLeaderLine::kGivenColor) ? line.Color : LeaderLineColor);
      // The linetype falls back on a null link, not on the Given bit; BYBLOCK or no linetype at
      // all leaves the one copied from the multileader.
      TsgDXFLineType* lineType = line.LineTypeRef.Item ? line.LineTypeRef.Item : LeaderLineTypeRef.Item;
      if (lineType && !SameName(lineType->GetName(), "BYBLOCK")) leader->SetLineType(lineType);
      const std::int32_t weight = (line.Given & TsgMLeaderLine::kGivenWeight) ? line.LineWeight : LeaderLineWeight;
      // Negative weights, such as the default -2, are not widths, so the copied line weight stays.
      if (weight >= 0) leader->SetLineWeight(LineWeightFromHundredths(weight));
      // The first point must be read before the next statement moves the path away.
      leader->Point = path.front();
      leader->ControlPoints = std::move(path);
      leader->LeaderPathType = type == 2 ? 1 : 0;
      leader->Arrowhead = 1;
      if (standard) leader->SetDimStyle(standard);
      TsgDXFDimensionProperties& props = leader->Properties();
      const double size = (line.Given & TsgMLeaderLine::kGivenArrowSize) ? line.ArrowSize : arrowSize;
      props.SetDimAsz(size);
      // The size above is already final, so a scale of 1 keeps it from being multiplied again.
      props.SetDimScale(1);
      if (TsgDXFBlock* arrow = line.Arrow.Item ? line.Arrow.Item : ArrowHead.Item)
        props.SetDimArrow(TsgDXFDimensionStyle::asLdrBlk, arrow);
      group.AddEntity(std::move(leader));
    }
  }
  // Text takes precedence over a block. When the text is empty or its location is not finite, the
  // block branch still gets its turn.
  if (Context.HasText && !Context.Text.Text.empty() && IsFinite(Context.Text.Location)) {
    const TsgMLeaderText& t = Context.Text;
    auto text = std::make_unique<TsgDXFMText>();
    CopyCommonProperties(*text, *this, conv);
    ApplyRawColor(*text, t.Color);
    text->Point = t.Location;
    text->Height = Context.TextHeight;
    text->TextValue = t.Text;
    text->RectWidth = t.Width;
    // The location is the top corner of the alignment's side.
    text->Attachment = static_cast<std::uint8_t>(t.Alignment >= 1 && t.Alignment <= 3 ? t.Alignment : 1);
    text->LineSpacingFactor = t.LineSpacingFactor;
    text->LineSpacingStyle = static_cast<std::uint8_t>(t.LineSpacingStyle);
    text->SetExtrusion(t.Normal);
    // A zero vector gives no axis, so the direction is then left unset.
    if (t.Direction != cnstFPointZero) text->SetDirection(t.Direction);
    if (TsgDXFStyle* style = t.Style.Item ? t.Style.Item : TextStyle.Item) text->SetStyle(style);
    group.AddEntity(std::move(text));
  } else if (Context.HasBlock && Context.Block.Block.Item && IsFinite(Context.Block.Location)) {
    const TsgMLeaderBlockContent& b = Context.Block;
    auto insert = std::make_unique<TsgDXFInsert>();
    CopyCommonProperties(*insert, *this, conv);
    ApplyRawColor(*insert, b.Color);
    insert->SetBlock(b.Block.Item);
    insert->Point = b.Location;
    insert->PScale = b.Scale;
    insert->SetAngle(b.Rotation * kRadToDeg);
    insert->SetExtrusion(b.Normal);
    group.AddEntity(std::move(insert));
  }
  // False when nothing could be built, for example with invisible lines only and no content.
  return group.Count() > 0;
}

void TsgCADMultiLeader::AfterLoad(TsgDXFConverter& conv) {
  // The style is looked up by handle among the entries of the style dictionary, and the loop ends
  // at the first match. Handle 0 means no style was given, and a link already filled is kept.
  if (!Style.Item && Style.Handle != 0)
    if (TsgDXFGroup* objects = conv.Sections(msObjects))
      if (TsgDXFEntity* styles = objects->FindEntityByName(kMLeaderStyleDictionary))
        for (int i = 0; i < styles->Count() && !Style.Item; ++i)
          if (auto* s = dynamic_cast<TsgCADMLeaderStyle*>(styles->Items(i)); s && s->Handle() == Style.Handle)
            Style.Item = s;
  LeaderLineTypeRef.Resolve(conv, msLineTypes);
  ArrowHead.Resolve(conv, msBlocks);
  TextStyle.Resolve(conv, msTextStyles);
  BlockContent.Resolve(conv, msBlocks);
  Context.Text.Style.Resolve(conv, msTextStyles);
  Context.Block.Block.Resolve(conv, msBlocks);
  for (TsgMLeaderRoot& root : Context.Roots)
    for (TsgMLeaderLine& line : root.Lines) {
      line.LineTypeRef.Resolve(conv, msLineTypes);
      line.Arrow.Resolve(conv, msBlocks);
    }
  for (TsgMLeaderBlockLabel& label : BlockLabels) {
    // Labels come after the block links are resolved, since their attribute definitions are
    // searched inside that block. The context's block wins over BlockContent; with neither, the
    // labels stay unlinked.
    TsgDXFBlock* block = Context.Block.Block.Item ? Context.Block.Block.Item : BlockContent.Item;
    for (int i = 0; block && !label.Attdef.Item && i < block->Count(); ++i)
      if (auto* a = dynamic_cast<TsgDXFAttdef*>(block->Items(i)); a && a->Handle() == label.Attdef.Handle)
        label.Attdef.Item = a;
  }
  TsgDXFObjectEntityLineType::AfterLoad(conv);
}

// The base part is copied from any source, the rest only from another multileader. Lines, labels
// and texts become the copy's own, while links go on pointing at the same styles and blocks. A
// field added to the class must be added here too, or copies lose it.
void TsgCADMultiLeader::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFObjectEntityLineType::AssignEntity(source);
  const auto* m = dynamic_cast<const TsgCADMultiLeader*>(&source);
  if (!m || m == this) return;
  ClassVersion = m->ClassVersion;
  Context = m->Context;
  Style = m->Style;
  PropertyOverrides = m->PropertyOverrides;
  LeaderLineType = m->LeaderLineType;
  LeaderLineColor = m->LeaderLineColor;
  LeaderLineTypeRef = m->LeaderLineTypeRef;
  LeaderLineWeight = m->LeaderLineWeight;
  LandingEnabled = m->LandingEnabled;
  DoglegEnabled = m->DoglegEnabled;
  DoglegLength = m->DoglegLength;
  ArrowHead = m->ArrowHead;
  ArrowHeadSize = m->ArrowHeadSize;
  ContentType = m->ContentType;
  TextStyle = m->TextStyle;
  TextLeftAttachment = m->TextLeftAttachment;
  TextRightAttachment = m->TextRightAttachment;
  TextAngleType = m->TextAngleType;
  TextAlignment = m->TextAlignment;
  TextColor = m->TextColor;
  TextFrame = m->TextFrame;
  BlockContent = m->BlockContent;
  BlockColor = m->BlockColor;
  BlockScale = m->BlockScale;
  BlockRotation = m->BlockRotation;
  BlockConnection = m->BlockConnection;
  Annotative = m->Annotative;
  BlockLabels = m->BlockLabels;
  TextDirectionNegative = m->TextDirectionNegative;
  TextAlignInIPE = m->TextAlignInIPE;
  TextAttachmentPoint = m->TextAttachmentPoint;
  ScaleFactor = m->ScaleFactor;
  TextAttachmentDirection = m->TextAttachmentDirection;
  BottomAttachment = m->BottomAttachment;
  TopAttachment = m->TopAttachment;
  LeaderExtendedToText = m->LeaderExtendedToText;
}

}  // namespace kestrane

// The DXF writer's multileaders (MULTILEADER) and multileader styles (MLEADERSTYLE).
#include <algorithm>

#include "dxf/write/cad_to_dxf.h"
#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/entities/multileader.h"
#include "model/entities/text_entities.h"
#include "model/objects/mleader_style.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// The multileader styles of the drawing, in the order of their dictionary.
std::vector<TsgCADMLeaderStyle*> DrawingMLeaderStyles(const TsgDXFConverter& conv) {
  std::vector<TsgCADMLeaderStyle*> styles;
  const TsgDXFGroup* objects = conv.Sections(msObjects);
  const TsgDXFEntity* dictionary = objects ? objects->FindEntityByName(kMLeaderStyleDictionary) : nullptr;
  // The null test is part of the loop condition, so a drawing without an OBJECTS section or
  // without this dictionary gives an empty list. Entries of another type fail the cast and are
  // skipped.
  for (int i = 0; dictionary && i < dictionary->Count(); ++i)
    if (auto* s = dynamic_cast<TsgCADMLeaderStyle*>(dictionary->Items(i))) styles.push_back(s);
  return styles;
}

}  // namespace

// Null gives 0 and has to be caught before HandleOf, which this writer calls with nullptr to get a
// handle for an object that has no model entity.
THandle TsgCADtoDXF::LinkHandle(const TsgDXFEntity* item) {
  if (!item) return 0;
  // Blocks are named by their block record, as everywhere in the file.
  if (const auto* block = dynamic_cast<const TsgDXFBlock*>(item)) return HandleOf(&block->BlockRecord());
  return HandleOf(item);
}

// Tries the leader's own style, then a drawing style named Standard, then one reserved handle. The
// last case sets mleaderStyleHandle_, which HasMLeaderStyles and WriteMLeaderStyles read, so
// multileaders have to be written before the style dictionary is.
THandle TsgCADtoDXF::MLeaderStyleHandle(const TsgCADMultiLeader& leader) {
  if (leader.Style.Item) return HandleOf(leader.Style.Item);
  for (TsgCADMLeaderStyle* s : DrawingMLeaderStyles(Converter()))
    if (SameName(s->GetName(), "Standard")) return HandleOf(s);
  // None of the drawing's: the standard style written in OBJECTS.
  if (mleaderStyleHandle_ == 0) mleaderStyleHandle_ = HandleOf(nullptr);
  // Reserved once and then reused, so multileaders that find no style share one object, the one
  // WriteMLeaderStyles writes under this handle.
  return mleaderStyleHandle_;
}

// Gives 0 when the drawing has no text style section or no STANDARD in it; the callers then omit
// the text style group.
THandle TsgCADtoDXF::StandardTextStyleHandle() {
  const TsgDXFGroup* styles = Converter().Sections(msTextStyles);
  const TsgDXFEntity* standard = styles ? styles->FindEntityByName("STANDARD") : nullptr;
  return standard ? HandleOf(standard) : 0;
}

// Writes the nested context first, CONTEXT_DATA{ with LEADER{ and LEADER_LINE{ inside, and then
// the entity's own properties. Group codes are reused at each level, so their meaning depends on
// the position: 290 is HasText in the context, HasConnection in a leader and LandingEnabled after
// the context is closed. Moving a line across a bracket changes what its value means.
void TsgCADtoDXF::WriteMultiLeader(const TsgCADMultiLeader& e) {
  const bool v2010 = Version() >= acR2010;
  WriteEntityHeader(e, "MULTILEADER", "MLeader");
  if (v2010) WriteInt(270, e.ClassVersion);
  const TsgMLeaderContext& c = e.Context;
  WriteString(300, "CONTEXT_DATA{");
  WriteFloat(40, c.Scale);
  WritePoint3(10, c.ContentBase);
  WriteFloat(41, c.TextHeight);
  WriteFloat(140, c.ArrowSize);
  WriteFloat(145, c.LandingGap);
  WriteInt(174, c.LeftAttachment);
  WriteInt(175, c.RightAttachment);
  WriteInt(176, c.TextAlign);
  WriteInt(177, c.AttachmentType);
  WriteInt(290, c.HasText ? 1 : 0);
  if (c.HasText) {
    const TsgMLeaderText& t = c.Text;
    WriteString(304, t.Text);
    WritePoint3(11, t.Normal);
    // The fallback applies when the text has no resolved style; if there is no STANDARD style
    // either, group 340 is left out.
    const THandle style = t.Style.Item ? LinkHandle(t.Style.Item) : StandardTextStyleHandle();
    if (style != 0) WriteHandle(340, style);
    WritePoint3(12, t.Location);
    WritePoint3(13, t.Direction);
    WriteFloat(42, t.Rotation);
    WriteFloat(43, t.Width);
    WriteFloat(44, t.Height);
    WriteFloat(45, t.LineSpacingFactor);
    WriteInt(170, t.LineSpacingStyle);
    WriteInt(90, t.Color);
    WriteInt(171, t.Alignment);
    WriteInt(172, t.FlowDirection);
    WriteInt(91, t.BackgroundColor);
    WriteFloat(141, t.BackgroundScale);
    WriteInt(92, t.BackgroundTransparency);
    WriteInt(291, t.BackgroundOn ? 1 : 0);
    WriteInt(292, t.BackgroundMask ? 1 : 0);
    WriteInt(173, t.ColumnType);
    WriteInt(293, t.AutoHeight ? 1 : 0);
    WriteFloat(142, t.ColumnWidth);
    WriteFloat(143, t.ColumnGutter);
    WriteInt(294, t.ColumnFlowReversed ? 1 : 0);
    // One group 144 per column and no count before them; an empty list writes nothing.
    for (double size : t.ColumnSizes) WriteFloat(144, size);
    WriteInt(295, t.WordBreak ? 1 : 0);
  }
  // Block content needs its block: without one the context says it has none.
  const bool block = c.HasBlock && c.Block.Block.Item;
  WriteInt(296, block ? 1 : 0);
  if (block) {
    const TsgMLeaderBlockContent& b = c.Block;
    // LinkHandle turns the block into its block record, the handle by which blocks are named in
    // the file.
    WriteHandle(341, LinkHandle(b.Block.Item));
    WritePoint3(14, b.Normal);
    WritePoint3(15, b.Location);
    WritePoint3(16, b.Scale);
    WriteFloat(46, b.Rotation);
    WriteInt(93, b.Color);
    for (double v : b.Matrix) WriteFloat(47, v);
  }
  WritePoint3(110, c.BasePoint);
  WritePoint3(111, c.BaseDirection);
  WritePoint3(112, c.BaseVertical);
  WriteInt(297, c.NormalReversed ? 1 : 0);
  for (const TsgMLeaderRoot& root : c.Roots) {
    WriteString(302, "LEADER{");
    WriteInt(290, root.HasConnection ? 1 : 0);
    WriteInt(291, root.HasDogleg ? 1 : 0);
    WritePoint3(10, root.Connection);
    WritePoint3(11, root.DoglegDirection);
    // Breaks of the leader itself are pairs of 12 and 13, while those of a line further down are
    // pairs of 11 and 12, because 10 and 11 are already used for other points here.
    for (const TsgMLeaderBreak& b : root.Breaks) {
      WritePoint3(12, b.Start);
      WritePoint3(13, b.End);
    }
    WriteInt(90, root.Index);
    WriteFloat(40, root.DoglegLength);
    for (const TsgMLeaderLine& line : root.Lines) {
      WriteString(304, "LEADER_LINE{");
      for (const TFPoint& p : line.Points) WritePoint3(10, p);
      // The segment number has no meaning without breaks, so group 90 is written in a line only
      // together with them.
      if (!line.Breaks.empty()) {
        WriteInt(90, line.BreakSegment);
        for (const TsgMLeaderBreak& b : line.Breaks) {
          WritePoint3(11, b.Start);
          WritePoint3(12, b.End);
        }
      }
      WriteInt(91, line.Index);
      // Before 2010 a line consists of its points, breaks and index; its own type, color, weight
      // and arrow settings are dropped.
      if (v2010) {
        // A line's own settings only where the file gave them.
        if (line.Given & TsgMLeaderLine::kGivenType) WriteInt(170, line.LineType);
        if (line.Given & TsgMLeaderLine::kGivenColor) WriteInt(92, line.Color);
        // The line type and the arrow depend on a resolved object, not on a Given bit, since a
        // handle needs something to point at.
        if (line.LineTypeRef.Item) WriteHandle(340, LinkHandle(line.LineTypeRef.Item));
        if (line.Given & TsgMLeaderLine::kGivenWeight) WriteInt(171, line.LineWeight);
        if (line.Given & TsgMLeaderLine::kGivenArrowSize) WriteFloat(40, line.ArrowSize);
        if (line.Arrow.Item) WriteHandle(341, LinkHandle(line.Arrow.Item));
        if (line.Given & TsgMLeaderLine::kGivenFlags) WriteInt(93, line.OverrideFlags);
      }
      WriteString(305, "}");
    }
    if (v2010) WriteInt(271, root.AttachmentDirection);
    WriteString(303, "}");
  }
  if (v2010) {
    WriteInt(272, c.BottomAttachment);
    WriteInt(273, c.TopAttachment);
  }
  WriteString(301, "}");

  // Written without a condition, as MLeaderStyleHandle falls back to a reserved handle when no
  // style is found. This call may be the one that reserves it.
  WriteHandle(340, MLeaderStyleHandle(e));
  WriteInt(90, e.PropertyOverrides);
  WriteInt(170, e.LeaderLineType);
  WriteInt(91, e.LeaderLineColor);
  if (e.LeaderLineTypeRef.Item) WriteHandle(341, LinkHandle(e.LeaderLineTypeRef.Item));
  WriteInt(171, e.LeaderLineWeight);
  WriteInt(290, e.LandingEnabled ? 1 : 0);
  WriteInt(291, e.DoglegEnabled ? 1 : 0);
  WriteFloat(41, e.DoglegLength);
  if (e.ArrowHead.Item) WriteHandle(342, LinkHandle(e.ArrowHead.Item));
  WriteFloat(42, e.ArrowHeadSize);
  WriteInt(172, e.ContentType);
  const THandle textStyle = e.TextStyle.Item ? LinkHandle(e.TextStyle.Item) : StandardTextStyleHandle();
  if (textStyle != 0) WriteHandle(343, textStyle);
  WriteInt(173, e.TextLeftAttachment);
  WriteInt(95, e.TextRightAttachment);
  WriteInt(174, e.TextAngleType);
  WriteInt(175, e.TextAlignment);
  WriteInt(92, e.TextColor);
  WriteInt(292, e.TextFrame ? 1 : 0);
  if (e.BlockContent.Item) WriteHandle(344, LinkHandle(e.BlockContent.Item));
  WriteInt(93, e.BlockColor);
  WritePoint3(10, e.BlockScale);
  WriteFloat(43, e.BlockRotation);
  WriteInt(176, e.BlockConnection);
  WriteInt(293, e.Annotative ? 1 : 0);
  // Each label is a run of 330, 177, 44 and 302. Skipping one drops the whole run, so the
  // remaining labels keep their groups together.
  for (const TsgMLeaderBlockLabel& label : e.BlockLabels) {
    if (!label.Attdef.Item) continue;  // a label of an attribute the block does not have
    WriteHandle(330, HandleOf(label.Attdef.Item));
    WriteInt(177, label.UIIndex);
    WriteFloat(44, label.Width);
    WriteString(302, label.Text);
  }
  WriteInt(294, e.TextDirectionNegative ? 1 : 0);
  WriteInt(178, e.TextAlignInIPE);
  WriteInt(179, e.TextAttachmentPoint);
  WriteFloat(45, e.ScaleFactor);
  if (v2010) {
    WriteInt(271, e.TextAttachmentDirection);
    WriteInt(272, e.BottomAttachment);
    WriteInt(273, e.TopAttachment);
  }
  if (Version() >= acR2013) WriteInt(295, e.LeaderExtendedToText ? 1 : 0);
}

// A reserved standard style counts too, so the answer can change from false to true while
// multileaders are written. Ask after the last of them.
bool TsgCADtoDXF::HasMLeaderStyles() {
  return mleaderStyleHandle_ != 0 || !DrawingMLeaderStyles(Converter()).empty();
}

// Collects names and handles first, then writes the dictionary and after it the style objects. The
// caller chooses the dictionary's handle, which is also the owner of each style; root is the owner
// of the dictionary.
void TsgCADtoDXF::WriteMLeaderStyles(THandle dictionary, THandle root) {
  const std::vector<TsgCADMLeaderStyle*> styles = DrawingMLeaderStyles(Converter());
  // Default values for the reserved standard style. The entries keep a pointer to it, so it has to
  // outlive both loops below.
  const TsgCADMLeaderStyle standard;
  struct Entry {
    std::string name;
    const TsgCADMLeaderStyle* style;
    THandle handle;
  };
  std::vector<Entry> entries;
  std::vector<std::string> taken;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    // Names are compared through UpperName, and a replacement starts at the style's position plus
    // one. Styles named "A", "A" and "" become "A", "MLeaderStyle2" and "MLeaderStyle3"; if such a
    // name is taken as well, the number goes up until one is free.
    std::string name(styles[i]->GetName());
    // Entry names must be unique and not empty.
    for (std::size_t n = i + 1; name.empty() || std::find(taken.begin(), taken.end(), UpperName(name)) != taken.end(); ++n)
      name = "MLeaderStyle" + std::to_string(n);
    // The final name is recorded, generated or not, so a later style that really bears a generated
    // name is renamed in its turn.
    taken.push_back(UpperName(name));
    entries.push_back({name, styles[i], HandleOf(styles[i])});
  }
  // No check for uniqueness is needed: the handle is reserved only after no style of the drawing
  // matched the name Standard.
  if (mleaderStyleHandle_ != 0) entries.push_back({"Standard", &standard, mleaderStyleHandle_});

  WriteString(0, "DICTIONARY");
  WriteHandle(5, dictionary);
  WriteHandle(330, root);
  WriteSubclass("Dictionary");
  WriteInt(281, 1);
  // All entries come before the first style, because the next group 0 ends the dictionary. Each
  // 350 here equals the group 5 of a style written below.
  for (const Entry& entry : entries) {
    WriteString(3, entry.name);
    WriteHandle(350, entry.handle);
  }
  for (const Entry& entry : entries) {
    const TsgCADMLeaderStyle& s = *entry.style;
    WriteString(0, "MLEADERSTYLE");
    WriteHandle(5, entry.handle);
    WriteHandle(330, dictionary);
    WriteSubclass("MLeaderStyle");
    if (Version() >= acR2010) WriteInt(179, s.ClassVersion);
    WriteInt(170, s.ContentType);
    WriteInt(171, s.DrawMLeaderOrder);
    WriteInt(172, s.DrawLeaderOrder);
    WriteInt(90, s.MaxLeaderPoints);
    WriteFloat(40, s.FirstSegmentAngle);
    WriteFloat(41, s.SecondSegmentAngle);
    WriteInt(173, s.LeaderLineType);
    WriteInt(91, s.LeaderLineColor);
    if (s.LeaderLineTypeRef.Item) WriteHandle(340, LinkHandle(s.LeaderLineTypeRef.Item));
    WriteInt(92, s.LeaderLineWeight);
    WriteInt(290, s.LandingEnabled ? 1 : 0);
    WriteFloat(42, s.LandingGap);
    WriteInt(291, s.DoglegEnabled ? 1 : 0);
    WriteFloat(43, s.DoglegLength);
    WriteString(3, s.Description);
    if (s.ArrowHead.Item) WriteHandle(341, LinkHandle(s.ArrowHead.Item));
    WriteFloat(44, s.ArrowHeadSize);
    WriteString(300, s.DefaultText);
    const THandle textStyle = s.TextStyle.Item ? LinkHandle(s.TextStyle.Item) : StandardTextStyleHandle();
    if (textStyle != 0) WriteHandle(342, textStyle);
    WriteInt(174, s.TextLeftAttachment);
    WriteInt(178, s.TextRightAttachment);
    WriteInt(175, s.TextAngleType);
    WriteInt(176, s.TextAlignment);
    WriteInt(93, s.TextColor);
    WriteFloat(45, s.TextHeight);
    WriteInt(292, s.TextFrame ? 1 : 0);
    WriteInt(297, s.AlwaysAlignTextLeft ? 1 : 0);
    WriteFloat(46, s.AlignSpace);
    if (s.BlockContent.Item) WriteHandle(343, LinkHandle(s.BlockContent.Item));
    WriteInt(94, s.BlockColor);
    // A style holds the block scale as three single reals, unlike the multileader, which writes it
    // as one point in group 10.
    WriteFloat(47, s.BlockScale.X);
    WriteFloat(49, s.BlockScale.Y);
    WriteFloat(140, s.BlockScale.Z);
    WriteInt(293, s.BlockScaleEnabled ? 1 : 0);
    WriteFloat(141, s.BlockRotation);
    WriteInt(294, s.BlockRotationEnabled ? 1 : 0);
    WriteInt(177, s.BlockConnection);
    WriteFloat(142, s.Scale);
    WriteInt(295, s.PropertyChanged ? 1 : 0);
    WriteInt(296, s.Annotative ? 1 : 0);
    WriteFloat(143, s.BreakGapSize);
    // Groups of later formats are held back for older targets: the attachment directions need
    // 2010, the extended text flag 2013.
    if (Version() >= acR2010) {
      WriteInt(271, s.TextAttachmentDirection);
      WriteInt(272, s.BottomAttachment);
      WriteInt(273, s.TopAttachment);
    }
    if (Version() >= acR2013) WriteInt(298, s.TextExtended ? 1 : 0);
  }
}

}  // namespace kestrane

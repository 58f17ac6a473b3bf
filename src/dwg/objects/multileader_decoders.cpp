// DWG decoders of multileaders (MULTILEADER) and multileader styles
// (MLEADERSTYLE). Both keep their colours whole, as the raw 32-bit value of
// the file: method in the high byte, index or RGB in the low bytes.
#include "dwg/objects/newer_kind_decoders.h"
#include "dwg/objects/object_database.h"

namespace kestrane {

namespace {

// Bits a point of three BD takes at least; bounds counts of points.
constexpr std::uint64_t kMinPointBits = 6;

// A colour as the raw value multileaders keep. Before 2004 the file has a
// colour index; from 2004 a CMC: an index of 1 to 4095 stands alone, another
// non-zero value is a flags word of an entity colour, and 0 introduces the raw
// value with optional names.
std::int32_t ReadRawColor(const TdwgBitReader& r, TdwgStreams& s) {
  TdwgBitPos& p = s.Main;
  const std::int32_t i = r.ReadBS(p);
  const auto u = static_cast<std::uint32_t>(i);
  // The unsigned view sends a negative value past the index range to the next branch. Before 2004
  // each value is an index, 0 included; from 2004 an i of 7 is index 7, while 0 goes on to the raw
  // value below.
  if (s.Version() < acR2004 || (u >= 1 && u <= 4095)) return RawColorFromColor(ColorFromIndex(i));
  // The mask drops the sign extension: -32768 is 0xFFFF8000 as unsigned and goes on as the flags
  // word 0x8000.
  if (u != 0) return RawColorFromColor(r.ReadENC(p, u & 0xFFFF));
  const auto raw = static_cast<std::int32_t>(r.ReadBL(p));
  // Bits 0 and 1 each announce one text, so a value of 3 means two. The texts are dropped, but
  // they must be read for the next text to come out right.
  const std::uint8_t names = r.ReadRC(p);
  if (names & 1) s.ReadText();
  if (names & 2) s.ReadText();
  return raw;
}

}  // namespace

// ---- MULTILEADER

void TdwgMultiLeader::ReadEntityData() {
  // The context with its leader roots and content comes first, the entity's own properties after
  // it. Fields have no tags, so each read depends on the ones before it having taken exactly their
  // bits. ReadEntityHandles later relies on the counts and flags stored here.
  TdwgBitPos& p = S.Main;
  TsgCADMultiLeader& m = M();
  if (R2010()) m.ClassVersion = R.ReadBS(p);
  TsgMLeaderContext& c = m.Context;
  // A root takes at least 14 bits: two flags and two points of 6 bits each. The count is checked
  // against that before the resize.
  const std::uint32_t roots = CheckedCount(R.ReadBL(p), 2 + 2 * kMinPointBits, "leader roots");
  c.Roots.resize(roots);
  for (TsgMLeaderRoot& root : c.Roots) ReadRoot(root);
  c.Scale = R.ReadBD(p);
  c.ContentBase = R.Read3BD(p);
  c.TextHeight = R.ReadBD(p);
  c.ArrowSize = R.ReadBD(p);
  c.LandingGap = R.ReadBD(p);
  c.LeftAttachment = R.ReadBS(p);
  c.RightAttachment = R.ReadBS(p);
  c.TextAlign = R.ReadBS(p);
  c.AttachmentType = R.ReadBS(p);
  // The block flag is in the file only when there is no text, so it must not be read after a text.
  // The same two flags decide in ReadEntityHandles which content handle is there.
  c.HasText = R.ReadB(p) != 0;
  if (c.HasText) {
    ReadTextContent(c.Text);
  } else {
    c.HasBlock = R.ReadB(p) != 0;
    if (c.HasBlock) ReadBlockContent(c.Block);
  }
  c.BasePoint = R.Read3BD(p);
  c.BaseDirection = R.Read3BD(p);
  c.BaseVertical = R.Read3BD(p);
  c.NormalReversed = R.ReadB(p) != 0;
  if (R2010()) {
    c.TopAttachment = R.ReadBS(p);
    c.BottomAttachment = R.ReadBS(p);
  }

  // From here on the values belong to the entity itself. Several repeat a setting of the context,
  // and both copies are kept.
  m.PropertyOverrides = R.ReadBL(p);
  m.LeaderLineType = R.ReadBS(p);
  m.LeaderLineColor = ReadRawColor(R, S);
  m.LeaderLineWeight = R.ReadBL(p);
  m.LandingEnabled = R.ReadB(p) != 0;
  m.DoglegEnabled = R.ReadB(p) != 0;
  m.DoglegLength = R.ReadBD(p);
  m.ArrowHeadSize = R.ReadBD(p);
  m.ContentType = R.ReadBS(p);
  m.TextLeftAttachment = R.ReadBS(p);
  m.TextRightAttachment = R.ReadBS(p);
  m.TextAngleType = R.ReadBS(p);
  m.TextAlignment = R.ReadBS(p);
  m.TextColor = ReadRawColor(R, S);
  m.TextFrame = R.ReadB(p) != 0;
  m.BlockColor = ReadRawColor(R, S);
  m.BlockScale = R.Read3BD(p);
  m.BlockRotation = R.ReadBD(p);
  m.BlockConnection = R.ReadBS(p);
  m.Annotative = R.ReadB(p) != 0;
  if (!R2010()) {
    // Arrowheads per leader line, kept by the lines themselves from 2010.
    arrowheads_ = CheckedCount(R.ReadBL(p), 1, "arrowheads");
    // The bits are dropped, but their count stays in arrowheads_, because ReadEntityHandles has to
    // step over as many handles.
    for (std::uint32_t i = 0; i < arrowheads_; ++i) R.SkipFields(p, {skB});
  }
  // The least size covers only the index and the width, 2 bits each; the text is left out of the
  // bound.
  const std::uint32_t labels = CheckedCount(R.ReadBL(p), 4, "block labels");
  m.BlockLabels.resize(labels);
  for (TsgMLeaderBlockLabel& label : m.BlockLabels) {
    label.Text = S.ReadText();
    label.UIIndex = R.ReadBS(p);
    label.Width = R.ReadBD(p);
  }
  m.TextDirectionNegative = R.ReadB(p) != 0;
  m.TextAlignInIPE = R.ReadBS(p);
  m.TextAttachmentPoint = R.ReadBS(p);
  m.ScaleFactor = R.ReadBD(p);
  if (R2010()) {
    m.TextAttachmentDirection = R.ReadBS(p);
    // Bottom comes before top here, the other way round than in the context above.
    m.BottomAttachment = R.ReadBS(p);
    m.TopAttachment = R.ReadBS(p);
  }
  if (R2013()) m.LeaderExtendedToText = R.ReadB(p) != 0;
}

void TdwgMultiLeader::ReadRoot(TsgMLeaderRoot& root) {
  TdwgBitPos& p = S.Main;
  root.HasConnection = R.ReadB(p) != 0;
  root.HasDogleg = R.ReadB(p) != 0;
  root.Connection = R.Read3BD(p);
  root.DoglegDirection = R.Read3BD(p);
  // A break is a pair of points, so it takes at least 12 bits.
  const std::uint32_t breaks = CheckedCount(R.ReadBL(p), 2 * kMinPointBits, "landing breaks");
  root.Breaks.resize(breaks);
  for (TsgMLeaderBreak& b : root.Breaks) {
    b.Start = R.Read3BD(p);
    b.End = R.Read3BD(p);
  }
  root.Index = R.ReadBL(p);
  root.DoglegLength = R.ReadBD(p);
  // The bound of 4 bits is met by the first two counts of a line alone, 2 bits each.
  const std::uint32_t lines = CheckedCount(R.ReadBL(p), 4, "leader lines");
  root.Lines.resize(lines);
  for (TsgMLeaderLine& line : root.Lines) ReadLine(line);
  if (R2010()) root.AttachmentDirection = R.ReadBS(p);
}

void TdwgMultiLeader::ReadLine(TsgMLeaderLine& line) {
  TdwgBitPos& p = S.Main;
  const std::uint32_t points = CheckedCount(R.ReadBL(p), kMinPointBits, "leader line points");
  line.Points.reserve(points);
  for (std::uint32_t i = 0; i < points; ++i) line.Points.push_back(R.Read3BD(p));
  // This value only tells whether break data follows; the number of breaks has its own field after
  // the segment. When it is 0, the next field is already the line's index.
  if (R.ReadBL(p) > 0) {
    line.BreakSegment = R.ReadBL(p);
    const std::uint32_t breaks = CheckedCount(R.ReadBL(p), 2 * kMinPointBits, "leader line breaks");
    line.Breaks.resize(breaks);
    for (TsgMLeaderBreak& b : line.Breaks) {
      b.Start = R.Read3BD(p);
      b.End = R.Read3BD(p);
    }
  }
  line.Index = R.ReadBL(p);
  if (R2010()) {
    line.LineType = R.ReadBS(p);
    line.Color = ReadRawColor(R, S);
    line.LineWeight = R.ReadBL(p);
    line.ArrowSize = R.ReadBD(p);
    line.OverrideFlags = R.ReadBL(p);
    // Files from 2010 on store all of these per line, so all are marked as given at once. The
    // linetype and arrowhead handles are filled in only by ReadEntityHandles, under the same
    // version test. For earlier files Given is left as it was.
    line.Given = TsgMLeaderLine::kGivenType | TsgMLeaderLine::kGivenColor | TsgMLeaderLine::kGivenLineType |
                 TsgMLeaderLine::kGivenWeight | TsgMLeaderLine::kGivenArrowSize | TsgMLeaderLine::kGivenArrow |
                 TsgMLeaderLine::kGivenFlags;
  }
}

void TdwgMultiLeader::ReadTextContent(TsgMLeaderText& t) {
  TdwgBitPos& p = S.Main;
  t.Text = S.ReadText();
  t.Normal = R.Read3BD(p);
  t.Location = R.Read3BD(p);
  t.Direction = R.Read3BD(p);
  t.Rotation = R.ReadBD(p);
  t.Width = R.ReadBD(p);
  t.Height = R.ReadBD(p);
  t.LineSpacingFactor = R.ReadBD(p);
  t.LineSpacingStyle = R.ReadBS(p);
  t.Color = ReadRawColor(R, S);
  t.Alignment = R.ReadBS(p);
  t.FlowDirection = R.ReadBS(p);
  t.BackgroundColor = ReadRawColor(R, S);
  t.BackgroundScale = R.ReadBD(p);
  t.BackgroundTransparency = R.ReadBL(p);
  t.BackgroundOn = R.ReadB(p) != 0;
  t.BackgroundMask = R.ReadB(p) != 0;
  t.ColumnType = R.ReadBS(p);
  t.AutoHeight = R.ReadB(p) != 0;
  t.ColumnWidth = R.ReadBD(p);
  t.ColumnGutter = R.ReadBD(p);
  t.ColumnFlowReversed = R.ReadB(p) != 0;
  // The sizes are counted by the file itself, whatever the column type, and a count of 0 leaves
  // the list empty.
  const std::uint32_t sizes = CheckedCount(R.ReadBL(p), 2, "column sizes");
  t.ColumnSizes.reserve(sizes);
  for (std::uint32_t i = 0; i < sizes; ++i) t.ColumnSizes.push_back(R.ReadBD(p));
  t.WordBreak = R.ReadB(p) != 0;
  // Without this step the context's base point, which ReadEntityData reads next, would start one
  // bit early.
  R.SkipFields(p, {skB});
}

void TdwgMultiLeader::ReadBlockContent(TsgMLeaderBlockContent& b) {
  TdwgBitPos& p = S.Main;
  b.Normal = R.Read3BD(p);
  b.Location = R.Read3BD(p);
  b.Scale = R.Read3BD(p);
  b.Rotation = R.ReadBD(p);
  b.Color = ReadRawColor(R, S);
  // The file gives no count for the matrix; the size of the Matrix member sets how many values are
  // read, so changing it would shift all that follows.
  for (double& v : b.Matrix) v = R.ReadBD(p);
}

// The handles in the order of the data: per leader line (2010 on) its
// linetype and arrowhead, the content's style or block, then the entity's own.
void TdwgMultiLeader::ReadEntityHandles() {
  TsgCADMultiLeader& m = M();
  // A handle reference may be stored as an offset from the object's own handle, so that handle
  // goes along with each read.
  const THandle h = frame_.Handle;
  TsgMLeaderContext& c = m.Context;
  // Roots and lines are walked in the order ReadEntityData filled them. One root with two lines
  // takes four handles: linetype, arrowhead, linetype, arrowhead.
  if (R2010())
    for (TsgMLeaderRoot& root : c.Roots)
      for (TsgMLeaderLine& line : root.Lines) {
        line.LineTypeRef.Handle = S.ReadHandle(h);
        line.Arrow.Handle = S.ReadHandle(h);
      }
  // With neither text nor block no handle is read here, and the next one is the style's.
  if (c.HasText) c.Text.Style.Handle = S.ReadHandle(h);
  else if (c.HasBlock) c.Block.Block.Handle = S.ReadHandle(h);
  m.Style.Handle = S.ReadHandle(h);
  m.LeaderLineTypeRef.Handle = S.ReadHandle(h);
  m.ArrowHead.Handle = S.ReadHandle(h);
  m.TextStyle.Handle = S.ReadHandle(h);
  m.BlockContent.Handle = S.ReadHandle(h);
  // These belong to the per-line arrowheads of files before 2010. They are read and dropped so
  // that the label handles behind them go to the right labels.
  for (std::uint32_t i = 0; i < arrowheads_; ++i) S.ReadHandle(h);
  for (TsgMLeaderBlockLabel& label : m.BlockLabels) label.Attdef.Handle = S.ReadHandle(h);
}

// ---- MLEADERSTYLE

void TdwgMLeaderStyle::ReadData() {
  // A style is an object and not an entity, so this one method reads its common part, its data and
  // its handles, in that order.
  ReadObjectCommon();
  TdwgBitPos& p = S.Main;
  TsgCADMLeaderStyle& s = M();
  if (R2010()) s.ClassVersion = R.ReadBS(p);
  s.ContentType = R.ReadBS(p);
  s.DrawMLeaderOrder = R.ReadBS(p);
  s.DrawLeaderOrder = R.ReadBS(p);
  s.MaxLeaderPoints = R.ReadBL(p);
  s.FirstSegmentAngle = R.ReadBD(p);
  s.SecondSegmentAngle = R.ReadBD(p);
  s.LeaderLineType = R.ReadBS(p);
  // Colours go through the same helper as in the multileader, so style and entity values can be
  // compared as raw numbers.
  s.LeaderLineColor = ReadRawColor(R, S);
  s.LeaderLineWeight = R.ReadBL(p);
  s.LandingEnabled = R.ReadB(p) != 0;
  s.LandingGap = R.ReadBD(p);
  s.DoglegEnabled = R.ReadB(p) != 0;
  s.DoglegLength = R.ReadBD(p);
  s.Description = S.ReadText();
  s.ArrowHeadSize = R.ReadBD(p);
  s.DefaultText = S.ReadText();
  s.TextLeftAttachment = R.ReadBS(p);
  s.TextRightAttachment = R.ReadBS(p);
  s.TextAngleType = R.ReadBS(p);
  s.TextAlignment = R.ReadBS(p);
  s.TextColor = ReadRawColor(R, S);
  s.TextHeight = R.ReadBD(p);
  s.TextFrame = R.ReadB(p) != 0;
  s.AlwaysAlignTextLeft = R.ReadB(p) != 0;
  s.AlignSpace = R.ReadBD(p);
  s.BlockColor = ReadRawColor(R, S);
  s.BlockScale = R.Read3BD(p);
  s.BlockScaleEnabled = R.ReadB(p) != 0;
  s.BlockRotation = R.ReadBD(p);
  s.BlockRotationEnabled = R.ReadB(p) != 0;
  s.BlockConnection = R.ReadBS(p);
  s.Scale = R.ReadBD(p);
  s.PropertyChanged = R.ReadB(p) != 0;
  s.Annotative = R.ReadB(p) != 0;
  s.BreakGapSize = R.ReadBD(p);
  if (R2010()) {
    s.TextAttachmentDirection = R.ReadBS(p);
    // Same order as in the entity's own properties: bottom before top.
    s.BottomAttachment = R.ReadBS(p);
    s.TopAttachment = R.ReadBS(p);
  }
  if (R2013()) s.TextExtended = R.ReadB(p) != 0;
  // The handles are reached by this skip, not by the end of the last field read, so data behind
  // the known fields does no harm.
  SkipToHandles(frame_, S.Main);
  // The owner handles stand before the style's own four and must be taken first.
  ReadOwnerHandles();
  const THandle h = frame_.Handle;
  s.LeaderLineTypeRef.Handle = S.ReadHandle(h);
  s.ArrowHead.Handle = S.ReadHandle(h);
  s.TextStyle.Handle = S.ReadHandle(h);
  s.BlockContent.Handle = S.ReadHandle(h);
}

}  // namespace kestrane

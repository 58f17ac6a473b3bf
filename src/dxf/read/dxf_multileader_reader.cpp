// Readers of MULTILEADER entities and MLEADERSTYLE objects. A multileader's own
// groups nest: the annotation context (300 "CONTEXT_DATA{" ... 301), in it the
// leader roots (302 "LEADER{" ... 303), in each root its leader lines
// (304 "LEADER_LINE{" ... 305); a code means what its level gives it.
#include <string>

#include "dxf/read/dxf_objects.h"
#include "model/entities/multileader.h"
#include "model/objects/mleader_style.h"

namespace kestrane {

namespace {

// A coordinate of a point whose X has group `x` (Y x + 10, Z x + 20).
void SetCoordinate(TFPoint& p, int code, int x, double v) {
  (code == x ? p.X : code == x + 10 ? p.Y : p.Z) = v;
}

// With x = 12 the codes 12, 22 and 32 match. SetCoordinate takes a code that is neither x nor x +
// 10 for Z, so where two points share a case list this test has to pick the point first.
bool IsCoordinateOf(int code, int x) { return code == x || code == x + 10 || code == x + 20; }

// A list of points given coordinate by coordinate: X starts a point.
void AddCoordinate(std::vector<TFPoint>& points, int code, int x, double v) {
  // Y and Z stay 0 until their own groups come, so a point given without Z lies at Z 0. The groups
  // 10 = 1, 20 = 2, 10 = 5 give (1, 2, 0) and (5, 0, 0). A Y or Z that comes before the first X
  // has no point to go to and is dropped.
  if (code == x) points.push_back(TFPoint{v, 0, 0});
  else if (!points.empty()) SetCoordinate(points.back(), code, x, v);
}

// Break pairs: the start's X opens a pair.
void AddBreakCoordinate(std::vector<TsgMLeaderBreak>& breaks, int code, int start, int end, double v) {
  if (code == start) breaks.emplace_back();
  // A coordinate that comes before the first start X belongs to no pair. It is dropped here
  // because back() on an empty vector is undefined.
  if (breaks.empty()) return;
  // In a root (start 12, end 13) code 22 matches the start and sets Start.Y, while code 23 does
  // not and sets End.Y. The caller's case list must let through just the six codes of the two
  // points, since anything else would land in End.Z.
  if (IsCoordinateOf(code, start)) SetCoordinate(breaks.back().Start, code, start, v);
  else SetCoordinate(breaks.back().End, code, end, v);
}

// The reader is a state machine fed one group per TakeCode call. The level reached stays in level_
// between calls, and the object being filled is the last root, or the last line of that root, so
// the context's vectors are the only record of where the reader stands.
class TdxfMultiLeader : public TdxfEntity {
 public:
  TdxfMultiLeader() { SetModel(std::make_unique<TsgCADMultiLeader>()); }

  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    const int code = r.Code;
    // A subclass marker switches the entity's own code tables on or off. Before "AcDbMLeader", and
    // again after a different marker, groups go to the base class, because the same numbers mean
    // something else there. The marker itself is used up here and is not passed on.
    if (code == 100) {
      own_ = TrimDxfValue(r.GetString()) == "AcDbMLeader";
      return;
    }
    // Group 102 and extended data (1000 and up) go to the base class at whatever level the reader
    // is, so the level methods below never see them.
    if (!own_ || code == 102 || code >= 1000) return TdxfEntity::TakeCode(l);
    auto& m = static_cast<TsgCADMultiLeader&>(*Model);
    // The back() calls are valid because of how the levels are entered: Root is set only right
    // after a root is appended, and Line only right after a line is appended to the last root. A
    // new way into either level must append first as well.
    switch (level_) {
      case Level::Entity: return EntityCode(l, m);
      case Level::Context: return ContextCode(l, m.Context);
      case Level::Root: return RootCode(l, m.Context.Roots.back());
      case Level::Line: return LineCode(l, m.Context.Roots.back().Lines.back());
    }
  }

  void Apply(TdxfLoader& l) override {
    TdxfEntity::Apply(l);
    // A level other than Entity at the end means that a closing group did not take effect. A
    // closing code counts at its own level alone: after a lost 303 the later 301 is ignored by
    // RootCode, and the reader stays in Root to the end. This adds a warning and does not reject
    // the entity.
    if (level_ != Level::Entity)
      l.R.Warnings.push_back("a MULTILEADER ends inside its annotation context; what was read is kept");
  }

 private:
  // The values follow the nesting from outside in, and a change moves one step. The groups 300,
  // 302, 304, 305, 303, 301 lead through Context, Root, Line, Root, Context and back to Entity.
  enum class Level : std::uint8_t { Entity, Context, Root, Line };

  static std::string Text(TdxfLoader& l) {
    std::string store;
    // The result is copied into a string of its own because the buffer handed to Decode ends with
    // this function.
    return std::string(l.Decode(l.R.GetString(), store));
  }

  // Codes are read here as the entity's own: 340 is the multileader style, while in the context it
  // is the text style and in a leader line the line type. A code that is not listed is dropped and
  // does not reach the base class.
  void EntityCode(TdxfLoader& l, TsgCADMultiLeader& m) {
    TdxfReader& r = l.R;
    const int code = r.Code;
    switch (code) {
      // The code alone opens the context; its text value is not compared with anything.
      case 300: level_ = Level::Context; return;
      case 270: m.ClassVersion = r.GetInteger(); return;
      case 340: m.Style.Handle = r.GetHandle(); return;
      case 90: m.PropertyOverrides = r.GetInteger(); return;
      case 170: m.LeaderLineType = r.GetInteger(); return;
      case 91: m.LeaderLineColor = r.GetInteger(); return;
      case 341: m.LeaderLineTypeRef.Handle = r.GetHandle(); return;
      case 171: m.LeaderLineWeight = r.GetInteger(); return;
      case 290: m.LandingEnabled = r.GetInteger() != 0; return;
      case 291: m.DoglegEnabled = r.GetInteger() != 0; return;
      case 41: m.DoglegLength = r.GetFloat(); return;
      case 342: m.ArrowHead.Handle = r.GetHandle(); return;
      case 42: m.ArrowHeadSize = r.GetFloat(); return;
      case 172: m.ContentType = r.GetInteger(); return;
      case 343: m.TextStyle.Handle = r.GetHandle(); return;
      case 173: m.TextLeftAttachment = r.GetInteger(); return;
      case 95: m.TextRightAttachment = r.GetInteger(); return;
      case 174: m.TextAngleType = r.GetInteger(); return;
      case 175: m.TextAlignment = r.GetInteger(); return;
      case 92: m.TextColor = r.GetInteger(); return;
      case 292: m.TextFrame = r.GetInteger() != 0; return;
      case 344: m.BlockContent.Handle = r.GetHandle(); return;
      case 93: m.BlockColor = r.GetInteger(); return;
      case 10: case 20: case 30: SetCoordinate(m.BlockScale, code, 10, r.GetFloat()); return;
      case 43: m.BlockRotation = r.GetFloat(); return;
      case 176: m.BlockConnection = r.GetInteger(); return;
      case 293: m.Annotative = r.GetInteger() != 0; return;
      // A block label: its attribute definition opens it.
      case 330: m.BlockLabels.emplace_back().Attdef.Handle = r.GetHandle(); return;
      // The groups 177, 44 and 302 fill the label opened by the latest 330. Without such a label
      // they are skipped, since back() needs at least one element.
      case 177: if (!m.BlockLabels.empty()) m.BlockLabels.back().UIIndex = r.GetInteger(); return;
      case 44: if (!m.BlockLabels.empty()) m.BlockLabels.back().Width = r.GetFloat(); return;
      // At this level 302 is a label's text. In the context the same code opens a leader root, so
      // a level left too early or too late turns text into structure.
      case 302: if (!m.BlockLabels.empty()) m.BlockLabels.back().Text = Text(l); return;
      case 294: m.TextDirectionNegative = r.GetInteger() != 0; return;
      case 178: m.TextAlignInIPE = r.GetInteger(); return;
      case 179: m.TextAttachmentPoint = r.GetInteger(); return;
      case 45: m.ScaleFactor = r.GetFloat(); return;
      case 271: m.TextAttachmentDirection = r.GetInteger(); return;
      case 272: m.BottomAttachment = r.GetInteger(); return;
      case 273: m.TopAttachment = r.GetInteger(); return;
      case 295: m.LeaderExtendedToText = r.GetInteger() != 0; return;
      default: return;  // the arrowheads of older files (94, 345) are the entity's arrowhead
    }
  }

  // One list of codes fills three targets: the context itself, its text and its block content.
  // HasText and HasBlock are stored as flags and do not gate the other groups, so text or block
  // values are kept even when their flag is off.
  void ContextCode(TdxfLoader& l, TsgMLeaderContext& c) {
    TdxfReader& r = l.R;
    const int code = r.Code;
    TsgMLeaderText& t = c.Text;
    TsgMLeaderBlockContent& b = c.Block;
    switch (code) {
      case 301: level_ = Level::Entity; return;
      // The root is appended before the level changes, because from the next group on TakeCode
      // addresses it as Roots.back().
      case 302: c.Roots.emplace_back(); level_ = Level::Root; return;
      case 40: c.Scale = r.GetFloat(); return;
      case 10: case 20: case 30: SetCoordinate(c.ContentBase, code, 10, r.GetFloat()); return;
      case 41: c.TextHeight = r.GetFloat(); return;
      case 140: c.ArrowSize = r.GetFloat(); return;
      case 145: c.LandingGap = r.GetFloat(); return;
      case 174: c.LeftAttachment = r.GetInteger(); return;
      case 175: c.RightAttachment = r.GetInteger(); return;
      case 176: c.TextAlign = r.GetInteger(); return;
      case 177: c.AttachmentType = r.GetInteger(); return;
      case 290: c.HasText = r.GetInteger() != 0; return;
      // Several 304 groups join in file order, "AB" and then "CD" giving "ABCD". One level deeper,
      // in a root, 304 opens a leader line.
      case 304: t.Text += Text(l); return;
      case 11: case 21: case 31: SetCoordinate(t.Normal, code, 11, r.GetFloat()); return;
      case 340: t.Style.Handle = r.GetHandle(); return;
      case 12: case 22: case 32: SetCoordinate(t.Location, code, 12, r.GetFloat()); return;
      case 13: case 23: case 33: SetCoordinate(t.Direction, code, 13, r.GetFloat()); return;
      case 42: t.Rotation = r.GetFloat(); return;
      case 43: t.Width = r.GetFloat(); return;
      case 44: t.Height = r.GetFloat(); return;
      case 45: t.LineSpacingFactor = r.GetFloat(); return;
      case 170: t.LineSpacingStyle = r.GetInteger(); return;
      case 90: t.Color = r.GetInteger(); return;
      case 171: t.Alignment = r.GetInteger(); return;
      case 172: t.FlowDirection = r.GetInteger(); return;
      case 91: t.BackgroundColor = r.GetInteger(); return;
      case 141: t.BackgroundScale = r.GetFloat(); return;
      case 92: t.BackgroundTransparency = r.GetInteger(); return;
      case 291: t.BackgroundOn = r.GetInteger() != 0; return;
      case 292: t.BackgroundMask = r.GetInteger() != 0; return;
      case 173: t.ColumnType = r.GetInteger(); return;
      case 293: t.AutoHeight = r.GetInteger() != 0; return;
      case 142: t.ColumnWidth = r.GetFloat(); return;
      case 143: t.ColumnGutter = r.GetFloat(); return;
      case 294: t.ColumnFlowReversed = r.GetInteger() != 0; return;
      case 144: t.ColumnSizes.push_back(r.GetFloat()); return;
      case 295: t.WordBreak = r.GetInteger() != 0; return;
      case 296: c.HasBlock = r.GetInteger() != 0; return;
      case 341: b.Block.Handle = r.GetHandle(); return;
      case 14: case 24: case 34: SetCoordinate(b.Normal, code, 14, r.GetFloat()); return;
      case 15: case 25: case 35: SetCoordinate(b.Location, code, 15, r.GetFloat()); return;
      case 16: case 26: case 36: SetCoordinate(b.Scale, code, 16, r.GetFloat()); return;
      case 46: b.Rotation = r.GetFloat(); return;
      case 93: b.Color = r.GetInteger(); return;
      case 47:
        // The matrix comes as repeated 47 groups with no index, so matrix_ counts the cells filled
        // so far. Values beyond the matrix's size are ignored, which keeps the write in range.
        if (matrix_ < b.Matrix.size()) b.Matrix[matrix_++] = r.GetFloat();
        return;
      // SetCoordinate works with these three-digit codes too: for x = 110, code 120 is x + 10 and
      // sets Y, and 130 sets Z.
      case 110: case 120: case 130: SetCoordinate(c.BasePoint, code, 110, r.GetFloat()); return;
      case 111: case 121: case 131: SetCoordinate(c.BaseDirection, code, 111, r.GetFloat()); return;
      case 112: case 122: case 132: SetCoordinate(c.BaseVertical, code, 112, r.GetFloat()); return;
      case 297: c.NormalReversed = r.GetInteger() != 0; return;
      case 273: c.TopAttachment = r.GetInteger(); return;
      case 272: c.BottomAttachment = r.GetInteger(); return;
      default: return;
    }
  }

  void RootCode(TdxfLoader& l, TsgMLeaderRoot& root) {
    TdxfReader& r = l.R;
    const int code = r.Code;
    switch (code) {
      case 303: level_ = Level::Context; return;
      case 304: root.Lines.emplace_back(); level_ = Level::Line; return;
      case 290: root.HasConnection = r.GetInteger() != 0; return;
      case 291: root.HasDogleg = r.GetInteger() != 0; return;
      case 10: case 20: case 30: SetCoordinate(root.Connection, code, 10, r.GetFloat()); return;
      case 11: case 21: case 31: SetCoordinate(root.DoglegDirection, code, 11, r.GetFloat()); return;
      case 12: case 22: case 32: case 13: case 23: case 33:
        // The start of a break is 12, 22, 32 and its end 13, 23, 33. The groups 12 = 1, 22 = 2, 13
        // = 4, 23 = 2 make one break from X 1, Y 2 to X 4, Y 2, and the next 12 opens another.
        AddBreakCoordinate(root.Breaks, code, 12, 13, r.GetFloat());
        return;
      case 90: root.Index = r.GetInteger(); return;
      case 40: root.DoglegLength = r.GetFloat(); return;
      case 271: root.AttachmentDirection = r.GetInteger(); return;
      default: return;
    }
  }

  // The properties a line may state for itself also set a bit in Given, so that a value read from
  // the file can be told from a default. Points, breaks and the two index values carry no such
  // bit.
  void LineCode(TdxfLoader& l, TsgMLeaderLine& line) {
    TdxfReader& r = l.R;
    const int code = r.Code;
    switch (code) {
      case 305: level_ = Level::Root; return;
      case 10: case 20: case 30: AddCoordinate(line.Points, code, 10, r.GetFloat()); return;
      case 90: line.BreakSegment = r.GetInteger(); return;
      case 11: case 21: case 31: case 12: case 22: case 32:
        // The codes are shifted against those of a root: here 11 starts a break and 12 ends it,
        // while in a root 12 is the start.
        AddBreakCoordinate(line.Breaks, code, 11, 12, r.GetFloat());
        return;
      case 91: line.Index = r.GetInteger(); return;
      case 170: line.LineType = r.GetInteger(); line.Given |= TsgMLeaderLine::kGivenType; return;
      case 92: line.Color = r.GetInteger(); line.Given |= TsgMLeaderLine::kGivenColor; return;
      case 340: line.LineTypeRef.Handle = r.GetHandle(); line.Given |= TsgMLeaderLine::kGivenLineType; return;
      case 171: line.LineWeight = r.GetInteger(); line.Given |= TsgMLeaderLine::kGivenWeight; return;
      case 40: line.ArrowSize = r.GetFloat(); line.Given |= TsgMLeaderLine::kGivenArrowSize; return;
      case 341: line.Arrow.Handle = r.GetHandle(); line.Given |= TsgMLeaderLine::kGivenArrow; return;
      case 93: line.OverrideFlags = r.GetInteger(); line.Given |= TsgMLeaderLine::kGivenFlags; return;
      default: return;
    }
  }

  // True while the groups belong to the "AcDbMLeader" part; see the marker test in TakeCode.
  bool own_ = false;
  Level level_ = Level::Entity;
  // Next free cell of the block matrix. It is not reset between groups, so it runs over the whole
  // entity.
  std::size_t matrix_ = 0;
};

// The style is flat and needs no level, and markers are not tested, so a listed code is taken
// wherever it stands. The numbers differ from those of the entity: the right text attachment is
// 178 here and 95 there, so the two tables cannot be shared.
class TdxfMLeaderStyle : public TdxfObject {
 public:
  TdxfMLeaderStyle() { SetModel(std::make_unique<TsgCADMLeaderStyle>()); }
  void TakeCode(TdxfLoader& l) override {
    auto& s = static_cast<TsgCADMLeaderStyle&>(*Model);
    TdxfReader& r = l.R;
    std::string store;
    switch (r.Code) {
      case 179: s.ClassVersion = r.GetInteger(); return;
      case 170: s.ContentType = r.GetInteger(); return;
      case 171: s.DrawMLeaderOrder = r.GetInteger(); return;
      case 172: s.DrawLeaderOrder = r.GetInteger(); return;
      case 90: s.MaxLeaderPoints = r.GetInteger(); return;
      case 40: s.FirstSegmentAngle = r.GetFloat(); return;
      case 41: s.SecondSegmentAngle = r.GetFloat(); return;
      case 173: s.LeaderLineType = r.GetInteger(); return;
      case 91: s.LeaderLineColor = r.GetInteger(); return;
      case 340: s.LeaderLineTypeRef.Handle = r.GetHandle(); return;
      case 92: s.LeaderLineWeight = r.GetInteger(); return;
      case 290: s.LandingEnabled = r.GetInteger() != 0; return;
      case 42: s.LandingGap = r.GetFloat(); return;
      case 291: s.DoglegEnabled = r.GetInteger() != 0; return;
      case 43: s.DoglegLength = r.GetFloat(); return;
      case 3: s.Description = std::string(l.Decode(r.GetString(), store)); return;
      case 341: s.ArrowHead.Handle = r.GetHandle(); return;
      case 44: s.ArrowHeadSize = r.GetFloat(); return;
      case 300: s.DefaultText = std::string(l.Decode(r.GetString(), store)); return;
      case 342: s.TextStyle.Handle = r.GetHandle(); return;
      case 174: s.TextLeftAttachment = r.GetInteger(); return;
      case 178: s.TextRightAttachment = r.GetInteger(); return;
      case 175: s.TextAngleType = r.GetInteger(); return;
      case 176: s.TextAlignment = r.GetInteger(); return;
      case 93: s.TextColor = r.GetInteger(); return;
      case 45: s.TextHeight = r.GetFloat(); return;
      case 292: s.TextFrame = r.GetInteger() != 0; return;
      case 297: s.AlwaysAlignTextLeft = r.GetInteger() != 0; return;
      case 46: s.AlignSpace = r.GetFloat(); return;
      case 343: s.BlockContent.Handle = r.GetHandle(); return;
      case 94: s.BlockColor = r.GetInteger(); return;
      // The three scale factors have codes without the usual step of 10 (47, 49, 140), which is
      // why SetCoordinate is not used for them.
      case 47: s.BlockScale.X = r.GetFloat(); return;
      case 49: s.BlockScale.Y = r.GetFloat(); return;
      case 140: s.BlockScale.Z = r.GetFloat(); return;
      case 293: s.BlockScaleEnabled = r.GetInteger() != 0; return;
      case 141: s.BlockRotation = r.GetFloat(); return;
      case 294: s.BlockRotationEnabled = r.GetInteger() != 0; return;
      case 177: s.BlockConnection = r.GetInteger(); return;
      case 142: s.Scale = r.GetFloat(); return;
      case 295: s.PropertyChanged = r.GetInteger() != 0; return;
      case 296: s.Annotative = r.GetInteger() != 0; return;
      case 143: s.BreakGapSize = r.GetFloat(); return;
      case 271: s.TextAttachmentDirection = r.GetInteger(); return;
      case 272: s.BottomAttachment = r.GetInteger(); return;
      case 273: s.TopAttachment = r.GetInteger(); return;
      case 298: s.TextExtended = r.GetInteger() != 0; return;
      // Unlike the level methods of the multileader, this hands unlisted codes to the base class.
      default: TdxfObject::TakeCode(l);
    }
  }
};

}  // namespace

std::unique_ptr<TdxfObject> MakeMultiLeaderReader() { return std::make_unique<TdxfMultiLeader>(); }
// The table of object readers stores the address of this function for MLEADERSTYLE, so its
// signature has to match that table's function pointer.
std::unique_ptr<TdxfObject> MakeMLeaderStyleReader() { return std::make_unique<TdxfMLeaderStyle>(); }

}  // namespace kestrane

// Texts, attributes, block references, multiline texts, dimension overrides and arrow blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/tables/arrow_blocks.h"
#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/entities/dimension_entity.h"
#include "model/entities/dimension_properties.h"
#include "model/core/group.h"
#include "model/core/extended_data.h"
#include "model/entities/insert_entities.h"
#include "model/entities/mtext_entities.h"
#include "model/tables/table_records.h"
#include "model/entities/text_entities.h"

namespace kestrane {
namespace {

// Each row gives raw text and a code page to SetText and compares the stored text. A code page
// that has the character yields its bytes, one that lacks it yields a \U+XXXX escape, and a
// sequence that is no known code, such as "%%x" or a trailing "%%", stays as written. Upper and
// lower case letters work alike.
TEST(AnnotationText, SpecialCodesBecomeTheCodePagesCharactersOrEscapes) {
  struct Case {
    const char* in;
    int codePage;
    const char* want;
  };
  // In "%%%dd" the first percent sign stays, the next two with the first d become the degree sign,
  // and the last d is plain text. Some expected literals are split in two because a hex escape
  // takes in every hex digit that follows: joined, "\xB0" "d" would be read as one escape.
  const Case cases[] = {
      {"45%%D", 1252, "45\xB0"},
      {"%%p0.1", 1251, "\xB1" "0.1"},
      {"%%c20", 1252, "\\U+2205" "20"},
      {"30%%d", 932, "30\x81\x8B"},          // Shift-JIS has the degree sign as two bytes
      {"30%%d %%P", 874, "30\\U+00B0 \\U+00B1"},  // Thai lacks both
      {"100%%", 1252, "100%%"},
      {"%%%dd", 1252, "%\xB0" "d"},
      {"%%x", 1252, "%%x"},
  };
  for (const Case& c : cases) {
    TsgDXFText t;
    t.SetText(c.in, c.codePage);
    EXPECT_EQ(t.Text(), c.want) << c.in << " in " << c.codePage;
  }
}

// SetText without a code page argument takes it from the linked converter. Code page 874 lacks the
// degree sign, so getting the escape and not the byte 0xB0 shows that the header's value was used.
TEST(AnnotationText, TextOfADatabaseUsesItsCodePage) {
  TsgDXFConverter conv;
  conv.HeadVarStruct.CodePage = 874;
  TsgDXFText t;
  t.SetConverter(&conv);
  t.SetText("%%d");
  EXPECT_EQ(t.Text(), "\\U+00B0");
}

TEST(AnnotationText, ObliqueAngleIsNormalised) {
  // The results fit a reduction modulo 180, with a right angle then replaced by 0: 200 gives 20,
  // -30 gives 150, and 270 first becomes 90 and so ends at 0. An oblique angle of 90 would lay the
  // letters flat on the baseline.
  const std::pair<double, double> cases[] = {{270, 0}, {200, 20}, {-30, 150}, {90, 0}, {15, 15}};
  for (auto [in, want] : cases) {
    TsgDXFText t;
    t.SetObliqueAngle(in);
    EXPECT_DOUBLE_EQ(t.ObliqueAngle(), want) << in;
  }
}

TEST(AnnotationText, SecondPointAndCompletion) {
  TsgDXFConverter conv;
  TsgDXFText t;
  EXPECT_TRUE(t.HasSecondPoint());  // (0, 0, 0) is a point
  t.Point1 = cnstFPointUnset;
  EXPECT_FALSE(t.HasSecondPoint());
  // Only X is unset here; that alone makes the whole point count as missing, although Y and Z hold
  // values.
  t.Point1 = {cnstFPointUnset.X, 5, 0};
  EXPECT_FALSE(t.HasSecondPoint());

  // No such style exists in the converter, so completion falls back to STANDARD and renames the
  // reference to match. It also supplies a line type, which was not given here.
  t.SetStyleName("MISSING");
  TsgDXFConverter::Complete(t, conv);
  ASSERT_NE(t.Style(), nullptr);
  EXPECT_EQ(t.StyleName(), "STANDARD");
  EXPECT_NE(t.LineType(), nullptr);

  // A style named before its table existed is found once it does.
  TsgDXFStyle* romans = conv.ObtainTextStyle("ROMANS");
  TsgDXFText later;
  // No converter is linked yet, so the text can do no more than keep the name. ResolveLinks turns
  // it into the pointer, and the lower case spelling has to match the record ROMANS.
  later.SetStyleName("romans");
  later.ResolveLinks(conv);
  EXPECT_EQ(later.Style(), romans);
}

// The width is estimated as one text height per character: 3 characters of height 2 make 6 units,
// so X runs from 10 to 16 and Y from 20 to 22. TopLeft holds the smaller coordinates and
// BottomRight the larger ones, also in Y.
TEST(AnnotationText, BoxFollowsHeightLengthAndRotation) {
  TsgDXFText t;
  t.Point = {10, 20, 0};
  t.Height = 2;
  t.SetText("abc", 1252);
  TFRect box;
  t.GetBox(box);
  EXPECT_DOUBLE_EQ(box.TopLeft.X, 10);
  EXPECT_DOUBLE_EQ(box.BottomRight.X, 16);
  EXPECT_DOUBLE_EQ(box.BottomRight.Y, 22);
  // A quarter turn about Point swaps the extents: X now runs from 10 - 2 = 8 to 10 and Y from 20
  // to 20 + 6 = 26. The tolerance covers rounding in the sine and cosine.
  t.Rotation = 90;
  t.GetBox(box);
  EXPECT_NEAR(box.TopLeft.X, 8, 1e-9);
  EXPECT_NEAR(box.BottomRight.Y, 26, 1e-9);
}

// A definition displays its tag, an attribute displays its value. SetTag therefore changes Text()
// on the first and must leave it alone on the second, where SetValue is the call that changes it.
TEST(AnnotationAttributes, TagAndValueRules) {
  TsgDXFAttdef def;
  def.SetTag("ANGLE%%d");
  EXPECT_EQ(def.Text(), "ANGLE\xB0");
  EXPECT_EQ(def.Tag(), "ANGLE\xB0");
  def.SetValue("%%d");
  EXPECT_EQ(def.Value(), "%%d");  // a default value is kept as given

  TsgDXFAttrib att;
  att.SetText("keep", 1252);
  att.SetTag("TAG");
  EXPECT_EQ(att.Text(), "keep");
  // Here the value is the displayed text, so the code is converted, unlike the default value of a
  // definition above.
  att.SetValue("90%%d");
  EXPECT_EQ(att.Value(), "90\xB0");
  EXPECT_EQ(att.Text(), att.Value());
  EXPECT_EQ(att.GetName(), "TAG");
}

TEST(AnnotationInsert, AcceptsOnlyAttributesAndTurnsThem) {
  TsgDXFInsert ins;
  ins.Point = {10, 0, 0};
  // A negative result means that the entity was refused. The attribute accepted below returns 0.
  EXPECT_LT(ins.AddEntity(std::make_unique<TsgDXFText>()), 0);
  auto att = std::make_unique<TsgDXFAttrib>();
  att->Point = {12, 0, 0};
  att->Point1 = cnstFPointUnset;
  // Ownership moves into the insert on the next line, so a plain pointer is kept for watching the
  // attribute.
  TsgDXFAttrib* a = att.get();
  ASSERT_EQ(ins.AddEntity(std::move(att)), 0);

  // Turning the insert carries its attributes along. This one sits 2 units to the right of the
  // insertion point (10, 0), so a quarter turn about that point takes it to (10, 2), and its own
  // rotation becomes 90.
  ins.SetAngle(90);
  EXPECT_DOUBLE_EQ(a->Rotation, 90);
  EXPECT_NEAR(a->Point.X, 10, 1e-9);
  EXPECT_NEAR(a->Point.Y, 2, 1e-9);
  EXPECT_TRUE(IsUnset(a->Point1));  // an unset second point is not turned

  // Whole turns are removed and the sign is kept, so -370 gives -10 and not 350. The last row
  // leaves the angle at 0, which the checks after the loop rely on.
  const std::pair<double, double> angles[] = {{370, 10}, {-370, -10}, {720, 0}};
  for (auto [in, want] : angles) {
    ins.SetAngle(in);
    EXPECT_DOUBLE_EQ(ins.Angle(), want) << in;
  }
  // Removing whole turns from 3e9 would leave 120, so reading 0 shows that the value was dropped
  // and the earlier angle kept.
  ins.SetAngle(3e9);  // out of range: ignored
  EXPECT_DOUBLE_EQ(ins.Angle(), 0);
  ins.SetAngle(std::nan(""));
  EXPECT_DOUBLE_EQ(ins.Angle(), 0);

  // A zero vector has no direction, so the default extrusion takes its place.
  ins.SetExtrusion({0, 0, 0});
  EXPECT_EQ(ins.GetExtrusion(), cnstExtrusion);
}

TEST(AnnotationInsert, BlockLinkListsAndForgetsFreedBlocks) {
  TsgDXFConverter conv;
  auto block = std::make_unique<TsgDXFBlock>();
  block->SetName("B");
  TsgDXFBlock* b = block.get();
  conv.Sections(msBlocks)->AddEntity(std::move(block));

  TsgDXFInsert ins;
  ins.SetBlock(&b->BlockRecord());  // a record stands for its block
  EXPECT_EQ(ins.Block(), b);
  ASSERT_EQ(b->Inserts().size(), 1u);
  // The insert is already listed through the record, and setting the same block again must not
  // list it a second time.
  ins.SetBlock(b);
  EXPECT_EQ(b->Inserts().size(), 1u);
  {
    // This insert lives only to the end of the inner scope. Its destruction has to take it off the
    // block's list, which falls from 2 back to 1; a leftover entry would point at a dead object.
    TsgDXFInsert other;
    other.SetBlock(b);
    EXPECT_EQ(b->Inserts().size(), 2u);
  }
  EXPECT_EQ(b->Inserts().size(), 1u);

  // Freed from BLOCKS: the insert drops its reference.
  std::unique_ptr<TsgDXFEntity> taken =
      conv.Sections(msBlocks)->DeleteEntity(conv.Sections(msBlocks)->IndexOfEntity(b));
  // DeleteEntity hands ownership back, so the block is still alive after leaving BLOCKS and is
  // destroyed here. The insert must then read null and not keep a dangling pointer.
  taken.reset();
  EXPECT_EQ(ins.Block(), nullptr);
}

TEST(AnnotationInsert, NamedBlockResolvesAndCompletesOnLoad) {
  TsgDXFConverter conv;
  TsgDXFInsert ins;
  // Neither a converter nor the block exists yet, so the insert holds just the name until
  // completion can look it up.
  ins.SetBlockName("LATER");
  EXPECT_EQ(ins.BlockName(), "LATER");
  auto block = std::make_unique<TsgDXFBlock>();
  block->SetName("LATER");
  // The variable holds a text, not a line. Its point (1, 1) is the lower left corner of the
  // block's content, from which the box below is worked out.
  auto line = std::make_unique<TsgDXFText>();
  line->Point = {1, 1, 0};
  block->AddEntity(std::move(line));
  TsgDXFBlock* b = block.get();
  conv.Sections(msBlocks)->AddEntity(std::move(block));

  ins.Point = {100, 0, 0};
  ins.PScale = {2, 2, 1};
  // Completion finds the block by its name, seals it, and puts the insert on layer 0 because no
  // layer was given.
  TsgDXFConverter::Complete(ins, conv);
  EXPECT_EQ(ins.Block(), b);
  EXPECT_TRUE(b->Sealed());
  ASSERT_NE(ins.Layer(), nullptr);
  EXPECT_EQ(ins.Layer()->GetName(), "0");
  TFRect box;
  ins.GetBox(box);
  // The content's left edge at 1 is scaled by 2 and moved by the insertion point: 100 + 2 * 1 =
  // 102.
  EXPECT_DOUBLE_EQ(box.TopLeft.X, 102);
}

TEST(AnnotationInsert, SelfReferenceDoesNotRecurseForever) {
  TsgDXFConverter conv;
  auto block = std::make_unique<TsgDXFBlock>();
  block->SetName("LOOP");
  TsgDXFBlock* b = block.get();
  conv.Sections(msBlocks)->AddEntity(std::move(block));
  auto inner = std::make_unique<TsgDXFInsert>();
  // The inner insert is placed in the very block it refers to, so following references from the
  // outer insert leads back to LOOP again and again.
  inner->SetBlock(b);
  b->AddEntity(std::move(inner));
  TsgDXFInsert outer;
  outer.SetBlock(b);
  TFRect box;
  outer.GetBox(box);
  // The block contains nothing but the reference to itself. Once the recursion is cut there is
  // nothing left to measure, and the box stays empty.
  EXPECT_TRUE(box.IsEmpty());
  TsgDXFConverter::Complete(outer, conv);
  // Completion has to end as well, and it must record at least one warning about what it met.
  EXPECT_FALSE(conv.Warnings.empty());
}

TEST(AnnotationInsert, ArrayCountsIgnoreOutOfRangeValues) {
  TsgCADMInsert m;
  // The array form reports the same kind as a single insert, so code that tests for ekInsert meets
  // both types.
  EXPECT_EQ(m.EntityKind(), ekInsert);
  m.SetColumnCount(3);
  // Zero columns are refused and the earlier 3 stays. 70000 does not fit 16 bits (at most 65535),
  // so the row count keeps its default of 1.
  m.SetColumnCount(0);
  m.SetRowCount(70000);
  EXPECT_EQ(m.ColumnCount(), 3);
  EXPECT_EQ(m.RowCount(), 1);
}

TEST(AnnotationMText, TextValueIsKeptAndLaidOut) {
  TsgDXFConverter conv;
  TsgDXFMText m;
  // The braces limit the \f font change to the first line, \P starts a new paragraph, \~ is a
  // non-breaking space and \S1^2; is a stacked fraction. Layout resolves them into the two plain
  // pieces checked below, with the fraction written as 1/2.
  m.TextValue = "{\\fArial|b1;%%d one}\\Ptwo\\~x\\S1^2;";
  m.Height = 1;
  m.Attachment = 7;  // bottom left: the last line sits on the point
  TsgDXFConverter::Complete(m, conv);
  EXPECT_EQ(m.TextValue, "{\\fArial|b1;%%d one}\\Ptwo\\~x\\S1^2;");
  EXPECT_EQ(m.StyleName(), "STANDARD");
  ASSERT_EQ(m.TextBlock().Count(), 2);
  EXPECT_EQ(static_cast<TsgDXFText*>(m.TextBlock().Items(0))->Text(), "\xB0 one");
  EXPECT_EQ(static_cast<TsgDXFText*>(m.TextBlock().Items(1))->Text(), "two x1/2");
  EXPECT_EQ(conv.FindBlock(""), nullptr);  // the private block is not in BLOCKS
  TFRect box;
  m.GetBox(box);
  // TopLeft.Y is the smaller Y, here the bottom of the last line, which has to meet the insertion
  // point at 0.
  EXPECT_NEAR(box.TopLeft.Y, 0, 1e-9);
  // Completion again does not pile pieces up.
  TsgDXFConverter::Complete(m, conv);
  EXPECT_EQ(m.TextBlock().Count(), 2);

  // Direction and angle both describe the turn of the text. The direction (0, 1, 0) reads as 90
  // degrees, and setting an angle clears the direction so that the two cannot contradict each
  // other.
  m.SetDirection({0, 1, 0});
  EXPECT_DOUBLE_EQ(m.TextAngle(), 90);
  m.SetAngle(30);
  EXPECT_TRUE(IsUnset(m.Direction()));
  EXPECT_DOUBLE_EQ(m.TextAngle(), 30);

  m.TextValue.clear();
  // TextValue is a plain field, so a change to it does not reach the pieces until Layout runs
  // again. With no text left the box must be empty and not keep the old extent.
  m.Layout();
  m.GetBox(box);
  EXPECT_TRUE(box.IsEmpty());
}

// Each laid-out line takes the inline colour in effect at its paragraph's first
// character; a brace group ends its colour. "^J" and "^I" are the caret forms
// of a line feed and a tab.
TEST(AnnotationMText, LinesTakeTheInlineColourOfTheirParagraph) {
  TsgDXFConverter conv;
  TsgDXFMText m;
  // "red" has colour 1, and the closing brace brings "plain" back to the entity's 7. The 3 is set
  // outside any group and so outlasts its paragraph. "green blue" is one piece and takes 3 from
  // its first character, ignoring the 5 that comes later. 999 is no valid index, so "bad" keeps
  // the 3.
  m.TextValue = "{\\C1;red}^Jplain\\P\\C3;green^I{\\C5;blue}\\P\\C999;bad";
  m.Height = 1;
  m.SetColorCAD(ColorFromIndex(7));
  TsgDXFConverter::Complete(m, conv);
  const std::pair<const char*, int> want[] = {{"red", 1}, {"plain", 7}, {"green blue", 3}, {"bad", 3}};
  // Groups nested past what is kept still end their colours in order.
  const std::string deep = std::string(70, '{') + "\\C1;" + std::string(70, '}') + "x";
  // The colour is set inside 70 open groups, all of which close before the x. It must have no
  // inline colour; if the deepest groups were not matched with their closing braces, the 1 would
  // leak out.
  EXPECT_EQ(MTextParagraphs(deep).front().ColorIndex, std::nullopt);

  // The TEXT pieces that stand for it in files without MTEXT.
  ASSERT_TRUE(m.BuildChildGroup(conv));
  ASSERT_EQ(m.ChildGroup()->Count(), 4);
  for (int i = 0; i < 4; ++i) {
    const auto& piece = *static_cast<TsgDXFText*>(m.ChildGroup()->Items(i));
    EXPECT_EQ(piece.Text(), want[i].first);
    EXPECT_EQ(piece.GetColorCAD(), ColorFromIndex(want[i].second)) << want[i].first;
  }
}

// Lines wrap by an average character width of the font kind; centred and
// right-aligned lines hang on an alignment point on the attachment line.
TEST(AnnotationMText, WrapFollowsTheFontKindAndAlignedLinesHangOnTheirPoint) {
  TsgDXFConverter conv;
  TsgDXFStyle* line = conv.ObtainTextStyle("LINEFONT");
  line->PrimaryFont = "txt";
  TsgDXFStyle* trueType = conv.ObtainTextStyle("TRUETYPE");
  // The upper case extension must still mark the font as TrueType; the name "txt" above has none
  // and counts as a line font.
  trueType->PrimaryFont = "arial.TTF";
  struct Case {
    TsgDXFStyle* style;
    const char* text;
    int lines;
  };
  // "abcd efgh": 9 characters, 9 units with a line font, about 6 with TrueType.
  const Case cases[] = {{line, "abcd efgh", 2},
                        {trueType, "abcd efgh", 1},
                        {line, "{\\fArial|b0;abcd efgh}", 1},
                        {line, "\\U+4E2D\\U+6587 ab", 1}};  // an escape is one character
  for (const Case& c : cases) {
    TsgDXFMText m;
    m.TextValue = c.text;
    m.Height = 1;
    // Against a width of 8, nine line font characters need 9 units and break at the space. The
    // inline switch to Arial makes the same text fit although the style is a line font. The
    // escaped row counts 2 + 1 + 2 = 5 characters, not the 17 that are typed.
    m.RectWidth = 8;
    m.SetStyle(c.style);
    TsgDXFConverter::Complete(m, conv);
    EXPECT_EQ(m.TextBlock().Count(), c.lines) << c.text;
  }

  // Attachments number a grid of three columns row by row from the top left, so (attachment - 1) %
  // 3 is the column: 1, 5 and 9 give 0, 1 and 2, for left, centre and right.
  const std::pair<int, std::uint8_t> attachments[] = {{1, 0}, {5, 1}, {9, 2}};
  for (const auto& [attachment, align] : attachments) {
    TsgDXFMText m;
    m.TextValue = "one\\Ptwo";
    m.Height = 2;
    m.Attachment = static_cast<std::uint8_t>(attachment);
    m.Point = {10, 20, 0};
    TsgDXFConverter::Complete(m, conv);
    ASSERT_TRUE(m.BuildChildGroup(conv));
    ASSERT_EQ(m.ChildGroup()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
      const auto& piece = static_cast<const TsgDXFText&>(*m.ChildGroup()->Items(i));
      EXPECT_EQ(piece.HAlign, align) << attachment;
      EXPECT_EQ(piece.HasSecondPoint(), align != 0) << attachment;
      if (align != 0) {
        // X is that of the attachment point, shared by both lines, while Y is the line's own, so
        // the lines stay one below the other.
        EXPECT_DOUBLE_EQ(piece.Point1.X, 10) << attachment;
        EXPECT_DOUBLE_EQ(piece.Point1.Y, piece.Point.Y) << attachment;
      }
    }
  }
}

TEST(AnnotationMText, ToleranceTakesStyleHeightAndWritesDStyle) {
  TsgDXFConverter conv;
  TsgDXFTolerance t;
  t.TextValue = "{\\Fgdt;j}%%v0.1";
  TsgDXFConverter::Complete(t, conv);
  ASSERT_NE(t.DimStyle(), nullptr);
  EXPECT_EQ(t.DimStyleName(), "STANDARD");
  // No height was set on the tolerance, so completion takes the text height of its dimension
  // style.
  EXPECT_DOUBLE_EQ(t.Height, t.DimStyle()->DimProps.DimTxt);
  EXPECT_EQ(t.Point, cnstFPointZero);
  TsgCADExtendedData data;
  EXPECT_TRUE(t.WriteExtData(data));
  EXPECT_EQ(data.AsString(0), "ACAD");
  EXPECT_EQ(data.AsString(1), "DSTYLE");
  // The list opens with the application name, DSTYLE and a brace, so item 3 is the first group
  // code and item 4 its value.
  EXPECT_EQ(data.AsInt16(4), 256);
  EXPECT_EQ(data.AsString(data.Count() - 1), "}");
}

TEST(AnnotationDimProps, OverridesReadThroughTheBaseUntilWritten) {
  TsgDXFConverter conv;
  TsgDXFDimensionStyle* base = conv.ObtainDimStyle("ISO");
  base->DimProps.DimAsz = 2.5;
  TsgDXFDimensionProperties p;
  p.SetBaseStyle(base);
  EXPECT_EQ(p.Overrides(), 0u);
  base->DimProps.DimAsz = 3;
  EXPECT_DOUBLE_EQ(p.DimAsz(), 3);  // the base's current value
  // Writing a property sets its bit in the override mask, bit 0 for DimAsz and bit 26 for
  // DimScale. From then on the base's value is hidden, and the base itself must stay at 3.
  p.SetDimAsz(5);
  EXPECT_EQ(p.Overrides(), 1u);
  EXPECT_DOUBLE_EQ(p.DimAsz(), 5);
  EXPECT_DOUBLE_EQ(base->DimProps.DimAsz, 3);
  p.SetDimScale(2);
  EXPECT_EQ(p.Overrides(), 1u | (1u << 26));

  TsgCADExtendedData data;
  p.WriteOverrides(data);
  // Each override takes two items, a group code and then its value, so two overrides give 4.
  // WriteOverrides adds no name or braces of its own. The order is not that of the mask: bit 26 is
  // written before bit 0.
  ASSERT_EQ(data.Count(), 4);
  EXPECT_EQ(data.AsInt16(0), 40);  // DIMSCALE comes first
  EXPECT_DOUBLE_EQ(data.AsDouble(1), 2);
  EXPECT_EQ(data.AsInt16(2), 41);
  EXPECT_DOUBLE_EQ(data.AsDouble(3), 5);

  TsgDXFDimensionProperties copy;
  copy.AssignEntity(p);
  EXPECT_EQ(copy.BaseStyle(), base);
  EXPECT_EQ(copy.Overrides(), p.Overrides());

  p.SetBaseStyle(conv.ObtainDimStyle("STANDARD"));  // re-basing drops every override
  EXPECT_EQ(p.Overrides(), 0u);
}

TEST(AnnotationDimProps, LineWeightCodes) {
  // Millimetres become hundredths and then drop to the next lower standard weight: 0.27 gives 25,
  // and 0.04 gives 0, not the nearer 5. Anything above the largest weight gives 211, and the
  // negative codes pass unchanged.
  const std::pair<double, int> cases[] = {{0.25, 25}, {0.27, 25}, {5.0, 211}, {0, 0}, {-1, -1},
                                          {-2, -2},   {0.04, 0}};
  for (auto [mm, want] : cases) EXPECT_EQ(DimLineWeightCode(mm), want) << mm;
}

TEST(AnnotationArrows, StandardBlocksAreBuiltOnceFromTheirPieces) {
  TsgDXFConverter conv;
  TsgDXFBlock* filled = ObtainArrowBlock(conv, datClosedFilled);
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(filled->GetName(), "_CLOSEDFILLED");
  ASSERT_EQ(filled->Count(), 2);
  EXPECT_EQ(filled->Items(0)->EntityKind(), ekSolid);
  EXPECT_EQ(filled->Items(1)->EntityKind(), ekLine);
  // With the ByBlock colour an arrow takes the colour of the insert that shows it, so one shared
  // block serves dimensions of different colours.
  EXPECT_EQ(filled->Items(0)->GetColorCAD(), ColorFromIndex(clByBlock));

  TsgDXFBlock* open30 = ObtainArrowBlock(conv, datOpen30);
  ASSERT_NE(open30, nullptr);
  EXPECT_EQ(open30->Count(), 3);
  // The second request must find the block made by the first and not add another under the same
  // name.
  EXPECT_EQ(ObtainArrowBlock(conv, datOpen30), open30);
  // A user arrow has no standard shape to build, so the result is null. datNone differs: it yields
  // a real block that has no pieces.
  EXPECT_EQ(ObtainArrowBlock(conv, datUserArrow), nullptr);
  TsgDXFBlock* none = ObtainArrowBlock(conv, datNone);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Count(), 0);
  TsgDXFBlock* dot = ObtainArrowBlock(conv, datDot);
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->Items(0)->EntityKind(), ekLWPolyline);
  EXPECT_EQ(dot->Items(0)->Count(), 2);
}

TEST(AnnotationDimension, StyleOverridesAndDStyleData) {
  TsgDXFConverter conv;
  TsgDXFDimension dim;
  // The flags combine the dimension type with option bits. The type name must come from the type 1
  // alone, although kUserText is set beside it.
  dim.SetFlags(TsgDXFDimension::kUserText | 1);
  EXPECT_EQ(dim.TypeName(), "Aligned");
  TsgCADExtendedData none;
  EXPECT_FALSE(dim.WriteExtData(none));  // no overrides object: nothing
  EXPECT_EQ(none.Count(), 0);

  dim.SetDimStyle(conv.ObtainDimStyle("STANDARD"));
  TsgCADExtendedData empty;
  // Merely asking for Properties() creates the overrides object. An empty frame of 4 items is then
  // written, yet the result is still false because no override is set.
  dim.Properties();
  EXPECT_FALSE(dim.WriteExtData(empty));
  ASSERT_EQ(empty.Count(), 4);
  EXPECT_EQ(empty.AsString(2), "{");
  EXPECT_EQ(empty.AsString(3), "}");

  dim.Properties().SetDimTxt(3.5);
  TsgCADExtendedData data;
  EXPECT_TRUE(dim.WriteExtData(data));
  // The 4 frame items plus the group code and value of the text height make 6.
  EXPECT_EQ(data.Count(), 6);
  // A new style re-bases the existing properties, so the 3.5 set against the old style is dropped
  // with it.
  dim.SetDimStyle(conv.ObtainDimStyle("OTHER"));
  EXPECT_EQ(dim.Properties().Overrides(), 0u);
  EXPECT_EQ(dim.Properties().BaseStyle(), conv.ObtainDimStyle("OTHER"));
}

}  // namespace
}  // namespace kestrane

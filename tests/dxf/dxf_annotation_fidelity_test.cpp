// Annotation and basic entity values read from DXF and written again: what each
// target version holds comes back as it was read.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "dxf/read/dxf_image.h"
#include "dxf/write/cad_to_dxf.h"
#include "dxf_text_fixture.h"
#include "model/core/converter.h"
#include "model/entities/dimension_entity.h"
#include "model/entities/leader_entity.h"
#include "model/entities/point_entities.h"
#include "model/entities/spline_entities.h"
#include "model/entities/text_entities.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

// Loads entities given as DXF text, saves them in one release after another and compares the
// fields after loading each result. Sources made with this function are marked AC1032, so a value
// missing from an older target was left out by the save. First picks an entity out of model space,
// while Values and RecordValues look at the saved text itself, where the written codes and handles
// matter. Tests with several targets save one source image again and again, so a save must leave
// it unchanged.
std::string EntitiesFile(const std::string& body) { return kestrane::EntitiesFile("AC1032", body); }

std::string Save(TsgCADdxfImage& image, TsgCADFileVersion version) { return SaveAsDxf(image, version); }

// The first model-space entity of a class, or null.
template <class T>
T* First(TsgCADdxfImage& image) {
  // Entities are tried in block order, so only the first of several is reached, and a class
  // derived from T matches as well.
  TsgDXFBlock* model = image.Converter().ModelSpaceBlock();
  for (int i = 0; model && i < model->Count(); ++i)
    if (auto* e = dynamic_cast<T*>(model->Items(i))) return e;
  return nullptr;
}

// The value lines following each "code" line, in file order.
std::vector<std::string> Values(const std::string& dxf, int code) {
  std::vector<std::string> out;
  std::istringstream in(dxf);
  std::string c, v;
  // Lines are taken two at a time, a code and its value, so a value that looks like a code is not
  // mistaken for one.
  while (std::getline(in, c) && std::getline(in, v)) {
    // getline removes only the line feed, so the CR of a saved file is taken off here. The code
    // line may keep its own, because stoi stops at it.
    if (!v.empty() && v.back() == '\r') v.pop_back();
    // stoi skips the spaces that pad a code such as "  1" but throws on a line without a number,
    // so blank code lines are passed over first.
    if (c.find_first_not_of(" \r") != std::string::npos && std::stoi(c) == code) out.push_back(v);
  }
  return out;
}

// The values of `code` in the first object named `name`.
std::vector<std::string> RecordValues(const std::string& dxf, std::string_view name, int code) {
  // The CR LF after the name keeps MLINE from matching MLINESTYLE, and the 0 line before it keeps
  // out places where the name is the value of another code.
  const std::size_t at = dxf.find("  0\r\n" + std::string(name) + "\r\n");
  // An object that is not found gives an empty list, just like one without the code, so callers
  // test the list before taking its front.
  if (at == std::string::npos) return {};
  // The match needs a line break before the 0, so it finds the start of the next object and not
  // that of this one.
  const std::size_t end = dxf.find("\r\n  0\r\n", at + 1);
  // The piece starts at + 1, inside the padding of the first code, and runs to end + 2, which
  // keeps the CR LF of the last value. Without a next object it runs to the end of the text.
  return Values(dxf.substr(at + 1, end == std::string::npos ? std::string::npos : end - at + 1), code);
}

// The handles run from A1 to A6. The leader names its text by the handle A6, and that text comes
// after it in the file, so reading must not depend on the text being there already.
const std::string kAnnotations = EntitiesFile(Pairs({
    "0", "POINT", "5", "A1", "100", "AcDbEntity", "8", "0", "100", "AcDbPoint",
    "10", "1", "20", "2", "30", "0", "50", "30",
    "0", "SPLINE", "5", "A2", "100", "AcDbEntity", "8", "0", "100", "AcDbSpline",
    "70", "8", "71", "3", "72", "0", "73", "0", "74", "3", "42", "1e-9", "43", "1e-8", "44", "0.001",
    "12", "1", "22", "0", "32", "0", "13", "0", "23", "1", "33", "0",
    "11", "0", "21", "0", "31", "0", "11", "5", "21", "5", "31", "0", "11", "10", "21", "0", "31", "0",
    "0", "DIMENSION", "5", "A3", "100", "AcDbEntity", "8", "0", "100", "AcDbDimension", "280", "0",
    "10", "5", "20", "0", "30", "0", "11", "2", "21", "1", "31", "0",
    "70", "132", "71", "7", "72", "2", "41", "1.5", "42", "4.25", "73", "0", "74", "1", "75", "1",
    "1", "R<>", "53", "15", "51", "10", "3", "Standard",
    "100", "AcDbRadialDimension", "15", "1", "25", "0", "35", "0", "40", "2.5",
    "0", "DIMENSION", "5", "A4", "100", "AcDbEntity", "8", "0", "100", "AcDbDimension",
    "10", "0", "20", "5", "30", "0", "11", "5", "21", "6", "31", "0", "70", "33", "42", "10",
    "100", "AcDbAlignedDimension", "13", "0", "23", "0", "33", "0", "14", "10", "24", "0", "34", "0",
    "52", "60",
    "0", "LEADER", "5", "A5", "100", "AcDbEntity", "8", "0", "100", "AcDbLeader", "3", "Standard",
    "71", "0", "72", "1", "73", "0", "74", "0", "75", "1", "40", "0.18", "41", "3.5", "76", "3",
    "10", "0", "20", "0", "30", "0", "10", "5", "20", "5", "30", "0", "10", "7.5", "20", "5", "30", "0",
    "77", "3", "340", "A6", "211", "0", "221", "1", "231", "0", "212", "1", "222", "2", "232", "0",
    "213", "0", "223", "-0.09", "233", "0",
    "0", "MTEXT", "5", "A6", "100", "AcDbEntity", "8", "0", "100", "AcDbMText",
    "10", "8", "20", "5", "30", "0", "40", "0.18", "1", "note",
}));

// What a version holds of the values above.
struct VersionCase {
  TsgCADFileVersion version;
  bool subclassed;  // R13 and later: leaders, splines of their own
  bool from2000;    // measurement, attachment, line spacing
  bool from2007;    // dimension groups 73 to 75
};
// The releases stand on both sides of each change: R12 and R14 for the subclassed entities, R14
// and 2000 for the measurement, 2000 and 2007 for the flip groups.
constexpr VersionCase kVersions[] = {
    {acR12, false, false, false},  {acR14, true, false, false},  {acR2000, true, true, false},
    {acR2007, true, true, true},   {acR2013, true, true, true},  {acR2018, true, true, true},
};

// Results are compared with the numbers in kAnnotations and not with the loaded source, so a value
// lost in the first load fails as well.
TEST(DxfAnnotationFidelity, ValuesComeBackInEveryVersionThatHoldsThem) {
  TsgCADdxfImage source;
  source.LoadFromStream(kAnnotations);
  for (const VersionCase& c : kVersions) {
    SCOPED_TRACE(static_cast<int>(c.version));
    TsgCADdxfImage back;
    back.LoadFromStream(Save(source, c.version));

    const TsgDXFPoint* point = First<TsgDXFPoint>(back);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->Angle, 30);

    // Both dimensions are needed, so they are collected in block order here, because First would
    // stop at the radial one.
    std::vector<TsgDXFDimension*> dims;
    for (int i = 0; i < back.Converter().ModelSpaceBlock()->Count(); ++i)
      if (auto* d = dynamic_cast<TsgDXFDimension*>(back.Converter().ModelSpaceBlock()->Items(i)))
        dims.push_back(d);
    // Guards dims[0] and dims[1] below, which rely on the order of the source: radial first,
    // aligned second.
    ASSERT_EQ(dims.size(), 2u);
    const TsgDXFDimension& radial = *dims[0];
    EXPECT_EQ(radial.Flags(), 132) << "type 4 with the text placed by the user";
    // An absent optional gives -1, which is not an expected value in these checks, so it fails the
    // comparison without being dereferenced.
    EXPECT_EQ(radial.LeaderLength.value_or(-1), 2.5);
    EXPECT_EQ(radial.TextRotation, 15);
    EXPECT_EQ(radial.HorizontalDirection, 10);
    EXPECT_EQ(dims[1]->ObliqueAngle, 60);
    EXPECT_EQ(dims[1]->Flags(), 33);
    if (c.from2000) {
      EXPECT_EQ(radial.Measurement.value_or(-1), 4.25);
      EXPECT_EQ(radial.Attachment, 7);
      EXPECT_EQ(radial.LineSpacingStyle, 2);
      EXPECT_EQ(radial.LineSpacingFactor.value_or(-1), 1.5);
      EXPECT_EQ(dims[1]->Measurement.value_or(-1), 10);
    } else {
      // In the older targets the measurement has to be absent altogether, not read back as zero.
      EXPECT_FALSE(radial.Measurement.has_value());
    }
    // Checks both directions: the group must be there from 2007 on and must be missing before.
    EXPECT_EQ(radial.FlipArrow1.has_value(), c.from2007);
    if (c.from2007) {
      // Group 73 is 0 in the source, so the -1 for an absent value tells a written zero from a
      // group that was left out.
      EXPECT_EQ(radial.Group73.value_or(-1), 0);
      EXPECT_EQ(radial.FlipArrow1.value_or(-1), 1);
      EXPECT_EQ(radial.FlipArrow2.value_or(-1), 1);
    }

    const TsgDXFSpline* spline = First<TsgDXFSpline>(back);
    // The R12 case ends here, after the check that no leader is left. The spline pointer above has
    // not been used by then, so it may be null in that case.
    if (!c.subclassed) {
      EXPECT_EQ(First<TsgDXFLeader>(back), nullptr) << "drawn by its replacement group";
      continue;
    }
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->Flags(), 8);
    // Tolerances as small as 1e-9 would come back as 0 if they were written with only a few
    // decimal places.
    EXPECT_EQ(spline->KnotTolerance, 1e-9);
    EXPECT_EQ(spline->ControlTolerance, 1e-8);
    EXPECT_EQ(spline->FitTolerance, 0.001);
    // The source gives no knots and no control points, with 72 and 73 at 0, so the curve rests on
    // these three points and the two end tangents.
    EXPECT_EQ(spline->FitPoints.size(), 3u);
    EXPECT_EQ(spline->StartTangentVector, (TFPoint{1, 0, 0}));
    EXPECT_EQ(spline->EndTangentVector, (TFPoint{0, 1, 0}));

    const TsgDXFLeader* leader = First<TsgDXFLeader>(back);
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->ControlPoints.size(), 3u) << "the path as read, hook line included";
    EXPECT_EQ(leader->Arrowhead, 0);
    EXPECT_EQ(leader->LeaderPathType, 1);
    EXPECT_EQ(leader->AnnotationType, 0);
    EXPECT_EQ(leader->HookLineDirection, 0);
    EXPECT_EQ(leader->HookLine, 1);
    EXPECT_EQ(leader->TextHeight, 0.18);
    EXPECT_EQ(leader->TextWidth, 3.5);
    EXPECT_EQ(leader->BlockColor.value_or(-1), 3);
    // The link to the text holds only as long as the save keeps the handle A6 for the MTEXT.
    EXPECT_EQ(leader->AnnotationHandle, 0xA6u);
    EXPECT_EQ(leader->HorizontalDirection, (TFPoint{0, 1, 0}));
    EXPECT_EQ(leader->BlockOffset, (TFPoint{1, 2, 0}));
    EXPECT_EQ(leader->AnnotationOffset, (TFPoint{0, -0.09, 0}));
  }
}

// The attribute repeats codes on purpose: 71 and 72 are 2 and 0 in its own part but 1 and 5 in the
// embedded object. Group 280 stands twice in each entity, first 0 and then 1, and the second is
// the lock.
const std::string kAttributes = EntitiesFile(Pairs({
    "0", "ATTDEF", "5", "B1", "100", "AcDbEntity", "8", "0", "100", "AcDbText",
    "10", "0", "20", "0", "30", "0", "40", "1", "1", "default", "100", "AcDbAttributeDefinition",
    "280", "0", "3", "Part number?", "2", "PART", "70", "0", "73", "12", "74", "2", "280", "1",
    "0", "ATTRIB", "5", "B2", "100", "AcDbEntity", "8", "0", "100", "AcDbText",
    "10", "0", "20", "0", "30", "0", "40", "1.5", "1", "", "100", "AcDbAttribute",
    "280", "0", "2", "NOTE", "70", "0", "74", "3", "280", "1", "71", "2", "72", "0",
    "11", "0", "21", "1.5", "31", "0",
    "101", "Embedded Object", "10", "0", "20", "1.5", "30", "0", "40", "1.5", "41", "20", "46", "0",
    "71", "1", "72", "5", "1", "first line\\Psecond \\\\ line", "7", "Standard", "73", "1", "44", "1",
}));

// The source is checked first and the saved files after it, so a fault in reading is told apart
// from one in writing.
TEST(DxfAnnotationFidelity, AttributeValuesAndMultilineText) {
  TsgCADdxfImage source;
  source.LoadFromStream(kAttributes);
  const TsgDXFAttdef* def = First<TsgDXFAttdef>(source);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Prompt, "Part number?");
  EXPECT_EQ(def->Tag(), "PART");
  EXPECT_EQ(def->Value(), "default");
  EXPECT_EQ(def->FieldLength, 12);
  EXPECT_EQ(def->VAlign, 2);
  EXPECT_TRUE(def->LockPosition);
  const TsgDXFAttrib* attrib = First<TsgDXFAttrib>(source);
  ASSERT_NE(attrib, nullptr);
  EXPECT_EQ(attrib->GenerationFlags, 0) << "71 of the attribute part is not the text's";
  EXPECT_EQ(attrib->HAlign, 0) << "72 of the attribute part is not the text's";
  EXPECT_EQ(attrib->Height, 1.5) << "40 of the embedded text is not the attribute's";
  // Stops the test before the optional is dereferenced, here and again in the loop below.
  ASSERT_TRUE(attrib->MText.has_value());
  // Without the C++ escapes the text holds \P, a paragraph break, and \\, an escaped backslash.
  // The multiline text keeps both as they were read.
  EXPECT_EQ(attrib->MText->Text, "first line\\Psecond \\\\ line");
  EXPECT_EQ(attrib->MText->RectWidth, 20);
  // For the single line the paragraph break becomes a space and the escaped backslash a plain one.
  EXPECT_EQ(attrib->Text(), "first line second \\ line") << "shown on one line";

  struct Case {
    TsgCADFileVersion version;
    bool lock, multiline;
    const char* attribValue;  // group 1 of the attribute as written
  };
  // Of these releases 2010 is the first to keep the lock and only 2018 keeps the multiline text.
  // Where that text is left out, group 1 has to carry its single line form.
  const Case cases[] = {
      {acR12, false, false, "first line second \\ line"},
      {acR2000, false, false, "first line second \\ line"},
      {acR2010, true, false, "first line second \\ line"},
      {acR2018, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    const std::string dxf = Save(source, c.version);
    EXPECT_EQ(dxf.find("Embedded Object") != std::string::npos, c.multiline);
    const std::vector<std::string> values = Values(dxf, 1);
    // The values of group 1 are gathered from the whole file, so the expected line may stand among
    // those of other records.
    EXPECT_NE(std::find(values.begin(), values.end(), c.attribValue), values.end());
    TsgCADdxfImage back;
    back.LoadFromStream(dxf);
    const TsgDXFAttdef* d = First<TsgDXFAttdef>(back);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Prompt, "Part number?");
    EXPECT_EQ(d->FieldLength, 12);
    EXPECT_EQ(d->LockPosition, c.lock);
    const TsgDXFAttrib* a = First<TsgDXFAttrib>(back);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->MText.has_value(), c.multiline);
    if (c.multiline) {
      EXPECT_EQ(a->AttributeType, 2);
      EXPECT_EQ(a->MText->Text, attrib->MText->Text);
      EXPECT_EQ(a->MText->RectWidth, 20);
      // Of the codes in the embedded object only 7, the style name, is kept as a raw pair. It has
      // to come back once, not be added again by the save.
      ASSERT_EQ(a->MText->OtherGroups.size(), 1u);
      EXPECT_EQ(a->MText->OtherGroups[0].first, 7);
    } else {
      EXPECT_EQ(a->Text(), "first line second \\ line");
    }
  }
}

// The 600 characters are given as 250, 250 and 100, the first two in group 3 and the rest in group
// 1, and the save must divide them in the same way.
TEST(DxfAnnotationFidelity, LongMultilineAttributeTextInPieces) {
  const std::string text(600, 'x');
  TsgCADdxfImage source;
  source.LoadFromStream(EntitiesFile(Pairs({
      "0", "ATTRIB", "100", "AcDbEntity", "8", "0", "100", "AcDbText", "40", "1", "1", "",
      "100", "AcDbAttribute", "2", "T", "70", "0", "71", "2", "101", "Embedded Object",
      "40", "1", "3", text.substr(0, 250), "3", text.substr(250, 250), "1", text.substr(500)})));
  const std::string dxf = Save(source, acR2018);
  // The search is limited to the attribute, because group 3 has other uses in other records.
  const std::vector<std::string> pieces = RecordValues(dxf, "ATTRIB", 3);
  EXPECT_EQ(pieces, (std::vector<std::string>{text.substr(0, 250), text.substr(250, 250)}));
  TsgCADdxfImage back;
  back.LoadFromStream(dxf);
  const TsgDXFAttrib* a = First<TsgDXFAttrib>(back);
  // The pointer is tested before the optional behind it, so a missing attribute ends the test
  // without being dereferenced.
  ASSERT_TRUE(a && a->MText);
  EXPECT_EQ(a->MText->Text, text);
}

// A helix is a spline followed by a part of its own that uses the same codes again. Group 42, for
// example, is the knot tolerance 1e-9 in the first part and the turn height 0.25 in the second.
TEST(DxfAnnotationFidelity, HelixIsWrittenAsHelixFrom2007) {
  TsgCADdxfImage source;
  source.LoadFromStream(EntitiesFile(Pairs({
      "0", "HELIX", "5", "C1", "100", "AcDbEntity", "8", "0", "100", "AcDbSpline",
      "70", "0", "71", "3", "72", "8", "73", "4", "74", "0", "42", "1e-9", "43", "1e-10",
      "40", "0", "40", "0", "40", "0", "40", "0", "40", "1", "40", "1", "40", "1", "40", "1",
      "10", "1", "20", "0", "30", "0", "10", "1", "20", "1", "30", "0.2",
      "10", "-1", "20", "1", "30", "0.4", "10", "-1", "20", "0", "30", "0.6",
      "100", "AcDbHelix", "90", "33", "91", "29", "10", "0", "20", "0", "30", "0",
      "11", "1", "21", "0", "31", "0", "12", "0", "22", "0", "32", "1",
      "40", "1", "41", "3", "42", "0.25", "290", "0", "280", "2"})));
  struct Case {
    TsgCADFileVersion version;
    const char* name;
  };
  // Each release gets the closest entity it has: a polyline in R12, a spline in 2004 and the helix
  // itself from 2007.
  for (const Case& c : {Case{acR12, "POLYLINE"}, Case{acR2004, "SPLINE"}, Case{acR2007, "HELIX"},
                        Case{acR2018, "HELIX"}}) {
    SCOPED_TRACE(c.name);
    TsgCADdxfImage back;
    back.LoadFromStream(Save(source, c.version));
    // The source holds a single entity, so whatever was written for the helix is at index 0.
    const TsgDXFEntity* e = back.Converter().ModelSpaceBlock()->Items(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->DxfTypeName(), c.name);
    // Only a helix has the fields below. Comparing through string_view compares the characters,
    // where two plain pointers would be compared by address.
    if (std::string_view(c.name) != "HELIX") continue;
    const auto& h = static_cast<const TsgCADHelix&>(*e);
    EXPECT_EQ(h.MajorVersion, 33);
    EXPECT_EQ(h.MaintenanceVersion, 29);
    EXPECT_EQ(h.Start, (TFPoint{1, 0, 0}));
    EXPECT_EQ(h.AxisVector, (TFPoint{0, 0, 1}));
    EXPECT_EQ(h.StartTangentVector, cnstFPointZero) << "the axis is not the spline's tangent";
    EXPECT_EQ(h.Radius, 1);
    EXPECT_EQ(h.Turns, 3);
    EXPECT_EQ(h.TurnHeight, 0.25);
    EXPECT_TRUE(h.Clockwise);
    EXPECT_EQ(h.Constrain, 2);
    EXPECT_EQ(h.KnotTolerance, 1e-9);
    // Agrees with the eight knots of the source, as 4 control points plus degree 3 plus 1 make 8.
    EXPECT_EQ(h.ControlPoints.size(), 4u);
  }
}

TEST(DxfAnnotationFidelity, StyleFontFlagsItalicAndBold) {
  struct Case {
    std::uint8_t fontStyle;  // bit 0 italic, bit 1 bold
    const char* flags;       // the 1071 value written
  };
  // The two style bits move up by 24 places: 1 becomes 16777216, 2 becomes 33554432, and 3 becomes
  // their sum, 50331648.
  for (const Case& c : {Case{1, "16777216"}, Case{2, "33554432"}, Case{3, "50331648"}}) {
    TsgCADdxfImage image;
    // No entities are needed, only the text style STANDARD, which has to be in the drawing after
    // this load.
    image.LoadFromStream(EntitiesFile(""));
    auto* style = static_cast<TsgDXFStyle*>(image.Converter().Sections(msTextStyles)->FindEntityByName("STANDARD"));
    ASSERT_NE(style, nullptr);
    style->FontName = "Arial";
    style->FontStyle = c.fontStyle;
    const std::string dxf = Save(image, acR2013);
    const std::vector<std::string> flags = Values(dxf, 1071);
    // The whole file is searched, so exactly one style may write this group.
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0], c.flags);
    TsgCADdxfImage back;
    back.LoadFromStream(dxf);
    auto* read = static_cast<TsgDXFStyle*>(back.Converter().Sections(msTextStyles)->FindEntityByName("STANDARD"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->FontStyle, c.fontStyle);
  }
}


// Builds its own file, since it needs an OBJECTS section in which the style has the handle 18. The
// handle seed of 100 lies above all handles given here, so new ones do not collide with them.
TEST(DxfAnnotationFidelity, MultilineKeepsTheHandleOfItsStyle) {
  TsgCADdxfImage source;
  source.LoadFromStream(
      Pairs({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "9", "$HANDSEED", "5", "100",
             "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
             "0", "MLINE", "5", "30", "100", "AcDbEntity", "8", "0", "100", "AcDbMline", "2", "Standard",
             "340", "18", "40", "1", "70", "0", "71", "1", "72", "2", "73", "2", "10", "0", "20", "0", "30", "0",
             "11", "0", "21", "0", "31", "0", "12", "1", "22", "0", "32", "0", "13", "0", "23", "1", "33", "0",
             "74", "2", "41", "0", "41", "0", "75", "0", "74", "2", "41", "-1", "41", "0", "75", "0",
             "11", "5", "21", "0", "31", "0", "12", "1", "22", "0", "32", "0", "13", "0", "23", "1", "33", "0",
             "74", "2", "41", "0", "41", "0", "75", "0", "74", "2", "41", "-1", "41", "0", "75", "0",
             "0", "ENDSEC", "0", "SECTION", "2", "OBJECTS",
             "0", "DICTIONARY", "5", "C", "100", "AcDbDictionary", "3", "ACAD_MLINESTYLE", "350", "17",
             "0", "DICTIONARY", "5", "17", "330", "C", "100", "AcDbDictionary", "3", "Standard", "350", "18",
             "0", "MLINESTYLE", "5", "18", "330", "17", "100", "AcDbMlineStyle", "2", "Standard", "70", "0",
             "3", "", "62", "256", "51", "90", "52", "90", "71", "2", "49", "0.5", "62", "256", "6", "BYLAYER",
             "49", "-0.5", "62", "256", "6", "BYLAYER", "0", "ENDSEC", "0", "EOF"}));
  for (TsgCADFileVersion version : {acR2000, acR2013}) {
    const std::string dxf = Save(source, version);
    const std::vector<std::string> styles = RecordValues(dxf, "MLINE", 340);
    // Taking the front of an empty list is undefined, so the test stops here if the MLINE or its
    // style reference is missing.
    ASSERT_FALSE(styles.empty());
    // The reference and the handle of the style object must both stay 18. If only one of them were
    // renumbered, the multiline would point to nothing or to another object.
    EXPECT_EQ(styles.front(), "18");
    EXPECT_NE(dxf.find("MLINESTYLE\r\n  5\r\n18\r\n"), std::string::npos) << "the style is written under it";
  }
}

}  // namespace
}  // namespace kestrane

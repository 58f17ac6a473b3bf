// Hatch, multiline text and viewport values read from DXF and written again:
// every value a target version holds comes back as read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dxf/read/dxf_image.h"
#include "dxf/write/cad_to_dxf.h"
#include "model/entities/hatch.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/point_entities.h"
#include "model/entities/text_entities.h"
#include "model/entities/viewport.h"
#include "model/core/group.h"
#include "model/tables/block.h"
#include "dxf_text_fixture.h"

namespace kestrane {
namespace {

// The tests pass one source image here for version after version, so a save must leave the model
// as it was for the next one.
std::string Save(TsgCADdxfImage& image, TsgCADFileVersion version) { return SaveAsDxf(image, version); }

// Loads DXF text and finds entities by class. The image owns them: pointers from All and
// references from First hold only while this Drawing lives.
struct Drawing {
  TsgCADdxfImage image;
  explicit Drawing(const std::string& dxf) { image.LoadFromStream(dxf); }
  // The block pointer is not checked, so the loaded text must have given the image a model-space
  // block.
  TsgDXFBlock& Model() { return *image.Converter().ModelSpaceBlock(); }
  // The model-space entities of one class, in order.
  template <class T>
  std::vector<T*> All() {
    std::vector<T*> found;
    // The cast takes derived classes as well, so asking for TsgCADCurvePolygon also finds a
    // TsgCADHatch. A null item fails the cast and is skipped.
    for (int i = 0; i < Model().Count(); ++i)
      if (auto* e = dynamic_cast<T*>(Model().Items(i))) found.push_back(e);
    return found;
  }
  template <class T>
  T& First() {
    const std::vector<T*> all = All<T>();
    // The ASSERT macros return void and cannot be used in a function that returns a reference. The
    // exception ends the test as a failure instead, before front() is called on an empty vector.
    if (all.empty()) throw std::runtime_error("no entity of the class");
    return *all.front();
  }
};

// The group values of code `code` in the ENTITIES section of a written file,
// for entities named `type`.
std::vector<std::string> GroupValues(const std::string& dxf, const std::string& type, int code) {
  std::vector<std::string> values;
  // The newline ties the match to the start of a line, and the + 1 steps over it, so the stream
  // opens at the section's name. The section has to be in the text, as the result of find is not
  // checked.
  std::istringstream in(dxf.substr(dxf.find("\nENTITIES") + 1));
  std::string c, v, current;
  std::getline(in, c);  // the section's name
  // Once the name is taken off, the lines alternate between code and value. Reading them two at a
  // time keeps a value that looks like a number from being taken for a code.
  while (std::getline(in, c) && std::getline(in, v)) {
    // Only the value needs its carriage return removed, because it is compared as text. std::stoi
    // stops at the one after a code and skips the spaces before it.
    if (!v.empty() && v.back() == '\r') v.pop_back();
    const int n = std::stoi(c);
    // Code 0 starts the next entity or ends the section, and is handled before the comparison with
    // the code asked for. Asking for code 0 therefore gives an empty result.
    if (n == 0) {
      if (v == "ENDSEC") break;
      current = v;
    } else if (n == code && current == type) {
      values.push_back(v);
    }
  }
  return values;
}

// Oldest first, beginning with the first version that has HATCH. The tests compare these values
// with < and >=, so the enumerators must rise with the version.
const TsgCADFileVersion kVersions[] = {acR14, acR2000, acR2004, acR2007, acR2010, acR2013, acR2018};

// ---- HATCH

// A patterned, associative hatch with the last path's source handles, a seed
// point and a gradient it keeps without showing (450 0).
const std::string kHatch = Pairs({
    "0", "HATCH", "5", "A0", "10", "0", "20", "0", "30", "2.5", "2", "ANSI31", "70", "0", "71", "1",
    "91", "1", "92", "7", "72", "0", "73", "1", "93", "3", "10", "0", "20", "0", "10", "4", "20", "0",
    "10", "4", "20", "3", "97", "2", "330", "B1", "330", "B2",
    "75", "1", "76", "2", "52", "30", "41", "2.5", "77", "1", "78", "1",
    "53", "45", "43", "0", "44", "0", "45", "-0.1", "46", "0.1", "79", "2", "49", "0.5", "49", "-0.25",
    "47", "0.0123", "98", "1", "10", "1", "20", "1",
    "450", "0", "451", "0", "460", "0.5", "461", "0.25", "452", "0", "462", "0.75", "453", "2",
    "463", "0", "63", "5", "421", "255", "463", "1", "63", "2", "421", "16776960", "470", "CYLINDER"});

// Reads the hatch once, then saves and reads it again for each version. The second reading is
// compared with the literal values of kHatch, not with the first reading, so a value lost on the
// way in fails as well.
TEST(DxfAreaFidelity, HatchValuesComeBackInEveryVersion) {
  Drawing source(EntitiesFile("AC1027", kHatch));
  for (TsgCADFileVersion v : kVersions) {
    Drawing back(Save(source.image, v));
    auto& h = back.First<TsgCADHatch>();
    EXPECT_TRUE(h.Associative) << v;
    EXPECT_EQ(h.HatchStyle, 1) << v;
    EXPECT_EQ(h.PatternType, 2) << v;
    EXPECT_TRUE(h.PatternDouble) << v;
    // An ASSERT, because the next line dereferences the optional value.
    ASSERT_TRUE(h.PixelSize) << v;
    EXPECT_DOUBLE_EQ(*h.PixelSize, 0.0123) << v;
    EXPECT_EQ(h.PatternData().PatternAngle, 30) << v;
    EXPECT_EQ(h.PatternData().PatternScale, 2.5) << v;
    ASSERT_EQ(h.SeedPoints.size(), 1u) << v;
    EXPECT_EQ(h.SeedPoints[0].Y, 1) << v;
    ASSERT_EQ(h.BoundaryData().Count(), 1) << v;
    // Handles are hexadecimal text in the file: "B1" is 0xB1, or 177. No entity in kHatch has
    // these handles, so they must pass through as plain values without being looked up or
    // renumbered.
    EXPECT_EQ(h.BoundaryData().Items(0).SourceHandles, (std::vector<THandle>{0xB1, 0xB2})) << v;
    // The gradient groups came with 2004.
    EXPECT_EQ(h.GradientGiven, v >= acR2004) << v;
    if (v < acR2004) continue;
    // The flag is 0 while GradientGiven is true: the gradient is present in the file but not
    // shown, and the two must stay apart for it to be written again.
    EXPECT_EQ(h.GradientFlag, 0) << v;
    EXPECT_DOUBLE_EQ(h.GradientShift, 0.25) << v;
    EXPECT_DOUBLE_EQ(h.GradientTint, 0.75) << v;
    EXPECT_EQ(h.GradientName, "CYLINDER") << v;
    EXPECT_EQ(h.GradientColorCount(), 2) << v;
  }
}

// A solid fill keeps the HATCH values too, and a gradient its name as read.
TEST(DxfAreaFidelity, SolidHatchKeepsItsValuesAndName) {
  // The boundary is a single edge, a full circle of radius 1 from 0 to 360 degrees, with one
  // source handle.
  Drawing source(EntitiesFile("AC1027", Pairs({
      "0", "HATCH", "10", "0", "20", "0", "30", "0", "2", "SOLID", "70", "1", "71", "1",
      "91", "1", "92", "1", "93", "1", "72", "2", "10", "0", "20", "0", "40", "1", "50", "0", "51", "360",
      "73", "1", "97", "1", "330", "C1", "75", "2", "76", "1", "98", "0",
      "450", "1", "451", "0", "460", "0", "461", "0", "452", "0", "462", "0", "453", "2",
      "463", "0", "421", "255", "463", "1", "421", "65280", "470", "LINEAR"})));
  const std::string out = Save(source.image, acR2013);
  // Checked in the written text, since the name in group 2 must remain SOLID and not be replaced
  // by the gradient's name, LINEAR, which belongs in group 470.
  EXPECT_EQ(GroupValues(out, "HATCH", 2), (std::vector<std::string>{"SOLID"}));
  Drawing back(out);
  // Asks for the base class, so the test does not depend on which hatch class the reader makes for
  // a solid fill.
  auto& h = back.First<TsgCADCurvePolygon>();
  EXPECT_TRUE(h.Associative);
  EXPECT_EQ(h.HatchStyle, 2);
  EXPECT_EQ(h.BoundaryData().Items(0).SourceHandles, (std::vector<THandle>{0xC1}));
  EXPECT_EQ(h.GradientFlag, 1);
  EXPECT_EQ(h.GradientName, "LINEAR");
}

// ---- MTEXT

const std::string kMText = Pairs({
    "0", "MTEXT", "5", "D0", "10", "1", "20", "2", "30", "0", "40", "2.5", "41", "40", "46", "12",
    "71", "5", "72", "3", "1", "text", "73", "1", "44", "1", "90", "1", "63", "97", "421", "3568962",
    "45", "1.25", "441", "0"});

TEST(DxfAreaFidelity, MTextFlowHeightAndBackground) {
  Drawing source(EntitiesFile("AC1027", kMText));
  for (TsgCADFileVersion v : kVersions) {
    Drawing back(Save(source.image, v));
    auto& m = back.First<TsgDXFMText>();
    EXPECT_EQ(m.TextValue, "text") << v;
    ASSERT_TRUE(m.FlowDirection) << v;
    EXPECT_EQ(*m.FlowDirection, 3) << v;
    // The background came with 2004; the defined height (46) with 2007, and
    // 2000 and 2004 hold it in the ACAD extended data.
    const bool newer = v >= acR2004;
    // value_or turns a missing height into 0, so one line covers R14, where the height is lost,
    // and the later versions, where 12 comes back.
    EXPECT_EQ(m.DefinedHeight.value_or(0), v >= acR2000 ? 12 : 0) << v;
    EXPECT_EQ(m.Background.Given, newer) << v;
    if (!newer) continue;
    EXPECT_EQ(m.Background.Flags, 1) << v;
    EXPECT_EQ(m.Background.Color.Kind, TsgColorCAD::ckTrue) << v;
    // The colour is given twice, as index 97 in group 63 and as a true colour in 421. The true
    // colour decides the kind, and the index must still be kept beside it.
    EXPECT_EQ(m.Background.Color.Index, 97) << v;
    EXPECT_EQ(m.Background.Scale, 1.25) << v;
  }
}

// Columns of the 2007 to 2013 form: the first MTEXT names the others in its
// ACAD extended data; the third column comes after another entity.
const std::string kColumns2007 = Pairs({
    "0", "MTEXT", "5", "1D0", "10", "0", "20", "0", "30", "0", "40", "1", "41", "20", "46", "100",
    "71", "1", "1", "one\\N", "1001", "ACAD",
    "1000", "ACAD_MTEXT_COLUMN_INFO_BEGIN", "1070", "75", "1070", "1", "1070", "79", "1070", "0",
    "1070", "76", "1070", "3", "1070", "78", "1070", "0", "1070", "48", "1040", "20",
    "1070", "49", "1040", "1", "1000", "ACAD_MTEXT_COLUMN_INFO_END",
    "1000", "ACAD_MTEXT_COLUMNS_BEGIN", "1070", "47", "1070", "3", "1005", "1D1", "1005", "1D2",
    "1000", "ACAD_MTEXT_COLUMNS_END",
    "1000", "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN", "1070", "46", "1040", "100",
    "1000", "ACAD_MTEXT_DEFINED_HEIGHT_END",
    "0", "MTEXT", "5", "1D1", "10", "21", "20", "0", "30", "0", "40", "1", "41", "20", "71", "1",
    "1", "two\\N",
    "0", "LINE", "5", "1E0", "10", "0", "20", "0", "11", "1", "21", "1",
    "0", "MTEXT", "5", "1D2", "10", "42", "20", "0", "30", "0", "40", "1", "41", "20", "71", "1",
    "1", "three"});

// The same text as 2018 holds it: one MTEXT with an embedded object.
const std::string kColumns2018 = Pairs({
    "0", "MTEXT", "5", "1D0", "10", "0", "20", "0", "30", "0", "40", "1", "41", "20", "46", "100",
    "71", "1", "1", "one\\Ntwo\\Nthree", "101", "Embedded Object", "70", "1", "10", "1", "20", "0",
    "30", "0", "11", "0", "21", "0", "31", "0", "40", "20", "41", "100", "42", "62", "43", "100",
    "71", "1", "72", "3", "44", "20", "45", "1", "73", "0", "74", "0",
    "0", "LINE", "5", "1E0", "10", "0", "20", "0", "11", "1", "21", "1"});

// Both forms must load as the same single text. A failed ASSERT here leaves only this function, so
// the caller goes on to its other versions.
void ExpectThreeStaticColumns(Drawing& d, const std::string& what) {
  const std::vector<TsgDXFMText*> texts = d.All<TsgDXFMText>();
  ASSERT_EQ(texts.size(), 1u) << what;
  const TsgDXFMText& m = *texts[0];
  EXPECT_EQ(m.TextValue, "one\\Ntwo\\Nthree") << what;
  EXPECT_TRUE(m.Columns.Given) << what;
  EXPECT_EQ(m.Columns.Type, TsgMTextColumns::kStatic) << what;
  EXPECT_EQ(m.Columns.Count, 3) << what;
  EXPECT_EQ(m.Columns.Width, 20) << what;
  EXPECT_EQ(m.Columns.Gutter, 1) << what;
  EXPECT_EQ(m.DefinedHeight.value_or(0), 100) << what;
  // In the 2007 form the LINE stands between the second and third columns. Joining the columns
  // must neither drop it nor stop at it.
  EXPECT_EQ(d.All<TsgDXFLine>().size(), 1u) << what;
}

TEST(DxfAreaFidelity, MTextColumnsAreOneTextInBothForms) {
  struct Case { const char* what; const std::string* file; const char* version; };
  for (const Case& c : {Case{"2007 form", &kColumns2007, "AC1021"}, Case{"2018 form", &kColumns2018, "AC1032"}}) {
    Drawing source(EntitiesFile(c.version, *c.file));
    // Checking the source before any save tells a fault in reading from one in writing.
    ExpectThreeStaticColumns(source, c.what);
    // Each form is written to versions on both sides of 2018, so columns are split and joined in
    // both directions, not just copied in the form they came in.
    for (TsgCADFileVersion v : {acR2000, acR2007, acR2013, acR2018}) {
      const std::string out = Save(source.image, v);
      // Before 2018 each column is an MTEXT of its own, named by the first.
      const std::vector<std::string> texts = GroupValues(out, "MTEXT", 1);
      if (v < acR2018) {
        // The pieces are cut after each \N, which stays at the end of its column. Joining them
        // again gives the full text with nothing added.
        EXPECT_EQ(texts, (std::vector<std::string>{"one\\N", "two\\N", "three"})) << c.what << " " << v;
        // Two handles for three columns: the first MTEXT names the second and the third, but not
        // itself.
        EXPECT_EQ(GroupValues(out, "MTEXT", 1005).size(), 2u) << c.what << " " << v;
      } else {
        EXPECT_EQ(texts, (std::vector<std::string>{"one\\Ntwo\\Nthree"})) << c.what;
        EXPECT_EQ(GroupValues(out, "MTEXT", 101), (std::vector<std::string>{"Embedded Object"})) << c.what;
      }
      Drawing back(out);
      ExpectThreeStaticColumns(back, std::string(c.what) + " written as " + std::to_string(v));
    }
  }
}

// The 2007 form keeps the columns' places as read; R12 has no
// multiline text, and its lines of text still hold every column.
TEST(DxfAreaFidelity, MTextColumnHandlesAndOlderTargets) {
  Drawing source(EntitiesFile("AC1021", kColumns2007));
  const std::string out = Save(source.image, acR2013);
  // The first names the others by the handles they are written with.
  std::vector<std::string> handles = GroupValues(out, "MTEXT", 5);
  ASSERT_EQ(handles.size(), 3u);
  EXPECT_EQ(handles[0], "1D0");
  handles.erase(handles.begin());
  // Only the first handle is compared with a fixed value. For the others it matters that the
  // references equal the handles actually written, in column order.
  EXPECT_EQ(GroupValues(out, "MTEXT", 1005), handles);
  // The columns start one width and one gutter apart: 20 + 1 = 21, then 42.
  EXPECT_EQ(GroupValues(out, "MTEXT", 10), (std::vector<std::string>{"0", "21", "42"}));
  std::string r12;
  // The pieces are joined before the search, so the test does not depend on how many TEXT entities
  // the writer makes.
  for (const std::string& t : GroupValues(Save(source.image, acR12), "TEXT", 1)) r12 += t;
  for (const char* word : {"one", "two", "three"}) EXPECT_NE(r12.find(word), std::string::npos) << word;
}

// Dynamic columns of manual height give one height per column.
TEST(DxfAreaFidelity, MTextDynamicColumnHeights) {
  Drawing source(EntitiesFile("AC1032", Pairs({
      "0", "MTEXT", "5", "40", "10", "0", "20", "0", "30", "0", "40", "1", "41", "20", "71", "1",
      "1", "words", "101", "Embedded Object", "70", "1", "71", "2", "72", "3", "44", "20", "45", "1",
      "73", "0", "74", "1", "46", "20", "46", "30", "46", "0", "46", "99"})));
  for (TsgCADFileVersion v : {acR2013, acR2018}) {
    Drawing back(Save(source.image, v));
    const std::vector<TsgDXFMText*> texts = back.All<TsgDXFMText>();
    ASSERT_EQ(texts.size(), 1u) << v;
    const TsgMTextColumns& c = texts[0]->Columns;
    EXPECT_EQ(c.Type, TsgMTextColumns::kDynamic) << v;
    EXPECT_TRUE(c.FlowReversed) << v;
    // Group 72 gives three columns but four heights follow, so 99 is dropped. The closing 0 is a
    // height as read and must not be trimmed.
    EXPECT_EQ(c.Heights, (std::vector<double>{20, 30, 0})) << v;  // no more than the count
    EXPECT_EQ(texts[0]->TextValue, "words") << v;
  }
}

// ---- VIEWPORT

const std::string kViewport = Pairs({
    "0", "VIEWPORT", "5", "E0", "67", "1", "10", "5", "20", "5", "30", "0", "40", "10", "41", "8",
    "68", "2", "69", "2", "12", "3", "22", "4", "13", "0.5", "23", "0.25", "14", "2", "24", "3",
    "15", "4", "25", "6", "16", "0", "26", "0", "36", "1", "17", "0", "27", "0", "37", "0",
    "42", "50", "43", "0", "44", "0", "45", "20", "50", "15", "51", "0", "72", "500",
    "90", "819808", "1", "plot.ctb", "281", "3", "71", "1", "74", "1",
    "110", "1", "120", "2", "130", "3", "111", "0", "121", "1", "131", "0",
    "112", "-1", "122", "0", "132", "0", "79", "2", "146", "7.5", "170", "2", "61", "8",
    "348", "287", "292", "0", "282", "0", "141", "0.5", "142", "0.25", "63", "250",
    "421", "3355443", "361", "F1"});

TEST(DxfAreaFidelity, ViewportValuesByVersion) {
  Drawing source(EntitiesFile("AC1027", kViewport));
  {
    TsgDXFViewport* read = nullptr;
    // Group 67 puts the viewport in paper space, where Drawing::All does not look, so every block
    // is searched. The id 2 from group 69 picks it out from viewports with another id.
    TsgDXFGroup* blocks = source.image.Converter().Sections(msBlocks);
    for (int i = 0; blocks && i < blocks->Count(); ++i)
      for (int k = 0; k < blocks->Items(i)->Count(); ++k)
        if (auto* p = dynamic_cast<TsgDXFViewport*>(blocks->Items(i)->Items(k)); p && p->ThisID == 2) read = p;
    ASSERT_NE(read, nullptr);
    // These two handles are checked on the source because the saved files do not carry them. Both
    // are read as hexadecimal, so "287" is 0x287.
    EXPECT_EQ(read->VisualStyle, 0x287u);
    EXPECT_EQ(read->Sun, 0xF1u);
  }
  // Unlike the hatch, the viewport is also tested in R12. The checks below run from values held by
  // every version here to those of newer ones, and each continue ends the list for an older
  // target.
  for (TsgCADFileVersion v : {acR12, acR14, acR2000, acR2004, acR2007, acR2013, acR2018}) {
    Drawing back(Save(source.image, v));
    // The viewport is in the paper-space block, whatever its name there.
    TsgDXFViewport* found = nullptr;
    TsgDXFGroup* blocks = back.image.Converter().Sections(msBlocks);
    for (int i = 0; blocks && i < blocks->Count(); ++i)
      for (int k = 0; k < blocks->Items(i)->Count(); ++k)
        if (auto* p = dynamic_cast<TsgDXFViewport*>(blocks->Items(i)->Items(k)); p && p->ThisID == 2) found = p;
    ASSERT_NE(found, nullptr) << "version " << static_cast<int>(v);
    const TsgDXFViewport& p = *found;
    // Snap and grid: the MVIEW data of older files holds them too.
    EXPECT_EQ(p.SnapBase, (TFPoint{0.5, 0.25, 0})) << v;
    EXPECT_EQ(p.SnapSpacing, (TFPoint{2, 3, 0})) << v;
    EXPECT_EQ(p.GridSpacing, (TFPoint{4, 6, 0})) << v;
    EXPECT_EQ(p.SnapAngle, 15) << v;
    EXPECT_EQ(p.CircleZoom, 500) << v;
    EXPECT_EQ(p.MSpaceHeight, 20) << v;
    // Before 2000 only the low 14 bits are compared: 819808 is 0xC8260, which leaves 0x260, or
    // 608. From 2000 on the whole number must match.
    EXPECT_EQ(p.Flags() & 0x3FFF, 819808 & 0x3FFF) << v;
    if (v < acR2000) continue;
    EXPECT_EQ(p.Flags(), 819808) << v;
    EXPECT_EQ(p.PlotStyleSheet, "plot.ctb") << v;
    EXPECT_EQ(p.RenderMode, 3) << v;
    EXPECT_EQ(p.UcsPerViewport, 1) << v;
    EXPECT_EQ(p.UcsOrigin, (TFPoint{1, 2, 3})) << v;
    EXPECT_EQ(p.UcsYAxis, (TFPoint{-1, 0, 0})) << v;
    EXPECT_EQ(p.UcsOrthoType, 2) << v;
    EXPECT_EQ(p.UcsElevation, 7.5) << v;
    EXPECT_EQ(p.ShadePlotMode, v >= acR2004 ? 2 : 0) << v;
    if (v < acR2007) continue;
    EXPECT_EQ(p.GridMajor, 8) << v;
    // The visual style and the sun are objects not written yet: read, kept, not
    // written to point at nothing.
    EXPECT_EQ(p.VisualStyle, 0u) << v;
    EXPECT_FALSE(p.DefaultLighting) << v;
    EXPECT_EQ(p.LightingType, 0) << v;
    EXPECT_EQ(p.Brightness, 0.5) << v;
    EXPECT_EQ(p.Contrast, 0.25) << v;
    EXPECT_EQ(p.AmbientColor.Kind, TsgColorCAD::ckTrue) << v;
    EXPECT_EQ(p.AmbientColor.Index, 250) << v;
    EXPECT_EQ(p.Sun, 0u) << v;
  }
}

}  // namespace
}  // namespace kestrane

// Tests of the DXF writer: number form, handles, header, tables, text encoding, saving twice.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "built_drawing.h"
#include "dxf/write/cad_to_dxf.h"
#include "dxf/read/dxf_image.h"
#include "dxf/write/dxf_writer_output.h"
#include "model/tables/arrow_blocks.h"
#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/entities/circular_entities.h"
#include "model/entities/construction_lines.h"
#include "model/entities/leader_entity.h"
#include "model/entities/mline.h"
#include "model/objects/mline_style.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/ole_frame.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/raster_entities.h"
#include "model/entities/spline_entities.h"
#include "model/tables/table_records.h"
#include "model/entities/text_entities.h"

namespace kestrane {
namespace {

using Pair = std::pair<int, std::string>;

// The file as (code, value) pairs; every line must end in CR LF.
std::vector<Pair> Pairs(const std::string& dxf) {
  std::vector<Pair> pairs;
  std::size_t pos = 0;
  // Takes one line and moves pos past its CR LF. Codes and values both go through it, so the file
  // has to consist of whole pairs.
  auto line = [&] {
    const std::size_t end = dxf.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos);
    std::string text = dxf.substr(pos, end - pos);
    pos = end + 2;
    return text;
  };
  while (pos < dxf.size()) {
    // stoi skips the blanks that pad short codes, so "  0" gives 0. It throws on text that is not
    // a number, which stops a test whose pairs have slipped by a line.
    const int code = std::stoi(line());
    pairs.emplace_back(code, line());
  }
  return pairs;
}

// Every value of group `code` in the file.
std::vector<std::string> Values(const std::string& dxf, int code) {
  // Values come in file order from all sections, so front() of group 1 is the $ACADVER text in the
  // header.
  std::vector<std::string> values;
  for (const auto& [c, v] : Pairs(dxf))
    if (c == code) values.push_back(v);
  return values;
}

// The values of group `code` inside the first entity of type `type` in ENTITIES.
std::vector<std::string> RecordValues(const std::string& dxf, std::string_view type, int code) {
  // Entities inside BLOCKS carry the same type names and come earlier in the file, so nothing is
  // matched before the ENTITIES name is seen. That flag then stays set to the end of the file.
  std::vector<std::string> values;
  bool inside = false, entities = false;
  for (const auto& [c, v] : Pairs(dxf)) {
    if (c == 2 && v == "ENTITIES") entities = true;
    if (!entities) continue;
    if (c == 0) {
      // The next group 0 ends the record. Stopping here keeps the values of a second entity of the
      // same type out of the result.
      if (inside) break;
      inside = v == type;
    } else if (inside && c == code) {
      values.push_back(v);
    }
  }
  return values;
}

// The vertices of the n-th POLYLINE of ENTITIES as (x, y) pairs.
std::vector<std::pair<double, double>> PolylineVertices(const std::string& dxf, int n) {
  std::vector<std::pair<double, double>> points;
  bool entities = false, inside = false, vertex = false;
  // Starts at -1 and is raised before the comparison, so n counts from 0.
  int polylines = -1;
  for (const auto& [c, v] : Pairs(dxf)) {
    if (c == 2 && v == "ENTITIES") entities = true;
    if (!entities) continue;
    if (c == 0) {
      // VERTEX records leave the state alone because they belong to the polyline before them;
      // another type, such as SEQEND, ends it.
      if (v == "POLYLINE") inside = ++polylines == n;
      else if (v != "VERTEX") inside = false;
      // The POLYLINE record has a 10 and 20 of its own, which are not a vertex; this flag keeps
      // them out.
      vertex = v == "VERTEX";
    } else if (inside && vertex && c == 10) {
      // Group 10 opens a point and the 20 after it fills in y, so back() has an element there.
      points.emplace_back(std::stod(v), 0);
    } else if (inside && vertex && c == 20) {
      points.back().second = std::stod(v);
    }
  }
  return points;
}

TEST(DxfWriterPrimitives, NumberForm) {
  struct Case { double value; const char* want; };
  // Reals get at most 15 significant digits, which turns 0.1 + 0.2 into 0.3. Plain notation
  // reaches from 0.0001 to just below 1e15: 999999999999999 stays plain while 1e15 becomes 1E15
  // and 1e-5 becomes 1E-5. Negative zero loses its sign.
  const Case cases[] = {
      {1.0, "1"}, {0.5, "0.5"}, {-2.25, "-2.25"}, {0.0001, "0.0001"}, {1e-5, "1E-5"},
      {1.2345e-5, "1.2345E-5"}, {1e15, "1E15"}, {2.5e20, "2.5E20"}, {100, "100"},
      {0.0, "0"}, {-0.0, "0"}, {0.1 + 0.2, "0.3"}, {123456789012345678.0, "1.23456789012346E17"},
      {999999999999999.0, "999999999999999"}, {1.0 / 3, "0.333333333333333"},
      {-1e-300, "-1E-300"}, {0.00123, "0.00123"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(AppendDxfReal(out, c.value));
    EXPECT_EQ(out, c.want) << c.value;
  }
  // A value that is no finite number is refused by the return value, yet "0" is still appended, so
  // the group code before it does not stay without a value.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    std::string out;
    EXPECT_FALSE(AppendDxfReal(out, bad));
    EXPECT_EQ(out, "0");
  }
}

TEST(DxfWriterPrimitives, HandlesLineWeightsAndCodes) {
  std::string h;
  // Handles are appended in upper-case hexadecimal without leading zeros, hence the clear before
  // the next one.
  AppendDxfHandle(h, 0x1234ABCDEF012345ULL);
  EXPECT_EQ(h, "1234ABCDEF012345");  // all 64 bits
  h.clear();
  AppendDxfHandle(h, 0);
  EXPECT_EQ(h, "0");

  BuiltDrawing d;
  TsgCADtoDXF writer(d.image);
  struct Case { double mm; int want; };
  // Millimetres become hundredths and go down to a step of the format: 0.33 gives 30 and 0.04
  // gives 0. Above the largest step the result stays 211. The special values -1 and -3 pass
  // through unscaled, and 1.06 and 2.11 lie on a step and must not slip to the one below.
  for (const Case& c : {Case{0.33, 30}, {0.5, 50}, {3.0, 211}, {-1, -1}, {-3, -3}, {0.04, 0},
                        {2.11, 211}, {1.06, 106}})
    EXPECT_EQ(writer.LineWeightCode(c.mm), c.want) << c.mm;

  std::ostringstream raw;
  {
    // The output keeps text in a buffer. There is no Flush call here, so the inner scope has to
    // end before raw is read.
    TDxfOutput out(raw);
    out.Code(0);
    out.Code(10);
    out.Code(1001);
  }
  EXPECT_EQ(raw.str(), "  0\r\n 10\r\n1001\r\n");
}

TEST(DxfWriterFrame, NamesPerVersion) {
  BuiltDrawing d;
  TsgCADtoDXF writer(d.image);
  struct Case { TsgCADFileVersion v; const char* model; const char* layer; };
  const Case cases[] = {{acR12, "$MODEL_SPACE", "A_B_C_"},
                        {acR13, "*MODEL_SPACE", "A_B_C_"},
                        {acR14, "*MODEL_SPACE", "A_B_C_"},
                        {acR2000, "*MODEL_SPACE", "A B#C_"}};
  // One writer is switched between versions, so the names have to follow the version set last.
  // Before 2000 the blank, # and ? all turn into underscores; from 2000 only the ? does.
  for (const Case& c : cases) {
    writer.SetVersion(c.v);
    EXPECT_EQ(writer.ModelSpaceBlockName(), c.model) << c.v;
    EXPECT_EQ(writer.CleanName("A B#C?"), c.layer) << c.v;
  }
  // The star is added where it is absent and not doubled where it is present.
  EXPECT_EQ(writer.ExportBlockName("sgDim12"), "*sgDim12");
  EXPECT_EQ(writer.ExportBlockName("*sgDim12"), "*sgDim12");
}

TEST(DxfWriterFile, LineGroupsAndVersionForms) {
  BuiltDrawing d;
  d.AddLine({1, 2.5, 0}, {3, 4, 0});
  const std::string r2013 = d.Save(acR2013);
  EXPECT_NE(r2013.find("LINE\r\n"), std::string::npos);
  // Checks order, padding and number form together: codes are right-aligned to three places and
  // 2.5 keeps its decimal.
  EXPECT_NE(r2013.find(" 10\r\n1\r\n 20\r\n2.5\r\n 30\r\n0\r\n"), std::string::npos);
  EXPECT_EQ(Values(r2013, 1).front(), "AC1027");
  EXPECT_FALSE(Values(r2013, 100).empty());
  EXPECT_NE(r2013.find("BLOCK_RECORD"), std::string::npos);
  // The closing pair is exactly ten characters, so nothing may follow EOF.
  EXPECT_EQ(r2013.substr(r2013.size() - 10), "  0\r\nEOF\r\n");

  const std::string r12 = d.Save(acR12);
  EXPECT_EQ(Values(r12, 1).front(), "AC1009");
  EXPECT_TRUE(Values(r12, 100).empty());
  EXPECT_EQ(r12.find("CLASSES"), std::string::npos);
  EXPECT_EQ(r12.find("BLOCK_RECORD"), std::string::npos);
  EXPECT_EQ(r12.find("$HANDSEED"), std::string::npos);

  EXPECT_EQ(r12.find("OBJECTS"), std::string::npos);
  EXPECT_NE(r12.find("DIMSTYLE"), std::string::npos);
  // R11 shares the version text of R12.
  EXPECT_EQ(Values(d.Save(acR11), 1).front(), "AC1009");

  // R13 introduced handles and subclass markers: its files carry them as R14 files do.
  const std::string r13 = d.Save(acR13);
  EXPECT_EQ(Values(r13, 1).front(), "AC1012");
  EXPECT_NE(r13.find("$HANDSEED"), std::string::npos);
  EXPECT_NE(r13.find("CLASSES"), std::string::npos);
  EXPECT_NE(r13.find("OBJECTS"), std::string::npos);
  EXPECT_NE(r13.find("BLOCK_RECORD"), std::string::npos);
  // The complete list is compared, so a repeated marker or a wrong order fails as well.
  EXPECT_EQ(RecordValues(r13, "LINE", 100), (std::vector<std::string>{"AcDbEntity", "AcDbLine"}));
  EXPECT_FALSE(RecordValues(r13, "LINE", 5).empty());
}

// Before R13 a dimension style names its arrow blocks (5, 6, 7) and has no
// handle references, which readers would resolve against entity handles.
TEST(DxfWriterFile, DimensionStyleArrowsByNameBeforeR13) {
  BuiltDrawing d;
  // The style is looked up in the drawing's own table, so the changes below reach the saved files.
  auto* style = static_cast<TsgDXFDimensionStyle*>(d.conv.Sections(msDimStyles)->FindEntityByName("STANDARD"));
  ASSERT_NE(style, nullptr);
  TsgDXFBlock* dot = ObtainArrowBlock(d.conv, datDot);
  style->SetArrowBlock(TsgDXFDimensionStyle::asBlk, dot);
  style->SetTextStyle(static_cast<TsgDXFStyle*>(d.conv.Sections(msTextStyles)->FindEntityByName("STANDARD")));

  // The values of a group in the DIMSTYLE table's records.
  const auto styleValues = [](const std::string& dxf, int code) {
    std::vector<std::string> values;
    bool inside = false;
    for (const auto& [c, v] : Pairs(dxf)) {
      if (c == 0) inside = v == "DIMSTYLE";
      else if (inside && c == code) values.push_back(v);
    }
    return values;
  };
  const std::string r12 = d.Save(acR12);
  // In these records group 5 holds the block's name, whereas elsewhere it holds a handle.
  // Comparing the whole list also shows that no handle was written beside it.
  EXPECT_EQ(styleValues(r12, 5), (std::vector<std::string>{std::string(dot->GetName())}));
  for (int code : {271, 281, 282, 340, 341, 342, 343, 344})
    EXPECT_TRUE(styleValues(r12, code).empty()) << code;

  const std::string r2000 = d.Save(acR2000);
  // From R13 on both references are handles: 342 for the arrow block and 340 for the text style
  // set above.
  EXPECT_EQ(styleValues(r2000, 342).size(), 1u);
  EXPECT_EQ(styleValues(r2000, 340).size(), 1u);
}

TEST(DxfWriterFile, OlderVersionsGetReplacementsOrWarnings) {
  BuiltDrawing d;
  d.Add<TsgDXFRay>().Point = {1, 1, 0};
  d.Add<TsgDXFXline>().Point = {2, 2, 0};
  d.Add<TsgDXFMText>().TextValue = "m";
  d.Add<TsgDXFMText>().TextValue = "\\P\\P";  // only breaks: nothing to write, nothing lost
  TsgDXFEllipse& ellipse = d.Add<TsgDXFEllipse>();
  ellipse.Point = {0, 0, 0};
  ellipse.RadPt = {2, 0, 0};
  ellipse.Ratio = 0.5;
  TsgDXFConverter::Complete(ellipse, d.conv);

  const std::string r12 = d.Save(acR12);
  EXPECT_EQ(r12.find("RAY"), std::string::npos);
  EXPECT_EQ(r12.find("ELLIPSE"), std::string::npos);
  // The ellipse is kept as a polyline.
  EXPECT_FALSE(RecordValues(r12, "POLYLINE", 70).empty());
  // The multiline text becomes a TEXT per line; rays and construction lines have no form.
  EXPECT_EQ(r12.find("MTEXT"), std::string::npos);
  EXPECT_FALSE(RecordValues(r12, "TEXT", 1).empty());
  const std::vector<std::string> want = {"RAY entities are not written in R12 DXF: 1",
                                         "XLINE entities are not written in R12 DXF: 1"};
  // The full list is compared, so a message about the ellipse, the text or the text made of breaks
  // alone would fail here.
  EXPECT_EQ(d.warnings, want);
  // R9 gets the same number of records as R12; only the release named in the warnings differs.
  EXPECT_EQ(Values(d.Save(acR09), 0).size(), Values(r12, 0).size());
  EXPECT_NE(d.warnings.at(0).find("in R9 DXF"), std::string::npos);

  const std::string r13 = d.Save(acR13);
  EXPECT_NE(r13.find("RAY"), std::string::npos);
  EXPECT_NE(r13.find("ELLIPSE"), std::string::npos);
  // The list holds the messages of the latest save alone, so those of the R9 save are gone.
  EXPECT_TRUE(d.warnings.empty());
}

TEST(DxfWriterFile, OlderVersionsDrawNewerKindsThroughTheirGroups) {
  BuiltDrawing d;
  TsgDXFLeader& leader = d.Add<TsgDXFLeader>();
  leader.ControlPoints = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
  TsgDXFConverter::Complete(leader, d.conv);

  auto style = std::make_unique<TsgMLineStyle>();
  style->SetName("TWO");
  style->SetFlags(16 | 256);  // square caps at both ends
  style->Elements.resize(2);
  style->Elements[0].Offset = 0.5;
  style->Elements[1].Offset = -0.5;
  // The reference stays good after the move below, because only the owning pointer changes hands
  // and the style itself stays where it is.
  TsgMLineStyle& two = *style;
  d.conv.Sections(msMLineStyles)->AddEntity(std::move(style));
  TsgCADMLine& mline = d.Add<TsgCADMLine>();
  mline.Style = &two;
  for (double x : {0.0, 20.0, 20.0}) {
    TsgMVertex v;
    // The size test tells the third vertex from the second, which has the same x. The path is (0,
    // 0), (20, 0), (20, 10).
    v.Point = {x, x > 0 && mline.Vertices.size() == 2 ? 10.0 : 0.0, 0};
    v.Direction = {1, 0, 0};
    v.MiterDirection = {0, 1, 0};
    // Each element lies 0.5 along the miter direction (0, 1, 0) or against it, so the first
    // element's line is the path raised by 0.5.
    v.Elements = {{{0.5, 0}, {}}, {{-0.5, 0}, {}}};
    mline.Vertices.push_back(v);
  }

  TsgDXFImageEnt& image = d.Add<TsgDXFImageEnt>();
  image.Point = {10, 20, 0};
  image.Size = {100, 50, 1};
  TsgCADWipeout& wipeout = d.Add<TsgCADWipeout>();
  // One pixel, 4 units wide and 2 high through the vectors below, so the whole wipe-out covers 4
  // by 2 units.
  wipeout.Size = {1, 1, 1};
  wipeout.UVector = {4, 0, 0};
  wipeout.VVector = {0, 2, 0};
  wipeout.ClippingOn = true;
  wipeout.ClipBoundaryType = TsgCADWipeout::kClipPolygon;
  // Clip points are measured from the pixel's centre: -0.5 to 0.5 spans the whole pixel. The last
  // point repeats the first.
  wipeout.ClipPoints = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, -0.5}};
  TsgDXFOle2Frame& ole = d.Add<TsgDXFOle2Frame>();
  // The two points are opposite corners; the frame's other two, (8, 10) and (0, 4), follow from
  // them.
  ole.Point = {0, 10, 0};
  ole.Point1 = {8, 4, 0};

  const std::string r12 = d.Save(acR12);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(d.warnings.empty()) << d.warnings.front();
  const std::map<std::string, int> types = EntityTypes(r12);
  // Leader path, two multiline elements, image, wipe-out and OLE frames.
  EXPECT_EQ(types.at("POLYLINE"), 6);
  EXPECT_EQ(types.at("INSERT"), 1);  // the leader's arrowhead
  EXPECT_EQ(types.at("LINE"), 2);   // the multiline's caps
  for (const char* gone : {"LEADER", "MLINE", "IMAGE", "WIPEOUT", "OLE2FRAME"})
    EXPECT_FALSE(types.contains(gone)) << gone;
  using Points = std::vector<std::pair<double, double>>;
  // Polylines are numbered in the order the entities were added: 0 is the leader, 1 and 2 the
  // multiline elements, 3 the image, 4 the wipe-out and 5 the OLE frame.
  EXPECT_EQ(PolylineVertices(r12, 0), (Points{{0, 0}, {10, 0}, {10, 5}}));
  EXPECT_EQ(PolylineVertices(r12, 1), (Points{{0, 0.5}, {20, 0.5}, {20, 10.5}}));
  EXPECT_EQ(PolylineVertices(r12, 3), (Points{{10, 20}, {110, 20}, {110, 70}, {10, 70}}));
  // Clip points count pixels from the top-left corner; a repeated first point is dropped.
  EXPECT_EQ(PolylineVertices(r12, 4), (Points{{0, 2}, {4, 2}, {4, 0}}));
  EXPECT_EQ(PolylineVertices(r12, 5), (Points{{0, 10}, {8, 10}, {8, 4}, {0, 4}}));
  // The arrow block's tip sits on the first vertex, its tail along the path.
  const std::vector<std::string> arrow = RecordValues(r12, "INSERT", 2);
  ASSERT_EQ(arrow.size(), 1u);
  const auto blockNames = Values(r12, 2);
  EXPECT_GE(std::count(blockNames.begin(), blockNames.end(), arrow[0]), 2);  // BLOCK and INSERT
  EXPECT_EQ(RecordValues(r12, "INSERT", 10), (std::vector<std::string>{"0"}));
  // The path leaves its first vertex towards positive x, so the arrowhead points the opposite way.
  EXPECT_EQ(RecordValues(r12, "INSERT", 50), (std::vector<std::string>{"180"}));
  EXPECT_EQ(leader.ChildGroup(), nullptr);  // the groups made for the save are gone again

  TsgCADdxfImage back;
  back.LoadFromStream(r12);
  // Six polylines, two lines and one insert, as counted in the text above.
  EXPECT_EQ(back.Converter().ModelSpaceBlock()->Count(), 9);

  // R13 has leaders, multilines and OLE frames; images and wipe-outs came with R14.
  const std::map<std::string, int> r13 = EntityTypes(d.Save(acR13));
  for (const char* kept : {"LEADER", "MLINE", "OLE2FRAME"}) EXPECT_EQ(r13.at(kept), 1) << kept;
  // Only the image and the wipe-out still need frames.
  EXPECT_EQ(r13.at("POLYLINE"), 2);
  EXPECT_FALSE(r13.contains("IMAGE"));
}

TEST(DxfWriterFile, HandlesAreUniqueAndBelowTheSeed) {
  BuiltDrawing d;
  // Two items of the source share a handle; one is above the 32-bit range.
  d.AddLine({0, 0, 0}, {1, 0, 0}, 0x1000000A0ULL);
  d.AddLine({0, 0, 0}, {2, 0, 0}, 0x1000000A0ULL);
  // Raises the drawing's highest handle to the one used above, so that new handles start beyond
  // it.
  d.conv.SetMaxHandle(0x1000000A0ULL);
  // Handles given out during a save must not raise the drawing's own mark. Otherwise a second save
  // would number its records differently and the two files would not match.
  const THandle mark = d.conv.MaxHandle();
  const std::string first = d.Save(acR2013);
  EXPECT_EQ(d.conv.MaxHandle(), mark);
  const std::string second = d.Save(acR2013);
  EXPECT_EQ(first, second);
  EXPECT_EQ(d.conv.MaxHandle(), mark);

  // Group 5 also carries the $HANDSEED value, so the seed is in this list and is passed over
  // below.
  std::vector<std::string> handles = Values(first, 5);
  const std::vector<std::string> seeds = [&] {
    std::vector<std::string> s;
    const std::size_t pos = first.find("$HANDSEED\r\n  5\r\n");
    // The searched text is 16 characters long, and so is the seed after it, which is padded with
    // zeros.
    if (pos != std::string::npos) s.push_back(first.substr(pos + 16, 16));
    return s;
  }();
  ASSERT_EQ(seeds.size(), 1u);
  EXPECT_TRUE(std::regex_match(seeds[0], std::regex("[0-9A-F]{16}")));
  const THandle seed = std::stoull(seeds[0], nullptr, 16);
  // Dimension style records carry their handle in group 105, because 5 has another meaning there.
  for (const int code : {105}) {
    const auto more = Values(first, code);
    handles.insert(handles.end(), more.begin(), more.end());
  }
  std::set<std::string> unique;
  for (const std::string& h : handles) {
    if (h.size() == 16 && h.front() == '0') continue;  // the seed itself
    EXPECT_TRUE(unique.insert(h).second) << "handle written twice: " << h;
    EXPECT_LT(std::stoull(h, nullptr, 16), seed) << h;
  }
  // One of the two lines keeps the shared handle; the other has to get a new one.
  EXPECT_TRUE(unique.contains("1000000A0"));
}

TEST(DxfWriterFile, TextEncodingAndControlCharacters) {
  BuiltDrawing d;
  // The text below is given in bytes of this code page, so the writer needs it to turn them into
  // UTF-8.
  d.conv.HeadVarStruct.CodePage = 1251;
  TsgDXFText& text = d.Add<TsgDXFText>();
  text.SetText("\xCC\xE8\xF0 \\U+03B1 a^b\nc");  // Мир α a^b, then a line break
  text.Height = 1;

  const std::string utf8 = d.Save(acR2013);
  EXPECT_EQ(Values(utf8, 3).front(), "ANSI_1251");
  // UTF-8 output decodes both the code page bytes and the \U+ sequence. A caret is followed by a
  // blank so that it is not taken for a control sequence, and the line break becomes ^J.
  EXPECT_EQ(RecordValues(utf8, "TEXT", 1).at(0), "\xD0\x9C\xD0\xB8\xD1\x80 \xCE\xB1 a^ b^Jc");

  const std::string r12 = d.Save(acR12);
  EXPECT_EQ(Values(r12, 3).front(), "ANSI_1251");
  // The older form keeps the code page bytes. Alpha has no place in code page 1251, so its \U+
  // sequence stays as it is.
  EXPECT_EQ(RecordValues(r12, "TEXT", 1).at(0), "\xCC\xE8\xF0 \\U+03B1 a^ b^Jc");
}

TEST(DxfWriterFile, NotANumberIsWrittenAsZeroWithAWarning) {
  BuiltDrawing d;
  d.AddLine({std::numeric_limits<double>::quiet_NaN(), 0, 0}, {1, 1, 1});
  const std::string dxf = d.Save(acR2013);
  EXPECT_NE(dxf.find("LINE"), std::string::npos);
  // Only the bad coordinate is replaced; the line itself is still written.
  EXPECT_EQ(RecordValues(dxf, "LINE", 10), (std::vector<std::string>{"0"}));
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_NE(d.warnings[0].find("not numbers"), std::string::npos);
}

TEST(DxfWriterEntities, CurvesKeepTheirGeometry) {
  BuiltDrawing d;
  TsgDXFEllipse& ellipse = d.Add<TsgDXFEllipse>();  // tilted: world coordinates
  ellipse.Point = {1, 2, 3};
  // The axis is perpendicular to the extrusion set below. It must come out as (0, 3, 4), since a
  // turn into the plane's own coordinates would change the numbers.
  ellipse.RadPt = {0, 3, 4};
  ellipse.Ratio = 0.5;
  ellipse.SetExtrusion({1, 0, 0});
  ellipse.StartAngle = 0;
  ellipse.EndAngle = 90;

  TsgDXFPolyline& poly = d.Add<TsgDXFPolyline>();  // mirrored 2D polyline with a bulge
  poly.SetExtrusion({0, 0, -1});
  // The polyline's z is its elevation and is expected in group 30 of the POLYLINE record.
  poly.Point.Z = 2;
  for (const auto& [x, bulge] : {std::pair{1.0, 0.5}, std::pair{4.0, 0.0}}) {
    auto v = std::make_unique<TsgDXFVertex>();
    v->Point = {x, 1, 0};
    v->SetBulge(bulge);
    poly.AddEntity(std::move(v));
  }

  TsgDXFSpline& spline = d.Add<TsgDXFSpline>();  // degree 4: knots = 5 + 4 + 1
  spline.Degree = 4;
  for (int i = 0; i < 5; ++i) spline.ControlPoints.push_back({double(i), double(i % 2), 0});
  // Five equal knots at each end make the curve start and end on its outer control points.
  spline.KnotsPoints = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
  spline.Weights = {1, 2, 1, 2, 1};
  spline.FitPoints = {{0, 0, 0}, {4, 0, 0}};

  TsgDXFRay& ray = d.Add<TsgDXFRay>();
  ray.Point = {1, 1, 0};
  ray.SetDirection({0, 1, 0});
  d.Add<TsgDXFXline>().Point = {5, 5, 0};

  const std::string dxf = d.Save(acR2013);
  using V = std::vector<std::string>;
  EXPECT_EQ(RecordValues(dxf, "ELLIPSE", 11), (V{"0"}));
  EXPECT_EQ(RecordValues(dxf, "ELLIPSE", 21), (V{"3"}));
  EXPECT_EQ(RecordValues(dxf, "ELLIPSE", 31), (V{"4"}));
  EXPECT_EQ(RecordValues(dxf, "ELLIPSE", 210), (V{"1"}));
  // The end angle is set as 90 degrees and written in radians; the fifteenth digit is a zero and
  // is dropped.
  EXPECT_EQ(RecordValues(dxf, "ELLIPSE", 42), (V{"1.5707963267949"}));

  EXPECT_EQ(RecordValues(dxf, "POLYLINE", 100), (V{"AcDbEntity", "AcDb2dPolyline"}));
  EXPECT_EQ(RecordValues(dxf, "POLYLINE", 230), (V{"-1"}));
  EXPECT_EQ(RecordValues(dxf, "POLYLINE", 30), (V{"2"}));
  EXPECT_EQ(RecordValues(dxf, "VERTEX", 100), (V{"AcDbEntity", "AcDbVertex", "AcDb2dVertex"}));
  // x stays 1 and is not negated by the downward extrusion, because the vertex is written in the
  // polyline's own coordinates.
  EXPECT_EQ(RecordValues(dxf, "VERTEX", 10), (V{"1"}));
  EXPECT_EQ(RecordValues(dxf, "VERTEX", 42), (V{"0.5"}));

  EXPECT_EQ(RecordValues(dxf, "SPLINE", 71), (V{"4"}));
  EXPECT_EQ(RecordValues(dxf, "SPLINE", 72), (V{"10"}));
  EXPECT_EQ(RecordValues(dxf, "SPLINE", 73), (V{"5"}));
  EXPECT_EQ(RecordValues(dxf, "SPLINE", 40).size(), 10u);
  EXPECT_EQ(RecordValues(dxf, "SPLINE", 41), (V{"1", "2", "1", "2", "1"}));
  EXPECT_EQ(RecordValues(dxf, "SPLINE", 11).size(), 2u);

  EXPECT_EQ(RecordValues(dxf, "RAY", 100), (V{"AcDbEntity", "AcDbRay"}));
  EXPECT_EQ(RecordValues(dxf, "RAY", 21), (V{"1"}));
  EXPECT_EQ(RecordValues(dxf, "XLINE", 100), (V{"AcDbEntity", "AcDbXline"}));
}

// Face records keep their vertex indices, each in its own group (71 to 74): a
// quad with an invisible edge, and a triangle that leaves the fourth unset.
TEST(DxfWriterEntities, PolyfaceFaceRecordsKeepTheirIndices) {
  BuiltDrawing d;
  TsgDXFPolyline& mesh = d.Add<TsgDXFPolyline>();
  mesh.SetFlags(TsgDXFPolyline::kPolyfaceMesh);
  for (const TFPoint& p : {TFPoint{0, 0, 0}, TFPoint{1, 0, 0}, TFPoint{1, 1, 0}, TFPoint{0, 1, 0}}) {
    auto v = std::make_unique<TsgDXFVertex>();
    // 192 is 128 + 64 and marks a vertex that gives a position; 128 alone, below, marks a face
    // record.
    v->SetFlags(192);
    v->Point = p;
    mesh.AddEntity(std::move(v));
  }
  // Indices count from 1, and a negative one hides the edge that starts at that vertex.
  const std::vector<std::vector<int>> faces = {{1, 2, -3, 4}, {-1, 3, 4}};
  for (const std::vector<int>& face : faces) {
    auto v = std::make_unique<TsgDXFVertex>();
    v->SetFlags(128);
    // The slot passed to SetFaceIndex counts from 1, hence k + 1. The triangle fills slots 1 to 3
    // only.
    for (std::size_t k = 0; k < face.size(); ++k) v->SetFaceIndex(static_cast<int>(k) + 1, face[k]);
    mesh.AddEntity(std::move(v));
  }
  for (TsgCADFileVersion version : {acR12, acR2013}) {
    // The groups 71 to 74 of each face record, in file order.
    std::vector<std::vector<int>> written;
    bool entities = false, face = false;
    for (const auto& [c, v] : Pairs(d.Save(version))) {
      if (c == 2 && v == "ENTITIES") entities = true;
      if (!entities) continue;
      if (c == 0) {
        face = false;
      } else if (c == 70 && v == "128") {
        // Taken from the flags, so position vertices with 192 do not open a face. This relies on
        // group 70 coming before the indices.
        face = true;
        written.emplace_back();
      } else if (face && c >= 71 && c <= 74) {
        // The expected code follows from how many indices were already read: the first has to be
        // 71, the next 72. A skipped or swapped group fails here even if the values are right.
        EXPECT_EQ(c, 71 + static_cast<int>(written.back().size())) << ReleaseLabel(version);
        written.back().push_back(std::stoi(v));
      }
    }
    EXPECT_EQ(written, faces) << ReleaseLabel(version);
  }
}

// A linetype with a shape and a text: R13 and later keep both; before R13 the
// gap under the shape becomes a dash (the shape was the line's body there) and
// the text's gap stays a gap.
TEST(DxfWriterTables, ComplexLinetypesBeforeR13KeepTheLineVisible) {
  BuiltDrawing d;
  TsgDXFLineType* lt = d.conv.ObtainLineType("ZIGZAG");
  // Dash length and element type: 4 is the shape, 2 the text, 0 a plain dash or gap. Negative
  // lengths are gaps.
  const std::pair<double, std::uint8_t> elements[] = {{0.5, 0}, {-2, 4}, {-1, 2}, {-0.5, 0}};
  for (const auto& [dash, type] : elements) {
    TsgLTypeElement e;
    e.Dash = dash;
    e.ElementType = type;
    if (type == 2) e.Text = "HW";
    lt->Lines().AddElement(e);
  }
  auto dashes = [](const std::string& dxf) {
    std::vector<std::string> values;
    bool inside = false;
    for (const auto& [c, v] : Pairs(dxf)) {
      // Each group 0 ends the record, so only the 49 groups that follow the name ZIGZAG are
      // collected.
      if (c == 0) inside = false;
      if (c == 2 && v == "ZIGZAG") inside = true;
      if (inside && c == 49) values.push_back(v);
    }
    return values;
  };
  using V = std::vector<std::string>;
  // Only the shape's -2 changes its sign; the text's -1 and the plain gap stay negative.
  EXPECT_EQ(dashes(d.Save(acR12)), (V{"0.5", "2", "-1", "-0.5"}));
  EXPECT_EQ(dashes(d.Save(acR13)), (V{"0.5", "-2", "-1", "-0.5"}));
}

TEST(DxfWriterEntities, MultilineTextIsCutOnCharacterBoundaries) {
  struct Case { std::string text; std::vector<std::size_t> chunks; std::size_t rest; };
  // Full pieces of 250 go into group 3 and the rest into group 1, so 600 gives 250, 250 and 100.
  // Exactly 250 leaves an empty rest, and group 1 is still written.
  const Case cases[] = {
      {std::string(600, 'x'), {250, 250}, 100},
      {std::string(250, 'x'), {250}, 0},
      {std::string(10, 'x'), {}, 10},
  };
  for (const Case& c : cases) {
    BuiltDrawing d;
    d.Add<TsgDXFMText>().TextValue = c.text;
    const std::string dxf = d.Save(acR2013);
    std::vector<std::size_t> chunks;
    for (const std::string& v : RecordValues(dxf, "MTEXT", 3)) chunks.push_back(v.size());
    EXPECT_EQ(chunks, c.chunks) << c.text.size();
    EXPECT_EQ(RecordValues(dxf, "MTEXT", 1).at(0).size(), c.rest) << c.text.size();
  }
  // A two-byte UTF-8 character at the cut goes whole into the next piece.
  BuiltDrawing d;
  d.conv.HeadVarStruct.CodePage = 1251;
  // The character takes two bytes in UTF-8, so 249 + 2 would pass the limit of 250. The first
  // piece therefore ends at 249.
  d.Add<TsgDXFMText>().TextValue = std::string(249, 'a') + "\xC6" + std::string(10, 'b');
  const std::string dxf = d.Save(acR2013);
  EXPECT_EQ(RecordValues(dxf, "MTEXT", 3).at(0), std::string(249, 'a'));
  EXPECT_EQ(RecordValues(dxf, "MTEXT", 1).at(0), "\xD0\x96" + std::string(10, 'b'));
}

TEST(DxfWriterEntities, OleFrameData) {
  BuiltDrawing d;
  TsgDXFOle2Frame& ole = d.Add<TsgDXFOle2Frame>();
  ole.OleData.assign(40, 0xAB);
  ole.Point1 = {10, -5, 0};
  const std::string dxf = d.Save(acR2013);
  // The 40 data bytes follow a header of 128 bytes, and the count covers both.
  EXPECT_EQ(RecordValues(dxf, "OLE2FRAME", 90), (std::vector<std::string>{"168"}));
  const auto lines = RecordValues(dxf, "OLE2FRAME", 310);
  // Each line holds 32 bytes as 64 hexadecimal digits, so 168 bytes take five full lines and one
  // of 8 bytes. The header fills the first four, and the data starts at lines[4].
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].substr(0, 4), "8055");
  std::string data;
  for (int i = 0; i < 32; ++i) data += "AB";
  EXPECT_EQ(lines[4], data);
  EXPECT_EQ(lines[5].size(), 16u);
}

TEST(DxfWriterBlocks, LayoutsRedlineAndTheOverallViewport) {
  BuiltDrawing d;
  for (const char* name : {"Layout1", "Layout2"}) {
    auto layout = std::make_unique<TsgDXFLayout>();
    layout->SetName(name);
    // Taken before the move, since the layout is still needed for LayoutBlock once the converter
    // owns it.
    TsgDXFLayout& ref = *layout;
    d.conv.AddLayout(std::move(layout));
    d.conv.LayoutBlock(ref);
  }
  // The model layout counts too, so Layout2 has index 2.
  ASSERT_EQ(d.conv.LayoutCount(), 3);
  // Items named REDLINE are user data like any other.
  auto block = std::make_unique<TsgDXFBlock>();
  block->SetName("REDLINE");
  TsgDXFBlock& redline = *block;
  d.conv.Sections(msBlocks)->AddEntity(std::move(block));
  TsgDXFConverter::Complete(redline, d.conv);
  d.conv.ObtainLayer("Redline");
  const std::string dxf = d.Save(acR2013);
  const auto names = Values(dxf, 2);
  // The comparison is exact about case, so the block REDLINE and the layer Redline are each looked
  // for by their own spelling.
  auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  EXPECT_TRUE(has("*PAPER_SPACE"));
  EXPECT_TRUE(has("*PAPER_SPACE2"));
  EXPECT_TRUE(has("REDLINE"));
  EXPECT_TRUE(has("Redline"));
  // The current paper space has no viewport of its own: one is made, in paper space.
  EXPECT_EQ(RecordValues(dxf, "VIEWPORT", 67), (std::vector<std::string>{"1"}));
  EXPECT_EQ(RecordValues(dxf, "VIEWPORT", 69), (std::vector<std::string>{"1"}));

  // Before 2000 there is one paper space: another layout is kept as a named block
  // (never anonymous, which would be dropped) with its entities, and reported.
  d.AddLine({0, 0, 0}, {1, 1, 0});
  // Removes the line just added, which is the last item, so model space is left as it was.
  d.conv.ModelSpaceBlock()->DeleteEntity(d.conv.ModelSpaceBlock()->Count() - 1);
  auto line = std::make_unique<TsgDXFLine>();
  line->Point1 = {5, 5, 0};
  TsgDXFLine& onLayout2 = *line;
  // Gives the second layout an entity of its own, which has to go with it into the named block.
  d.conv.LayoutBlock(*d.conv.Layouts(2))->AddEntity(std::move(line));
  TsgDXFConverter::Complete(onLayout2, d.conv);
  auto layout3 = std::make_unique<TsgDXFBlock>();  // a block that takes the first name
  layout3->SetName("LAYOUT_Layout2");
  TsgDXFBlock& clash = *layout3;
  d.conv.Sections(msBlocks)->AddEntity(std::move(layout3));
  TsgDXFConverter::Complete(clash, d.conv);
  for (TsgCADFileVersion version : {acR12, acR13}) {
    const std::string old = d.Save(version);
    const auto oldNames = Values(old, 2);
    // The plain name is taken by the block added above, so a number is appended. Old files carry
    // the name in upper case, and the clash is found although the spelling differs.
    EXPECT_NE(std::find(oldNames.begin(), oldNames.end(), "LAYOUT_LAYOUT2_2"), oldNames.end());
    EXPECT_EQ(old.find("*PAPER_SPACE2"), std::string::npos);
    EXPECT_EQ(Values(old, 67).size(), 1u);  // only the current paper space's viewport
    // One message only: the current layout keeps the paper space and is not reported.
    ASSERT_EQ(d.warnings.size(), 1u);
    EXPECT_EQ(d.warnings[0], "layout \"Layout2\" is written as block \"LAYOUT_LAYOUT2_2\" in " +
                                 std::string(version == acR12 ? "R12" : "R13") +
                                 " DXF: it has no paper space of its own there");
  }
}

}  // namespace
}  // namespace kestrane

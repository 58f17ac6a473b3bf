// Tests of the common groups of written entities: their place in the AcDbEntity part, what each
// version keeps, defaults left out, and entities the format has no form for.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dxf/read/dxf_image.h"
#include "dxf/write/cad_to_dxf.h"

namespace kestrane {
namespace {

using Pair = std::pair<int, std::string>;
using Record = std::vector<Pair>;

// Loads small DXF texts, saves them in chosen versions and examines the raw group pairs that come
// out. One helper joins the input lines, Save runs the writer, EntityRecords cuts the ENTITIES
// section into records, and CommonGroups reduces a record to its property groups. Looking at raw
// pairs, and not at a reloaded model, lets the tests see the order of the groups and which were
// left out. The layer test walks the output itself, because EntityRecords sees nothing outside
// ENTITIES. The tests share the constant source text and the helpers, but each loads an image of
// its own.
std::string Dxf(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) (text += line) += '\n';
  return text;
}

// Five entities of a 2013 file, told apart by their handles A to E.
const std::string kSource = Dxf({
    "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1027", "0", "ENDSEC",
    "0", "SECTION", "2", "ENTITIES",
    // Every common group, in an order of its own; a colour index beside a true colour;
    // transparency (from 2004) as a value and by block.
    "0", "LINE", "5", "A", "100", "AcDbEntity", "8", "0", "420", "1193046", "62", "183",
    "60", "1", "48", "2.5", "370", "0", "6", "DASHDOT2", "430", "RAL$RAL 1000", "440", "33554559",
    "100", "AcDbLine", "10", "0", "20", "0", "30", "0", "11", "1", "21", "1", "31", "0",
    // By-block values on a text.
    "0", "TEXT", "5", "B", "100", "AcDbEntity", "8", "0", "6", "BYBLOCK", "62", "0",
    "370", "-2", "440", "16777216", "100", "AcDbText", "10", "0", "20", "0", "30", "0", "40", "1", "1", "T",
    "100", "AcDbText",
    // A point's linetype and line weight.
    "0", "POINT", "5", "C", "100", "AcDbEntity", "8", "0", "6", "CONTINUOUS", "370", "-2",
    "100", "AcDbPoint", "10", "0", "20", "0", "30", "0",
    // Only a true colour: older files get the nearest palette colour (12 is 165, 0, 0).
    "0", "LINE", "5", "D", "100", "AcDbEntity", "8", "0", "420", "10813440",
    "100", "AcDbLine", "10", "0", "20", "0", "30", "0", "11", "1", "21", "1", "31", "0",
    // Defaults given in full: none is written.
    "0", "CIRCLE", "5", "E", "100", "AcDbEntity", "8", "0", "6", "BYLAYER", "62", "256",
    "370", "-1", "48", "1", "60", "0", "100", "AcDbCircle", "10", "0", "20", "0", "30", "0",
    "40", "1",
    "0", "ENDSEC", "0", "EOF"});

// Makes a new writer on each call, so one loaded image can be saved in several versions in turn.
// The warnings are copied after the save and replace what the caller's vector held; a null pointer
// skips them.
std::string Save(TsgCADImage& image, TsgCADFileVersion version,
                 std::vector<std::string>* warnings = nullptr) {
  TsgCADtoDXF writer(image);
  writer.SetVersion(version);
  std::ostringstream out;
  writer.SaveToStream(out, "properties.dxf");
  if (warnings) *warnings = writer.Warnings();
  return out.str();
}

// The records of the ENTITIES section, each from its group 0 up to the next.
std::vector<Record> EntityRecords(const std::string& dxf) {
  std::vector<Record> records;
  std::istringstream in(dxf);
  std::string code, value;
  bool entities = false;
  // A DXF file is pairs of lines, a group code and then its value. Reading both in the condition
  // ends the loop at the end of the text or at a code without a value.
  while (std::getline(in, code) && std::getline(in, value)) {
    // getline removes only the LF, so after a CRLF line end the CR would stay in the value and
    // spoil the comparisons. The code line needs no such step: stoi skips leading blanks and stops
    // at the CR.
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int c = std::stoi(code);
    if (!entities) {
      entities = c == 2 && value == "ENTITIES";
      // The section name itself is skipped too, so the first record starts at the next group 0.
      continue;
    }
    // A group 0 opens a record and then falls through to be stored in it, so the first pair of a
    // record is its type name. ENDSEC leaves the loop before a record is opened for it.
    if (c == 0) {
      if (value == "ENDSEC") break;
      records.emplace_back();
    }
    if (!records.empty()) records.back().emplace_back(c, value);
  }
  return records;
}

// The common groups after the layer (before R13 the whole record has them), and those that
// stand after the entity's own subclass marker.
Record CommonGroups(const Record& record, Record* late = nullptr) {
  // The codes of the AcDbEntity part: 6 linetype, 8 layer, 48 linetype scale, 60 visibility, 62
  // colour index, 67 paper space, 370 line weight, 420 true colour, 430 colour name, 440
  // transparency. Geometry such as 10 or 40 is outside the set and drops out.
  static const std::set<int> kCommon = {6, 8, 48, 60, 62, 67, 370, 420, 430, 440};
  Record common;
  int markers = 0;
  for (const Pair& p : record) {
    // The first marker is AcDbEntity and the second names the entity's own class, so from a count
    // of 2 on the common part is over. Without markers the count stays 0 and the whole record
    // qualifies.
    if (p.first == 100) ++markers;
    if (!kCommon.contains(p.first)) continue;
    // Layer and paper space count as late here as well, since they are excepted only in the other
    // branch.
    if (markers >= 2) {
      if (late) late->push_back(p);
    } else if (p.first != 8 && p.first != 67) {
      common.push_back(p);
    }
  }
  return common;
}

// One image is saved four times. Going down the versions, 2000 loses transparency (440), R14 also
// line weight, true colour and colour name (370, 420, 430), and R12 the linetype scale (48) too.
TEST(DxfEntityProperties, CommonGroupsInTheirOrderAndWhatEachVersionKeeps) {
  TsgCADdxfImage image;
  image.LoadFromStream(kSource);
  // The list has one record for each source entity, A to E in file order. Records are compared as
  // sequences, so a group in the wrong place fails like a missing one.
  struct Case { TsgCADFileVersion version; std::vector<Record> want; };
  // Circle E gives only defaults. Its expected record is empty, but the circle itself must still
  // be written, because the number of records is checked.
  const Record none;
  const Case cases[] = {
      {acR2013,
       {{{6, "DASHDOT2"}, {62, "183"}, {370, "0"}, {48, "2.5"}, {60, "1"}, {420, "1193046"},
         {430, "RAL$RAL 1000"}, {440, "33554559"}},
        {{6, "BYBLOCK"}, {62, "0"}, {370, "-2"}, {440, "16777216"}},
        {{6, "CONTINUOUS"}, {370, "-2"}},
        {{420, "10813440"}},
        none}},
      {acR2000,
       {{{6, "DASHDOT2"}, {62, "183"}, {370, "0"}, {48, "2.5"}, {60, "1"}, {420, "1193046"},
         {430, "RAL$RAL 1000"}},
        {{6, "BYBLOCK"}, {62, "0"}, {370, "-2"}},
        {{6, "CONTINUOUS"}, {370, "-2"}},
        {{420, "10813440"}},
        none}},
      {acR14,
       {{{6, "DASHDOT2"}, {62, "183"}, {48, "2.5"}, {60, "1"}},
        {{6, "BYBLOCK"}, {62, "0"}},
        {{6, "CONTINUOUS"}},
        {{62, "12"}},
        none}},
      {acR12,
       {{{6, "DASHDOT2"}, {62, "183"}, {60, "1"}},
        {{6, "BYBLOCK"}, {62, "0"}},
        {{6, "CONTINUOUS"}},
        {{62, "12"}},
        none}},
  };
  for (const Case& c : cases) {
    const std::vector<Record> records = EntityRecords(Save(image, c.version));
    // Stops the test on a different count, so the index below stays inside the expected list.
    ASSERT_EQ(records.size(), c.want.size()) << VersionName(c.version);
    for (std::size_t i = 0; i < records.size(); ++i) {
      Record late;
      EXPECT_EQ(CommonGroups(records[i], &late), c.want[i]) << VersionName(c.version) << " entity " << i;
      // A group found here would stand behind the entity's own marker, where a code such as 48 no
      // longer belongs to the common part.
      EXPECT_TRUE(late.empty()) << VersionName(c.version) << " entity " << i;
    }
  }
}

// A negative colour index in a LAYER record means that the layer is off, so -183 must keep both
// its sign and its number. The true colour is added beside it in 2013 and left out in R12.
TEST(DxfEntityProperties, LayerKeepsTheIndexBesideItsTrueColour) {
  TsgCADdxfImage image;
  image.LoadFromStream(Dxf({
      "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1027", "0", "ENDSEC",
      "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER",
      "0", "LAYER", "5", "10", "100", "AcDbSymbolTableRecord", "100", "AcDbLayerTableRecord",
      "2", "L1", "70", "0", "62", "-183", "420", "1193046", "6", "CONTINUOUS",
      "0", "ENDTAB", "0", "ENDSEC", "0", "EOF"}));
  struct Case { TsgCADFileVersion version; std::vector<std::string> want; };
  for (const Case& c : {Case{acR2013, {"62=-183", "420=1193046"}}, Case{acR12, {"62=-183"}}}) {
    std::istringstream in(Save(image, c.version));
    std::string code, value;
    std::vector<std::string> got;
    bool layer = false;
    while (std::getline(in, code) && std::getline(in, value)) {
      if (!value.empty() && value.back() == '\r') value.pop_back();
      const int k = std::stoi(code);
      // Any new record ends the layer before the name is looked at, so colours of other layers are
      // not collected. The name must come before the colour groups for them to be seen.
      if (k == 0) layer = false;
      if (k == 2 && value == "L1") layer = true;
      if (layer && (k == 62 || k == 420)) got.push_back(std::to_string(k) + "=" + value);
    }
    EXPECT_EQ(got, c.want) << VersionName(c.version);
  }
}

// Only the second of three vertices gives a width in the source, a start width of 0.5. All three
// are expected with both groups: its missing end width becomes 41=0, and the other two get 0 and
// 0.
TEST(DxfEntityProperties, LightweightPolylineWidthsOnEveryVertexOnceOneHasThem) {
  TsgCADdxfImage image;
  image.LoadFromStream(Dxf({
      "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1027", "0", "ENDSEC",
      "0", "SECTION", "2", "ENTITIES",
      "0", "LWPOLYLINE", "5", "A", "100", "AcDbEntity", "8", "0", "100", "AcDbPolyline",
      "90", "3", "70", "0", "10", "0", "20", "0", "10", "1", "20", "0", "40", "0.5", "10", "2",
      "20", "0",
      "0", "ENDSEC", "0", "EOF"}));
  const std::vector<Record> records = EntityRecords(Save(image, acR2013));
  ASSERT_EQ(records.size(), 1u);
  std::vector<std::string> widths;
  for (const Pair& p : records[0])
    if (p.first == 40 || p.first == 41) widths.push_back(std::to_string(p.first) + "=" + p.second);
  EXPECT_EQ(widths, (std::vector<std::string>{"40=0", "41=0", "40=0.5", "41=0", "40=0", "41=0"}));
}

// Warnings are counted by kind and reason, not by block name: the two inserts name different
// absent blocks and still share one line ending in 2.
TEST(DxfEntityProperties, EntitiesWithoutAFormAreReportedByKindAndReason) {
  TsgCADdxfImage image;
  image.LoadFromStream(Dxf({
      "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1027", "0", "ENDSEC",
      "0", "SECTION", "2", "ENTITIES",
      "0", "INSERT", "5", "A", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockReference",
      "2", "NO_SUCH_BLOCK", "10", "0", "20", "0", "30", "0",
      "0", "INSERT", "5", "B", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockReference",
      "2", "NOR_THIS_ONE", "10", "0", "20", "0", "30", "0",
      "0", "LEADER", "5", "C", "100", "AcDbEntity", "8", "0", "100", "AcDbLeader", "76", "0",
      "0", "LWPOLYLINE", "5", "D", "100", "AcDbEntity", "8", "0", "100", "AcDbPolyline",
      "90", "0", "70", "0",
      "0", "ENDSEC", "0", "EOF"}));
  std::vector<std::string> warnings;
  const std::vector<Record> records = EntityRecords(Save(image, acR2013, &warnings));
  EXPECT_TRUE(records.empty());
  // Each message must match in full, count included. Further warnings are allowed.
  for (const char* want : {"INSERT entities are not written (no block): 2",
                           "LEADER entities are not written (no vertices): 1",
                           "LWPOLYLINE entities are not written (no vertices): 1"})
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), want), warnings.end()) << want;
}

TEST(DxfEntityProperties, ReplacementMembersTakeThePropertiesOfWhatTheyStandFor) {
  TsgCADdxfImage image;
  image.LoadFromStream(Dxf({
      "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1027", "0", "ENDSEC",
      "0", "SECTION", "2", "ENTITIES",
      "0", "MTEXT", "5", "A", "100", "AcDbEntity", "8", "0", "6", "DASHED", "62", "5",
      "370", "30", "48", "3", "100", "AcDbMText", "10", "0", "20", "0", "30", "0", "40", "1",
      "1", "one\\Ptwo",
      "0", "ENDSEC", "0", "EOF"}));
  // R12 has texts, no lineweights and no entity linetype scales.
  const std::vector<Record> r12 = EntityRecords(Save(image, acR12));
  // The \P in the source text is a paragraph break, so the one MTEXT becomes two TEXT entities,
  // one for each line.
  ASSERT_EQ(r12.size(), 2u);
  for (const Record& r : r12) {
    // The first pair of a record is its group 0, so its value is the entity type.
    EXPECT_EQ(r[0].second, "TEXT");
    EXPECT_EQ(CommonGroups(r), (Record{{6, "DASHED"}, {62, "5"}}));
  }
}

}  // namespace
}  // namespace kestrane

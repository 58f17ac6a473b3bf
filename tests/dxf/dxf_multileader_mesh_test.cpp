// Multileaders, arc length and jogged radius dimensions and subdivision meshes:
// written and read back by our reader, their replacement entities in older
// files, and damaged input.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "built_drawing.h"
#include "model/entities/arc_dimensions.h"
#include "model/entities/leader_entity.h"
#include "model/entities/mesh.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/multileader.h"
#include "model/entities/polyline_entities.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

// A block of one line, in BLOCKS.
TsgDXFBlock& AddBlock(BuiltDrawing& d, std::string_view name) {
  auto block = std::make_unique<TsgDXFBlock>();
  block->SetName(name);
  // Taken before the move below, which empties the unique_ptr. The block stays at its address,
  // owned by the section, so the reference remains usable.
  TsgDXFBlock& ref = *block;
  d.conv.Sections(msBlocks)->AddEntity(std::move(block));
  auto line = std::make_unique<TsgDXFLine>();
  line->Point1 = {1, 1, 0};
  ref.AddEntity(std::move(line));
  // Called after the line is added, so the block is completed with its content in place.
  TsgDXFConverter::Complete(ref, d.conv);
  return ref;
}

// The model-space entities of `dxf` as our reader reads them.
struct ReadBack {
  explicit ReadBack(const std::string& dxf) { image.LoadFromStream(dxf); }
  template <class T>
  std::vector<T*> All() {
    // The pointers belong to the image and last only as long as this object. They keep model-space
    // order, which the tests use when they index them, and the cast also finds derived classes.
    // Without a model-space block the list is empty.
    std::vector<T*> found;
    const TsgDXFBlock* model = image.Converter().ModelSpaceBlock();
    for (int i = 0; model && i < model->Count(); ++i)
      if (auto* e = dynamic_cast<T*>(model->Items(i))) found.push_back(e);
    return found;
  }
  TsgCADdxfImage image;
};

void ExpectPoint(const TFPoint& got, const TFPoint& want, const std::string& what) {
  // Coordinates pass through decimal text, so they are compared with a tolerance and not bit for
  // bit.
  EXPECT_NEAR(got.X, want.X, 1e-9) << what;
  EXPECT_NEAR(got.Y, want.Y, 1e-9) << what;
  EXPECT_NEAR(got.Z, want.Z, 1e-9) << what;
}

// A multileader with two leader lines on one root, landing to the left, and MText content.
TsgCADMultiLeader& AddTextLeader(BuiltDrawing& d, TsgDXFBlock& arrow, TsgDXFStyle& style) {
  TsgCADMultiLeader& m = d.Add<TsgCADMultiLeader>();
  m.SetColorCAD(ColorFromIndex(3));
  // The arrow block and text style are linked by pointer, not copied, so both must belong to the
  // drawing that is saved.
  m.ArrowHead.Item = &arrow;
  m.ArrowHeadSize = 0.25;
  m.DoglegLength = 0.5;
  m.TextStyle.Item = &style;
  // Some settings are held twice: the arrow size by the leader and this context, the landing
  // length by the leader and the root. Both places get the same value, 0.25 and 0.5, so the checks
  // do not depend on which one is used.
  TsgMLeaderContext& c = m.Context;
  c.TextHeight = 0.2;
  c.ArrowSize = 0.25;
  c.LandingGap = 0.1;
  c.HasText = true;
  c.Text.Text = "FIRST\\PSECOND";
  c.Text.Style.Item = &style;
  c.Text.Location = {4, 6, 0};
  c.Text.Alignment = 3;
  c.Text.Width = 2.5;
  TsgMLeaderRoot& root = c.Roots.emplace_back();
  root.Connection = {5, 5.9, 0};
  root.DoglegDirection = {-1, 0, 0};
  root.DoglegLength = 0.5;
  // This reference is not used once the second line is added, as growing the list may move its
  // elements.
  TsgMLeaderLine& a = root.Lines.emplace_back();
  a.Points = {{8, 3, 0}, {7, 4, 0}};
  TsgMLeaderLine& b = root.Lines.emplace_back();
  b.Points = {{9, 8, 0}};
  b.Index = 1;
  // The bits say which settings this line gives itself; here colour and arrow size. The first line
  // gives none, and that difference shows up when leaders are written for older files.
  b.Given = TsgMLeaderLine::kGivenColor | TsgMLeaderLine::kGivenArrowSize;
  b.Color = RawColorFromColor(ColorFromIndex(1));
  b.ArrowSize = 0.4;
  return m;
}

// The two versions lie on either side of 2010, from when a line can have settings of its own.
// Everything else must come back the same from both.
TEST(DxfMultiLeader, TextContentRoundTrips) {
  BuiltDrawing d;
  TsgDXFBlock& arrow = AddBlock(d, "_ARROWX");
  TsgDXFStyle& notes = *d.conv.ObtainTextStyle("NOTES");
  AddTextLeader(d, arrow, notes);
  for (TsgCADFileVersion version : {acR2000, acR2013}) {
    const std::string label(ReleaseLabel(version));
    ReadBack back(d.Save(version));
    const auto found = back.All<TsgCADMultiLeader>();
    ASSERT_EQ(found.size(), 1u) << label;
    const TsgCADMultiLeader& m = *found[0];
    EXPECT_EQ(m.GetColorCAD(), ColorFromIndex(3)) << label;
    ASSERT_TRUE(m.ArrowHead.Item) << label;
    EXPECT_EQ(m.ArrowHead.Item->GetName(), "_ARROWX") << label;
    EXPECT_DOUBLE_EQ(m.ArrowHeadSize, 0.25) << label;
    // Both links must be resolved before the name is read through one of them.
    ASSERT_TRUE(m.TextStyle.Item && m.Context.Text.Style.Item) << label;
    EXPECT_EQ(m.Context.Text.Style.Item->GetName(), "NOTES") << label;
    // No style of the drawing: a standard one is written and linked.
    ASSERT_TRUE(m.Style.Item) << label;
    EXPECT_EQ(m.Style.Item->GetName(), "Standard") << label;
    const TsgMLeaderContext& c = m.Context;
    // The context can hold a text or a block; reading a text must not switch on the block as well.
    EXPECT_TRUE(c.HasText && !c.HasBlock) << label;
    EXPECT_EQ(c.Text.Text, "FIRST\\PSECOND") << label;
    ExpectPoint(c.Text.Location, {4, 6, 0}, label);
    EXPECT_EQ(c.Text.Alignment, 3) << label;
    EXPECT_DOUBLE_EQ(c.TextHeight, 0.2) << label;
    ASSERT_EQ(c.Roots.size(), 1u) << label;
    const TsgMLeaderRoot& root = c.Roots[0];
    ExpectPoint(root.Connection, {5, 5.9, 0}, label);
    ExpectPoint(root.DoglegDirection, {-1, 0, 0}, label);
    EXPECT_DOUBLE_EQ(root.DoglegLength, 0.5) << label;
    ASSERT_EQ(root.Lines.size(), 2u) << label;
    EXPECT_EQ(root.Lines[0].Points.size(), 2u) << label;
    ExpectPoint(root.Lines[1].Points.at(0), {9, 8, 0}, label);
    EXPECT_EQ(root.Lines[1].Index, 1) << label;
    // A line's own settings exist from 2010 on.
    const TsgMLeaderLine& own = root.Lines[1];
    if (version >= acR2010) {
      EXPECT_EQ(own.Given, TsgMLeaderLine::kGivenColor | TsgMLeaderLine::kGivenArrowSize);
      // The raw value is turned back into a colour first, so the check is about the colour meant
      // and not about its stored form.
      EXPECT_EQ(ColorFromRawColor(own.Color), ColorFromIndex(1));
      EXPECT_DOUBLE_EQ(own.ArrowSize, 0.4);
    } else {
      // The 2000 file has no place for these settings, so the line comes back with no bit set, and
      // its colour and arrow size are not looked at.
      EXPECT_EQ(own.Given, 0) << label;
    }
  }
}

TEST(DxfMultiLeader, BlockContentRoundTrips) {
  BuiltDrawing d;
  TsgDXFBlock& tag = AddBlock(d, "TAG");
  TsgCADMultiLeader& m = d.Add<TsgCADMultiLeader>();
  // The content kind and block are set on the leader and again in the context, and both links are
  // checked after reading.
  m.ContentType = TsgCADMultiLeader::kContentBlock;
  m.BlockContent.Item = &tag;
  m.LeaderLineType = 2;  // spline
  TsgMLeaderContext& c = m.Context;
  c.HasBlock = true;
  c.Block.Block.Item = &tag;
  c.Block.Location = {10, 2, 0};
  c.Block.Scale = {2, 2, 1};
  c.Block.Rotation = 0.5;
  // A true colour this time, where the text test uses palette indexes, so the other form of the
  // raw value is covered.
  c.Block.Color = RawColorFromColor(ColorFromTrueColor(0x336699));
  // Elements 3 and 7 repeat the X and Y of the location, 10 and 2. They are the last column of the
  // first two rows of a matrix stored row by row, which is where a shift stands.
  c.Block.Matrix[3] = 10;
  c.Block.Matrix[7] = 2;
  TsgMLeaderRoot& root = c.Roots.emplace_back();
  root.Connection = {9, 2, 0};
  root.Lines.emplace_back().Points = {{6, 0, 0}, {7, 1, 0}, {8, 1.5, 0}};
  ReadBack back(d.Save(acR2013));
  const auto found = back.All<TsgCADMultiLeader>();
  ASSERT_EQ(found.size(), 1u);
  const TsgCADMultiLeader& r = *found[0];
  EXPECT_EQ(r.ContentType, TsgCADMultiLeader::kContentBlock);
  EXPECT_EQ(r.LeaderLineType, 2);
  ASSERT_TRUE(r.BlockContent.Item && r.Context.Block.Block.Item);
  EXPECT_EQ(r.Context.Block.Block.Item->GetName(), "TAG");
  EXPECT_TRUE(r.Context.HasBlock && !r.Context.HasText);
  ExpectPoint(r.Context.Block.Location, {10, 2, 0}, "location");
  ExpectPoint(r.Context.Block.Scale, {2, 2, 1}, "scale");
  EXPECT_DOUBLE_EQ(r.Context.Block.Rotation, 0.5);
  EXPECT_EQ(ColorFromRawColor(r.Context.Block.Color), ColorFromTrueColor(0x336699));
  // The whole matrix is compared exactly, so a changed order of its elements would show.
  EXPECT_EQ(r.Context.Block.Matrix, c.Block.Matrix);
  ASSERT_EQ(r.Context.Roots.size(), 1u);
  ASSERT_EQ(r.Context.Roots[0].Lines.size(), 1u);
  EXPECT_EQ(r.Context.Roots[0].Lines[0].Points.size(), 3u);
}

// R14 has no multileader, so each leader line becomes a LEADER and the content an MTEXT. In R12
// those kinds are missing too, and the drawing falls back to polylines and single-line texts.
TEST(DxfMultiLeader, OlderFilesGetLeadersAndContent) {
  BuiltDrawing d;
  TsgDXFBlock& arrow = AddBlock(d, "_ARROWX");
  AddTextLeader(d, arrow, *d.conv.ObtainTextStyle("NOTES"));
  ReadBack r14(d.Save(acR14));
  EXPECT_TRUE(r14.All<TsgCADMultiLeader>().empty());
  const auto leaders = r14.All<TsgDXFLeader>();
  ASSERT_EQ(leaders.size(), 2u);
  // Each line runs from its arrowhead to the connection point, then along the landing.
  const std::vector<TFPoint> want = {{8, 3, 0}, {7, 4, 0}, {5, 5.9, 0}, {4.5, 5.9, 0}};
  // The last vertex is worked out: from the connection (5, 5.9) along the direction (-1, 0) for
  // the landing length 0.5 gives (4.5, 5.9). The sizes are compared first so that the loop stays
  // within both lists.
  ASSERT_EQ(leaders[0]->ControlPoints.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) ExpectPoint(leaders[0]->ControlPoints[i], want[i], "vertex");
  // The first line has no colour of its own and takes that of the multileader, index 3.
  EXPECT_EQ(leaders[0]->GetColorCAD(), ColorFromIndex(3));
  EXPECT_EQ(leaders[1]->GetColorCAD(), ColorFromIndex(1));  // the line's own colour
  const auto texts = r14.All<TsgDXFMText>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->TextValue, "FIRST\\PSECOND");
  ExpectPoint(texts[0]->Point, {4, 6, 0}, "text");
  // The attachment of the MTEXT comes from the alignment 3 of the leader's context.
  EXPECT_EQ(texts[0]->Attachment, 3);
  ASSERT_TRUE(texts[0]->Style());
  EXPECT_EQ(texts[0]->Style()->GetName(), "NOTES");
  // R12: the leaders are polylines with their arrows, the text lines TEXT entities.
  const std::map<std::string, int> r12 = EntityTypes(d.Save(acR12));
  EXPECT_EQ(r12.count("MULTILEADER") + r12.count("LEADER") + r12.count("MTEXT"), 0u);
  // A lower bound only: there is at least one polyline for each leader line, and the arrows may
  // add more.
  EXPECT_GE(r12.at("POLYLINE"), 2);
  // The \P in the content splits it into two lines of text.
  EXPECT_EQ(r12.at("TEXT"), 2);
}

// The two kinds are written as themselves from 2000 on. For R12 and R14 the picture is kept by an
// insert of the block that each dimension names, so both need a block before the save.
TEST(DxfDimensionsExtended, ArcAndJoggedRadiusRoundTripAndBecomeTheirBlockBefore2000) {
  BuiltDrawing d;
  TsgDXFBlock& arcBlock = AddBlock(d, "*D1");
  TsgDXFBlock& joggedBlock = AddBlock(d, "*D2");
  TsgDXFArcDimension& arc = d.Add<TsgDXFArcDimension>();
  arc.SetBlock(&arcBlock);
  // The low number is the type of dimension and 32 is a flag bit added to it. The sum must come
  // back unchanged: 37 here and 41 for the jogged one.
  arc.SetFlags(32 + 5);
  arc.DefPoint = {1, 5, 0};
  arc.MiddlePoint = {1, 5.5, 0};
  arc.LinDefPoint1 = {4, 0, 0};
  arc.LinDefPoint2 = {0, 4, 0};
  arc.RadDefPoint = {0, 0, 0};
  arc.ArcStart = 0;
  // In radians, a quarter turn. It fits the points above: from (4, 0) to (0, 4) about the centre
  // (0, 0).
  arc.ArcEnd = 1.5707963267948966;
  arc.IsPartial = true;
  arc.HasLeader = true;
  arc.ArcDefPoint = {2, 2, 0};
  arc.LeaderPoint2 = {3, 3, 0};
  TsgDXFRadialDimensionLarge& jogged = d.Add<TsgDXFRadialDimensionLarge>();
  jogged.SetBlock(&joggedBlock);
  jogged.SetFlags(32 + 9);
  jogged.DefPoint = {0, 0, 0};
  jogged.RadDefPoint = {3, 4, 0};
  jogged.LinDefPoint1 = {0.1, 0.2, 0};
  jogged.LinDefPoint2 = {1.5, 2, 0};
  // Also in radians: a quarter of pi, or 45 degrees.
  jogged.JogAngle = 0.7853981633974483;
  for (TsgCADFileVersion version : {acR2000, acR2013}) {
    const std::string label(ReleaseLabel(version));
    ReadBack back(d.Save(version));
    const auto arcs = back.All<TsgDXFArcDimension>();
    const auto joggeds = back.All<TsgDXFRadialDimensionLarge>();
    ASSERT_EQ(arcs.size(), 1u) << label;
    ASSERT_EQ(joggeds.size(), 1u) << label;
    const TsgDXFArcDimension& a = *arcs[0];
    EXPECT_EQ(a.DxfTypeName(), "ARC_DIMENSION");
    ASSERT_TRUE(a.Block()) << label;
    EXPECT_EQ(a.Block()->GetName(), "*D1") << label;
    EXPECT_EQ(a.Flags(), 37) << label;
    ExpectPoint(a.DefPoint, {1, 5, 0}, label);
    ExpectPoint(a.LinDefPoint1, {4, 0, 0}, label);
    ExpectPoint(a.LinDefPoint2, {0, 4, 0}, label);
    ExpectPoint(a.ArcDefPoint, {2, 2, 0}, label);
    ExpectPoint(a.LeaderPoint2, {3, 3, 0}, label);
    EXPECT_NEAR(a.ArcEnd, 1.5707963267948966, 1e-12) << label;
    EXPECT_TRUE(a.IsPartial && a.HasLeader) << label;
    const TsgDXFRadialDimensionLarge& j = *joggeds[0];
    EXPECT_EQ(j.Flags(), 41) << label;
    ExpectPoint(j.RadDefPoint, {3, 4, 0}, label);
    ExpectPoint(j.LinDefPoint1, {0.1, 0.2, 0}, label);
    ExpectPoint(j.LinDefPoint2, {1.5, 2, 0}, label);
    EXPECT_NEAR(j.JogAngle, 0.7853981633974483, 1e-12) << label;
  }
  for (TsgCADFileVersion version : {acR12, acR14}) {
    ReadBack back(d.Save(version));
    EXPECT_TRUE(back.All<TsgDXFDimension>().empty());
    std::vector<std::string> blocks;
    for (TsgDXFInsert* i : back.All<TsgDXFInsert>()) blocks.emplace_back(i->Block()->GetName());
    // The names are compared as a sequence, so the inserts must also follow the order in which the
    // dimensions were added.
    EXPECT_EQ(blocks, (std::vector<std::string>{"*D1", "*D2"})) << ReleaseLabel(version);
  }
}

TEST(DxfMesh, RoundTripsAndBecomesAPolyfaceMeshBefore2000) {
  BuiltDrawing d;
  TsgCADMesh& mesh = d.Add<TsgCADMesh>();
  mesh.SetColorCAD(ColorFromIndex(5));
  mesh.SubdivisionLevel = 1;
  mesh.BlendCrease = true;
  // A pentagon on a square's side: faces of five and four vertices.
  mesh.Vertices = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}, {0, -2, 0}, {2, -2, 0}};
  // Each face lists vertex numbers counted from 0. The two faces share the edge between vertices 0
  // and 1.
  mesh.Faces = {{0, 1, 2, 3, 4}, {0, 5, 6, 1}};
  mesh.Edges = {{0, 1}, {1, 2}};
  // Creases run parallel to the edges: 0.5 belongs to the edge from 0 to 1, and 1 to the edge from
  // 1 to 2. The two lists must keep the same length and order.
  mesh.Creases = {0.5, 1};
  ReadBack back(d.Save(acR2013));
  const auto found = back.All<TsgCADMesh>();
  ASSERT_EQ(found.size(), 1u);
  const TsgCADMesh& m = *found[0];
  EXPECT_EQ(m.Vertices.size(), 7u);
  ExpectPoint(m.Vertices[2], {3, 1, 0}, "vertex");
  EXPECT_EQ(m.Faces, mesh.Faces);
  EXPECT_EQ(m.Edges, mesh.Edges);
  EXPECT_EQ(m.Creases, mesh.Creases);
  EXPECT_EQ(m.SubdivisionLevel, 1);
  EXPECT_TRUE(m.BlendCrease);
  EXPECT_EQ(m.GetColorCAD(), ColorFromIndex(5));

  // The pentagon becomes three triangles whose inner edges are hidden.
  ReadBack r12(d.Save(acR12));
  const auto polys = r12.All<TsgDXFPolyline>();
  ASSERT_EQ(polys.size(), 1u);
  const TsgDXFPolyline& p = *polys[0];
  EXPECT_TRUE(p.IsPolyfaceMesh());
  EXPECT_EQ(p.GetColorCAD(), ColorFromIndex(5));
  std::vector<std::vector<int>> faces;
  for (int i = 0; i < p.Count(); ++i) {
    const TsgDXFVertex& v = *p.Vertex(i);
    // In a polyface mesh both positions and faces are VERTEX records. A face has the polyface bit
    // alone, while a position has a further bit set, so comparing for equality leaves just the
    // faces.
    if (v.Flags() != TsgDXFVertex::kPolyfaceVertex) continue;
    std::vector<int>& face = faces.emplace_back();
    // A face record has four places for vertex numbers. A triangle leaves the last one out or sets
    // it to 0, and neither is collected.
    for (int k = 1; k <= 4; ++k)
      if (v.HasFaceIndex(k) && v.FaceIndex(k) != 0) face.push_back(v.FaceIndex(k));
  }
  // Numbers count from 1 here, and a minus hides the edge that starts at that vertex. The pentagon
  // is cut as a fan from vertex 1: triangle 1 2 3 hides its edge 3 to 1, triangle 1 3 4 hides 1 to
  // 3 and 4 to 1, and triangle 1 4 5 hides 1 to 4. The square fits into one record, with vertex 0
  // as 1 and 5 as 6, and hides nothing.
  const std::vector<std::vector<int>> want = {{1, 2, -3}, {-1, 3, -4}, {-1, 4, 5}, {1, 6, 7, 2}};
  EXPECT_EQ(faces, want);
}

// Takes a vector because the test below joins its pairs at run time from a frame and the damaged
// entity.
std::string Dxf(const std::vector<std::string>& pairs) {
  std::string s;
  for (const std::string& p : pairs) s += p + "\n";
  return s;
}

// What is lost on reading is reported.
TEST(DxfNewerKinds, DamagedListsAreReadAsFarAsTheyGoWithAWarning) {
  // The text names the damage in failure messages. The pairs hold one entity from its group 0 on,
  // without the section around it.
  struct Case {
    const char* what;
    std::vector<std::string> entity;
  };
  // In the first mesh three vertices allow the numbers 0 to 2, but its second face names 7, and
  // the list announces 9 entries and gives 8. The second mesh has a face size of -5. The third is
  // whole, but carries a property override. The multileader stops with its context, leader and
  // line still open.
  const Case cases[] = {
      {"a face naming a missing vertex and a list shorter than its count",
       {"0", "MESH", "8", "0", "100", "AcDbEntity", "100", "AcDbSubDMesh", "71", "2", "72", "0", "91", "0",
        "92", "3", "10", "0", "20", "0", "30", "0", "10", "1", "20", "0", "30", "0", "10", "0", "20", "1",
        "30", "0", "93", "9", "90", "3", "90", "0", "90", "1", "90", "2", "90", "3", "90", "0", "90", "1",
        "90", "7"}},
      {"a face count beyond the list",
       {"0", "MESH", "8", "0", "100", "AcDbSubDMesh", "92", "1", "10", "0", "20", "0", "30", "0", "93",
        "2", "90", "-5", "90", "0"}},
      {"overridden sub-entities, whose properties are not kept",
       {"0", "MESH", "8", "0", "100", "AcDbSubDMesh", "92", "3", "10", "0", "20", "0", "30", "0", "10", "1",
        "20", "0", "30", "0", "10", "0", "20", "1", "30", "0", "93", "4", "90", "3", "90", "0", "90", "1",
        "90", "2", "94", "0", "95", "0", "90", "1", "91", "0", "92", "1", "90", "0", "62", "1"}},
      {"a multileader cut inside its context",
       {"0", "MULTILEADER", "8", "0", "100", "AcDbMLeader", "300", "CONTEXT_DATA{", "302", "LEADER{",
        "304", "LEADER_LINE{", "10", "1", "20", "2", "30", "0"}},
  };
  for (const Case& c : cases) {
    // The frame around the entity is complete, so the damage stays within the entity and the file
    // still ends properly.
    std::vector<std::string> pairs = {"0", "SECTION", "2", "ENTITIES"};
    pairs.insert(pairs.end(), c.entity.begin(), c.entity.end());
    for (const char* p : {"0", "ENDSEC", "0", "EOF"}) pairs.emplace_back(p);
    TsgCADdxfImage image;
    ASSERT_NO_THROW(image.LoadFromStream(Dxf(pairs))) << c.what;
    // Surviving the input is not enough: each case must also leave a warning for the user.
    EXPECT_FALSE(image.Warnings().empty()) << c.what;
    // The damaged entity stays in the drawing with what could be read of it and is not dropped.
    ASSERT_EQ(image.Converter().ModelSpaceBlock()->Count(), 1) << c.what;
    // What was read is written whole and nothing that names a missing vertex.
    TsgCADtoDXF writer(image);
    writer.SetVersion(acR2013);
    std::ostringstream out;
    ASSERT_NO_THROW(writer.SaveToStream(out, "damaged.dxf")) << c.what;
    // The second load shows that what was written can be read again, so the damage is not passed
    // on to the new file.
    TsgCADdxfImage back;
    ASSERT_NO_THROW(back.LoadFromStream(out.str())) << c.what;
    // For the multileader this cast gives null and the face check is skipped; its test ends with
    // the reload.
    if (auto* mesh = dynamic_cast<TsgCADMesh*>(back.Converter().ModelSpaceBlock()->Items(0))) {
      for (const auto& face : mesh->Faces) EXPECT_TRUE(mesh->FaceIsValid(face)) << c.what;
    }
  }
}

}  // namespace
}  // namespace kestrane

// Generated dimension blocks and leaders: naming, geometry, rotation, arrowheads and hook lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/entities/dimension_entity.h"
#include "model/core/extended_data.h"
#include "model/entities/insert_entities.h"
#include "model/entities/leader_entity.h"
#include "model/geometry/ocs.h"
#include "model/entities/point_entities.h"
#include "model/tables/table_records.h"
#include "model/entities/text_entities.h"

namespace kestrane {
namespace {

// A dimension in model space, measuring from (0, 0) to `p2` with its line through `def`.
TsgDXFDimension& AddDimension(TsgDXFConverter& conv, int type, TFPoint p2, TFPoint def,
                              double rotation = 0) {
  auto d = std::make_unique<TsgDXFDimension>();
  d->SetFlags(type);
  d->LinDefPoint1 = {0, 0, 0};
  d->LinDefPoint2 = p2;
  d->DefPoint = def;
  // Kept off the definition point, because a dimension whose text sits there gets no generated
  // block. The generated text is expected here: a line through (10, 5) puts it at (9, 6).
  d->MiddlePoint = {def.X - 1, def.Y + 1, 0};
  d->SetAngle(rotation);
  // Taken before the move, which leaves d empty. The model space block owns the dimension from
  // then on, so the reference is good only while that block keeps it.
  TsgDXFDimension& ref = *d;
  conv.ModelSpaceBlock()->AddEntity(std::move(d));
  return ref;
}

// Collects the items of kind T in block order. The cast alone would also let through classes
// derived from T, so the kind is compared with that of a default-constructed T. The pointers are
// borrowed from the block and must be collected again after it is rebuilt.
template <class T>
std::vector<const T*> ItemsOf(const TsgDXFBlock& b) {
  std::vector<const T*> out;
  for (int i = 0; i < b.Count(); ++i)
    if (const auto* e = dynamic_cast<const T*>(b.Items(i)); e && e->EntityKind() == T().EntityKind())
      out.push_back(e);
  return out;
}

TEST(DimensionBlock, BuiltAtTheEndOfALoadOnceAndNamedFreshly) {
  TsgDXFConverter conv;
  auto taken = std::make_unique<TsgDXFBlock>();
  taken->SetName("*sgDim0");  // a name in use is skipped
  conv.Sections(msBlocks)->AddEntity(std::move(taken));
  TsgDXFDimension& dim = AddDimension(conv, 0, {10, 0, 0}, {10, 5, 0});
  // A stray insertion point, so that the origin expected below shows that building the block
  // resets it.
  dim.Point = {3, 3, 0};

  // While the converter is loading, Complete leaves the dimension without a block;
  // CompleteLoadedItems then builds it.
  conv.SetLoading(true);
  TsgDXFConverter::Complete(dim, conv);
  EXPECT_EQ(dim.Block(), nullptr);  // waits for the end of the load
  conv.CompleteLoadedItems();
  ASSERT_NE(dim.Block(), nullptr);
  TsgDXFBlock& b = *dim.Block();
  EXPECT_EQ(b.GetName(), "*sgDim1");
  EXPECT_EQ(conv.FindBlock("*sgDim1"), &b);
  EXPECT_EQ(b.Flags(), 1);
  EXPECT_EQ(dim.Point, (TFPoint{0, 0, 0}));
  EXPECT_EQ(dim.PropertiesIfAny(), nullptr);  // nothing to write as overrides

  // Runs after the first build and again after the rebuild, so items added twice would show up in
  // the counts. A failing ASSERT in here leaves only the lambda, not the test.
  auto check = [&] {
    const auto points = ItemsOf<TsgDXFPoint>(b);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1]->Point, (TFPoint{10, 0, 0}));
    ASSERT_NE(points[0]->Layer(), nullptr);
    EXPECT_EQ(points[0]->Layer()->GetName(), "DEFPOINTS");
    EXPECT_FALSE(points[0]->Layer()->IsPlotting());
    EXPECT_EQ(points[0]->GetColorCAD(), ColorFromIndex(clByBlock));
    const auto lines = ItemsOf<TsgDXFLine>(b);
    ASSERT_EQ(lines.size(), 3u);  // two extension lines and the dimension line
    EXPECT_EQ(lines[0]->Point, (TFPoint{0, 0.0625, 0}));  // DIMEXO off the measured point
    // The dimension line lies at Y = 5 and the extension line runs 0.18 beyond it, which gives
    // 5.18.
    EXPECT_DOUBLE_EQ(lines[0]->Point1.Y, 5.18);           // DIMEXE past the line
    EXPECT_EQ(lines[2]->Point, (TFPoint{0, 5, 0}));
    EXPECT_EQ(lines[2]->Point1, (TFPoint{10, 5, 0}));
    const auto arrows = ItemsOf<TsgDXFInsert>(b);
    ASSERT_EQ(arrows.size(), 2u);
    ASSERT_NE(arrows[0]->Block(), nullptr);
    EXPECT_EQ(arrows[0]->Block()->GetName(), "_CLOSEDFILLED");
    EXPECT_FLOAT_EQ(arrows[0]->Angle(), 180);  // both tips point outwards
    EXPECT_FLOAT_EQ(arrows[1]->Angle(), 0);
    EXPECT_DOUBLE_EQ(arrows[0]->PScale.X, 0.18);
    const auto texts = ItemsOf<TsgDXFText>(b);
    ASSERT_EQ(texts.size(), 1u);
    // The measured length is 10 - 0, written with four decimals when nothing overrides the
    // precision.
    EXPECT_EQ(texts[0]->Text(), "10.0000");
    EXPECT_EQ(texts[0]->Point1, (TFPoint{9, 6, 0}));
    EXPECT_DOUBLE_EQ(texts[0]->Height, 0.18);
  };
  check();
  // Counted after the first build, so a second completion that added a block instead of refilling
  // this one would raise it.
  const int blocks = conv.Sections(msBlocks)->Count();
  TsgDXFConverter::Complete(dim, conv);  // completion runs again: the same block, rebuilt
  EXPECT_EQ(dim.Block(), &b);
  EXPECT_EQ(conv.Sections(msBlocks)->Count(), blocks);
  check();
}

TEST(DimensionBlock, RotatedDimensionKeepsItsRotation) {
  TsgDXFConverter conv;
  // Measured points on a slant: a vertical dimension measures only the rise.
  TsgDXFDimension& dim = AddDimension(conv, 0, {4, 10, 0}, {-5, 10, 0}, 90);
  // Two decimals replace the default four, and <> in the override text stands for the measured
  // value, so a length of 10 turns "H=<>" into "H=10.00".
  dim.Properties().SetDimDec(2);
  dim.TextOverride = "H=<>";
  TsgDXFConverter::Complete(dim, conv);
  ASSERT_NE(dim.Block(), nullptr);
  EXPECT_FLOAT_EQ(dim.Angle(), 90);
  const auto lines = ItemsOf<TsgDXFLine>(*dim.Block());
  ASSERT_EQ(lines.size(), 3u);
  // The dimension line takes its X from the definition point, -5, and its ends from the heights of
  // the measured points, 0 and 10. The 4 units across do not count; measured along the slant the
  // length would be about 10.77.
  EXPECT_NEAR(lines[2]->Point.X, -5, 1e-9);
  EXPECT_NEAR(lines[2]->Point.Y, 0, 1e-9);
  EXPECT_NEAR(lines[2]->Point1.X, -5, 1e-9);
  EXPECT_NEAR(lines[2]->Point1.Y, 10, 1e-9);
  const auto texts = ItemsOf<TsgDXFText>(*dim.Block());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Text(), "H=10.00");
  EXPECT_DOUBLE_EQ(texts[0]->Rotation, 90);
  // The block is drawn where it is: the dimension does not turn it again
  // (turned, the point (4, 10) would land at (-10, 4)).
  TFRect box;
  dim.GetBox(box);
  EXPECT_NEAR(box.BottomRight.X, 4, 1e-9);

  // Type 1 measures straight between the points: the square root of 6 * 6 + 8 * 8 is 10. The 90
  // degrees passed in must not matter, as a vertical measurement would read 8.0000.
  TsgDXFDimension& aligned = AddDimension(conv, 1, {6, 8, 0}, {-4, 3, 0}, 90);
  TsgDXFConverter::Complete(aligned, conv);
  ASSERT_NE(aligned.Block(), nullptr);
  EXPECT_EQ(ItemsOf<TsgDXFText>(*aligned.Block())[0]->Text(), "10.0000");
}

TEST(DimensionBlock, UnsetSecondPointShrinksToTheDefinitionPoint) {
  TsgDXFConverter conv;
  // With the second point unset, the dimension is measured as far as the definition point: 8 - 0
  // gives "8.0000". Only one measured point is then drawn in the block.
  TsgDXFDimension& dim = AddDimension(conv, 0, cnstFPointUnset, {8, 4, 0});
  TsgDXFConverter::Complete(dim, conv);
  ASSERT_NE(dim.Block(), nullptr);
  EXPECT_EQ(ItemsOf<TsgDXFPoint>(*dim.Block()).size(), 1u);
  EXPECT_EQ(ItemsOf<TsgDXFText>(*dim.Block())[0]->Text(), "8.0000");
  TFRect box;
  dim.Block()->GetBox(box);
  EXPECT_GT(box.TopLeft.X, -1);  // no trace of the unset marker's coordinates
  EXPECT_LT(box.BottomRight.X, 10);
}

TEST(DimensionBlock, OnlyLinearDimensionsOfTheirOwnGetABlock) {
  struct Case {
    const char* what;
    // The dimension type, with flags such as kUserText combined into the same value; type 0 must
    // still be recognised when the flag is set.
    int type;
    const char* blockName;  // the block the dimension was read with
    bool middleOnDef;
    bool built;
  };
  const Case cases[] = {
      {"rotated with user text", 0 | TsgDXFDimension::kUserText, nullptr, false, true},
      {"radial", 4, nullptr, false, false},
      {"angular", 2, nullptr, false, false},
      {"text on the definition point", 1, nullptr, true, false},
      {"block of the file", 0, "*D5", false, false},
      {"generated block of an earlier save", 0, "*sgDim9", false, true},
  };
  // A new converter for each row keeps the blocks and names of one row from affecting the next.
  for (const Case& c : cases) {
    TsgDXFConverter conv;
    TsgDXFDimension& dim = AddDimension(conv, c.type, {10, 0, 0}, {10, 5, 0});
    // Z differs on purpose, 7 against 0: the text still counts as lying on the definition point
    // when only X and Y agree.
    if (c.middleOnDef) dim.MiddlePoint = {10, 5, 7};
    TsgDXFBlock* read = nullptr;
    if (c.blockName) {
      auto b = std::make_unique<TsgDXFBlock>();
      b->SetName(c.blockName);
      // The block that was read holds a line and no text, so a text found in it later can only
      // come from a build.
      b->AddEntity(std::make_unique<TsgDXFLine>());
      read = b.get();
      conv.Sections(msBlocks)->AddEntity(std::move(b));
      dim.SetBlock(read);
    }
    TsgDXFConverter::Complete(dim, conv);
    // A count above zero is not enough, since a block from the file already holds one line. The
    // text is what tells a generated block from one left as it was read.
    const bool built = dim.Block() && dim.Block()->Count() > 0 &&
                       !ItemsOf<TsgDXFText>(*dim.Block()).empty();
    EXPECT_EQ(built, c.built) << c.what;
    if (read) {
      // The dimension keeps the same block object in both rows: the file's own block stays
      // untouched, and the earlier generated one is refilled in place.
      EXPECT_EQ(dim.Block(), read) << c.what;
    }
  }
}

TEST(DimensionBlock, BlockHoldingItsOwnDimensionIsKept) {
  // A file may put a dimension inside the very block it refers to; completing
  // that block must not empty it under its own feet.
  TsgDXFConverter conv;
  auto b = std::make_unique<TsgDXFBlock>();
  // The name has the form of a generated block, the kind that is refilled on completion, so its
  // contents are at stake here.
  b->SetName("*sgDim3");
  TsgDXFBlock* block = b.get();
  conv.Sections(msBlocks)->AddEntity(std::move(b));
  auto d = std::make_unique<TsgDXFDimension>();
  d->LinDefPoint2 = {10, 0, 0};
  d->DefPoint = {10, 5, 0};
  d->SetBlock(block);
  block->AddEntity(std::move(d));
  auto ins = std::make_unique<TsgDXFInsert>();
  ins->SetBlock(block);
  TsgDXFInsert& outer = *ins;
  conv.ModelSpaceBlock()->AddEntity(std::move(ins));
  // Completion starts from the insert outside the block. The block owns the dimension, so a
  // dimension that cleared its block would destroy itself while its own completion was still
  // running.
  TsgDXFConverter::Complete(outer, conv);
  ASSERT_EQ(block->Count(), 1);
  EXPECT_EQ(block->Items(0)->EntityKind(), ekDimension);
}

TEST(DimensionBlock, OverriddenArrowFoundByHandle) {
  TsgDXFConverter conv;
  TsgDXFDimension& dim = AddDimension(conv, 0, {10, 0, 0}, {10, 5, 0});
  auto tick = std::make_unique<TsgDXFBlock>();
  tick->SetName("TICK");
  tick->AddEntity(std::make_unique<TsgDXFLine>());
  TsgDXFBlock* tickBlock = tick.get();
  conv.Sections(msBlocks)->AddEntity(std::move(tick));
  // The override below refers to the arrow by the handle of its block record, so the block is
  // registered before that handle is read.
  conv.RegisterItem(*tickBlock);
  dim.SetDimStyle(conv.ObtainDimStyle("STANDARD"));
  dim.Properties().SetDimArrowHandle(TsgDXFDimensionStyle::asBlk, tickBlock->BlockRecord().Handle());
  TsgDXFConverter::Complete(dim, conv);
  // After completion the handle resolves to the block itself and the arrow code reads as a user
  // arrow. The generated block then inserts TICK where _CLOSEDFILLED would stand by default.
  EXPECT_EQ(dim.Properties().DimArrow(TsgDXFDimensionStyle::asBlk), tickBlock);
  EXPECT_EQ(dim.Properties().DimArrowCode(TsgDXFDimensionStyle::asBlk), datUserArrow);
  ASSERT_NE(dim.Block(), nullptr);
  EXPECT_EQ(ItemsOf<TsgDXFInsert>(*dim.Block())[0]->Block(), tickBlock);
}

// Leaves completion to the caller, so that a test can still change the path type, arrowhead or
// style first. The model space block owns the leader; the reference is borrowed.
TsgDXFLeader& AddLeader(TsgDXFConverter& conv, std::vector<TFPoint> vertices) {
  auto l = std::make_unique<TsgDXFLeader>();
  l->ControlPoints = std::move(vertices);
  TsgDXFLeader& ref = *l;
  conv.ModelSpaceBlock()->AddEntity(std::move(l));
  return ref;
}

TEST(Leader, ArrowheadKnotsAndDStyleData) {
  TsgDXFConverter conv;
  TsgDXFLeader& leader = AddLeader(conv, {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
  leader.LeaderPathType = 1;
  // Completed twice, so that knots appended by a second run would show up in the comparison below.
  TsgDXFConverter::Complete(leader, conv);
  TsgDXFConverter::Complete(leader, conv);
  EXPECT_EQ(leader.DimStyleName(), "STANDARD");
  // The knots are lengths along the path. The repeated first vertex adds 0, the next segment 10
  // and the last one 5, which gives 0, 10 and 15, with the end values repeated.
  EXPECT_EQ(leader.KnotsPoints, (std::vector<double>{0, 0, 0, 10, 15, 15, 15, 15}));
  TsgDXFInsert* arrow = leader.ArrowInsert();
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(arrow->Block(), nullptr);
  EXPECT_EQ(arrow->Block()->GetName(), "_CLOSEDFILLED");
  EXPECT_TRUE(arrow->Visible());
  EXPECT_EQ(arrow->Layer(), leader.Layer());
  EXPECT_FLOAT_EQ(arrow->Angle(), 180);  // the tail runs along the path

  TsgCADExtendedData data;
  EXPECT_TRUE(leader.WriteExtData(data));
  // Three leading elements, three pairs of a code and its value, and the closing brace: 3 + 3 * 2
  // + 1 = 10. The codes stand at indexes 3, 5 and 7, each followed by its value.
  ASSERT_EQ(data.Count(), 10);
  EXPECT_EQ(data.AsInt16(3), 40);
  EXPECT_DOUBLE_EQ(data.AsDouble(4), 1);
  EXPECT_EQ(data.AsInt16(5), 41);
  EXPECT_DOUBLE_EQ(data.AsDouble(6), 0.18);
  EXPECT_EQ(data.AsInt16(7), 341);
  EXPECT_EQ(data.AsString(9), "}");

  // An arrow longer than half the first segment is not shown; a leader without
  // an arrowhead shows none.
  TsgDXFLeader& shortOne = AddLeader(conv, {{0, 0, 0}, {0.3, 0, 0}});
  // Half of the 0.3 segment is 0.15, less than the arrow length of 0.18. The insert is still
  // created and only hidden, so callers must look at Visible() and not just at the pointer.
  TsgDXFConverter::Complete(shortOne, conv);
  ASSERT_NE(shortOne.ArrowInsert(), nullptr);
  EXPECT_FALSE(shortOne.ArrowInsert()->Visible());
  TsgDXFLeader& plain = AddLeader(conv, {{0, 0, 0}, {10, 0, 0}});
  plain.Arrowhead = 0;
  TsgDXFConverter::Complete(plain, conv);
  EXPECT_FALSE(plain.ArrowInsert()->Visible());
  EXPECT_EQ(plain.ComputedPoints(), plain.ControlPoints);  // straight segments
}

// A spline leader's path bends smoothly through every vertex.
TEST(Leader, SplinePathPassesThroughEachVertex) {
  TsgDXFConverter conv;
  const std::vector<TFPoint> vertices = {{0, 0, 0}, {4, 6, 0}, {10, 7, 0}, {12, 7, 0}};
  TsgDXFLeader& leader = AddLeader(conv, vertices);
  leader.LeaderPathType = 1;
  TsgDXFConverter::Complete(leader, conv);
  const std::vector<TFPoint> path = leader.ComputedPoints(conv.CurveSegments());
  ASSERT_GT(path.size(), vertices.size());
  EXPECT_EQ(path.front(), vertices.front());
  EXPECT_EQ(path.back(), vertices.back());
  // Takes the distance from each vertex to the closest point of the path. A limit of 1e-9 means
  // that the vertex itself must be among the computed points; a curve that merely passes nearby
  // fails.
  for (const TFPoint& v : vertices) {
    double nearest = 1e300;
    for (const TFPoint& p : path) nearest = std::min(nearest, VectorLength(p - v));
    EXPECT_LT(nearest, 1e-9) << v.X << " " << v.Y;
  }
  // Between the vertices the path leaves the straight segments.
  double farthest = 0;
  for (const TFPoint& p : path) farthest = std::max(farthest, std::fabs(p.Y - (p.X <= 4 ? 1.5 * p.X : 6)));
  EXPECT_GT(farthest, 0.05);
}

TEST(Leader, HookLine) {
  struct Case {
    const char* what;
    bool underlineOnly;
    // With 1 the hook moves the end vertex along the given direction and the underline runs back
    // against it; with 0 both are reversed.
    int hookDirection;
    // With 0 no underline is added, so a call that asks for the underline alone leaves the
    // vertices as they were.
    int textPosition;
    std::vector<TFPoint> want;
  };
  // The calls pass 4 and 0.5, so the underline ends 4.5 from the original end vertex: 10 - 4.5 =
  // 5.5, or 10 + 4.5 = 14.5 the other way. The hook shifts the end vertex by 0.18, to 10.18 or
  // 9.82. With a hook but no underline, the path returns to 10.
  const Case cases[] = {
      {"text not above the line: no underline", true, 1, 0, {{0, 0, 0}, {10, 5, 0}}},
      {"underline under the text", true, 1, 1, {{0, 0, 0}, {10, 5, 0}, {5.5, 5, 0}}},
      {"hook only", false, 1, 0, {{0, 0, 0}, {10.18, 5, 0}, {10, 5, 0}}},
      {"hook and underline the other way", false, 0, 1, {{0, 0, 0}, {9.82, 5, 0}, {14.5, 5, 0}}},
  };
  for (const Case& c : cases) {
    TsgDXFConverter conv;
    TsgDXFLeader& leader = AddLeader(conv, {{0, 0, 0}, {10, 5, 0}});
    // No completion runs in this test, so the leader is given its style directly before the hook
    // is computed.
    leader.SetDimStyle(conv.ObtainDimStyle("STANDARD"));
    leader.AddHookLine(c.underlineOnly, c.hookDirection, 4, 0.5, c.textPosition, {1, 0, 0});
    // Must stop the test on a mismatch, because the loop indexes the leader's vertices by the
    // expected count.
    ASSERT_EQ(leader.ControlPoints.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_NEAR(leader.ControlPoints[i].X, c.want[i].X, 1e-9) << c.what << " vertex " << i;
      EXPECT_NEAR(leader.ControlPoints[i].Y, c.want[i].Y, 1e-9) << c.what << " vertex " << i;
    }
  }
}

}  // namespace
}  // namespace kestrane

// Multileaders and meshes in the model: stored colours, the drawn path of a
// leader line, and which mesh faces can be drawn.
#include <gtest/gtest.h>

#include "model/entities/mesh.h"
#include "model/entities/multileader.h"

namespace kestrane {
namespace {

TEST(MultiLeaderModel, StoredColoursConvertBothWays) {
  struct Case {
    std::uint32_t raw;
    TsgColorCAD color;
    bool back;  // the colour gives the same stored value again
  };
  const Case cases[] = {
      {0xC0000000u, ColorFromIndex(clByBlock), true},
      {0xC1000000u, ColorFromIndex(clByLayer), true},
      {0xC3000005u, ColorFromIndex(5), true},
      {0xC2336699u, ColorFromTrueColor(0x336699), true},
      {0xC3000000u, ColorFromIndex(clByBlock), false},  // index 0 is BYBLOCK
      {0xC8000001u, ColorFromIndex(clByLayer), false},  // an unknown method
  };
  for (const Case& c : cases) {
    const auto raw = static_cast<std::int32_t>(c.raw);
    EXPECT_EQ(ColorFromRawColor(raw), c.color) << std::hex << c.raw;
    if (c.back) {
      EXPECT_EQ(RawColorFromColor(c.color), raw) << std::hex << c.raw;
    }
  }
}

TEST(MultiLeaderModel, LinePathEndsAtTheLandingWhenThereIsOne) {
  TsgCADMultiLeader m;
  TsgMLeaderRoot root;
  root.Connection = {5, 5, 0};
  root.DoglegDirection = {1, 0, 0};
  root.DoglegLength = 2;
  TsgMLeaderLine line;
  line.Points = {{0, 0, 0}};
  EXPECT_EQ(m.LinePath(root, line), (std::vector<TFPoint>{{0, 0, 0}, {5, 5, 0}, {7, 5, 0}}));
  // The root's length 0 falls back to the multileader's; no landing without one.
  root.DoglegLength = 0;
  m.DoglegLength = 1;
  EXPECT_EQ(m.LinePath(root, line).back(), (TFPoint{6, 5, 0}));
  m.DoglegEnabled = false;
  EXPECT_EQ(m.LinePath(root, line).size(), 2u);
  root.HasConnection = false;
  EXPECT_EQ(m.LinePath(root, line).size(), 1u);
}

TEST(MeshModel, OnlyFacesOfThreeOrMoreExistingVerticesCanBeDrawn) {
  TsgCADMesh mesh;
  mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_TRUE(mesh.FaceIsValid({0, 1, 2}));
  EXPECT_FALSE(mesh.FaceIsValid({0, 1}));
  EXPECT_FALSE(mesh.FaceIsValid({0, 1, 3}));
  EXPECT_FALSE(mesh.FaceIsValid({0, -1, 2}));
}

}  // namespace
}  // namespace kestrane

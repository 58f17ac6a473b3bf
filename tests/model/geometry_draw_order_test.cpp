// Draw order after a load: sort-entities tables (by slots and by sorting) and
// the Z order of model space.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/entities/point_entities.h"
#include "model/objects/sort_entities.h"

namespace kestrane {
namespace {

struct DrawOrder {
  TsgDXFConverter conv;
  TsgDXFBlock& model = *conv.ModelSpaceBlock();

  // Lines with the given handles, each at the given Z.
  void AddLines(const std::vector<THandle>& handles, const std::vector<double>& z = {}) {
    for (size_t i = 0; i < handles.size(); ++i) {
      auto line = std::make_unique<TsgDXFLine>();
      line->SetHandle(handles[i]);
      line->Point.Z = line->Point1.Z = i < z.size() ? z[i] : 0;
      model.AddEntity(std::move(line));
    }
  }
  TsgDXFSortEntsTable& AddTable(const std::vector<std::pair<THandle, THandle>>& pairs) {
    auto dict = std::make_unique<TsgDXFDictionary>();
    dict->SetName("SORTENTS");
    TsgDXFEntity* d = dict.get();
    conv.Sections(msObjects)->AddEntity(std::move(dict));
    auto table = std::make_unique<TsgDXFSortEntsTable>();
    table->SetBlockRecord(&model.BlockRecord());
    for (auto [entity, sort] : pairs) table->AddPair(entity, sort);
    TsgDXFSortEntsTable& t = *table;
    d->AddEntity(std::move(table));
    return t;
  }
  std::vector<THandle> Order() const {
    std::vector<THandle> out;
    for (int i = 0; i < model.Count(); ++i) out.push_back(model.Items(i)->Handle());
    return out;
  }
};

TEST(GeomDrawOrder, SortTable) {
  struct Case {
    const char* what;
    std::vector<std::pair<THandle, THandle>> pairs;  // entity, sort handle
    std::vector<THandle> want;
  };
  const std::vector<THandle> handles{0x10, 0x11, 0x12, 0x13};
  const Case cases[] = {
      // Narrow handle range: a moved entity goes after the one already in its slot.
      {"slot", {{0x10, 0x11}}, {0x11, 0x10, 0x12, 0x13}},
      {"slot, table order", {{0x13, 0x11}, {0x10, 0x11}}, {0x11, 0x13, 0x10, 0x12}},
      {"slot, listed twice", {{0x10, 0x1}, {0x10, 0x13}}, {0x11, 0x12, 0x13, 0x10}},
      {"entity 0 ignored", {{0, 0x1}, {0x12, 0x5}}, {0x12, 0x10, 0x11, 0x13}},
      // Wide range: sorted by key, equal keys keep the block's order.
      {"sort", {{0x10, 0x11}, {0x13, 0x9000000}}, {0x10, 0x11, 0x12, 0x13}},
      {"sort, to front", {{0x13, 0x1}, {0x10, 0x9000000}}, {0x13, 0x11, 0x12, 0x10}},
      {"no pairs", {}, {0x10, 0x11, 0x12, 0x13}},
  };
  for (const Case& c : cases) {
    DrawOrder d;
    d.AddLines(handles, {3, 2, 1, 0});  // Z must not count when a table exists
    d.AddTable(c.pairs);
    d.conv.ApplyDrawOrder();
    EXPECT_EQ(d.Order(), c.want) << c.what;
  }
}

TEST(GeomDrawOrder, TableFindsItsBlockByRecordHandle) {
  DrawOrder d;
  d.model.BlockRecord().SetHandle(0x1F);
  d.AddLines({0x10, 0x11});
  TsgDXFSortEntsTable& t = d.AddTable({{0x10, 0x20}});
  t.SetBlockRecord(nullptr);
  t.BlockRecordHandle = 0x1F;
  d.conv.ApplyDrawOrder();
  EXPECT_EQ(d.Order(), (std::vector<THandle>{0x11, 0x10}));
}

TEST(GeomDrawOrder, ModelSpaceByZ) {
  struct Case {
    const char* what;
    std::vector<double> z;
    std::vector<THandle> want;
  };
  const Case cases[] = {
      {"lowest first, ties keep order", {5, 0, 5 + 1e-7, 0}, {2, 4, 1, 3}},
      {"within tolerance: unchanged", {1e-7, 0, 5e-7}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    DrawOrder d;
    std::vector<THandle> handles;
    for (size_t i = 0; i < c.z.size(); ++i) handles.push_back(i + 1);
    d.AddLines(handles, c.z);
    d.conv.ApplyDrawOrder();
    EXPECT_EQ(d.Order(), c.want) << c.what;
  }
}

TEST(GeomDrawOrder, LongModelSpaceMeasuredInPieces) {
  // Long enough to be measured in pieces, on two threads where there are two.
  DrawOrder d;
  const size_t n = 50000;
  for (size_t i = 0; i < n; ++i) {
    auto line = std::make_unique<TsgDXFLine>();
    line->SetHandle(i + 1);
    // Zeros of both signs at the low X bound: the bound kept must not depend
    // on how the list was shared out.
    line->Point = {i % 2 ? -0.0 : 0.0, -static_cast<double>(i % 977), static_cast<double>(i % 3)};
    line->Point1 = {static_cast<double>(i % 1013), 1, line->Point.Z};
    d.model.AddEntity(std::move(line));
  }
  TFRect want;
  d.model.GetBox(want);  // one pass in the stored order
  d.conv.ApplyDrawOrder();
  const TFRect& got = d.conv.Layouts(0)->Extents();
  for (const auto& [a, b] : {std::pair{got.TopLeft, want.TopLeft}, {got.BottomRight, want.BottomRight}})
    for (const auto& [x, y] : {std::pair{a.X, b.X}, {a.Y, b.Y}, {a.Z, b.Z}}) {
      EXPECT_EQ(x, y);
      EXPECT_EQ(std::signbit(x), std::signbit(y));
    }
  // Z levels 0, 1, 2 in turn; each level keeps its stored order.
  const std::vector<THandle> order = d.Order();
  ASSERT_EQ(order.size(), n);
  for (size_t i = 1; i < n; ++i) {
    const THandle a = order[i - 1] - 1, b = order[i] - 1;
    ASSERT_TRUE(a % 3 < b % 3 || (a % 3 == b % 3 && a < b)) << i;
  }
}

}  // namespace
}  // namespace kestrane

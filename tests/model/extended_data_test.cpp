// Tests of the extended data container: limits, keyed and sorted modes, copies.
#include <gtest/gtest.h>

#include <string>

#include "model/core/extended_data.h"

namespace kestrane {
namespace {

// Exercises a list of coded values, such as strings, numbers, handles, points and binary data:
// size limits, reads that miss, ordering by code and copying. Elements are read by position, or by
// code once Keyed is set, and sorted mode decides the positions. Each test fills its own
// container.
TEST(ExtendedDataContainer, LimitsAndEmptyReads) {
  TsgCADExtendedData d;
  d.AddString(1000, std::string(300, 'x'));
  EXPECT_EQ(d.AsString(0), std::string(250, 'x'));
  // Too long a string is cut, 300 characters to 250, but too long a binary chunk is refused whole.
  // Nothing is added, so the next chunk gets index 1.
  EXPECT_EQ(d.AddBinary(1004, std::string(256, '\1')), -1);
  EXPECT_EQ(d.AddBinary(1004, std::string(255, '\1')), 1);
  EXPECT_EQ(d.AsBinary(1).size(), 255u);
  // Missing indexes and wrong kinds read as empty values.
  EXPECT_EQ(d.AsDouble(7), 0);
  EXPECT_EQ(d.AsString(1), "");
  EXPECT_EQ(d.AsPoint(-1), (TFPoint{}));
  EXPECT_EQ(d.AsHandle(0), 0u);
  d.Delete(1);
  d.Delete(0);
  EXPECT_EQ(d.Count(), 0);
  // Deleting the last element releases the storage too.
  EXPECT_EQ(d.Elements().capacity(), 0u);
}

TEST(ExtendedDataContainer, KeyedSortedAndAssign) {
  TsgCADExtendedData d;
  d.SetSorted(true);
  d.AddDouble(1040, 1040, 2.5);
  d.AddString(1000, "DSTYLE");
  d.AddHandle(1005, 1005, 0x1234567890ULL);
  d.AddInt16(1070, 40);
  d.AddString(1000, "second");  // equal codes keep their order
  ASSERT_EQ(d.Count(), 5);
  const int order[] = {1000, 1000, 1005, 1040, 1070};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d.Code(i), order[i]);
  EXPECT_EQ(d.AsString(1), "second");
  EXPECT_EQ(d.FindCode(1040), 3);
  EXPECT_EQ(d.FindCode(1071), -1);

  d.Keyed = true;
  // The argument is now a code, not an index: 1040 reaches the element at position 3.
  EXPECT_EQ(d.AsDouble(1040), 2.5);
  EXPECT_EQ(d.AsHandle(1005), 0x1234567890ULL);
  EXPECT_EQ(d.AsInt16(1070), 40);

  TsgCADExtendedData copy;
  copy.AddString(1001, "stale");
  copy.Assign(d);
  EXPECT_TRUE(copy.Keyed);
  EXPECT_TRUE(copy.Sorted());
  ASSERT_EQ(copy.Count(), 5);
  copy.Keyed = false;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(copy.Code(i), order[i]);
  copy.SetCode(0, 1071);  // a changed code moves the element in sorted mode
  EXPECT_EQ(copy.Code(4), 1071);
  // Element 4 is the former "DSTYLE" string; changing its kind drops the value.
  copy.SetKind(4, edPoint);
  EXPECT_EQ(copy.AsString(4), "");
  EXPECT_EQ(copy.AsPoint(4), (TFPoint{}));
}

TEST(ExtendedDataContainer, PointList) {
  TsgCADExtendedData d;
  EXPECT_EQ(d.AddPointList(1071, 1010, {}), -1);
  // The count goes first under 1071, then one element per point: 1 + 3 = 4. The empty list above
  // added nothing, not even a count.
  EXPECT_EQ(d.AddPointList(1071, 1011, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), 0);
  ASSERT_EQ(d.Count(), 4);
  EXPECT_EQ(d.AsInt32(0), 3);
  EXPECT_EQ(d.TypeCode(0), 1071);
  EXPECT_EQ(d.Code(3), 1011);
  EXPECT_EQ(d.TypeCode(3), 1010);
  EXPECT_EQ(d.AsPoint(3), (TFPoint{7, 8, 9}));
}

}  // namespace
}  // namespace kestrane

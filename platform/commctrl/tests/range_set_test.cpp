// The selection of owner-data lists: ranges that join, split and shift.
#include <gtest/gtest.h>

#include <set>

#include "../range_set.h"

namespace {

using hb::lv::range_set;

// Checks a set of indexes kept as ordered ranges with both ends included. ranges copies them to a
// vector so that a test can compare the exact split, not just the membership. The shift test
// instead keeps a std::set as a model, applies each change to both and compares the members at the
// end.
std::vector<std::pair<int, int>> ranges(const range_set& s) { return {s.ranges().begin(), s.ranges().end()}; }

TEST(RangeSet, AddAndRemoveJoinAndSplit) {
  range_set s;
  s.add(5, 9);
  s.add(10, 12);  // adjacent: joined
  s.add(20, 20);
  EXPECT_EQ(ranges(s), (std::vector<std::pair<int, int>>{{5, 12}, {20, 20}}));
  EXPECT_EQ(s.count(), 9);
  s.remove(7, 8);  // split
  EXPECT_EQ(ranges(s), (std::vector<std::pair<int, int>>{{5, 6}, {9, 12}, {20, 20}}));
  s.add(0, 30);  // covers everything
  EXPECT_EQ(ranges(s), (std::vector<std::pair<int, int>>{{0, 30}}));
  EXPECT_EQ(s.count(), 31);
  s.remove(0, 100);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.count(), 0);
  s.add(0, 9999999);
  EXPECT_EQ(s.count(), 10000000);
  EXPECT_TRUE(s.contains(9999999));
  EXPECT_FALSE(s.contains(10000000));
}

TEST(RangeSet, NextAndPrevious) {
  range_set s;
  s.add(3, 4);
  s.add(8, 8);
  // -1 means none, and from itself never counts: 5 lies in no range and gives 8 after and 4
  // before.
  struct row {
    int from, next, prev;
  } rows[] = {{-1, 3, -1}, {3, 4, -1}, {4, 8, 3}, {5, 8, 4}, {8, -1, 4}, {9, -1, 8}, {100, -1, 8}};
  for (auto& r : rows) {
    EXPECT_EQ(s.next_after(r.from), r.next) << r.from;
    EXPECT_EQ(s.prev_before(r.from), r.prev) << r.from;
  }
}

// Against a plain set under inserts and erases, as items come and go.
TEST(RangeSet, ShiftsFollowInsertedAndErasedItems) {
  range_set s;
  std::set<int> model;
  auto add = [&](int a, int b) {
    s.add(a, b);
    for (int k = a; k <= b; ++k) model.insert(k);
  };
  // Items from i up move by one and the new one is not selected: 2..6 with an insert at 4 becomes
  // 2..3 and 5..7.
  auto insert_at = [&](int i) {
    s.shift_insert(i);
    std::set<int> next;
    for (int k : model) next.insert(k >= i ? k + 1 : k);
    model = next;
  };
  auto erase_at = [&](int i) {
    s.shift_erase(i);
    std::set<int> next;
    for (int k : model)
      if (k != i) next.insert(k > i ? k - 1 : k);
    model = next;
  };
  add(2, 6);
  add(10, 11);
  insert_at(4);   // splits 2..6
  insert_at(0);
  erase_at(5);    // the gap made by the insert
  erase_at(3);
  insert_at(50);  // beyond everything
  erase_at(12);
  std::set<int> got;
  for (auto [a, b] : s.ranges())
    for (int k = a; k <= b; ++k) got.insert(k);
  EXPECT_EQ(got, model);
  EXPECT_EQ(s.count(), static_cast<int64_t>(model.size()));
  // By now 3..6 and 10..11 are left, so this drops the second range.
  s.truncate(8);
  for (auto [a, b] : s.ranges()) EXPECT_LT(b, 8);
}

}  // namespace

// The base library's lists, ordered maps and key comparators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/compare.h"
#include "base/list.h"
#include "base/tree.h"

namespace {

// Records releases so tests can count them.
std::vector<int> released;
void release_int(void* p) {
  released.push_back(*static_cast<int*>(p));
  delete static_cast<int*>(p);
}

struct element {
  explicit element(int i) : id(i) {}
  virtual ~element() { released.push_back(id); }
  int id;
  static void free(void* p) { delete static_cast<element*>(p); }
};

// Checks balance fields, heights, order and parent links; returns height.
template <class Node>
int check_subtree(const Node* n, const Node* parent, int& nodes) {
  if (!n) return 0;
  if constexpr (hb_avl::has_parent<Node>) {
    EXPECT_EQ(n->parent, parent);
  }
  ++nodes;
  int h0 = check_subtree(n->child[0], n, nodes);
  int h1 = check_subtree(n->child[1], n, nodes);
  EXPECT_EQ(n->balance, h1 - h0);
  EXPECT_LE(std::abs(h1 - h0), 1);
  return 1 + std::max(h0, h1);
}

template <class Tree>
int check_tree(const Tree& t) {
  int nodes = 0;
  int h = check_subtree<typename Tree::node>(t.root, nullptr, nodes);
  EXPECT_EQ(nodes, t.count);
  return h;
}

template <class Tree>
std::vector<LONG> walk(const Tree& t) {
  std::vector<LONG> keys;
  for (auto* n = t.first(); n; n = Tree::next(n)) keys.push_back(n->key);
  return keys;
}

}  // namespace

TEST(ListMap, WalkFollowsComparatorSign) {
  _list_map_t<int, LONG, cmp_long> by_long;
  _map_t<int, DWORD, cmp_unsigned> by_unsigned;
  for (int k : {1, 2, 3}) {
    by_long.insert(k * 10, k);
    by_unsigned.insert(k * 10, static_cast<DWORD>(k));
  }
  EXPECT_EQ(walk(by_long), (std::vector<LONG>{3, 2, 1}));
  std::vector<DWORD> up;
  _map_t<int, DWORD, cmp_unsigned>::walker w;
  for (auto* n = w.first(by_unsigned); n; n = w.next()) up.push_back(n->key);
  EXPECT_EQ(up, (std::vector<DWORD>{1, 2, 3}));
  EXPECT_EQ(by_long.find(2)->value, 20);
  EXPECT_EQ(by_long.find(4), nullptr);
}

TEST(ListMap, EqualKeyReleasesOldValueOnce) {
  released.clear();
  {
    _list_map_t<int*, LONG, cmp_long, release_int> tree;
    auto* node = tree.insert(new int(1), 7);
    auto* again = tree.insert(new int(2), 7);
    EXPECT_EQ(node, again);
    EXPECT_EQ(tree.count, 1);
    EXPECT_EQ(released, std::vector<int>{1});
    // The very value the key holds is not freed by storing it again.
    tree.insert(node->value, 7);
    EXPECT_EQ(released, std::vector<int>{1});
  }
  EXPECT_EQ(released, (std::vector<int>{1, 2}));
}

TEST(ListMap, EmptyStringKeyIsItsOwnKey) {
  _list_map_t<int, _string, _cmp_string> tree;
  tree.insert(1, _string("m"));
  tree.insert(2, _string("b"));
  tree.insert(3, _string("x"));
  EXPECT_EQ(tree.find(_string("")), nullptr);
  EXPECT_EQ(tree.find(_string()), nullptr);
  tree.insert(4, _string(""));
  EXPECT_EQ(tree.count, 4);
  EXPECT_EQ(tree.find(_string("m"))->value, 1);  // the root's value stays
  EXPECT_EQ(tree.find(_string())->value, 4);     // no block equals empty
  std::vector<std::string> order;
  for (auto* n = tree.first(); n; n = tree.next(n)) order.push_back(n->key.c_str());
  EXPECT_EQ(order, (std::vector<std::string>{"x", "m", "b", ""}));
}

TEST(ListMap, OrderedInsertsStayBalanced) {
  for (int n : {1, 2, 3, 7, 100, 1000}) {
    _list_map_t<int, LONG, cmp_long> tree;
    for (int k = 1; k <= n; ++k) tree.insert(k, k);
    int h = check_tree(tree);
    EXPECT_LE(h, 1.45 * std::log2(n + 2)) << n;
    auto keys = walk(tree);
    ASSERT_EQ(keys.size(), static_cast<size_t>(n));
    EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()));
  }
}

TEST(ListMap, BuiltInOrderIsBalancedAndTakesLaterChanges) {
  for (int n : {0, 1, 2, 3, 7, 100, 1000}) {
    SCOPED_TRACE(n);
    _list_map_t<int, LONG, cmp_long> tree;
    std::vector<int> values;
    for (int k = n; k >= 1; --k) values.push_back(k);  // the walk's order under cmp_long
    ASSERT_TRUE(tree.build_in_order(values.data(), n, [](int v) { return static_cast<LONG>(v); }));
    check_tree(tree);
    std::vector<LONG> expected(values.begin(), values.end());
    EXPECT_EQ(walk(tree), expected);
    for (LONG k : {LONG{0}, LONG{n / 2}, LONG{n + 5}}) {
      tree.remove(k);
      tree.insert(static_cast<int>(k), k);
    }
    check_tree(tree);
    const std::vector<LONG> after = walk(tree);
    EXPECT_TRUE(std::is_sorted(after.rbegin(), after.rend()));
    int more = 1;
    EXPECT_FALSE(n > 0 && tree.build_in_order(&more, 1, [](int v) { return static_cast<LONG>(v); }));
  }
}

TEST(ListMap, RandomInsertsAndRemovalsMatchASet) {
  std::mt19937 rng(12345);
  released.clear();
  _list_map_t<int*, LONG, cmp_long, release_int> tree;
  _map_t<int, LONG, cmp_long> plain;
  std::set<LONG> model;
  for (int round = 0; round < 4000; ++round) {
    LONG k = static_cast<LONG>(rng() % 500);
    if (rng() % 3) {
      tree.insert(new int(k), k);
      plain.insert(k, k);
      model.insert(k);
    } else {
      bool there = model.erase(k) > 0;
      EXPECT_EQ(tree.remove(k), there);
      EXPECT_EQ(plain.remove(k), there);
    }
    if (round % 97 == 0) {
      check_tree(tree);
      check_tree(plain);
    }
  }
  check_tree(tree);
  check_tree(plain);
  EXPECT_EQ(walk(tree), std::vector<LONG>(model.rbegin(), model.rend()));
  std::vector<LONG> plain_keys;
  _map_t<int, LONG, cmp_long>::walker w;
  for (auto* n = w.first(plain); n; n = w.next()) plain_keys.push_back(n->key);
  EXPECT_EQ(plain_keys, walk(tree));
  size_t before = released.size();
  tree.clear_and_free();
  EXPECT_EQ(released.size() - before, model.size());
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.count, 0);
}

TEST(ListMap, RemovalKeepsOtherNodesInPlace) {
  _list_map_t<int, LONG, cmp_long> tree;
  for (int k = 1; k <= 15; ++k) tree.insert(k, k);
  auto* kept = tree.find(9);
  EXPECT_TRUE(tree.remove(8));  // the root, with two children
  EXPECT_EQ(tree.find(9), kept);
  EXPECT_EQ(kept->value, 9);
  EXPECT_FALSE(tree.remove(8));
  check_tree(tree);
}

TEST(ListMap, ClearWithoutReleaseLeavesValues) {
  released.clear();
  int* a = new int(5);
  {
    _list_map_t<int*, LONG, cmp_long, release_int> tree;
    tree.insert(a, 1);
    tree.clear();
    EXPECT_EQ(tree.count, 0);
  }
  EXPECT_TRUE(released.empty());
  delete a;
}

TEST(ListT, InsertAndRemoveAtTheEnds) {
  _list_t<int> list;
  auto* only = list.insert_before(1, nullptr);
  EXPECT_EQ(list.first, only);
  EXPECT_EQ(list.last, only);
  list.remove_node(only);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
  EXPECT_EQ(list.count, 0);

  auto* two = list.add(2);
  list.insert_before(1, two);
  list.add(3);
  std::vector<int> seen;
  for (auto* n = list.first; n; n = n->next) seen.push_back(n->data);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.last->prev, two);
  list.remove_node(two);
  EXPECT_EQ(list.first->next, list.last);
  EXPECT_EQ(list.last->prev, list.first);
}

TEST(ListT, ClearReleasesFromFirstToLast) {
  released.clear();
  {
    _list_t<element*, element::free> list;
    for (int i = 1; i <= 3; ++i) list.add(new element(i));
    list.clear();
    EXPECT_EQ(released, (std::vector<int>{1, 2, 3}));
    list.add(new element(4));
  }
  EXPECT_EQ(released, (std::vector<int>{1, 2, 3, 4}));
}

TEST(ListT, StringValuesAreCopied) {
  _list_t<_string> list;
  _string s("abc");
  list.add(s);
  EXPECT_NE(list.first->data.data, s.data);
  EXPECT_STREQ(list.first->data.c_str(), "abc");
}

TEST(Compare, Signs) {
  GUID a{}, b{};
  b.Data4[7] = 1;
  EXPECT_EQ(cmp_guid(a, b), -1);
  EXPECT_EQ(cmp_guid(b, a), 1);
  EXPECT_EQ(cmp_guid(a, a), 0);
  EXPECT_EQ(cmp_long(-5, 3), -1);
  EXPECT_EQ(cmp_unsigned(1, 2), 1);
  EXPECT_EQ(cmp_unsigned(0xFFFFFFFFu, 2), -1);
  EXPECT_EQ(cmp_string("\xC3\xA9", "z"), 1);  // bytes compare unsigned
  EXPECT_EQ(cmp_string_nocase("ABC", "abd"), -1);
  EXPECT_EQ(cmp_string_nocase("Log", "log"), 0);
  EXPECT_EQ(cmp__string_nocase(_string("X"), _string("x")), 0);
  EXPECT_EQ(cmp_wchar_nocase(u"Macro", u"MACRO"), 0);
  EXPECT_EQ(cmp_wchar_nocase(u"a", u"B"), -1);
}

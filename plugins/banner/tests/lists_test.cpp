// The list classes: copies, comparisons and their storage form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_fw/storage/rule_storage_mem.h"
#include "string_list_ex.h"

namespace {

// Exercises both list classes on their own: entries go in through append or add and come back out
// by walking the nodes from first, through count, or through differs. A stub of a foreign kind
// supplies the mismatch that differs and assign have to notice. The storage tests fill an
// in-memory rule storage, either with store or with raw set_value calls, and then load into a
// fresh list. That list must carry the same name, because the name is what ties it to its stored
// values.
std::vector<std::string> texts(const string_list_ex& list) {
  std::vector<std::string> out;
  for (auto* n = list.first; n; n = n->next) out.emplace_back(n->data);
  return out;
}

// Its own differs answers 0, so the 1 that the tests expect has to come from the list being asked.
struct other_kind : serializable_object {
  void reset() override {}
  bool assign(const serializable_object*) override { return false; }
  int differs(const serializable_object*) const override { return 0; }
  bool load(rule_storage*, rule_storage::section) override { return true; }
  bool store(rule_storage*, rule_storage::section) const override { return true; }
};

TEST(string_list_ex, differs_by_kind_count_then_first_unequal_entry) {
  string_list_ex a("x"), b("x");
  other_kind other;
  EXPECT_EQ(a.differs(&other), 1);
  a.append("alpha");
  EXPECT_EQ(a.differs(&b), 2);
  b.append("alpha");
  EXPECT_EQ(a.differs(&b), 0);
  a.append("b");
  b.append("c");
  // For texts the sign alone is checked: "b" sorts before "c".
  EXPECT_LT(a.differs(&b), 0);
  EXPECT_GT(b.differs(&a), 0);
}

TEST(string_list_ex, assign_copies_and_another_kind_leaves_it_empty) {
  string_list_ex a("x"), b("y");
  a.append("one");
  a.append("one");
  EXPECT_TRUE(b.assign(&a));
  EXPECT_EQ(texts(b), (std::vector<std::string>{"one", "one"}));
  other_kind other;
  EXPECT_FALSE(b.assign(&other));
  EXPECT_EQ(b.count, 0);
}

TEST(unsigned_list, differs_compares_values_unsigned) {
  unsigned_list a("s"), b("s");
  other_kind other;
  EXPECT_EQ(a.differs(&other), 1);
  // Read as signed, this value would be negative and rank below 1, which would turn both results
  // below around.
  a.add(0x80000000u);
  EXPECT_EQ(a.differs(&b), 2);
  b.add(1);
  EXPECT_EQ(a.differs(&b), 1);
  EXPECT_EQ(b.differs(&a), -1);
  b.assign(&a);
  EXPECT_EQ(a.differs(&b), 0);
}

TEST(lists, store_adds_one_value_per_entry_and_load_appends_in_order) {
  rule_storage_mem storage;
  string_list_ex words("Words");
  words.append("b");
  words.append("a");
  words.append("b");
  unsigned_list sizes("Sizes");
  for (uint32_t v : {7u, 7u, 7u}) sizes.add(v);
  ASSERT_TRUE(words.store(&storage, nullptr));
  ASSERT_TRUE(sizes.store(&storage, nullptr));
  unsigned length = 0;
  ASSERT_TRUE(
      storage.get_value("Words", nullptr, nullptr, 0, &length, storage_flag::read, nullptr));
  EXPECT_EQ(length, 2u);  // with its NUL

  string_list_ex back("Words");
  // Put in before load to show that load appends: "kept" stays in front of the three stored words.
  back.append("kept");
  ASSERT_TRUE(back.load(&storage, nullptr));
  EXPECT_EQ(texts(back), (std::vector<std::string>{"kept", "b", "a", "b"}));
  unsigned_list sizes_back("Sizes");
  ASSERT_TRUE(sizes_back.load(&storage, nullptr));
  EXPECT_EQ(sizes_back.count, 3);
  EXPECT_EQ(sizes_back.differs(&sizes), 0);
}

TEST(lists, stored_text_counts_to_its_first_nul_and_empty_values_are_skipped) {
  rule_storage_mem storage;
  const unsigned add = storage_flag::write | storage_flag::multiple;
  // Five bytes go in, "ab", a NUL and "cd", and the loaded entry ends before the NUL.
  storage.set_value("Words", nullptr, "ab\0cd", 5, add);
  storage.set_value("Words", nullptr, "", 0, add);
  storage.set_value("Words", nullptr, "xyz", 3, add);  // no NUL stored
  storage.set_value("Sizes", nullptr, "12", 2, add);   // not 4 bytes
  string_list_ex back("Words");
  ASSERT_TRUE(back.load(&storage, nullptr));
  EXPECT_EQ(texts(back), (std::vector<std::string>{"ab", "xyz"}));
  unsigned_list sizes("Sizes");
  ASSERT_TRUE(sizes.load(&storage, nullptr));
  EXPECT_EQ(sizes.count, 0);
}

}  // namespace

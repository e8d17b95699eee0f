// Address items and address lists: copies, comparison, and their form in a
// settings storage; and trim_string.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "addr_lists/trim_string.h"
#include "interfaces/addr_lists.h"
#include "plugin_fw/storage/rule_storage_mem.h"

namespace {

struct item_values {
  uint32_t addr;
  uint32_t mask;
  const char* dns;
  bool show_mask;
};

void fill(addr_mask& item, const item_values& v) {
  item.reset();
  item.Addr = v.addr;
  item.Mask = v.mask;
  item.DNS = v.dns ? strdup(v.dns) : nullptr;
  item.ShowMask = v.show_mask;
}

void fill(addr_ranges_list& list, std::initializer_list<item_values> items) {
  list.reset();
  for (const auto& v : items) {
    auto* item = new addr_mask;
    fill(*item, v);
    list.add(item);
  }
}

std::string bytes_of(rule_storage& s, const char* name, rule_storage::section at) {
  unsigned length = 0;
  if (!s.get_value(name, at, nullptr, 0, &length, 256, nullptr)) return "<none>";
  std::string bytes(length, '\0');
  s.get_value(name, at, bytes.data(), length, nullptr, 256, nullptr);
  return bytes;
}

TEST(AddrMask, StoresItsFourValuesAndLoadsThemBack) {
  const item_values cases[] = {
      {0x0100000A, 0x000000FF, "www-host", false},
      {0xC0A80001, 0xFFFFFFFF, nullptr, true},
  };
  for (const auto& v : cases) {
    SCOPED_TRACE(v.dns ? v.dns : "(null)");
    rule_storage_mem storage;
    addr_mask stored;
    fill(stored, v);
    ASSERT_TRUE(stored.store(&storage, nullptr));
    EXPECT_EQ(bytes_of(storage, "Addr", nullptr),
              std::string(reinterpret_cast<const char*>(&v.addr), 4));
    EXPECT_EQ(bytes_of(storage, "ShowMask", nullptr), std::string(1, v.show_mask ? '\1' : '\0'));
    EXPECT_EQ(bytes_of(storage, "DNS", nullptr),
              v.dns ? std::string(v.dns, std::strlen(v.dns) + 1) : "");
    addr_mask loaded;
    fill(loaded, {7, 7, "old", false});
    ASSERT_TRUE(loaded.load(&storage, nullptr));
    EXPECT_EQ(loaded.differs(&stored), 0);
  }
}

TEST(AddrMask, HostNameIsAlwaysTerminatedAndAnEmptyOneIsNone) {
  struct dns_case {
    std::string stored;
    const char* loaded;  // null: no host name
  };
  const dns_case cases[] = {
      {std::string("host", 4), "host"},  // written without its zero
      {std::string("host\0", 5), "host"},
      {std::string("\0", 1), nullptr},
      {std::string(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.size());
    rule_storage_mem storage;
    storage.set_value("DNS", nullptr, c.stored.data(), static_cast<unsigned>(c.stored.size()), 512);
    addr_mask item;
    item.load(&storage, nullptr);
    if (c.loaded) {
      ASSERT_NE(item.DNS, nullptr);
      EXPECT_STREQ(item.DNS, c.loaded);
    } else {
      EXPECT_EQ(item.DNS, nullptr);
    }
    // Missing values keep what a reset gives.
    EXPECT_EQ(item.Addr, 0u);
    EXPECT_TRUE(item.ShowMask);
  }
}

TEST(AddrMask, Differs) {
  struct differs_case {
    item_values a, b;
    int expected;
  };
  const differs_case cases[] = {
      {{1, 2, nullptr, true}, {1, 2, nullptr, true}, 0},
      {{1, 2, "a", true}, {1, 2, "a", true}, 0},
      {{1, 2, nullptr, true}, {9, 2, nullptr, true}, 1},
      {{9, 2, nullptr, true}, {1, 2, nullptr, true}, 1},
      {{1, 2, nullptr, true}, {1, 3, nullptr, true}, 1},
      {{1, 2, nullptr, true}, {1, 2, nullptr, false}, 1},
      {{1, 2, nullptr, true}, {1, 2, "a", true}, 1},
      {{1, 2, "a", true}, {1, 2, nullptr, true}, -1},
  };
  for (const auto& c : cases) {
    addr_mask a, b;
    fill(a, c.a);
    fill(b, c.b);
    EXPECT_EQ(a.differs(&b), c.expected);
  }
  addr_mask a, b;
  fill(a, {1, 2, "alpha", true});
  fill(b, {1, 2, "beta", true});
  EXPECT_LT(a.differs(&b), 0);
  EXPECT_GT(b.differs(&a), 0);
  addr_ranges_list list;
  EXPECT_EQ(a.differs(&list), 1);
}

TEST(AddrMask, AssignCopiesTheTextAndRefusesOtherKinds) {
  addr_mask source;
  fill(source, {5, 6, "name", false});
  addr_mask copy;
  ASSERT_TRUE(copy.assign(&source));
  EXPECT_EQ(copy.differs(&source), 0);
  EXPECT_NE(copy.DNS, source.DNS);
  // Into itself: nothing changes (a reset first would lose the text).
  ASSERT_TRUE(copy.assign(&copy));
  EXPECT_EQ(copy.differs(&source), 0);
  addr_ranges_list list;
  EXPECT_FALSE(copy.assign(&list));
  EXPECT_EQ(copy.Addr, 0u);
  EXPECT_EQ(copy.DNS, nullptr);
  EXPECT_TRUE(copy.ShowMask);
}

TEST(AddrRangesList, StoresOneAddrSectionPerItemInOrder) {
  rule_storage_mem storage;
  rule_storage::section section = nullptr;
  ASSERT_EQ(storage.open_section("RemoteAddrRanges", nullptr, &section, 513, nullptr), 1);
  // Whatever the section held before is replaced.
  storage.set_value("stale", section, "x", 1, 512);
  addr_ranges_list stored;
  fill(stored, {{1, 0xFF, nullptr, true}, {2, 0xFFFF, "two", false}, {1, 0xFF, nullptr, true}});
  ASSERT_TRUE(stored.store(&storage, section));
  EXPECT_EQ(bytes_of(storage, "stale", section), "<none>");

  addr_ranges_list loaded;
  fill(loaded, {{9, 9, "gone", true}});
  ASSERT_TRUE(loaded.load(&storage, section));
  ASSERT_EQ(loaded.count, 3);
  EXPECT_EQ(loaded.differs(&stored), 0);
  EXPECT_STREQ(loaded.first->next->data->DNS, "two");

  addr_ranges_list from_empty;
  fill(from_empty, {{9, 9, nullptr, true}});
  ASSERT_TRUE(from_empty.load(&storage, nullptr));
  EXPECT_EQ(from_empty.count, 0);
}

TEST(AddrRangesList, DiffersByKindThenCountThenItems) {
  addr_ranges_list three, one, other_three;
  fill(three, {{1, 1, nullptr, true}, {2, 2, nullptr, true}, {3, 3, nullptr, true}});
  fill(one, {{1, 1, nullptr, true}});
  fill(other_three, {{1, 1, nullptr, true}, {2, 2, nullptr, true}, {3, 3, "x", true}});
  EXPECT_EQ(three.differs(&one), 2);
  EXPECT_EQ(one.differs(&three), -2);
  EXPECT_EQ(three.differs(&other_three), 1);
  addr_mask item;
  EXPECT_EQ(three.differs(&item), 1);
}

TEST(AddrRangesList, AssignCopiesEveryItem) {
  addr_ranges_list source, copy;
  fill(source, {{1, 1, "a", true}, {2, 2, nullptr, false}});
  ASSERT_TRUE(copy.assign(&source));
  EXPECT_EQ(copy.differs(&source), 0);
  EXPECT_NE(copy.first->data, source.first->data);
  ASSERT_TRUE(copy.assign(&copy));
  EXPECT_EQ(copy.differs(&source), 0);
  addr_mask item;
  EXPECT_FALSE(copy.assign(&item));
  EXPECT_EQ(copy.count, 0);
}

TEST(TrimString, DropsSurroundingBlanksOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"  a b \t", "a b"}, {"ab", "ab"}, {" \t ", ""}, {"", ""}, {nullptr, ""},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_STREQ(trim_string(text).c_str(), trimmed);
}

}  // namespace

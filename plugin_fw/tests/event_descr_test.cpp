// Tests of the event descriptions: the walk in the order added, names from
// the module's string table cut to the caller's buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc_test_ids.h"
#include "plugin_fw/events/event_descr_impl.h"

namespace {

struct named {
  int32_t value;
  std::string name;
  bool operator==(const named&) const = default;
};

std::vector<named> walk(event_description& list, int32_t size) {
  std::vector<named> seen;
  for (intptr_t at = list.get_first(-1); at;) {
    std::string buffer(static_cast<size_t>(size > 0 ? size : 1), 'x');
    event_name_record record;
    record.value = -1;
    record.name = size > 0 ? buffer.data() : nullptr;
    record.name_size = size;
    at = list.get_next(-1, at, &record);
    seen.push_back({record.value, size > 0 ? std::string(buffer.c_str()) : std::string()});
  }
  return seen;
}

TEST(EventDescriptions, WalkInTheOrderAddedWithNamesFromTheStringTable) {
  event_descr_impl empty(GetModuleHandleA(nullptr));
  EXPECT_EQ(empty.get_first(0), 0);
  EXPECT_EQ(empty.get_next(0, 0, nullptr), 0);

  event_descr_impl list(GetModuleHandleA(nullptr));
  list.add(3, IDS_OPTIONS_CAPTION);
  list.add(0, IDS_SHEET_CAPTION);
  list.add(7, 999);  // no such string
  struct size_case {
    int32_t size;
    std::vector<named> expected;
  } const cases[] = {
      {64, {{3, "Firewall Options"}, {0, "Sheet with help"}, {7, ""}}},
      {6, {{3, "Firew"}, {0, "Sheet"}, {7, ""}}},
      {0, {{3, ""}, {0, ""}, {7, ""}}},  // no buffer: the codes only
  };
  for (const size_case& c : cases) EXPECT_EQ(walk(list, c.size), c.expected) << c.size;
}

}  // namespace

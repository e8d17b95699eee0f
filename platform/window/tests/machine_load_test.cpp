// The runnable count the spins of sends read from /proc/loadavg: the
// fourth field's first number, not a load average, and nothing from a
// text of another shape.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "window/machine_load.h"

namespace hb::win {
namespace {

int runnable_of(const char* text) { return runnable_in_loadavg(text, std::strlen(text)); }

TEST(MachineLoad, RunnableCountIsTheFourthFieldsFirstNumber) {
  const struct {
    const char* text;
    int runnable;
  } cases[] = {
      {"0.52 0.58 0.59 3/170 4242\n", 3},
      {"12.00 9.50 8.25 17/1234 99", 17},
      {"0.00 0.00 0.00 0/5 1", 0},
      {"0.52 0.58 0.59 3", -1},        // cut before the total
      {"0.52 0.58 3/170 4242", -1},    // a field short: the next one is no count
      {"0.52 0.58 0.59 /170 4242", -1},
      {"0.52 0.58 0.59 99999999999999999999999/170 4242", -1},  // no count, and no overflow
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(runnable_of(c.text), c.runnable) << c.text;
  // A text without its end is read only as far as it goes.
  EXPECT_EQ(runnable_in_loadavg("0.52 0.58 0.59 3/170", 16), -1);
}

TEST(MachineLoad, ThisMachinesTextHasACount) {
  std::ifstream file("/proc/loadavg");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  EXPECT_GE(runnable_in_loadavg(text.data(), text.size()), 1);  // this thread runs
}

}  // namespace
}  // namespace hb::win

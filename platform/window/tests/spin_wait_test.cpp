// The spin before a thread of a send sleeps: how long it lasts after waits
// that slept, and when it is skipped.
#include <cstdint>

#include "hb_test.h"
#include "window/spin_wait.h"

namespace hb::win {
namespace {

constexpr uint32_t kUs = 1000;

TEST(SpinWait, ASleepThatEndedSoonTeachesTheNextSpinToLastThatLong) {
  struct {
    uint32_t budget_before;
    uint64_t waited_ns;
    bool came;
    uint32_t budget_after;
    bool skips_cleared;
  } cases[] = {
      {20 * kUs, 60 * kUs, true, 75 * kUs, true},    // a quarter more than the wait took
      {20 * kUs, 8 * kUs, true, 20 * kUs, true},     // never below the first length
      {20 * kUs, 190 * kUs, true, 200 * kUs, true},  // never above the longest
      {100 * kUs, 250 * kUs, true, 50 * kUs, false}, // too late for any spin: it shrinks
      {100 * kUs, 30 * kUs, false, 50 * kUs, false}, // woken for something else
      {30 * kUs, 5000 * kUs, true, 20 * kUs, false},
  };
  for (const auto& c : cases) {
    spin_record record;
    record.budget_ns = c.budget_before;
    record.skip = 3;
    record.backoff = 4;
    note_slept(record, c.waited_ns, c.came);
    EXPECT_EQ(record.budget_ns, c.budget_after) << c.waited_ns << " ns, came " << c.came;
    EXPECT_EQ(record.skip == 0 && record.backoff == 0, c.skips_cleared) << c.waited_ns << " ns, came " << c.came;
  }
}

TEST(SpinWait, ASpinThatFoundItsEventSoonShrinksAGrownSpin) {
  struct {
    uint32_t budget_before;
    uint64_t waited_ns;
    uint32_t budget_after;
  } cases[] = {
      {180 * kUs, 1 * kUs, 160 * kUs},    // an eighth of the way to the first length
      {180 * kUs, 50 * kUs, 170 * kUs},   // ... or to twice the wait
      {100 * kUs, 60 * kUs, 100 * kUs},   // a wait longer than half the spin keeps it
      {20 * kUs, 1 * kUs, 20 * kUs},
  };
  for (const auto& c : cases) {
    spin_record record;
    record.budget_ns = c.budget_before;
    record.backoff = 4;
    note_spin_found(record, c.waited_ns);
    EXPECT_EQ(record.budget_ns, c.budget_after) << c.budget_before << " ns, found after " << c.waited_ns;
    EXPECT_EQ(record.backoff, 0u);
  }
}

}  // namespace
}  // namespace hb::win

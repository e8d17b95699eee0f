// The entries 4-15 against the 13 item states, both ways.
#include <gtest/gtest.h>

#include "state_conversion.h"

namespace {

// Seven of the 13 items hold state 3, yet six entries become 1, because item 11 has no entry;
// states 0, 1, 2 and 4 all become 0.
TEST(StateConversion, StatesToBlockMarksPermittedItemsOnly) {
  item_states states = {3, 2, 3, 1, 4, 3, 0, 3, 2, 3, 2, 3, 3};
  state_block_entries block = {7, 8, 9, 10};
  states_to_block(states, block);
  // Entries 0-3 kept; an entry is 1 where its item is permitted (3).
  const state_block_entries expected = {7, 8, 9, 10, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0};
  for (int k = 0; k < transfer_state_count; ++k) EXPECT_EQ(block[k], expected[k]) << k;
}

TEST(StateConversion, BlockToStatesChangesOnlyWhatDisagreesOrWasChanged) {
  struct row {
    const char* name;
    uint32_t state;  // of item 6 (Animated GIF, entry 12)
    uint32_t entry;
    int changed_index;
    uint32_t result;
  };
  // An entry of 0 agrees with states 0, 1, 2 and 4, so state 1 survives it unless changed_index is
  // 12, the entry's own index, which makes it 2.
  const row rows[] = {
      {"prompt kept", 1, 0, -1, 1},
      {"prompt changed by the user", 1, 0, 12, 2},
      {"first frame kept", 4, 0, 5, 4},
      {"use default kept", 0, 0, -1, 0},
      {"permit kept", 3, 1, -1, 3},
      {"permit turned off", 3, 0, -1, 2},
      {"block turned on", 2, 1, -1, 3},
      {"first frame turned on", 4, 1, -1, 3},
  };
  for (const row& r : rows) {
    item_states states = {3, 3, 3, 3, 3, 3, r.state, 3, 3, 3, 3, 3, 3};
    state_block_entries block = {};
    // Fills the other entries to match their states; left at 0 they would read as permits turned
    // off.
    states_to_block(states, block);
    block[12] = r.entry;
    block_to_states(block, r.changed_index, states);
    EXPECT_EQ(states[6], r.result) << r.name;
    EXPECT_EQ(states[11], 3u) << "navigation scripts have no entry";
    EXPECT_EQ(states[0], 3u);
  }
}

}  // namespace

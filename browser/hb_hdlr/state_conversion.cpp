// The conversions between the active-content item states and the block.
#include "state_conversion.h"

void states_to_block(const item_states& states, state_block_entries& block) {
  for (int k = first_item_entry; k < transfer_state_count; ++k)
    block[k] = states[entry_items[k - first_item_entry]] == state_permit ? 1 : 0;
}

void block_to_states(const state_block_entries& block, int changed_index, item_states& states) {
  for (int k = first_item_entry; k < transfer_state_count; ++k) {
    uint32_t& state = states[entry_items[k - first_item_entry]];
    const bool permitted = block[k] != 0;
    if ((state == state_permit) != permitted || k == changed_index)
      state = permitted ? state_permit : state_block;
  }
}

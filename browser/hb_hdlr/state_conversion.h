// The state block's entries 4-15 and the active-content items they stand
// for, and the conversions between the 13 item states and the block. Used
// by the plug-in manager's states and their tests.
#pragma once

#include <cstdint>

#include "interfaces/browser_transfer.h"

inline constexpr int ac_item_count = 13;
inline constexpr int first_item_entry = 4;
// The item of entry 4 + i; item 11 (navigation scripts) has no entry.
inline constexpr int entry_items[transfer_state_count - first_item_entry] = {0, 7, 12, 3, 1, 2,
                                                                            4, 5, 6, 8, 9, 10};
inline constexpr int state_use_default = 0, state_prompt = 1, state_block = 2, state_permit = 3;

using item_states = uint32_t[ac_item_count];
using state_block_entries = uint32_t[transfer_state_count];

// Entries 4-15: 1 where the item is permitted, else 0; 0-3 kept.
void states_to_block(const item_states& states, state_block_entries& block);

// Entries 4-15 back into the states. Only an item whose entry disagrees
// with its state (permit against nonzero, any other state against zero),
// or the one the user just changed (changed_index), becomes permit or
// block; so prompt, an animation's "first frame only" and a site's "use
// default" survive a change of another item.
void block_to_states(const state_block_entries& block, int changed_index, item_states& states);

// The state block's holders.
#include "data_owner.h"

#include <cstring>

void data_owner::set_data(const uint32_t (&block)[transfer_state_count]) {
  copy_data(block, data);
  on_data_change();
}

void data_owner::copy_data(const uint32_t (&from)[transfer_state_count],
                           uint32_t (&to)[transfer_state_count]) {
  std::memcpy(to, from, sizeof to);
}

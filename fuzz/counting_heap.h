// The program's live allocations through operator new, counted, for the
// targets that check the heap comes back to where an input found it.
#pragma once

namespace hbfuzz {

long live_allocations();

}  // namespace hbfuzz

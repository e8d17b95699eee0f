// The number of objects the program holds from operator new: a test
// compares it before and after a batch of work. Unlike the heap's own
// figures it does not count the blocks the allocator keeps for reuse.
#pragma once

long live_allocations();

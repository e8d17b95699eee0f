// The blocks that operator new gave the calling thread and that are not yet
// deleted, for the tests that check what a window frees with itself. The
// test program replaces the global operator new and delete, so the count
// takes in what the modules it loads allocate too.
#pragma once

namespace ctrlstest {

long live_blocks_of_this_thread();

}  // namespace ctrlstest

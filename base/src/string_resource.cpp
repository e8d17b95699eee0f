// Loading a byte string from the module's string table.
#include <cstring>

#include "base/module.h"
#include "base/string.h"

char* _string::load_string(UINT id, HINSTANCE instance) {
  clear();
  if (!instance) {
    module* m = module::instance();
    instance = m ? m->resource_instance : nullptr;
  }
  char local[256];
  int n = LoadStringA(instance, id, local, sizeof local);
  if (n <= 253) {
    // Complete (a missing resource gives the empty text with a block).
    local[n > 0 ? n : 0] = '\0';
    return assign(local, -1);
  }
  // The text may have been cut: retry in the string's own block, larger
  // each time, until the result leaves room to spare.
  for (int32_t want = 512;; want += 256) {
    if (capacity < want) {
      std::free(data);
      data = nullptr;
      reserve_exact(round_up(want, step));
    }
    n = LoadStringA(instance, id, data, want);
    if (n < want - 2) {
      data[n > 0 ? n : 0] = '\0';
      size = n + 1;
      return data;
    }
  }
}

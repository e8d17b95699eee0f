// Process-wide settings the lookup caches read once, shared with the
// module's test door, which forgets them between tests.
#pragma once

struct cache_state {
  bool show_na_read = false;
  bool show_na = true;
};

cache_state& caches_state();

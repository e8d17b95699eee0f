// The process-wide lookup caches and their clearing.
#include "caches/lookup_caches.h"

#include "caches/cache_state.h"

// Each accessor keeps its object as a function-local static, built on the first call and the same
// one afterwards. clear_lookup_caches empties the four lookup caches but leaves caches_state
// alone, so the remembered ShowNAProcess answer survives it.
process_cache& get_process_cache() {
  static process_cache cache;
  return cache;
}

ip_dns_cache& get_ip_dns_cache() {
  static ip_dns_cache cache;
  return cache;
}

context_reason_cache& get_context_reason_cache() {
  static context_reason_cache cache;
  return cache;
}

app_ext_cache& get_app_ext_cache() {
  static app_ext_cache cache;
  return cache;
}

cache_state& caches_state() {
  static cache_state state;
  return state;
}

void clear_lookup_caches() {
  get_process_cache().clear();
  get_ip_dns_cache().clear_items();
  get_context_reason_cache().clear_items();
  get_app_ext_cache().clear();
}

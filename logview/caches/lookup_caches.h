// hb_log's four process-wide lookup caches, made empty at load, growing
// with every new value shown and emptied together when the grid refreshes
// and when the module unloads. They take no lock: one caller at a time.
#pragma once

#include "caches/app_ext_cache.h"
#include "caches/lookup_base.h"
#include "caches/process_cache.h"

process_cache& get_process_cache();
ip_dns_cache& get_ip_dns_cache();
context_reason_cache& get_context_reason_cache();
app_ext_cache& get_app_ext_cache();

// Frees every item of the four caches.
void clear_lookup_caches();

// The engine's four process-wide critical sections, created at load in this
// order. They are recursive: schema operations re-enter the table-cache
// lock through the cache fill.
#pragma once

#include <windows.h>

// Creates the four sections (once); deletes them at unload.
void create_engine_locks();
void delete_engine_locks();

// Table cache, schema statements, query column description.
CRITICAL_SECTION* table_cache_lock();
// Each database's map of open queries.
CRITICAL_SECTION* query_list_lock();
// The log-access request queue and the listener map.
CRITICAL_SECTION* request_queue_lock();
CRITICAL_SECTION* listener_lock();

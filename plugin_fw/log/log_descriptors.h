// The builders of a plug-in log's fixed descriptions: its table, its
// fields, the viewer's columns and its node. Used by the plug-ins' log
// parts (contentguard's "web_log", attachguard's "email_log").
#pragma once

#include <cstdint>

#include "plugin_fw/log/hb_log_impl.h"

// Records kept a week, the plug-ins' usual age limit.
inline constexpr uint32_t kLogKeptSeconds = 7 * 24 * 60 * 60;

// A table description the engine completes (count and columns) when it
// opens the table; name must outlive it.
table_descriptor log_table(const char* name, uint32_t kept_seconds);
column_descriptor log_field(const char* name, int32_t id, uint32_t type_code, uint32_t flags = 0);
log_column_info log_column(uint32_t id, uint32_t caption, uint32_t display, uint32_t width, int32_t position,
                           const char* renderer, const char* rule);
// The node under "Plugins", with the module's first icon, filters allowed.
log_node_info log_node(const char* section, uint32_t display_name_id, const char* module);

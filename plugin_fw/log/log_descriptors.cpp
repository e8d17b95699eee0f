// The builders of the plug-ins' log descriptions.
#include "plugin_fw/log/log_descriptors.h"

#include <cstring>

// Each builder fills a default-constructed description, so a field not set here keeps its default.
// The table and field names are kept as pointers to the caller's characters, which must therefore
// stay valid as long as the description is used.
table_descriptor log_table(const char* name, uint32_t kept_seconds) {
  table_descriptor table;
  table.reserved = 44;
  table.name = const_cast<char*>(name);
  // The size counts the terminating zero, so "web_log" gives 8. strlen reads the name, which must
  // not be null.
  table.name_size = static_cast<uint32_t>(std::strlen(name) + 1);
  table.zero_a = 1;
  // The field is signed: a week is 604800, and the largest age that fits is 2147483647 seconds.
  table.second_limit = static_cast<int32_t>(kept_seconds);
  return table;
}

column_descriptor log_field(const char* name, int32_t id, uint32_t type_code, uint32_t flags) {
  column_descriptor d;
  d.caption = const_cast<char*>(name);
  d.field_id = id;
  d.type_code = type_code;
  d.flags = flags;
  return d;
}

log_column_info log_column(uint32_t id, uint32_t caption, uint32_t display, uint32_t width, int32_t position,
                           const char* renderer, const char* rule) {
  log_column_info c;
  c.field_id = id;
  c.caption_id = caption;
  c.display_flags = display;
  c.width = width;
  c.sort_position = position;
  c.renderer = renderer;
  c.rule = rule;
  return c;
}

log_node_info log_node(const char* section, uint32_t display_name_id, const char* module) {
  log_node_info node;
  node.size = 33;
  node.section = section;
  node.display_name_id = display_name_id;
  node.icon_module = module;
  node.open_icon_module = module;
  node.parent = "Plugins";
  node.can_add_filter = 1;
  return node;
}

// The plug-in's event log: table "email_log", viewer node "EmailAttachments", registered at start.
#include <iterator>

#include "attachguard_ids.h"
#include "base/module.h"
#include "file_protect.h"
#include "interfaces/engine_commands.h"
#include "interfaces/field_types.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

constexpr uint32_t kKeptSeconds = 7 * 24 * 60 * 60;

column_descriptor field(const char* name, int32_t id, uint32_t type_code, uint32_t flags = 0) {
  column_descriptor d;
  d.caption = const_cast<char*>(name);
  d.field_id = id;
  d.type_code = type_code;
  d.flags = flags;
  return d;
}

// The engine fills the count and the columns in when the table is opened.
table_descriptor g_table = [] {
  table_descriptor table;
  table.reserved = 44;
  table.name = const_cast<char*>("email_log");
  table.name_size = 10;
  table.zero_a = 1;
  table.second_limit = static_cast<int32_t>(kKeptSeconds);
  return table;
}();

column_descriptor g_fields[] = {
    field("AttachKey", 23001, field_type::key),
    // The cleaner ages the records by their time.
    field("DateTime", 23002, field_type::date_time, column_flag::age_column),
    field("AttachFrom", 23003, field_type::string),
    field("AttachFromEmail", 23004, field_type::string),
    field("AttachFileName", 23005, field_type::string),
    field("AttachType", 23006, field_type::string),
    field("AttachAction", 23007, field_type::byte),
};

log_column_info column(uint32_t id, uint32_t caption, uint32_t display, uint32_t width, int32_t position,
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

constexpr uint32_t kShown = log_column_display::visible;

log_column_info g_columns[] = {
    column(23001, 0, log_column_display::hidden, 100, -1, "", ""),
    column(23002, IDS_DATE_TIME, kShown, 100, 0, "", "RULE_DATETIME"),
    column(23003, IDS_SENDER, kShown, 180, 1, "", "RULE_STRING"),
    column(23004, IDS_SENDER_EMAIL, kShown, 180, 1, "", "RULE_STRING"),
    column(23005, IDS_FILE_NAME, kShown, 150, 2, "", "RULE_STRING"),
    column(23006, IDS_FILE_TYPE, kShown, 150, 2, "TEXT_APP_EXT", "RULE_APP_EXT"),
    column(23007, IDS_ACTION, kShown, 180, 3, "<attachguard.hfp>", "<attachguard.hfp> RULE_NUMBER_LOOKUP"),
};

log_node_info g_node = [] {
  log_node_info node;
  node.size = 33;
  node.section = "EmailAttachments";
  node.display_name_id = IDS_TITLE;
  node.icon_module = "attachguard.hfp";
  node.open_icon_module = "attachguard.hfp";
  node.parent = "Plugins";
  node.can_add_filter = 1;
  return node;
}();

}  // namespace

void CFileProtect::get_log_descriptors(table_descriptor** table, log_node_info** node) {
  if (table) *table = &g_table;
  if (node) *node = &g_node;
}

void CFileProtect::get_log_columns(column_descriptor** fields, unsigned* field_count, log_column_info** columns,
                                   unsigned* column_count) {
  if (fields) *fields = g_fields;
  if (field_count) *field_count = static_cast<unsigned>(std::size(g_fields));
  if (columns) *columns = g_columns;
  if (column_count) *column_count = static_cast<unsigned>(std::size(g_columns));
}

harbelt_data2* CFileProtect::get_log_service() {
  engine_runtime* runtime = get_host_runtime();
  return runtime ? static_cast<harbelt_data2*>(runtime->get_plugin(engine_plugin_id, IID_harbelt_data2)) : nullptr;
}

HINSTANCE CFileProtect::get_resource_instance() {
  return get_module()->resource_instance;
}

bool CFileProtect::on_start() {
  register_reports();
  register_in_viewer();
  return true;
}

void CFileProtect::stop_cleanup() {
  pane.on_plugin_stop();
  settings.rules->release_rules();
  hb_log_impl::close();
}

int CFileProtect::command(const GUID& command_set, int code, void* data, int kind) {
  // The engine is about to close its logs: the writer lets its record set go.
  if (command_set == engine_plugin_id) {
    if (code == engine_notify::logs_closed) hb_log_impl::close();
    return 0;
  }
  return _IHarbeltPlugin::command(command_set, code, data, kind);
}

// The plug-in's event log: table "email_log", viewer node "EmailAttachments", registered at start.
#include <iterator>

#include "attachguard_ids.h"
#include "base/module.h"
#include "file_protect.h"
#include "interfaces/engine_commands.h"
#include "interfaces/field_types.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/log/log_descriptors.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

// The engine fills the count and the columns in when the table is opened.
table_descriptor g_table = log_table("email_log", kLogKeptSeconds);

// These numbers tie the tables together: log_event writes 23002 to 23007 by number, and
// GetFieldText reads 23007. The action is a single byte in all three places, so widening it means
// changing them together.
column_descriptor g_fields[] = {
    log_field("AttachKey", 23001, field_type::key),
    // The cleaner ages the records by their time.
    log_field("DateTime", 23002, field_type::date_time, column_flag::age_column),
    log_field("AttachFrom", 23003, field_type::string),
    log_field("AttachFromEmail", 23004, field_type::string),
    log_field("AttachFileName", 23005, field_type::string),
    log_field("AttachType", 23006, field_type::string),
    log_field("AttachAction", 23007, field_type::byte),
};

constexpr uint32_t kShown = log_column_display::visible;

// Each column refers to its field by number, so a new field to be displayed needs an entry in both
// arrays. The key is listed too, but hidden and without a caption.
log_column_info g_columns[] = {
    log_column(23001, 0, log_column_display::hidden, 100, -1, "", ""),
    log_column(23002, IDS_DATE_TIME, kShown, 100, 0, "", "RULE_DATETIME"),
    log_column(23003, IDS_SENDER, kShown, 180, 1, "", "RULE_STRING"),
    log_column(23004, IDS_SENDER_EMAIL, kShown, 180, 1, "", "RULE_STRING"),
    log_column(23005, IDS_FILE_NAME, kShown, 150, 2, "", "RULE_STRING"),
    log_column(23006, IDS_FILE_TYPE, kShown, 150, 2, "TEXT_APP_EXT", "RULE_APP_EXT"),
    log_column(23007, IDS_ACTION, kShown, 180, 3, "<attachguard.hfp>", "<attachguard.hfp> RULE_NUMBER_LOOKUP"),
};

log_node_info g_node = log_node("EmailAttachments", IDS_TITLE, "attachguard.hfp");

}  // namespace

void CFileProtect::get_log_descriptors(table_descriptor** table, log_node_info** node) {
  // Each output is optional. The pointers lead to the module's own static descriptors, not to
  // copies, so the caller must not free them.
  if (table) *table = &g_table;
  if (node) *node = &g_node;
}

void CFileProtect::get_log_columns(column_descriptor** fields, unsigned* field_count, log_column_info** columns,
                                   unsigned* column_count) {
  if (fields) *fields = g_fields;
  // The counts come from the arrays, 7 for each now, and follow when an entry is added.
  if (field_count) *field_count = static_cast<unsigned>(std::size(g_fields));
  if (columns) *columns = g_columns;
  if (column_count) *column_count = static_cast<unsigned>(std::size(g_columns));
}

harbelt_data2* CFileProtect::get_log_service() {
  engine_runtime* runtime = get_host_runtime();
  // Without a host runtime there is no log service, and the caller gets null. Nothing is cached
  // here, so each call asks the runtime again.
  return runtime ? static_cast<harbelt_data2*>(runtime->get_plugin(engine_plugin_id, IID_harbelt_data2)) : nullptr;
}

HINSTANCE CFileProtect::get_resource_instance() {
  return get_module()->resource_instance;
}

bool CFileProtect::on_start() {
  register_reports();
  register_in_viewer();
  // Start reports success whatever the two registrations achieve.
  return true;
}

void CFileProtect::stop_cleanup() {
  pane.on_plugin_stop();
  settings.rules->release_rules();
  // The qualified name calls hb_log_impl's own close directly, without virtual dispatch.
  hb_log_impl::close();
}

int CFileProtect::command(const GUID& command_set, int code, void* data, int kind) {
  // The engine is about to close its logs: the writer lets its record set go.
  if (command_set == engine_plugin_id) {
    if (code == engine_notify::logs_closed) hb_log_impl::close();
    // The engine's other codes are answered with 0 here and never reach the framework's handler.
    return 0;
  }
  if (command_set == report_service_id) return report_command(code, data);
  // Both the set and the code must match; other codes of this set fall through to the framework's
  // handler below.
  if (command_set == plugin_command_set && code == plugin_command::open_properties) {
    AFX_MANAGE_STATE(module_state);
    // data points to a window handle and is not the handle itself; null opens the sheet without a
    // parent.
    run_properties(data ? *static_cast<const HWND*>(data) : nullptr);
    return 1;
  }
  return _IHarbeltPlugin::command(command_set, code, data, kind);
}

// The DNS cache's events: rows of the log table "dns_log" (viewer node
// "Dns", registered at start), records of the host's event list and their
// columns.
#include <iterator>

#include "base/module.h"
#include "dns_event.h"
#include "dns_list.h"
#include "dnsstore_ids.h"
#include "interfaces/cols_description.h"
#include "interfaces/engine_commands.h"
#include "interfaces/field_types.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/log/log_descriptors.h"
#include "plugin_fw/mfc/event_container.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

// These ids tie three places together: the stored fields, the viewer's columns and the set_field
// calls of write_log_row. A changed id must stay the same in all of them.
constexpr uint32_t kTypeField = 22002;
constexpr uint32_t kIpField = 22003;
constexpr uint32_t kHostField = 22004;
constexpr uint32_t kTimeField = 22005;

// The table, its fields, columns and node are statics because the getters below hand out their
// addresses, which must outlive the call.
table_descriptor g_table = log_table("dns_log", kLogKeptSeconds);

column_descriptor g_fields[] = {
    log_field("dns primary key", 22001, field_type::key),
    log_field("Event Type", kTypeField, field_type::long_int),
    log_field("IP", kIpField, field_type::string),
    log_field("Host", kHostField, field_type::string),
    // The cleaner ages the records by their time.
    log_field("Date Time", kTimeField, field_type::date_time, column_flag::age_column),
};

constexpr uint32_t kShown = log_column_display::visible;

log_column_info g_columns[] = {
    log_column(22001, 0, log_column_display::hidden, 100, -1, "", ""),
    log_column(kTypeField, IDS_COL_EVENT, kShown, 80, 2, "<dnsstore.hfp>", "<dnsstore.hfp> RULE_NUMBER_LOOKUP"),
    log_column(kIpField, IDS_COL_IP, kShown, 160, 3, "", "RULE_STRING"),
    log_column(kHostField, IDS_COL_DOMAIN, kShown, 220, 1, "", "RULE_STRING"),
    log_column(kTimeField, IDS_COL_DATE_TIME, kShown, 100, 0, "", "RULE_DATETIME"),
};

log_node_info g_node = log_node("Dns", IDS_TITLE, "dnsstore.hfp");

struct event_column {
  UINT caption;
  int32_t width;
};
constexpr event_column kEventColumns[] = {{IDS_COL_DOMAIN, 250}, {IDS_COL_EVENT, 100}, {IDS_COL_IP, 100}};

// The length goes along without the terminating NUL, so an empty text is stored with length 0.
int32_t set_text(harbelt_log2* rows, uint32_t field, const std::string& text) {
  return rows->set_field(field, text.data(), static_cast<uint32_t>(text.size()));
}

}  // namespace

// Each out pointer is optional; a caller may ask for the table or the node alone.
void CDnsList::get_log_descriptors(table_descriptor** table, log_node_info** node) {
  if (table) *table = &g_table;
  if (node) *node = &g_node;
}

// The counts are taken from the arrays themselves, so a row added to g_fields or g_columns is
// counted without a further edit.
void CDnsList::get_log_columns(column_descriptor** fields, unsigned* field_count, log_column_info** columns,
                               unsigned* column_count) {
  if (fields) *fields = g_fields;
  if (field_count) *field_count = static_cast<unsigned>(std::size(g_fields));
  if (columns) *columns = g_columns;
  if (column_count) *column_count = static_cast<unsigned>(std::size(g_columns));
}

harbelt_data2* CDnsList::get_log_service() {
  engine_runtime* runtime = get_host_runtime();
  // The service comes back untyped, so the interface id asked for and the type of the cast must
  // name the same interface. Without a runtime there is no service, and the result is null.
  return runtime ? static_cast<harbelt_data2*>(runtime->get_plugin(engine_plugin_id, IID_harbelt_data2)) : nullptr;
}

HINSTANCE CDnsList::get_resource_instance() {
  return get_module()->resource_instance;
}

// One row is written as open, add_new, the fields, then update. The record set is fetched only
// after open succeeded, and 0 from add_new and update means success. The results of the set_field
// calls do not count towards the return value, and the key field 22001 is not set here.
bool CDnsList::write_log_row(uint32_t type, const std::string& host, const std::string& ip, double time) {
  if (!open()) return false;
  harbelt_log2* rows = record_set();
  if (rows->add_new() != 0) return false;
  // Numbers are passed by address with their size, 4 bytes for the type and 8 for the time, so the
  // variable's type must match the field's declared type.
  rows->set_field(kTypeField, &type, sizeof type);
  set_text(rows, kIpField, ip);
  set_text(rows, kHostField, host);
  rows->set_field(kTimeField, &time, sizeof time);
  return rows->update(nullptr) == 0;
}

// One cache event goes to two places, the log table and the host's event list, and neither depends
// on the other: the row's result is ignored. The types passed by dns_record_cache are 0 for a new
// record, 1 for a removed one, 2 for a hit and 3 for an answer that cannot be cached.
void CDnsList::log_event(uint32_t type, const std::string& host, const std::string& ip, uint32_t time_low,
                         uint32_t time_high) {
  DnsCacheEvent event(get_module()->resource_instance);
  event.type = type;
  event.host = host;
  event.ip = ip;
  // The engine turns the two halves of the driver's time into a date. Without an engine the event
  // keeps the time its constructor gave it, and the row gets that same value.
  if (engine_service* engine = get_engine_service()) event.time = engine->time_to_date(time_low, time_high);
  write_log_row(type, host, ip, event.time);
  if (engine_runtime* runtime = get_host_runtime()) {
    // The container points at the local event, so both are valid only until this function returns.
    CEventContainer container(&event);
    runtime->command(runtime_command::add_dns_event, &container);
  }
}

// The adder's instance field is 32 bits wide and cannot hold the module's:
// the host takes the captions from the plug-in's module.
void CDnsList::add_event_columns(IColsDescription* adder) {
  if (!adder) return;
  for (const event_column& c : kEventColumns) adder->add(static_cast<int32_t>(c.caption), 1, 0, 0, c.width);
}

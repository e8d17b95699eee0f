// The active-content plug-in's event log: table "web_log" and its node "Web" in the log viewer.
#include <iterator>

#include "active_content.h"
#include "contentguard_ids.h"
#include "interfaces/field_types.h"
#include "plugin_fw/log/log_descriptors.h"

namespace {

// The engine fills the count and the columns in when the table is opened.
table_descriptor g_table = log_table("web_log", kLogKeptSeconds);

column_descriptor g_fields[] = {
    log_field("web primary key", 25001, field_type::key),
    log_field("Event Type", 25002, field_type::long_int),
    log_field("URL", 25003, field_type::string),
    log_field("Details", 25004, field_type::string),
    // The cleaner ages the records by their time.
    log_field("Date Time", 25005, field_type::date_time, column_flag::age_column),
};

log_column_info g_columns[] = {
    log_column(25001, 0, log_column_display::hidden, 100, -1, "", ""),
    log_column(25002, IDS_COL_ACTION, log_column_display::visible, 150, 1, "<contentguard.hfp>",
               "<contentguard.hfp> RULE_NUMBER_LOOKUP"),
    log_column(25003, IDS_COL_URL, log_column_display::visible, 150, 2, "", "RULE_STRING"),
    log_column(25004, IDS_COL_DETAILS, log_column_display::invisible, 150, 3, "", "RULE_STRING"),
    log_column(25005, IDS_COL_DATE_TIME, log_column_display::visible, 100, 0, "", "RULE_DATETIME"),
};

log_node_info g_node = log_node("Web", IDS_TITLE, "contentguard.hfp");

}  // namespace

void active_content::get_log_descriptors(table_descriptor** table, log_node_info** node) {
  if (table) *table = &g_table;
  if (node) *node = &g_node;
}

void active_content::get_log_columns(column_descriptor** fields, unsigned* field_count, log_column_info** columns,
                                     unsigned* column_count) {
  if (fields) *fields = g_fields;
  if (field_count) *field_count = static_cast<unsigned>(std::size(g_fields));
  if (columns) *columns = g_columns;
  if (column_count) *column_count = static_cast<unsigned>(std::size(g_columns));
}

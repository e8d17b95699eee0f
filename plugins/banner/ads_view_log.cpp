// The banner blocker's event log: table "ads_log" and its node "Ads" in the log viewer.
#include <iterator>

#include "ads_view.h"
#include "bannerguard_ids.h"
#include "interfaces/field_types.h"

namespace {

// Describes the "ads_log" table twice over, once as stored fields and once as viewer columns, and
// hands both out by pointer. The field ids 20001 to 20005 tie the two arrays together, and
// log_block writes its records under the same ids, so an id has to change in all these places at
// once. The descriptors are built when the module loads and live as long as it does. The product
// here is 604800 seconds, seven days.
constexpr uint32_t kKeptSeconds = 7 * 24 * 60 * 60;

// The descriptor takes a plain char pointer, so the const is cast away; the names are literals and
// must not be written through it.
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
  table.name = const_cast<char*>("ads_log");
  // Seven letters of "ads_log" and the closing NUL: a new name needs a new size.
  table.name_size = 8;
  table.zero_a = 1;
  table.second_limit = static_cast<int32_t>(kKeptSeconds);
  return table;
}();

column_descriptor g_fields[] = {
    field("ads primary key", 20001, field_type::key),
    field("Event Type", 20002, field_type::long_int),
    field("Details", 20003, field_type::string),
    field("Keyword", 20004, field_type::string),
    // The cleaner ages the records by their time.
    field("Date Time", 20005, field_type::date_time, column_flag::age_column),
};

log_column_info column(uint32_t id, uint32_t caption, uint32_t display, uint32_t width,
                       int32_t position, const char* renderer, const char* rule) {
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

// Positions differ from the array order: date time has 0, reason 1, details 2 and keyword 3, while
// the hidden key has -1. The reason column names this module as its renderer because the field
// holds a number, which GetFieldText turns into words.
log_column_info g_columns[] = {
    column(20001, 0, log_column_display::hidden, 100, -1, "", ""),
    column(20002, IDS_COL_REASON, log_column_display::visible, 150, 1, "<bannerguard.hfp>",
           "<bannerguard.hfp> RULE_NUMBER_LOOKUP"),
    column(20003, IDS_COL_DETAILS, log_column_display::visible, 150, 2, "", "RULE_STRING"),
    column(20004, IDS_COL_KEYWORD, log_column_display::visible, 150, 3, "", "RULE_STRING"),
    column(20005, IDS_COL_DATE_TIME, log_column_display::visible, 100, 0, "", "RULE_DATETIME"),
};

log_node_info g_node = [] {
  log_node_info node;
  node.size = 33;
  node.section = "Ads";
  node.display_name_id = IDS_TITLE;
  node.icon_module = "bannerguard.hfp";
  node.open_icon_module = "bannerguard.hfp";
  node.parent = "Plugins";
  node.can_add_filter = 1;
  return node;
}();

}  // namespace

// The caller gets the static objects themselves, not copies, and so must not free them. A null
// argument skips that half.
void ads_view::get_log_descriptors(table_descriptor** table, log_node_info** node) {
  if (table) *table = &g_table;
  if (node) *node = &g_node;
}

// Both counts come from the arrays, five each now, so an added entry is counted by itself; a new
// field to be shown needs an entry in both arrays.
void ads_view::get_log_columns(column_descriptor** fields, unsigned* field_count,
                               log_column_info** columns, unsigned* column_count) {
  if (fields) *fields = g_fields;
  if (field_count) *field_count = static_cast<unsigned>(std::size(g_fields));
  if (columns) *columns = g_columns;
  if (column_count) *column_count = static_cast<unsigned>(std::size(g_columns));
}

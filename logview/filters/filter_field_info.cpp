// Filterable columns: the filter a rule kind names, its condition and saved text, and copies.
#include "filters/filter_field_info.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "addr_lists/trim_string.h"
#include "base/trace_log.h"
#include "columns/field_info.h"
#include "filters/base_filter.h"
#include "filters/datasize_filter.h"
#include "filters/date_time_filter.h"
#include "filters/direction_filter.h"
#include "filters/ip_addr_filter.h"
#include "filters/list_filters.h"
#include "filters/number_lookup_filter.h"
#include "filters/port_filters.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

using filter_maker = std::unique_ptr<base_filter> (*)(filter_field_info* field, HWND owner);

// The window parameter is ignored; it is there so that each instantiation has the filter_maker
// signature and can stand in rule_kinds beside make_lookup, which does need the owner.
template <class T>
std::unique_ptr<base_filter> make(filter_field_info* field, HWND) {
  return std::make_unique<T>(field);
}

std::unique_ptr<base_filter> make_lookup(filter_field_info* field, HWND owner) {
  return std::make_unique<number_lookup_filter>(field, owner);
}

// One entry of the table that create_filter walks: the token to look for, how to compare it, and
// the function that builds the filter. Supporting another kind of rule takes one more row here.
struct rule_kind_row {
  const char* token;
  bool contained;  // the token may carry parameters
  filter_maker maker;
};

// Tested in this order, with case; all but one compare the whole token.
constexpr rule_kind_row rule_kinds[] = {
    {"RULE_NUMBER", false, make<number_filter>},
    {"RULE_STRING", false, make<string_filter>},
    {"RULE_NUMBER_LOOKUP", true, make_lookup},
    {"RULE_IPADDR", false, make<ip_addr_filter>},
    {"RULE_DATETIME", false, make<date_time_filter>},
    {"RULE_PROCESS", false, make<process_filter>},
    {"RULE_DIRECTION", false, make<direction_filter>},
    {"RULE_STATE", false, make<state_filter>},
    {"RULE_PORT", false, make<port_filter>},
    {"RULE_PROTOCOL", false, make<protocol_filter>},
    {"RULE_REASON", false, make<reason_filter>},
    {"RULE_TIMESPAN", false, make<timespan_filter>},
    {"RULE_DATASIZE", false, make<datasize_filter>},
    {"RULE_DATASPEED", false, make<dataspeed_filter>},
    {"RULE_FILENAME", false, make<filename_filter>},
    {"RULE_APP_EXT", false, make<app_ext_filter>},
};

// Returns the definition text stored under the field id in the "Fields" section, or an empty
// string when there is no ini path or no such key. The buffer holds 1023 characters and the
// terminator, so a longer definition arrives cut off.
std::string read_fields_entry(int32_t field_id) {
  const char* ini = get_log_ini_path();
  if (!ini) return {};
  char value[1024] = {};
  GetPrivateProfileStringA("Fields", std::to_string(field_id).c_str(), "", value, sizeof value, ini);
  return value;
}

}  // namespace

filter_field_info::filter_field_info() = default;

// Defined here rather than in the header because deleting the owned filter needs the complete
// base_filter type, which the header only declares.
filter_field_info::~filter_field_info() = default;

void filter_field_info_free_func(filter_field_info* field) {
  delete field;
}

// The move assignment deletes the previous filter, so pointers obtained earlier from get_filter()
// dangle after this call.
void filter_field_info::set_filter(std::unique_ptr<base_filter> made) {
  filter = std::move(made);
}

// Drops the current filter first, so a failed call leaves the column with none. The new filter is
// given this object's address and reads names such as the caption through it; the field must
// therefore stay where it is for as long as the filter lives.
bool filter_field_info::create_filter(HWND owner) {
  filter.reset();
  const _string kind = trim_string(rule_kind.c_str());
  for (const rule_kind_row& row : rule_kinds) {
    // Whole-token comparison keeps "RULE_NUMBER" from catching "RULE_NUMBER_LOOKUP" although it
    // stands earlier in the table. The contained row searches the untrimmed text, since parameters
    // may surround its token.
    const bool matches = row.contained ? std::strstr(rule_kind.c_str(), row.token) != nullptr
                                       : std::strcmp(kind.c_str(), row.token) == 0;
    if (!matches) continue;
    filter = row.maker(this, owner);
    return true;
  }
  // A kind that is empty after trimming fails without a message; it means that no rule was named.
  if (!kind.empty()) {
    const _string format = load_string_resource(IDS_CANNOT_CREATE_RULE);
    // Sized for the format plus both inserted names and the terminator; snprintf stops at that
    // size whatever the resource text contains.
    std::vector<char> text(format.length() + rule_kind.length() + column.length() + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), rule_kind.c_str(), column.c_str());
    MessageBoxA(owner, text.data(), load_string_resource(IDS_ERROR).c_str(), MB_ICONERROR);
  }
  return false;
}

// A missing filter is treated like one that is switched off and gives the empty text, not "1=0".
// Success with an empty buffer counts as having no condition and does end in "1=0".
_string filter_field_info::get_sql_condition() {
  if (!filter || filter->is_enabled() != rule_state::on) return _string("");
  std::vector<char> buffer(max_filter_text, '\0');
  if (filter->get_sql(column.c_str(), buffer.data(), static_cast<int>(buffer.size())) &&
      buffer[0])
    return _string(buffer.data());
  trace_log::write(nullptr, "[-] filter_field_info::get_sql_condition: no condition for column %s",
                   column.c_str());
  return _string("1=0");
}

// Leaves out unchanged whenever it returns false, including when the text does not fit the buffer.
bool filter_field_info::save_filter(_string& out) {
  if (!filter || filter->is_enabled() != rule_state::on) return false;
  std::vector<char> buffer(max_filter_text, '\0');
  if (!filter->save_text(buffer.data(), static_cast<int>(buffer.size()))) return false;
  out.assign(buffer.data());
  return true;
}

bool filter_field_info::load_filter(const char* text) {
  return filter && filter->load_text(text);
}

bool filter_field_info::format_value(format_value_record* record) {
  return filter && filter->format_value(record);
}

// The names go first because create_filter reads rule_kind and the new filter refers to this
// object. The values then travel as saved text, so a copy holds what save_text writes and
// load_text reads back, not a member-by-member duplicate.
void filter_field_info::assign(filter_field_info& source, char* buffer, size_t size, HWND owner) {
  key.assign(source.key.c_str());
  table.assign(source.table.c_str());
  alias.assign(source.alias.c_str());
  column.assign(source.column.c_str());
  caption.assign(source.caption.c_str());
  rule_kind.assign(source.rule_kind.c_str());
  field_id = source.field_id;
  create_filter(owner);
  if (!filter || !source.filter || !buffer || size == 0) return;
  buffer[0] = '\0';
  // Calls save_text directly instead of save_filter, which refuses filters that are not switched
  // on; their state has to reach the copy too. If saving fails, the new filter keeps its initial
  // values.
  if (source.filter->save_text(buffer, static_cast<int>(size))) filter->load_text(buffer);
}

// The target is emptied before the source is read, so the two must be different lists. One buffer
// serves all the entries, which avoids allocating 32000 bytes for each.
void copy_filter_field_list(filter_field_list& source, filter_field_list& target, HWND owner) {
  target.clear();
  std::vector<char> buffer(filter_field_info::max_filter_text, '\0');
  for (auto* node = source.first; node; node = node->next) {
    auto* copy = new filter_field_info;
    buffer[0] = '\0';
    copy->assign(*node->data, buffer.data(), buffer.size(), owner);
    target.add(copy);
  }
}

// Appends to the list without clearing it. Columns with a missing, unparsable or incomplete
// definition are skipped silently, while an unknown rule kind makes create_filter show its
// message.
void build_filter_field_list(const char* table, const std::vector<table_column>& columns,
                             HWND owner, filter_field_list& list) {
  for (const table_column& c : columns) {
    const std::string definition = read_fields_entry(c.field_id);
    field_info parsed;  // no owner window: converter messages stay silent
    if (definition.empty() || !parsed.parse_definition(definition.c_str())) continue;
    if (!parsed.is_defined() || parsed.get_caption().empty() || parsed.get_rule_kind().empty())
      continue;
    auto entry = std::make_unique<filter_field_info>();
    entry->set_key(std::to_string(c.field_id).c_str());
    entry->set_table(table);
    entry->set_alias(c.name);
    entry->set_column(c.name);
    entry->set_caption(parsed.get_caption().c_str());
    entry->set_rule_kind(parsed.get_rule_kind().c_str());
    entry->set_field_id(c.field_id);
    // Ownership passes to the list only once a filter exists; otherwise the unique_ptr deletes the
    // entry. The entry is already on the heap, so the address its filter received stays valid
    // inside the list.
    if (entry->create_filter(owner)) list.add(entry.release());
  }
}

// The grid's query: the node's statement, its composition with the
// conditions and the sort column, opening and closing it.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/ini.h"
#include "filters/base_filter.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_header.h"
#include "grid/grid_owner.h"
#include "grid/grid_presets.h"
#include "grid/grid_settings.h"
#include "grid/query_text.h"
#include "module/engine_binding.h"
#include "module/log_module.h"
#include "util/log_util.h"

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool equal_no_case(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// Text the statement states use; the icon tells the state apart.
constexpr char kSyntaxError[] = "Cannot prepare log for opening because of a query syntax error.";

}  // namespace

std::atomic<bool>& log_suspended() {
  static std::atomic<bool> flag{false};
  return flag;
}

void grid_ctrl::reset_view(bool save_state) {
  if (save_state) save_column_layout(true);
  stop_fetch_thread();
  close_log();
  if (grid_header* bar = owner_ ? owner_->header_bar() : nullptr) {
    bar->enable_add_filter(false);
    bar->enable_edit_remove(false);
    bar->enable_refresh(false);
  }
  view_state_ = view_state::closed;
  clear_status_bar();
  if (window) {
    SendMessageA(window, LVM_DELETEALLITEMS, 0, 0);
    while (SendMessageA(window, LVM_DELETECOLUMN, 0, 0)) {
    }
  }
}

void grid_ctrl::close_log() {
  if (query_) {
    query_->set_open(0);
    query_->Release();
    query_ = nullptr;
  }
  release_log_database(database_);
  key_column_ = nullptr;
  clear_live_rows();
  live_rows_.pending_sql.clear();
  live_rows_.pending_results.clear();
  columns_.clear();
  filter_fields_.clear();
  pool_.clear();
  text_rows_.clear();
  ++closes_;
  status_text_.clear();
  table_statement_.clear();
  sql_text_.clear();
  sort_field_.clear();
  ascending_ = false;
  view_state_ = view_state::closed;
  row_count_ = 0;
  record_limit_ = -1;
  fetch_ready_ = false;
  delayed_add_filter_ = false;
}

bool grid_ctrl::open_query(bool save_state) {
  if (log_suspended()) return false;
  reset_view(save_state);
  const std::string node = section();
  if (node.empty() || !get_log_ini_path()) return false;
  // A text log ("TxtFile") is no database view: the text-log reader shows it.
  const std::string text_log = get_text_log_path();
  if (!text_log.empty()) return load_text_log(text_log);
  database_ = get_log_database();
  if (!database_) return false;
  int open = 0;
  if (database_->is_open(&open) != 0 || !open) {
    release_log_database(database_);
    return false;
  }
  const std::string limit = grid_ini::read(node.c_str(), "MaxRecordCount", 64);
  if (!limit.empty()) {
    record_limit_ = std::atoi(limit.c_str());
    if (record_limit_ < 1) record_limit_ = -1;
  }
  return compose_and_open();
}

bool grid_ctrl::compose_and_open() {
  const std::string node = section();
  auto refuse = [this](int state, const char* text) {
    view_state_ = state;
    status_text_ = text;
    update_status_bar(-1, nullptr);
    if (window) PostMessageA(window, grid_msg::query_ready, 1, 0);
    return false;
  };
  bool cut = false;
  table_statement_ = get_data_table();
  if (table_statement_.empty()) return refuse(view_state::no_statement, "");
  // A statement too long to read whole is never opened cut.
  if (statement_cut_) return refuse(view_state::statement_error, kSyntaxError);
  std::string sql;
  if (table_statement_.find("select ") != std::string::npos) {
    sql = table_statement_;
  } else {
    char built[4096] = {};
    if (database_->build_select(table_statement_.c_str(), built, sizeof built) != 0)
      return refuse(view_state::statement_error, kSyntaxError);
    sql = built;
  }
  sql_text_ = lower(sql);
  build_filter_fields();
  load_user_filters();
  sort_field_ = grid_ini::read(node.c_str(), "SortField", 4096, &cut);
  // A stored sort column goes into the statement only when it is a plain name.
  if (cut || !grid_sql::is_plain_column_name(sort_field_)) sort_field_.clear();
  const std::string asc = lower(grid_ini::read(node.c_str(), "AscSort", 64));
  ascending_ = asc == "yes" || asc == "true" || asc == "y" || asc == "1";
  default_sort_ = get_default_sort_column();
  if (grid_sql::qualifies(sql_text_)) {
    std::vector<std::string> conditions;
    for (const selection_condition& s : selections_) conditions.push_back(s.text);
    for (auto* n = filter_fields_.first; n; n = n->next) conditions.push_back(n->data->get_sql_condition().c_str());
    if (sort_field_.empty() && !default_sort_.empty()) {
      sort_field_ = default_sort_;
      ascending_ = false;
    }
    std::string composed;
    if (!grid_sql::compose(sql_text_, conditions, sort_field_, ascending_, composed))
      return refuse(view_state::statement_error, kSyntaxError);
    sql_text_ = composed;
  }
  if (database_->open_query(sql_text_.c_str(), query_flag::deferred | query_flag::read_only, &query_) != 0 ||
      !query_) {
    query_ = nullptr;
    view_state_ = view_state::statement_error;
    status_text_ = kSyntaxError;
    update_status_bar(-1, nullptr);
    return false;
  }
  decide_live();
  set_status(21003, view_state::opening);
  if (window) InvalidateRect(window, nullptr, TRUE);
  start_fetch_thread();
  ++query_generation_;
  return true;
}

void grid_ctrl::decide_live() {
  const std::string node = section();
  live_ = grid_ini::read_bool(node.c_str(), "EnableDBNotify", false) && host_window_ &&
          equal_no_case(sort_field_, default_sort_) &&
          grid_ini::read_bool_back("Settings", "EnableLiveLog", true);
}

std::string grid_ctrl::parent_data_table() {
  const char* file = get_log_ini_path();
  string_list names;
  if (!file || !ini_read_section_names(file, names)) return "";
  const std::string own = section();
  for (auto* n = names.first; n; n = n->next) {
    const std::string childs = grid_presets::read_whole(n->data.c_str(), "Childs");
    if (ini_text::list_has_name(childs.c_str(), own.c_str()))
      return grid_ini::read(n->data.c_str(), "DataTable", 4096);
  }
  return "";
}

std::string grid_ctrl::get_data_table() {
  statement_cut_ = false;
  const std::string node = section();
  if (node.empty()) return "";
  if (grid_ini::read_bool(node.c_str(), "IsFilter", false)) return lower(parent_data_table());
  bool cut = false;
  const std::string value = grid_ini::read(node.c_str(), "DataTable", grid_sql::max_statement + 1, &cut);
  // Only a value read whole goes back; a cut one would lose the rest.
  statement_cut_ = cut;
  if (cut) return lower(value);
  grid_ini::write(node.c_str(), "DataTable", value.c_str());
  return lower(value);
}

bool grid_ctrl::read_table_columns(const std::string& table, std::vector<column_descriptor>& columns,
                                   std::vector<std::vector<char>>& names) {
  if (!database_ || table.empty()) return false;
  std::vector<char> name(table.begin(), table.end());
  name.push_back('\0');
  table_descriptor d{};
  d.flags = table_flag::name | table_flag::columns;
  d.name = name.data();
  d.name_size = static_cast<uint32_t>(name.size());
  if (database_->get_table_info_by_name(&d) != 0) return false;
  const uint32_t count = d.column_count;
  columns.assign(count, column_descriptor{});
  names.assign(count, std::vector<char>(256, '\0'));
  for (uint32_t i = 0; i < count; ++i) {
    columns[i].caption = names[i].data();
    columns[i].caption_size = 256;
  }
  d.columns = columns.data();
  return database_->get_table_info_by_name(&d) == 0 && d.column_count == count;
}

std::string grid_ctrl::get_default_sort_column() {
  _string head, where, order;
  if (!split_sql(sql_text_.c_str(), head, where, order)) return "";
  const std::string table = grid_sql::table_after_from(head.c_str());
  std::vector<column_descriptor> columns;
  std::vector<std::vector<char>> names;
  if (!read_table_columns(table, columns, names)) return "";
  for (const column_descriptor& c : columns) {
    if (c.type_code != 11 || !(c.flags & 1)) continue;
    char name[1024] = {};
    if (database_->format_column_name(c.field_id, c.type_code, name, sizeof name) != 0) return "";
    return name;
  }
  return "";
}

bool grid_ctrl::build_filter_fields() {
  filter_fields_.clear();
  const std::string node = section();
  if (!grid_ini::read_bool(node.c_str(), "IsFilter", false) &&
      !grid_ini::read_bool(node.c_str(), "CanAddFilter", false))
    return false;
  std::string statement = get_data_table();
  std::string table = statement;
  const size_t from = statement.find(" from");
  if (from != std::string::npos) {
    size_t b = from + 5;
    while (b < statement.size() && statement[b] == ' ') ++b;
    size_t e = b;
    while (e < statement.size() && statement[e] != ' ') ++e;
    table = statement.substr(b, e - b);
  }
  std::vector<column_descriptor> columns;
  std::vector<std::vector<char>> names;
  if (!read_table_columns(table, columns, names)) return false;
  std::vector<std::string> column_names;
  for (const column_descriptor& c : columns) {
    char name[1024] = {};
    database_->format_column_name(c.field_id, c.type_code, name, sizeof name);
    column_names.emplace_back(name);
  }
  std::vector<table_column> list;
  for (size_t i = 0; i < columns.size(); ++i)
    if (!column_names[i].empty()) list.push_back({columns[i].field_id, column_names[i].c_str()});
  build_filter_field_list(table.c_str(), list, window, filter_fields_);
  attach_filters();
  return true;
}

bool grid_ctrl::load_user_filters() {
  const std::string node = section();
  if (!grid_ini::read_bool(node.c_str(), "IsFilter", false)) return false;
  const std::string saved = grid_ini::subsection(node, "Filter");
  for (auto* n = filter_fields_.first; n; n = n->next) {
    if (n->data->get_key().empty()) continue;
    n->data->load_filter(grid_ini::read(saved.c_str(), n->data->get_key().c_str(), 32000).c_str());
  }
  return true;
}

bool grid_ctrl::save_user_filters(const char* node) {
  if (settings_given_up_ || !node || !get_log_ini_path()) return false;
  const std::string saved = grid_ini::subsection(node, "Filter");
  WritePrivateProfileStringA(saved.c_str(), nullptr, nullptr, get_log_ini_path());
  for (auto* n = filter_fields_.first; n; n = n->next) {
    _string text;
    if (n->data->get_key().empty() || !n->data->save_filter(text)) continue;
    grid_ini::write(saved.c_str(), n->data->get_key().c_str(), text.c_str());
  }
  return true;
}

bool grid_ctrl::show_sort_mark() {
  // The node's own statement decides: the composed one has its order by.
  if (!grid_sql::qualifies(table_statement_) || sort_field_.empty() || !window) return false;
  field_info* sorted = nullptr;
  for (auto* n = columns_.first; n && !sorted; n = n->next)
    if (equal_no_case(n->data->get_alias().c_str(), sort_field_)) sorted = n->data;
  if (!sorted || sorted->get_view_column() < 1) return false;
  HWND header = reinterpret_cast<HWND>(SendMessageA(window, LVM_GETHEADER, 0, 0));
  if (!header) return false;
  char text[256] = {};
  HDITEMA item{};
  item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
  item.pszText = text;
  item.cchTextMax = 255;
  if (!SendMessageA(header, HDM_GETITEMA, sorted->get_view_column(), reinterpret_cast<LPARAM>(&item)))
    return false;
  item.fmt = HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
  item.iImage = ascending_ ? 1 : 0;
  return SendMessageA(header, HDM_SETITEMA, sorted->get_view_column(), reinterpret_cast<LPARAM>(&item)) != 0;
}

int grid_ctrl::get_column_flags(const char* table, int field_id) {
  if (!query_ || !database_ || !table) return -1;
  std::vector<column_descriptor> columns;
  std::vector<std::vector<char>> names;
  if (!read_table_columns(table, columns, names)) return -1;
  for (const column_descriptor& c : columns)
    if (c.field_id == field_id) return static_cast<int>(c.flags);
  return -1;
}

void grid_ctrl::attach_filters() {
  for (auto* n = filter_fields_.first; n; n = n->next)
    if (base_filter* f = n->data->get_filter()) f->set_site(this);
}

int grid_ctrl::notify(int code, intptr_t a, intptr_t b) {
  int answer = -1;
  for (auto* n = filter_fields_.first; n; n = n->next)
    if (base_filter* f = n->data->get_filter()) {
      const int r = f->notify(code, a, b);
      if (r != -1) answer = r;
    }
  return answer;
}

rule_entry_site::position grid_ctrl::first() { return filter_fields_.first; }

rule_entry_site::position grid_ctrl::next(position at, LOG_RULE_ENTRY** entry) {
  if (!at || !entry) return nullptr;
  auto* n = static_cast<filter_field_list::node*>(at);
  *entry = n->data->get_filter();
  return n->next;
}

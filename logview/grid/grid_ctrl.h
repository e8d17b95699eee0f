// The log grid: a report-style list view in owner-data mode over one log
// table of the engine. It composes the node's statement, opens it, counts
// its rows on a fetch thread while the user scrolls, binds its columns and
// answers the list view's requests for cells. The view that embeds it
// reaches it through the list window it subclasses; the grid reaches the
// view through grid_owner.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <future>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/string.h"
#include "columns/field_info.h"
#include "commands/command_site_impl.h"
#include "dialogs/progress_worker.h"
#include "filters/filter_field_info.h"
#include "grid/columns_holder.h"
#include "grid/host_link.h"
#include "grid/live_rows.h"
#include "grid/grid_dialogs.h"
#include "grid/row_cache.h"
#include "grid/sync_object.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/rule_entry.h"
#include "interfaces/view_parts.h"
#include "ui/win_impl.h"

class grid_owner;
class export_sink;

// Set while the host has closed the logs: no grid opens a query.
std::atomic<bool>& log_suspended();
class INodeItem;

// The grid's private messages.
namespace grid_msg {
constexpr UINT load_columns = 1524;
constexpr UINT restore_selection = 1526;
constexpr UINT item_count = 1527;
constexpr UINT state = 1528;
constexpr UINT invalidate = 1529;
constexpr UINT arrow_cursor = 1530;
constexpr UINT query_ready = 1531;
constexpr UINT deferred_menu = 1624;
constexpr UINT answer_self = 1725;
}  // namespace grid_msg

// view_state values.
namespace view_state {
constexpr int closed = 0;
constexpr int no_statement = 2;
constexpr int statement_error = 3;
constexpr int opening = 4;
constexpr int fetching = 5;
constexpr int open = 6;
constexpr int closing = 7;
constexpr int text_log = 8;
constexpr int text_log_missing = 9;
// The record set failed on a damaged database file: the view says so and
// points to the repair instead of showing an empty log.
constexpr int damaged = 10;
}  // namespace view_state

// Command ids the grid answers.
namespace grid_cmd {
constexpr int columns_property = 40002;
constexpr int filter_add = 31000;
constexpr int filter_edit = 31001;
constexpr int filter_delete = 31002;
constexpr int include_selection = 10016;
constexpr int exclude_selection = 10017;
constexpr int show_all = 10018;
constexpr int write_all = 10012;
constexpr int export_log = 10014;
constexpr int write_selected = 10009;
constexpr int copy_all = 10011;
constexpr int copy_selected = 10007;
constexpr int clear = 10008;
constexpr int grid_options = 10019;
constexpr int requery = 10021;
constexpr int load_txt = 166;
constexpr int delay_filter_add = 31003;
constexpr int show_sql = 10013;
constexpr int live_log = 10015;
constexpr int filter_reset = 10020;
}  // namespace grid_cmd

// A condition that the include and exclude selection commands add.
struct selection_condition {
  std::string text;
  int32_t field_id = -1;
  bool include = true;
};

// Where an export goes and what it writes; the command that starts it
// fills this in. The file wins when both are set.
struct grid_export_state {
  HANDLE file = nullptr;
  IStream* stream = nullptr;
  bool all_rows = true;  // else the selected rows only
  bool csv = false;      // ";" with quoting, else TAB
};

class grid_ctrl : public win_impl,
                  public IProgressClient,
                  public msg_listener,
                  public plugin_ui2,
                  public command_site_impl,
                  public rule_entry_site {
 public:
  using win_impl::attach;
  grid_ctrl();
  ~grid_ctrl() override;

  void set_owner(grid_owner* owner) { owner_ = owner; }
  grid_owner* owner() const { return owner_; }

  // win_impl
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void on_attach() override;
  LRESULT on_destroy() override;
  LRESULT on_paint() override;
  LRESULT on_size(int width, int height, UINT size_type) override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_notify(int control_id, NMHDR* header) override;
  LRESULT on_erase_bkgnd(HDC hdc) override;
  LRESULT on_set_focus(HWND losing) override;
  LRESULT on_hscroll(UINT code, int pos, HWND bar) override;
  LRESULT on_set_cursor(UINT mouse_message, UINT hit_test) override;
  LRESULT on_reflected_notify(NMHDR* header, int* handled) override;
  LRESULT on_timer(UINT_PTR timer_id) override;

  LRESULT on_help(HELPINFO* info) override;

  // command_site: the executor.
  int on_command(int id, int execute) override;

  // plugin_ui2: the frame's menus and services.
  bool attach(server_ui* frame) override;
  bool merge_menu(HMENU menu, int kind) override;
  bool get_menu_name(int kind, char* buffer, unsigned size) override;
  HACCEL get_accelerators() override;
  bool is_busy() override;
  bool can_rename() override;
  bool rename(const char* new_name) override;
  // msg_listener
  int translate(MSG* message) override;

  // The node's keys, read once.
  bool is_user_filter();
  bool can_add_filter();
  bool can_clear_log();
  bool export_copy_header();
  bool live_log_enabled();
  void set_live_log(bool on);
  // User-filter nodes.
  std::string get_parent_section();
  bool add_filter(std::string& new_section);
  bool edit_filter(std::string& display_name);
  bool delete_filter(const char* parent);
  bool insert_command_item(HMENU menu, int position, int command_id, server_ui* frame);
  void show_help();
  // The selected row's fields as text on the clipboard.
  bool dump_record();
  bool copy_to_clipboard(const char* text);
  // The context menu at a screen point; lparam -1 from the keyboard.
  void show_context_menu(LPARAM lparam);
  int context_column() const { return context_column_; }
  // The last export's file.
  const char* export_path() const { return export_path_; }

  // rule_entry_site
  int notify(int code, intptr_t a, intptr_t b) override;
  position first() override;
  position next(position at, LOG_RULE_ENTRY** entry) override;
  void set_window(HWND) override {}
  HWND get_window() override { return nullptr; }

  // Query building.
  bool open_query(bool save_state);
  void reset_view(bool save_state);
  std::string get_data_table();
  std::string get_default_sort_column();
  bool build_filter_fields();
  bool load_user_filters();
  bool save_user_filters(const char* section);
  bool show_sort_mark();
  int get_column_flags(const char* table, int field_id);
  void attach_filters();

  // Fetch thread and rows.
  bool start_fetch_thread();
  bool stop_fetch_thread();
  // Waits until a running fetch thread has made its last post.
  void wait_for_fetch_end() {
    if (fetcher_.joinable()) fetcher_.join();
  }
  void set_status(int text_id, int state);
  void update_status_bar(int row, const char* hint);
  void clear_status_bar();
  void set_item_count(int count, int flags);
  int get_marker_row() const;
  bool is_record_row(int row) const;
  int get_record_id(int row);
  bool move_to_row(int c);
  bool fill_row_cache(int first, int last);
  row_cache* find_cached_row(int row);
  void clear_row_cache() { pool_.clear(); }
  bool get_cell_text(int row, int column, field_value_request* request);
  bool read_cell_from_query(int row, int column, field_value_request* request);
  // A request over the grid's value and text buffers, its text emptied.
  field_value_request buffer_request(uint32_t mode, harbelt_log* record);
  void remember_selection(bool keep_selection, bool keep_scroll);
  void restore_selection(bool selection, bool scroll);

  // Host link and live rows.
  bool connect_host();
  void disconnect_host();
  bool register_live_log(bool do_register, const char* table);
  bool execute_sql_async(const char* sql, const void* echo, int length);
  bool on_record_change(uint32_t id, const void* echo, int length);
  bool queue_fetch_result(const void* data, int length);
  bool on_fetch_record(const std::vector<uint8_t>& copy, bool quiet);
  int32_t parse_record(row_cache& row, const live_result& result);
  void clear_live_rows();
  HWND host_window() const { return host_window_; }
  bool live_registered() const { return host_.registered; }
  const live_row_maps& live_rows() const { return live_rows_; }
  const host_sections& host_link_sections() const { return host_; }
  // Export (IProgressClient): the rows as text, under the progress window.
  int run(IProgressServer* server, int parameter) override;
  grid_export_state& export_state() { return export_; }
  // A file takes the ";" form when its name holds ".csv" in that case.
  static bool csv_file_name(const char* name) { return name && std::strstr(name, ".csv"); }
  // Set while an export runs: the grid's timer and requery wait for its end.
  bool exporting() const { return exporting_; }

  // Text logs.
  std::string get_text_log_path();
  bool load_text_log(const std::string& path);
  // One row of a text log: at most count tokens of line; null without a
  // line or for no columns.
  std::unique_ptr<row_cache> make_text_row(const char* line, int count);
  bool save_text_log_widths();
  bool load_text_log_widths();
  const std::string& text_log_path() const { return text_log_path_; }
  int text_row_count() const { return static_cast<int>(text_rows_.size()); }

  // Columns.
  bool load_columns(bool keep_toolbar, bool repaint);
  bool save_column_layout(bool read_order);
  bool read_column_layout(bool read_order);
  bool choose_columns();
  bool fill_columns_holder();
  bool apply_chosen_columns();
  field_info* find_column_by_view_column(int n) const;
  field_info* find_column_by_query_index(int i) const;
  int get_header_count() const;
  void adjust_list_style(DWORD& style) ;
  bool show_primary_key();
  bool show_icon_for_file();

  // What tests and the view read.
  int state() const { return view_state_.load(); }
  int row_count() const { return row_count_.load(); }
  const std::string& sql_text() const { return sql_text_; }
  const std::string& status_text() const { return status_text_; }
  const std::string& sort_field() const { return sort_field_; }
  bool ascending() const { return ascending_; }
  int record_limit() const { return record_limit_; }
  // Tags what the host sends back for the open query; one more per open.
  uint32_t query_generation() const { return query_generation_; }
  harbelt_log2* query() const { return query_; }
  field_info_list& columns() { return columns_; }
  filter_field_list& filter_fields() { return filter_fields_; }
  std::vector<selection_condition>& selection_conditions() { return selections_; }
  field_info* key_column() const { return key_column_; }
  sync_gate& gate() { return gate_; }
  columns_holder& chooser_list() { return holder_; }
  bool grid_lines() const { return grid_lines_; }
  bool live() const { return live_; }
  HIMAGELIST small_images() const { return small_images_; }
  // Settings given up (the node was deleted): nothing more is saved.
  void give_up_settings() { settings_given_up_ = true; }

 private:
  // Window parts.
  void build_image_lists(bool with_fonts);
  void destroy_image_lists();
  LRESULT on_query_ready();
  LRESULT on_get_disp_info(NMLVDISPINFOA* info);
  LRESULT on_cache_hint(NMLVCACHEHINT* hint);
  LRESULT on_column_click(NMLISTVIEW* click);
  LRESULT on_custom_draw(NMLVCUSTOMDRAW* draw, int* handled);
  void draw_grid_lines(NMLVCUSTOMDRAW* draw);
  void draw_marker_row(NMLVCUSTOMDRAW* draw);
  void shorten_to_cell(int row, int column, field_info* field, int icon_width);
  void invalidate_marker_row();
  // Repaints a row over the whole width of the client area.
  void invalidate_row(int row);
  // The empty view's text, unless the state shows rows; false when none.
  bool draw_background_text(HDC hdc);
  bool draw_wrapped_text(HDC hdc, const std::string& text);
  INodeItem* node_item() const;
  std::string section() const;
  void enable_header_buttons(int which, bool enabled);
  int command_state(const char* name);

  // Command parts.
  void register_commands();
  int any_state_command(int id, int run, const std::string& node, bool* handled);
  int open_state_command(int id, int run);
  bool usable_selection();
  int selection_filter(int id, int run);
  int export_records(int id, int run);
  int export_to_file(bool selected);
  int copy_records(bool selected);
  int clear_log(int run);
  int remove_filter_node(int run);
  int reset_filters();
  int live_log_command(int run);
  int grid_options(int run);
  int show_sql(int run);
  // The record time: the first date-time column the table marks as its age.
  field_info* record_time_field();
  void run_clear(const std::string& statement);
  void add_accelerator_texts(HMENU popup);
  // The host's window: the host link's, else found by its title.
  HWND current_host_window();
  // The record-set row of a list row; -1 for none.
  int record_row_of(int row) const;

  // Query parts.
  void close_log();
  bool compose_and_open();
  void decide_live();
  std::string parent_data_table();
  bool read_table_columns(const std::string& table, std::vector<column_descriptor>& columns,
                          std::vector<std::vector<char>>& names);

  // Fetch parts.
  void fetch_thread();
  bool fetch_begin(harbelt_log2* q);
  void fetch_count(harbelt_log2* q);
  void post(UINT message, WPARAM w, LPARAM l);
  bool busy() const { return busy_.load() != 0; }
  int live_row_count() const { return static_cast<int>(live_rows_.rows.size()); }
  // The host's and the engine's messages; false for any other message.
  bool on_host_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
  LRESULT on_record_changed_message();
  LRESULT on_live_records_message();
  void on_close_logs();
  void on_open_logs();
  void run_host_check();
  void send_pending_sql();
  void send_next_sql(DWORD now);
  void drain_results();
  row_cache* find_live_row(int row);
  bool on_changed_record(const live_result& result, uint32_t id);
  bool on_new_record(const live_result& result, uint32_t id, bool quiet);
  void move_selection(int from, int to);
  void shift_visible_rows();

  // Export and text-log parts.
  bool write_export_header(export_sink& sink, int columns);
  bool write_export_row(export_sink& sink, int row, int columns);
  bool get_text_log_cell(int row, int column, field_value_request* request);
  bool read_text_log(FILE* file);

  // Column parts.
  void bind_query_columns();
  void apply_default_order();
  void insert_list_columns();

  grid_owner* owner_ = nullptr;
  harbelt_data2* database_ = nullptr;
  harbelt_log2* query_ = nullptr;
  field_info_list columns_;
  filter_field_list filter_fields_;
  std::vector<selection_condition> selections_;
  bool delayed_add_filter_ = false;
  bool fetch_ready_ = false;
  int context_column_ = 1;
  UINT_PTR timer_ = 0;
  HMENU context_menu_ = nullptr;
  columns_holder holder_;
  sync_gate gate_;
  std::atomic<int> row_count_{0};
  int record_limit_ = -1;
  std::atomic<int> view_state_{0};
  HICON status_icons_[7] = {};
  bool grid_lines_ = false;
  HCURSOR wait_cursor_ = nullptr;
  std::string status_text_;
  std::string table_statement_;
  std::string sql_text_;
  std::string sort_field_;
  std::string default_sort_;
  bool ascending_ = false;
  // Position memory: the selected row, its record id with the key
  // column's query index it was read through, the horizontal scroll.
  std::atomic<int> saved_index_{0};
  std::atomic<int> saved_record_{-1};
  std::atomic<int> saved_key_index_{-1};
  int saved_scroll_ = 0;
  HIMAGELIST small_images_ = nullptr;
  HIMAGELIST header_images_ = nullptr;
  std::vector<std::unique_ptr<row_cache>> pool_;
  bool live_ = false;
  field_info* key_column_ = nullptr;
  int show_primary_key_ = -1;
  int show_icon_for_file_ = -1;
  bool settings_given_up_ = false;
  bool statement_cut_ = false;  // the last "DataTable" read was longer than a statement may be
  HACCEL accelerators_ = nullptr;
  std::vector<char> text_buffer_;
  std::vector<uint8_t> value_buffer_;
  COLORREF live_colour_;
  COLORREF grey_colour_;
  UINT reload_message_ = 0;
  DWORD reload_time_ = 0;
  HWND host_window_ = nullptr;
  host_sections host_;
  unsigned host_check_period_ = 0;  // the host clock's period this grid last checked in
  live_row_maps live_rows_;
  // A request sent and not answered yet, and when it was sent: the engine
  // answers a second one of the same window busy.
  bool sql_awaiting_ = false;
  DWORD sql_sent_at_ = 0;
  server_ui* frame_ = nullptr;  // lent by the frame, not owned
  // Set while Clear Log deletes records: the host's close and open of its
  // logs, requeries and the timer's host check leave the grid alone.
  bool clearing_ = false;
  // Cached node keys: -1 unread.
  int is_filter_ = -1, can_add_filter_ = -1, can_clear_log_ = -1, export_header_ = -1, live_log_ = -1;
  char export_path_[MAX_PATH] = {};  // the save dialog's file name, kept
  uint32_t query_generation_;
  unsigned cursor_take_ = ~0u;  // the take in which the window thread last fetched a row
  std::atomic<int> busy_{0};
  std::thread fetcher_;
  std::future<void> fetch_ended_;  // ready once the thread's routine has returned
  grid_export_state export_;
  bool exporting_ = false;
  std::vector<char> export_cell_;     // one cell's text
  std::vector<uint8_t> export_value_;  // one cell's stored value
  unsigned closes_ = 0;  // how often the log was closed: an export stops when it changes
  std::string text_log_path_;
  std::vector<std::unique_ptr<row_cache>> text_rows_;
};

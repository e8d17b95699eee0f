// stat_view: a plug-in's statistics pane and its counters. The pane shows a
// header naming the plug-in and the counting period, a button of log
// presets, a button that opens the detailed log in the stand-alone viewer
// and the list of counters; the counters count per session, day and week,
// and the day and week counts survive restarts in the registry. Each plug-in
// object embeds one, sets its texts and counters at init and hands the
// counters to the host through stat_events_int.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <windows.h>

#include "base/list.h"
#include "base/string.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/plugin_embedding.h"
#include "plugin_fw/ui/list_ctrl_ex.h"
#include "ui/win_impl.h"

// One counter of the pane. The stamps are day numbers of the local date, so
// they carry the year: the day stamp is the day counted, the week stamp the
// Sunday that began the week counted.
struct _counter {
  _string caption;
  uint32_t id = 0;
  uint32_t session = 0;
  uint32_t day = 0;
  uint32_t week = 0;
  int day_stamp = 0;
  int week_stamp = 0;
};
void free_counter(_counter* counter);

// A log preset of the preset menu.
struct _filter {
  _string section;       // its section in "hb_log.ini"
  _string display_name;  // what the menu shows
  uint32_t command_id = 0;
};

// The pane's children and commands.
namespace stat_ids {
constexpr int preset_button = 1000;
constexpr int new_preset = 1001;
constexpr int list = 1002;
constexpr int log_button = 1003;
constexpr int first_preset = 1100;
}  // namespace stat_ids

// The host's query that starts a program: input a process_start_record.
constexpr int kHostQueryStartProgram = 20;

// Today's and this week's stamps for a local date.
struct stat_stamps {
  int today;
  int this_week;
};
stat_stamps stamps_of(const SYSTEMTIME& local);

class stat_view : public win_impl, public stat_events_int {
 public:
  stat_view();
  ~stat_view() override;
  stat_view(const stat_view&) = delete;
  stat_view& operator=(const stat_view&) = delete;

  // The plug-in's view of its node: the pane as a child of info's parent.
  bool create_window(const plugin_window_create_info* info, HWND* out);

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_create(CREATESTRUCTA* cs) override;
  LRESULT on_destroy() override;
  LRESULT on_paint() override;
  LRESULT on_size(int width, int height, UINT size_type) override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_notify(int control_id, NMHDR* header) override;
  // The pane paints all of itself.
  LRESULT on_erase_bkgnd(HDC) override { return 0; }

  virtual void reset_counters();
  virtual _counter* add_counter(unsigned id, const char* caption);
  virtual HMENU build_preset_menu(unsigned first_id);
  virtual void increment_counter(unsigned id, int amount);
  virtual void paint_header(HDC dc);
  virtual void layout();
  virtual void move_children();
  // The plug-in's host, which starts the viewer (null: nothing is started).
  virtual harbelt_core* get_host() = 0;
  virtual void load_counters();
  virtual void on_plugin_stop() {}
  virtual int header_height() { return 40; }
  virtual int band_height() { return 40; }

  // stat_events_int: positions are the counter list's nodes.
  void* get_first_counter() override;
  void* get_next_counter(void* position) override;
  void get_counter_info(void* position, counter_info* info) override;
  int get_time_span() override { return time_span; }
  void set_time_span(int span) override;

  list_ctrl_ex report_list;
  HWND list_window = nullptr;
  RECT header_rect{};
  RECT band_rect{};
  RECT list_rect{};
  _string plugin_title{"Unknown Plugin"};
  _string today_caption{"[ids]Today"};
  _string session_caption{"[ids]Current Session"};
  _string week_caption{"[ids]Last Week"};
  _string header_format{"[ids]Event Log for %s (%s)"};
  _string hint{"[ids]Press \"Show detailed log\") for display log preset"};
  _string preset_caption{"[ids]Select Log Preset"};
  _string log_caption{"[ids]Show Detailed Log"};
  _string action_caption{"[ids]Action"};
  _string count_caption{"[ids]Count"};
  _string new_preset_caption{"[ids]Create a New Preset"};
  _string log_node{"Plugins"};
  _string spare_text;
  _list_t<_counter*, free_counter> counters;
  struct no_case_less {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::map<std::string, _filter, no_case_less> presets;
  int time_span = 0;  // 1 today, 2 this week, else the session
  HKEY counters_key = nullptr;
  HFONT normal_font = nullptr;
  HFONT bold_font = nullptr;

 private:
  bool open_counters_key();
  DWORD read_value(const char* format, uint32_t id);
  void write_value(const char* format, uint32_t id, DWORD value);
  void bring_to_date(_counter& counter, const stat_stamps& now);
  void repaint_count(const _counter* counter);
  uint32_t shown_count(const _counter& counter);
  void create_children(HINSTANCE instance);
  void fill_list();
  void load_column_widths();
  void save_column_widths();
  void start_viewer(const std::string& command_line);
};

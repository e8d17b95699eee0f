// The engine as the host's plug-in: its commands and its host messages.
#include "plugin_face/plugin_face.h"

#include <strings.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "base/string.h"
#include "cleaner/cleaner_settings.h"
#include "cleaner/db_cleaner.h"
#include "connection/database.h"
#include "dialogs/engine_dialogs.h"
#include "interfaces/engine_commands.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/log_access_protocol.h"
#include "interfaces/window_names.h"
#include "log_access/channel_section.h"
#include "module/engine_files.h"
#include "module/engine_log.h"
#include "module/engine_strings.h"
#include "plugin_face/engine_messages.h"
#include "plugin_face/host_calls.h"
#include "resource_ids.h"

namespace {

struct host_side {
  std::atomic<bool> started{false};
  int32_t registrations[5] = {-1, -1, -1, -1, -1};
  channel_section published[4];
};
host_side& side() {
  static host_side state;
  return state;
}

const char* const message_names[] = {"msg_open_logs", "msg_close_logs", "msg_open_logs_viewer",
                                     "msg_close_logs_viewer", "msg_run_thread"};

std::atomic<int32_t>& number_of(host_message which) {
  auto& m = host_messages();
  switch (which) {
    case host_message::open_logs: return m.open_logs;
    case host_message::close_logs: return m.close_logs;
    case host_message::open_logs_viewer: return m.open_logs_viewer;
    case host_message::close_logs_viewer: return m.close_logs_viewer;
    default: return m.run_thread;
  }
}

template <host_message which>
void host_callback(WPARAM, LPARAM, void* context) {
  auto* cleaner = static_cast<db_cleaner*>(context);
  if (cleaner && cleaner->get_database()) process_host_message(*cleaner->get_database(), which);
}
constexpr host_message_callback callbacks[] = {
    host_callback<host_message::open_logs>, host_callback<host_message::close_logs>,
    host_callback<host_message::open_logs_viewer>, host_callback<host_message::close_logs_viewer>,
    host_callback<host_message::run_thread>};

db_cleaner* cleaner_of(database& db) { return static_cast<db_cleaner*>(db.get_cleaner()); }

void copy_cut(char* buffer, uint32_t length, const char* text) {
  if (!buffer || length == 0) return;
  snprintf_z(buffer, length, "%s", text);
}

void start_host_side(database& db, HWND window) {
  db_cleaner* cleaner = cleaner_of(db);
  cleaner->register_report(true);
  cleaner->set_database(&db);
  cleaner->restart_counting();
  harbelt_core* host = db.get_host();
  if (!host) return;
  host_side& s = side();
  const char* const names[] = {published_names::open_logs, published_names::close_logs,
                               published_names::open_logs_viewer, published_names::close_logs_viewer};
  for (int i = 0; i < 5; ++i) {
    uint32_t number = 0xFFFFFFFF;
    s.registrations[i] = register_host_callback(host, cleaner, callbacks[i], &number);
    number_of(static_cast<host_message>(i)) = s.registrations[i] == -1 ? -1 : static_cast<int32_t>(number);
    if (i < 4 && s.published[i].create(names[i], number_layout::size) && s.published[i].lock(0)) {
      std::memcpy(s.published[i].data() + number_layout::number, &number, sizeof number);
      s.published[i].unlock();
    }
  }
  db.log_access()->start();
}

BOOL CALLBACK collect_views(HWND window, LPARAM param) {
  char text[256] = {};
  GetWindowTextA(window, text, 255);
  if (strcasecmp(text, log_data_grid_title) == 0 || strcasecmp(text, log_inet_view_title) == 0)
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

BOOL CALLBACK collect_top_level(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<std::vector<HWND>*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  collect_views(window, param);
  EnumChildWindows(window, collect_views, param);
  (void)found;
  return TRUE;
}

void show_cleaner_alert(database& db, host_notification_service* service) {
  _string title, text;
  title = engine_text(IDS_CLEANER_TITLE);
  text = engine_text(IDS_CLEANER_ALERT);
  alert_record record;
  record.icon = static_cast<HICON>(LoadImageA(get_engine_instance(), MAKEINTRESOURCEA(IDI_CLEANER), IMAGE_ICON, 16, 16, 0));
  record.title = title.c_str();
  record.text = text.c_str();
  record.id = cleaner_alert_id;
  record.context = db.get_cleaner();
  service->show_alert(&record);
  if (record.icon) DestroyIcon(record.icon);
}

}  // namespace

int forward_to_viewers(UINT message) {
  std::vector<HWND> views;
  EnumWindows(collect_top_level, reinterpret_cast<LPARAM>(&views));
  for (HWND view : views) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(view, message, 0, 0, SMTO_BLOCK, 2000, &result);
  }
  return static_cast<int>(views.size());
}

int plugin_face_command(database& db, int code, void* data) {
  switch (code) {
    case engine_plugin_command::dialog_parent:
      if (data) db.dialog_parent = *static_cast<HWND*>(data);
      db.show_deferred_errors();
      return 1;
    case plugin_command::get_plugin_id:
      if (!data) return 0;
      std::memcpy(data, &engine_plugin_id, sizeof engine_plugin_id);
      return 1;
    case plugin_command::get_plugin_info: {
      auto* info = static_cast<plugin_info_record*>(data);
      if (!info) return 0;
      if (info->mask & plugin_info_mask::short_name) copy_cut(info->short_name, info->short_name_length, "Data");
      if (info->mask & plugin_info_mask::title) copy_cut(info->title, info->title_length, "Data Management");
      if (info->mask & plugin_info_mask::id) info->id = engine_plugin_id;
      if (info->mask & plugin_info_mask::value) info->value = 25;
      return 1;
    }
    case engine_plugin_command::notify_window: {
      if (!db.client_registered()) return 0;
      HWND window = data ? *static_cast<HWND*>(data) : nullptr;
      db.host_window = window;
      if (window) {
        bool expected = false;
        if (side().started.compare_exchange_strong(expected, true)) start_host_side(db, window);
      } else {
        cleaner_of(db)->close_run_dialog();
      }
      return 1;
    }
    default:
      return 0;
  }
}

void plugin_face_detach(database& db) {
  harbelt_core* host = db.get_host();
  if (!host) return;
  host_side& s = side();
  for (int32_t& id : s.registrations) {
    if (id != -1) unregister_host_callback(host, id);
    id = -1;
  }
  for (channel_section& section : s.published) section.close();
  db.log_access()->stop();
}

void forget_host_side() {
  host_side& s = side();
  s.started = false;
  for (int32_t& id : s.registrations) id = -1;
  for (channel_section& section : s.published) section.close();
}

int run_engine_command(database& db, int code, void* data, int data_type) {
  switch (code) {
    case engine_command::repair_dialog:
    case engine_command::cleanup_settings: {
      if (data_type != command_data::window) return 0;
      HWND parent = data ? *static_cast<HWND*>(data) : nullptr;
      const int result = code == engine_command::repair_dialog ? run_engine_repair_dialog(parent)
                                                               : run_engine_cleaner_options(parent);
      return result == IDOK ? 1 : 0;
    }
    case engine_command::test_clean:
      return cleaner_of(db)->run_test_clean() ? 1 : 0;
    default:
      return 0;
  }
}

int process_host_message(database& db, host_message which) {
  harbelt_core* host = db.get_host();
  if (!host) return 0;
  write_data_log("process_message: %s", message_names[static_cast<int>(which)]);
  db_cleaner* cleaner = cleaner_of(db);
  host_notification_service* alerts = get_notification_service(host);
  const UINT number = static_cast<UINT>(number_of(which).load());
  switch (which) {
    case host_message::open_logs: {
      const uint32_t one = 1;
      host->notify(engine_plugin_id, engine_notify::logs_opened, &one, sizeof one);
      if (alerts) alerts->withdraw_alert(cleaner_alert_id);
      forward_to_viewers(number);
      return 1;
    }
    case host_message::close_logs: {
      cleaner_settings settings;
      if (settings.is_show_alert() && alerts) show_cleaner_alert(db, alerts);
      host->notify(engine_plugin_id, engine_notify::logs_closed, nullptr, 0);
      forward_to_viewers(number);
      return 1;
    }
    case host_message::open_logs_viewer:
      host->notify(engine_plugin_id, engine_notify::logs_opened, nullptr, 0);
      cleaner->stop_sql_thread();
      cleaner->restart_counting();
      return 0;
    case host_message::close_logs_viewer:
      cleaner->close_run_dialog();
      cleaner->stop_info_thread();
      cleaner->stop_sql_thread();
      host->notify(engine_plugin_id, engine_notify::logs_closed, nullptr, 0);
      return 0;
    case host_message::run_thread:
      cleaner->start_sql_thread();
      return 0;
  }
  return 0;
}

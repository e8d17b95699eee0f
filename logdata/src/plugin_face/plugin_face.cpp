// The engine as the host's plug-in: its commands and its host messages.
#include "plugin_face/plugin_face.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "base/module.h"
#include "base/string.h"
#include "cleaner/cleaner_settings.h"
#include "cleaner/db_cleaner.h"
#include "connection/database.h"
#include "dialogs/engine_dialogs.h"
#include "dialogs/window_thread.h"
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
#include "ui/alpha_image.h"

namespace {

// Whether the notify-window command started the host side: once per
// process, by whichever database object got there first.
std::atomic<bool>& host_side_started() {
  static std::atomic<bool> started{false};
  return started;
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

void start_host_side(database& db) {
  db_cleaner* cleaner = cleaner_of(db);
  cleaner->register_report(true);
  cleaner->set_database(&db);
  cleaner->restart_counting();
  harbelt_core* host = db.get_host();
  if (!host) return;
  const char* const names[] = {published_names::open_logs, published_names::close_logs,
                               published_names::open_logs_viewer, published_names::close_logs_viewer};
  for (int i = 0; i < 5; ++i) {
    uint32_t number = 0xFFFFFFFF;
    int32_t& registration = db.callback_registrations[i];
    registration = register_host_callback(host, cleaner, callbacks[i], &number);
    number_of(static_cast<host_message>(i)) = registration == -1 ? -1 : static_cast<int32_t>(number);
    if (i >= 4) continue;  // the run message is the cleaner's own
    channel_section& published = db.message_number_sections[i];
    if (published.create(names[i], number_layout::size) && published.lock(0)) {
      std::memcpy(published.data() + number_layout::number, &number, sizeof number);
      published.unlock();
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

// Every top-level window of the desktop, whichever process owns it, and
// its descendants depth first.
BOOL CALLBACK collect_top_level(HWND window, LPARAM param) {
  collect_views(window, param);
  EnumChildWindows(window, collect_views, param);
  return TRUE;
}

#pragma pack(push, 2)
struct icon_group_header {
  WORD reserved, type, count;
};
struct icon_group_entry {
  BYTE width, height, colour_count, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

int screen_bits() {
  HDC screen = GetDC(nullptr);
  const int bits = screen ? GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return bits;
}

// The 16 x 16 image of the cleaner's icon group: on a display of more than
// 8 bits the group's 16 x 16 entry with the most bits (the last of equal
// ones; the first entry without such an entry) made with its alpha
// channel; else the group loaded at 16 x 16.
HICON small_cleaner_icon() {
  bind_engine_dialogs();
  module* m = get_module();
  HMODULE engine = m && m->resource_instance ? m->resource_instance : get_engine_instance();
  if (screen_bits() <= 8)
    return static_cast<HICON>(LoadImageA(engine, MAKEINTRESOURCEA(IDI_CLEANER), IMAGE_ICON, 16, 16, 0));
  HRSRC group = FindResourceA(engine, MAKEINTRESOURCEA(IDI_CLEANER), RT_GROUP_ICON);
  const DWORD group_size = group ? SizeofResource(engine, group) : 0;
  const auto* bytes = group ? static_cast<const BYTE*>(LockResource(LoadResource(engine, group))) : nullptr;
  if (!bytes || group_size < sizeof(icon_group_header)) return nullptr;
  icon_group_header header;
  std::memcpy(&header, bytes, sizeof header);
  const size_t entries = std::min<size_t>(header.count, (group_size - sizeof header) / sizeof(icon_group_entry));
  if (entries == 0) return nullptr;
  auto entry_at = [&](size_t i) {
    icon_group_entry e;
    std::memcpy(&e, bytes + sizeof header + i * sizeof e, sizeof e);
    return e;
  };
  icon_group_entry chosen = entry_at(0);
  bool small_found = false;
  for (size_t i = 0; i < entries; ++i) {
    const icon_group_entry e = entry_at(i);
    if (e.width != 16 || e.height != 16) continue;
    if (!small_found || e.bit_count >= chosen.bit_count) chosen = e;
    small_found = true;
  }
  HRSRC image = FindResourceA(engine, MAKEINTRESOURCEA(chosen.id), RT_ICON);
  const DWORD image_size = image ? SizeofResource(engine, image) : 0;
  const auto* bits = image ? static_cast<const BYTE*>(LockResource(LoadResource(engine, image))) : nullptr;
  return bits ? icon_from_resource(bits, 16, 16, image_size) : nullptr;
}

void show_cleaner_alert(database& db, host_notification_service* service) {
  _string title, text;
  title = engine_text(IDS_CLEANER_TITLE);
  text = engine_text(IDS_CLEANER_ALERT);
  alert_record record;
  record.icon = small_cleaner_icon();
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
      adopt_window_thread();
      db.show_deferred_errors();
      return 1;
    case plugin_command::get_plugin_id:
      if (!data) return 0;
      std::memcpy(data, &engine_plugin_id, sizeof engine_plugin_id);
      return 1;
    case plugin_command::get_plugin_info:
      return db.get_info(static_cast<plugin_info_record*>(data));
    case engine_plugin_command::notify_window: {
      if (!db.client_registered()) return 0;
      HWND window = data ? *static_cast<HWND*>(data) : nullptr;
      db.host_window = window;
      if (window) {
        bool expected = false;
        if (host_side_started().compare_exchange_strong(expected, true)) start_host_side(db);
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
  // Only what this object registered: another database object of the
  // process keeps its registrations.
  for (int32_t& id : db.callback_registrations) {
    if (id != -1) unregister_host_callback(host, id);
    id = -1;
  }
  for (channel_section& section : db.message_number_sections) section.close();
  db.log_access()->stop();
  release_window_thread();
}

void forget_host_side() { host_side_started() = false; }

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

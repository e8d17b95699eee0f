// The rule assistants: the item assistant (ac_learning_dlg: allow or block
// one item on one site, or for every site) and the host assistant
// (host_learning_dlg: a whole site). Each is a queue item of the host's rule
// assistant queue and its dialog. Used by the plug-in's event handling.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <windows.h>

#include "interfaces/host_event_record.h"
#include "host_config.h"
#include "interfaces/learning_item.h"
#include "plugin_fw/ui/caption_dlg_impl.h"

class active_content;

// The question of an event code: the item asked about and the flag the
// answer carries back; item -1 for no question of the item assistant.
struct learning_question {
  int item = -1;
  int flag = 0;
};
learning_question question_of(uint8_t code);

// What both assistants share: the queue item's fixed answers, the placement
// kept in the host's .ini, the Cancel that never closes.
class learning_dlg_base : public caption_dlg_impl, public learning_item {
 public:
  explicit learning_dlg_base(active_content& plugin);

  const char* get_owner_name() override { return "WEB"; }
  bool reserved() override { return false; }
  void destroy() override { delete this; }
  HINSTANCE get_module() override;
  bool close_dialogs(DWORD thread_id) override;

  LRESULT on_destroy() override;

  uint32_t request_id = 0;
  std::string site;

 protected:
  // Topmost, in its kept place, brought to the foreground.
  void place_and_raise();
  // Cancel shows why it does not close.
  void refuse_cancel();
  // A string of the module with one %s filled in.
  std::string format_string(UINT id, const char* value);
  void set_item_text(int id, const std::string& text) { SetDlgItemTextA(window, id, text.c_str()); }

  active_content& plugin;
  bool allow = true;
};

class ac_learning_dlg : public learning_dlg_base {
 public:
  explicit ac_learning_dlg(active_content& plugin) : learning_dlg_base(plugin) {}

  // false unless a web question of the item assistant whose request text is known.
  bool take_event(double date, const host_event_record* event);

  bool pre_invoke() override;
  bool post_invoke() override;
  bool show_dialog(HWND parent) override;

  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;

  int item = 13;  // none
  int flag = 0;
  double date = 0;
  bool disable_default_ok = false;
  bool for_site = true;  // false: the choice goes to "*"

 private:
  std::string item_name();
  void choose();
};

class host_learning_dlg : public learning_dlg_base {
 public:
  explicit host_learning_dlg(active_content& plugin) : learning_dlg_base(plugin) {}

  // Only category 6, code 24, with a known request text.
  bool take_event(const host_event_record* event);

  bool pre_invoke() override;
  bool post_invoke() override;
  bool show_dialog(HWND parent) override;

  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;

 private:
  // The site dialog on a new entry; false when it was cancelled.
  bool edit_rules();
  // The states chosen in the site dialog ("&Edit Rules For Host"), if any.
  std::unique_ptr<host_config> custom;
};

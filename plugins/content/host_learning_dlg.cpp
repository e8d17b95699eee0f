// The host assistant: every item of one site, asked on the host's queue thread.
#include <cstdio>

#include "active_content.h"
#include "base/module.h"
#include "base/trace_log.h"
#include "contentguard_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "learning_dlg.h"
#include "settings_dialogs.h"

namespace {

// Asks the user what one whole site may do and turns the answer into a state for each item of that
// site's entry. take_event fills request_id and site, which the later steps rely on. pre_invoke
// settles the request without a dialog when the site already has an entry; otherwise show_dialog
// collects the choice into allow and custom. post_invoke alone writes that choice to the settings,
// pushes the rules and answers the request.
constexpr char kTrace[] = "netstat.log";
constexpr uint8_t kHostQuestion = 24;

HINSTANCE module_instance() {
  ::module* m = get_module();
  return m ? m->resource_instance : nullptr;
}

std::string load(UINT id) {
  char text[256] = {};
  LoadStringA(module_instance(), id, text, sizeof text);
  return text;
}

}  // namespace

bool host_learning_dlg::take_event(const host_event_record* event) {
  if (!event || event->category != host_rule::web_category || event->code != kHostQuestion) return false;
  // Set before the text is fetched, because the fetch needs it; when the fetch fails, request_id
  // has changed but site has not.
  request_id = event->request_id;
  char text[1024] = {};
  if (!plugin.get_request_text(request_id, text, sizeof text)) return false;
  site = text;
  return true;
}

bool host_learning_dlg::pre_invoke() {
  trace_log::write(kTrace, "[host_learnig] %08X pre_invoke", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
  const auto held = plugin.settings.hold();
  // The request's text is the requested address: "http://" is the usual case.
  if (!plugin.settings.sites.find(without_scheme(site.c_str()))) return true;
  // The entry's states are not looked at here: that it exists is enough to answer without asking.
  plugin.answer_request(request_id, 0, true);
  return false;
}

bool host_learning_dlg::show_dialog(HWND parent) {
  trace_log::write(kTrace, "[host learn] %08X invoke (%s)", request_id, site.c_str());
  set_title(site.c_str());
  const std::string text = load(IDS_HOST_PROPERTIES);
  set_text(text.c_str());
  set_icon(module_instance(), MAKEINTRESOURCEA(IDI_LEARN_HOST));
  return run_modal(parent) == IDOK;
}

LRESULT host_learning_dlg::on_init_dialog() {
  caption_dlg_impl::on_init_dialog();
  // Both assistants are built on the same dialog template, so the buttons this one does not handle
  // are hidden.
  for (int id : {IDC_LEARN_ALLOW_ONCE, IDC_LEARN_BLOCK_ONCE, IDC_LEARN_DEFAULT})
    if (HWND control = GetDlgItem(window, id)) ShowWindow(control, SW_HIDE);
  SetWindowTextA(window, load(IDS_HOST_RULE_ASSISTANT).c_str());
  set_item_text(IDC_LEARN_ALLOW, load(IDS_HOST_ALLOW));
  set_item_text(IDC_LEARN_BLOCK, load(IDS_HOST_BLOCK));
  // Pressing OK at once therefore permits every item.
  CheckDlgButton(window, IDC_LEARN_ALLOW, BST_CHECKED);
  place_and_raise();
  return TRUE;
}

LRESULT host_learning_dlg::on_command(WPARAM wparam) {
  const int id = LOWORD(wparam);
  if (id == IDOK) {
    // The choice is kept here and applied after the dialog, under the settings' lock.
    if (IsDlgButtonChecked(window, IDC_LEARN_EDIT_HOST) == BST_CHECKED && !edit_rules()) return 1;
    // Once custom is set, post_invoke uses it and ignores allow. A cancelled site dialog never
    // gets here, so the question stays open.
    allow = IsDlgButtonChecked(window, IDC_LEARN_ALLOW) == BST_CHECKED;
    end_dialog(IDOK);
    return 1;
  }
  if (id == IDCANCEL) {
    refuse_cancel();
    return 1;
  }
  return 0;
}

bool host_learning_dlg::edit_rules() {
  auto entry = std::make_unique<host_config>();
  entry->set_host(site.c_str(), false);
  for (int item = 0; item < kItemCount; ++item) entry->set_state(item, item_state::use_default);
  std::unique_ptr<host_config> reference;
  {
    const auto held = plugin.settings.hold();
    // A private copy of the web settings, so the site dialog can read it after the lock is gone.
    reference = std::make_unique<host_config>(plugin.settings.web);
  }
  // No lock while the site dialog shows.
  if (!edit_site(window, *entry, reference.get())) return false;
  custom = std::move(entry);
  return true;
}

bool host_learning_dlg::post_invoke() {
  trace_log::write(kTrace, "[host_learnig] %08X post_invoke", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
  const int state = allow ? item_state::permit : item_state::block;
  const auto held = plugin.settings.hold();
  host_config* entry = plugin.settings.sites.find(without_scheme(site.c_str()));
  if (!entry) entry = plugin.settings.sites.add_site(site.c_str());
  // Null when add_site refuses the name, for example one containing '='. Nothing is stored then,
  // but the request is still answered below.
  if (entry) {
    const char* name = entry->get_name() ? entry->get_name() : "";
    if (custom) {
      // Only the states are copied, so an existing entry keeps its name and flag.
      for (int item = 0; item < kItemCount; ++item) entry->set_state(item, custom->get_state(item));
      trace_log::write(kTrace, "[host learn] %08X answer (%s/custom)->%s", request_id, site.c_str(), name);
    } else {
      for (int item = 0; item < kItemCount; ++item) entry->set_state(item, state);
      trace_log::write(kTrace, "[host learn] %08X answer (%s/%d)->%s", request_id, site.c_str(), state, name);
    }
    // Still under the lock, since the list owns the entry and could otherwise free it.
    plugin.push_host_rules(*entry, false);
  }
  plugin.answer_request(request_id, 0, true);
  plugin.command(plugin_command_set, plugin_command::store_settings, nullptr, 0);
  return true;
}

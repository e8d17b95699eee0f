// The item assistant: one item on one site (or for every site), asked on the host's queue thread.
#include "active_content.h"
#include "base/ini.h"
#include "base/module.h"
#include "base/trace_log.h"
#include "contentguard_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "item_tables.h"
#include "learning_dlg.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

// Settles a pending web request about one item, from the settings if they already decide it and
// otherwise by asking. take_event records the item, flag, request id and site that the later steps
// rely on. pre_invoke answers at once if the site's entry or the general settings permit or block
// the item; if not, show_dialog puts the question and choose keeps the reply in allow and
// for_site. post_invoke turns that reply into a stored state and rules and answers the request,
// while the "once" buttons answer straight away and store nothing.
constexpr char kTrace[] = "netstat.log";

// Per item: the caption band's text and icon.
struct item_look {
  int item;
  UINT caption_id;
  UINT icon_id;
};
constexpr item_look kLooks[] = {
    {8, 228, IDI_LEARN_JAVASCRIPT}, {9, 227, IDI_LEARN_VBSCRIPT},  {2, 226, IDI_LEARN_JAVA},
    {1, 225, IDI_CONTENTGUARD_LARGE}, {4, 229, IDI_LEARN_FLASH},   {0, 230, IDI_LEARN_COOKIES},
    {12, 231, IDI_LEARN_POPUPS},    {10, 232, IDI_LEARN_SCRIPTING_ACTIVEX}, {3, 236, IDI_LEARN_REFERRERS},
};

// Null for an item without a look; show_dialog then sets neither caption text nor icon.
const item_look* look_of(int item) {
  for (const item_look& look : kLooks)
    if (look.item == item) return &look;
  return nullptr;
}

HINSTANCE module_instance() {
  ::module* m = get_module();
  return m ? m->resource_instance : nullptr;
}

// The buffer starts zeroed, so a missing resource gives an empty string; longer texts are cut at
// 255 characters.
std::string load(UINT id) {
  char text[256] = {};
  LoadStringA(module_instance(), id, text, sizeof text);
  return text;
}

}  // namespace

// If the request's text cannot be fetched, item, flag, date and request_id have already been
// overwritten when this returns false, so the fields belong together only after a true return.
bool ac_learning_dlg::take_event(double when, const host_event_record* event) {
  if (!event || event->category != host_rule::web_category) return false;
  const learning_question question = question_of(event->code);
  if (question.item < 0) return false;
  item = question.item;
  flag = question.flag;
  date = when;
  request_id = event->request_id;
  char text[1024] = {};
  if (!plugin.get_request_text(request_id, text, sizeof text)) return false;
  site = text;
  return true;
}

std::string ac_learning_dlg::item_name() {
  return item >= 0 && item < kItemCount ? load(item_table(true)[item].name_id) : std::string("?");
}

bool ac_learning_dlg::pre_invoke() {
  const std::string name = item_name();
  int state;
  {
    const auto held = plugin.settings.hold();
    // The request's text is the requested address: "http://" is the usual case.
    const host_config* entry = plugin.settings.sites.find(without_scheme(site.c_str()));
    state = entry ? entry->get_state(item) : item_state::use_default;
    // The site's own state wins; the general one is used only if the site has no entry or its
    // entry says use_default. A site set to block is refused even where the general state is
    // permit.
    if (state == item_state::use_default) state = plugin.settings.web.get_state(item);
    if (state == item_state::permit || state == item_state::block) {
      plugin.answer_request(request_id, flag, state == item_state::permit);
      trace_log::write(kTrace, "[%s learn] %08X auto answer (%s/%d)", name.c_str(), request_id, site.c_str(), state);
      return false;
    }
  }
  trace_log::write(kTrace, "[%s learn] %08X invoke (%s)", name.c_str(), request_id, site.c_str());
  return true;
}

bool ac_learning_dlg::show_dialog(HWND parent) {
  const char* ini = get_host_ini_path();
  disable_default_ok = ini && ini_read_bool("Interface", "DisableDefaultOK", false, ini);
  // Kept in the spelling the file has.
  if (ini) ini_write_bool("Interface", "DisableDefaultOK", disable_default_ok, ini);
  const std::string name = item_name();
  set_title(site.c_str());
  if (const item_look* look = look_of(item)) {
    const std::string caption = load(look->caption_id);
    set_text(caption.c_str());
    set_icon(module_instance(), MAKEINTRESOURCEA(look->icon_id));
  }
  return run_modal(parent) == IDOK;
}

LRESULT ac_learning_dlg::on_init_dialog() {
  caption_dlg_impl::on_init_dialog();
  HWND ok = GetDlgItem(window, IDOK);
  if (disable_default_ok && ok) {
    // Enter no longer reaches it: only a click does.
    SetWindowLongPtrA(ok, GWLP_ID, IDC_LEARN_OK_NO_ENTER);
    SendMessageA(ok, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendMessageA(window, DM_SETDEFID, 0, 0);
  } else {
    SendMessageA(window, DM_SETDEFID, IDOK, 0);
  }
  if (HWND edit_host = GetDlgItem(window, IDC_LEARN_EDIT_HOST)) DestroyWindow(edit_host);
  const std::string name = item_name();
  SetWindowTextA(window, format_string(IDS_ITEM_RULE_ASSISTANT, name.c_str()).c_str());
  set_item_text(IDC_LEARN_ALLOW, format_string(IDS_ITEM_ALLOW, name.c_str()));
  set_item_text(IDC_LEARN_BLOCK, format_string(IDS_ITEM_BLOCK, name.c_str()));
  // Allow starts checked, so confirming without a change permits the item.
  CheckDlgButton(window, IDC_LEARN_ALLOW, BST_CHECKED);
  place_and_raise();
  return TRUE;
}

void ac_learning_dlg::choose() {
  allow = IsDlgButtonChecked(window, IDC_LEARN_ALLOW) == BST_CHECKED;
  // The reply covers the one site unless the default button is checked; post_invoke then changes
  // the general settings instead.
  for_site = IsDlgButtonChecked(window, IDC_LEARN_DEFAULT) != BST_CHECKED;
  end_dialog(IDOK);
}

LRESULT ac_learning_dlg::on_command(WPARAM wparam) {
  const int id = LOWORD(wparam);
  if (id == IDC_LEARN_ALLOW_ONCE || id == IDC_LEARN_BLOCK_ONCE) {
    const bool once_allow = id == IDC_LEARN_ALLOW_ONCE;
    plugin.answer_request(request_id, flag, once_allow);
    trace_log::write(kTrace, "[%s learn] %08X %s once (%s)", item_name().c_str(), request_id,
                     once_allow ? "allow" : "block", site.c_str());
    // Cancel: no rule is made of a single answer.
    end_dialog(IDCANCEL);
    return 1;
  }
  // Enter and Esc can still arrive as IDOK and IDCANCEL, so both are swallowed here as handled. In
  // this mode the handler ends the dialog only for the renumbered button or one of the two "once"
  // buttons.
  if (disable_default_ok) {
    if (id == IDC_LEARN_OK_NO_ENTER) choose();
    return id == IDOK || id == IDCANCEL || id == IDC_LEARN_OK_NO_ENTER ? 1 : 0;
  }
  if (id == IDOK) {
    choose();
    return 1;
  }
  if (id == IDCANCEL) {
    refuse_cancel();
    return 1;
  }
  return 0;
}

bool ac_learning_dlg::post_invoke() {
  const int state = allow ? item_state::permit : item_state::block;
  {
    const auto held = plugin.settings.hold();
    site_settings& settings = plugin.settings;
    host_config* config = &settings.web;
    if (for_site) {
      // An existing entry is changed in place, so its states for other items stay; a new one is
      // added only if the site has none.
      config = settings.sites.find(without_scheme(site.c_str()));
      if (!config) config = settings.sites.add_site(site.c_str());
    }
    if (!config) {
      // A site no entry can hold: answered, nothing kept.
      plugin.answer_request(request_id, flag, allow);
      return true;
    }
    config->set_state(item, state);
    trace_log::write(kTrace, "[%s learn] %08X answer (%s/%d)->%s", item_name().c_str(), request_id, site.c_str(),
                     state, config->get_name() ? config->get_name() : "");
    // The rules go out after the state is set and before the request is answered; storing the
    // settings comes last, still inside the hold.
    if (for_site)
      plugin.push_host_rules(*config, false);
    else
      plugin.apply_rules();
    plugin.answer_request(request_id, flag, allow);
    plugin.command(plugin_command_set, plugin_command::store_settings, nullptr, 0);
  }
  return true;
}

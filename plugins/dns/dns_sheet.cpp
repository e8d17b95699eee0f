// "DNS Cache Properties": the sheet over the plug-in, its "General" and
// "Miscellaneous" pages and the "Exclusion List" dialog.
#include "dns_sheet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/module.h"
#include "dns_list.h"
#include "dnsstore_ids.h"
#include "plugin_fw/sheets/property_sheet_impl.h"

namespace {

bool checked(HWND dialog, int id) {
  return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void set_check(HWND dialog, int id, bool on) {
  SendDlgItemMessageA(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void set_number(HWND dialog, int id, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  SetDlgItemTextA(dialog, id, text);
}

// The text is cut at 63 characters before it is parsed.
uint32_t read_number(HWND dialog, int id, uint32_t limit) {
  char text[64] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return typed_number(text, limit);
}

void enable_all(HWND dialog, std::initializer_list<int> ids, bool on) {
  for (int id : ids) EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

std::string module_string(UINT id) {
  char text[256] = {};
  LoadStringA(get_module()->resource_instance, id, text, sizeof text);
  return text;
}

}  // namespace

// The whole text must be one number: "12 3" and "-5" both give 0, while " 42 " gives 42.
uint32_t typed_number(const char* text, uint32_t limit) {
  const char* p = text;
  while (*p == ' ') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  uint64_t value = 0;
  // The limit is applied after each digit, so the value cannot overflow however many digits
  // follow. With limit 100000, "250000" runs through 2, 25, 250, 2500 and 25000, and the last
  // step's 250000 is cut to 100000.
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) value = std::min<uint64_t>(value * 10 + (*p - '0'), limit);
  while (*p == ' ') ++p;
  return *p ? 0 : static_cast<uint32_t>(value);
}

page_general::page_general(CDnsList& plugin) : page_impl(IDD_DNS_GENERAL), plugin(plugin) {}

LRESULT page_general::on_init_dialog() {
  page_impl::on_init_dialog();
  const dns_settings& s = plugin.settings;
  set_check(window, IDC_CHECK_COUNT, s.CheckCount != 0);
  set_number(window, IDC_MAX_RECORDS, s.MaxRecordsCount);
  set_check(window, IDC_CHECK_EXPIRE, s.CheckExpire != 0);
  set_number(window, IDC_EXPIRE_DAYS, s.ExpireDays);
  set_check(window, IDC_BLOCK_INVALID, s.BlockInvalidDns != 0);
  set_check(window, IDC_NOTIFY_INVALID, s.NotifyInvalidDns != 0);
  // The range binds only the arrows of the spin control. A larger number can still be typed, which
  // is why on_apply limits the values again.
  SendDlgItemMessageA(window, IDC_MAX_RECORDS_SPIN, UDM_SETRANGE32, 0, kMaxRecordsLimit);
  SendDlgItemMessageA(window, IDC_EXPIRE_DAYS_SPIN, UDM_SETRANGE32, 0, kExpireDaysLimit);
  update_enabling();
  return TRUE;
}

// Each switch governs its own fields. Disabling leaves their text in place, so on_apply still
// reads and keeps a limit whose switch is off.
void page_general::update_enabling() {
  enable_all(window, {IDC_MAX_RECORDS, IDC_MAX_RECORDS_SPIN, IDC_RECORDS_LABEL}, checked(window, IDC_CHECK_COUNT));
  enable_all(window, {IDC_EXPIRE_DAYS, IDC_EXPIRE_DAYS_SPIN, IDC_DAYS_LABEL}, checked(window, IDC_CHECK_EXPIRE));
  enable_all(window, {IDC_NOTIFY_INVALID}, checked(window, IDC_BLOCK_INVALID));
}

LRESULT page_general::on_command(WPARAM wparam) {
  const int id = LOWORD(wparam);
  // Edit controls send their own notifications through here too, so both the code and the id are
  // checked. The base class sees the command in either case.
  if (HIWORD(wparam) == BN_CLICKED && (id == IDC_CHECK_COUNT || id == IDC_CHECK_EXPIRE || id == IDC_BLOCK_INVALID))
    update_enabling();
  return page_impl::on_command(wparam);
}

// Writes straight into the plug-in's live settings; storing them and telling the driver is left to
// open_settings_sheet.
void page_general::on_apply() {
  dns_settings& s = plugin.settings;
  s.CheckCount = checked(window, IDC_CHECK_COUNT) ? 1 : 0;
  // Held to the limits: a huge number typed in must not empty the cache.
  s.MaxRecordsCount = static_cast<int32_t>(read_number(window, IDC_MAX_RECORDS, kMaxRecordsLimit));
  s.CheckExpire = checked(window, IDC_CHECK_EXPIRE) ? 1 : 0;
  s.ExpireDays = static_cast<int32_t>(read_number(window, IDC_EXPIRE_DAYS, kExpireDaysLimit));
  s.BlockInvalidDns = checked(window, IDC_BLOCK_INVALID) ? 1 : 0;
  s.NotifyInvalidDns = checked(window, IDC_NOTIFY_INVALID) ? 1 : 0;
  set_modified(false);
}

page_misc::page_misc(CDnsList& plugin) : page_impl(IDD_DNS_MISC), plugin(plugin) {}

LRESULT page_misc::on_init_dialog() {
  page_impl::on_init_dialog();
  // Edits go into this copy and reach the plug-in only through on_apply, so cancelling the sheet
  // discards them.
  exclusions.assign(&plugin.settings.DnsExclusion);
  char program[MAX_PATH + 1] = {};
  // A null module means the host's executable, not this plug-in. The name is searched in the full
  // path, with case respected.
  GetModuleFileNameA(nullptr, program, sizeof program);
  if (std::strstr(program, "vul.exe")) hide_records_group();
  return TRUE;
}

void page_misc::hide_records_group() {
  for (int id : {IDC_RECORDS_GROUP, IDC_RECORDS_LINE, IDC_RECORDS_TEXT, IDC_EDIT_RECORDS, IDI_RECORDS_GROUP})
    ShowWindow(GetDlgItem(window, id), SW_HIDE);
  // Position of a control in the page's client coordinates. The window rectangle comes in screen
  // coordinates, and SetWindowPos needs a child's position relative to its parent.
  const auto top_of = [this](int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(window, id), &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  // Measured before the loop, which moves the exclusion group itself. If the groups start at 120
  // and 10, the distance is 110, and a control at 150 goes to 40.
  const int distance = top_of(IDC_EXCLUSION_GROUP).top - top_of(IDC_RECORDS_GROUP).top;
  for (int id : {IDC_EXCLUSION_GROUP, IDC_EXCLUSION_LINE, IDC_EXCLUSION_TEXT, IDC_EDIT_EXCLUSIONS, IDI_EXCLUSION_GROUP}) {
    const RECT r = top_of(id);
    SetWindowPos(GetDlgItem(window, id), nullptr, r.left, r.top - distance, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
}

LRESULT page_misc::on_command(WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case IDC_EDIT_EXCLUSIONS: {
      // The dialog holds a reference to the working copy, so no copying back is needed here,
      // unlike with the records below.
      dlg_exclusion dialog(exclusions);
      dialog.run_modal(window);
      return 0;
    }
    case IDC_EDIT_RECORDS: {
      dlg_records dialog(plugin, removal);
      // Only OK takes over the marks. They stay in the page, so the dialog can be opened again and
      // add to them.
      if (dialog.run_modal(window) == IDOK) removal = dialog.removal;
      return 0;
    }
    default: return page_impl::on_command(wparam);
  }
}

// The marked records leave the cache here, not in the dialog. An id whose entry is already gone
// matches nothing and has no effect.
void page_misc::on_apply() {
  plugin.settings.DnsExclusion.assign(&exclusions);
  for (POSITION at = plugin.first_position(); at;) {
    // remove_at frees the entry and its list node, so the position is kept and the iterator moved
    // on before the removal.
    const POSITION here = at;
    const dns_cache_entry* entry = plugin.next_entry(at);
    if (entry && removal.count(entry->record_id)) plugin.remove_at(here);
  }
  set_modified(false);
}

dlg_exclusion::dlg_exclusion(string_list_ex& list) : strings_page_impl(IDD_DNS_EXCLUSION), list(list) {}

LRESULT dlg_exclusion::on_init_dialog() {
  const struct {
    int control;
    DWORD topic;
  } help[] = {{strings_page_ids::add, 513},
              {strings_page_ids::remove, 514},
              {strings_page_ids::modify, 515},
              {strings_page_ids::list, 516},
              {strings_page_ids::edit, 517}};
  for (const auto& h : help) SetWindowContextHelpId(GetDlgItem(window, h.control), h.topic);
  return strings_page_impl::on_init_dialog();
}

// Applies the same test as the loaders, so a site accepted here is not dropped when the settings
// are read back.
bool dlg_exclusion::acceptable(const std::string& text) {
  return exclusion_fits(text.c_str());
}

void dlg_exclusion::on_ok() {
  // Has to run before the dialog ends, while its controls can still be read.
  take_items();
  end_dialog(IDOK);
}

bool CDnsList::open_settings_sheet(HWND parent) {
  // Taken before the pages can remove records, to tell afterwards whether the cache file and the
  // shown total need updating.
  const INT_PTR count_before = GetCount();
  // The pages are declared before the sheet, so they outlive it.
  page_general general(*this);
  page_misc misc(*this);
  const HINSTANCE instance = get_module()->resource_instance;
  property_sheet_impl sheet;
  sheet.set_caption(module_string(IDS_SHEET_CAPTION).c_str());
  // Without an Apply button, closing the sheet with OK is what brings the changes in.
  sheet.header.dwFlags |= PSH_NOAPPLYNOW;
  sheet.header.hInstance = instance;
  sheet.add_page(general, instance);
  sheet.add_page(misc, instance);
  // Any other result ends here, with nothing stored and nothing sent to the driver.
  if (sheet.run(parent) != 1) return false;
  if (GetCount() != count_before) {
    save_cache();
    show_total();
  }
  // The pages have already changed the live settings by now. This has them stored, and the next
  // call passes them to the driver.
  command(plugin_command_set, plugin_command::store_settings, nullptr, 0);
  apply_settings(false);
  return true;
}

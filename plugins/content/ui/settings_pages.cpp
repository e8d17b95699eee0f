// The settings sheet's web, mail and exclusions pages and the "Policy Settings" and "Add Site" dialogs.
#include "settings_pages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "settings_dialog_ids.h"
#include "settings_dialogs.h"
#include "ui_text.h"

namespace {

// Connects the settings controls to the sheet's copies of the settings. The web and mail pages and
// the site dialog each edit through a host_config_ctrl, whose own copy they write back, while the
// exclusions page changes the site list directly and keeps its host_ctrl rows in step. The web
// page's filtering flag is shared by reference with the exclusions page, and update_enabling
// carries a change across. add_host_dlg only settles a name or an existing entry; add_site then
// creates the entry and opens its policy. find_host_dlg stays open between hits and remembers its
// place by name.
constexpr int kMaxName = 199;
// The legend's words in the colours the tree gives own and default settings.
constexpr COLORREF kOwnColour = 0x00FF0000;
constexpr COLORREF kDefaultColour = 0x808080;

std::string lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// config and enabled are references to the caller's objects and are written while the page runs,
// so both must outlive it.
edit_host_page::edit_host_page(int template_id, host_config& config, bool& enabled, bool mail_mode)
    : page_impl(template_id), config(config), enabled(enabled), mail_mode(mail_mode) {}

LRESULT edit_host_page::on_init_dialog() {
  page_impl::on_init_dialog();
  // No reference is given: this configuration is itself the default, so its settings are shown
  // without one.
  items.set_config(config, nullptr);
  items.set_mail_mode(mail_mode);
  items.set_details_area(window, GetDlgItem(window, IDC_DESCRIPTION), GetDlgItem(window, IDC_BOX));
  items.attach_tree(GetDlgItem(window, IDC_TREE));
  // Comes last, since it needs the tree and its buttons to exist.
  update_enabling();
  return TRUE;
}

void edit_host_page::update_enabling() {
  items.enable(enabled);
  if (HWND check = GetDlgItem(window, IDC_FILTERING)) SendMessageA(check, BM_SETCHECK, enabled ? BST_CHECKED : 0, 0);
  // The exclusions page may not have a window yet; its own update_enabling checks for that.
  if (exclusions) exclusions->update_enabling();
}

LRESULT edit_host_page::on_command(WPARAM wparam) {
  const int id = LOWORD(wparam);
  if (HIWORD(wparam) == BN_CLICKED && items.on_choice(id)) {
    // Copied at each choice and not just on OK, because the exclusions page shows this same web
    // configuration as the default of its sites.
    config.assign(&items.configuration());
    set_modified(true);
    return 0;
  }
  if (id == IDC_FILTERING && HIWORD(wparam) == BN_CLICKED) {
    enabled = SendMessageA(GetDlgItem(window, IDC_FILTERING), BM_GETCHECK, 0, 0) == BST_CHECKED;
    update_enabling();
    set_modified(true);
    return 0;
  }
  return page_impl::on_command(wparam);
}

void edit_host_page::on_apply() {
  config.assign(&items.configuration());
  page_impl::on_apply();
}

// Except for names and attached, the arguments are kept as references. web_enabled and web_default
// belong to the web page's settings, so changes made there are seen here at the next read.
host_list_page::host_list_page(host_list& sites, bool& new_site, const bool& web_enabled,
                               const host_config& web_default, host_site_names* names, bool attached)
    : page_impl(IDD_HOST_LIST_PAGE), sites(sites), new_site(new_site), web_enabled(web_enabled),
      web_default(web_default), names(names), attached(attached) {}

LRESULT host_list_page::on_init_dialog() {
  page_impl::on_init_dialog();
  // Set before attach_list, which fills the rows from it.
  list.set_list(&sites);
  list.attach_list(GetDlgItem(window, IDC_HOSTS));
  HWND check = GetDlgItem(window, IDC_NEW_SITES);
  SendMessageA(check, BM_SETCHECK, new_site ? BST_CHECKED : 0, 0);
  ShowWindow(check, attached ? SW_SHOW : SW_HIDE);
  update_enabling();
  return TRUE;
}

void host_list_page::update_enabling() {
  // The web page can call this before the exclusions page has been created.
  if (!window) return;
  const bool selected = !list.selected_rows().empty();
  EnableWindow(GetDlgItem(window, IDC_HOSTS), web_enabled);
  EnableWindow(GetDlgItem(window, IDC_ADD), web_enabled);
  EnableWindow(GetDlgItem(window, IDC_NEW_SITES), web_enabled);
  // Remove and Properties need a selection, Find at least one row, and all the controls here need
  // web filtering to be on.
  EnableWindow(GetDlgItem(window, IDC_REMOVE), web_enabled && selected);
  EnableWindow(GetDlgItem(window, IDC_PROPERTIES), web_enabled && selected);
  EnableWindow(GetDlgItem(window, IDC_FIND), web_enabled && list.row_count() > 0);
}

LRESULT host_list_page::on_command(WPARAM wparam) {
  if (HIWORD(wparam) == BN_CLICKED) {
    switch (LOWORD(wparam)) {
      case IDC_ADD: add_site(); return 0;
      case IDC_REMOVE: remove_selected(); return 0;
      case IDC_PROPERTIES: edit_selected(); return 0;
      case IDC_FIND: {
        find_host_dlg dialog(list, sites);
        dialog.run_modal(window);
        // The search moves the selection, so the buttons are set again afterwards.
        update_enabling();
        return 0;
      }
      default: break;
    }
  }
  return page_impl::on_command(wparam);
}

LRESULT host_list_page::on_notify(int control_id, NMHDR* header) {
  if (header && control_id == IDC_HOSTS) {
    if (header->code == NM_DBLCLK) edit_selected();
    // Selection changes made by the user and by select_row both arrive here, which keeps Remove
    // and Properties in line with the selection.
    if (header->code == LVN_ITEMCHANGED) update_enabling();
  }
  return page_impl::on_notify(control_id, header);
}

// Adds a site or goes to the one already listed, then opens its policy. dialog.found is set when
// the user chose to edit an existing entry; otherwise a new one is made with every item on
// default.
void host_list_page::add_site() {
  add_host_dlg dialog(sites, names, attached);
  if (dialog.run_modal(window) != IDOK) return;
  host_config* entry = dialog.found;
  bool added = false;
  if (!entry) {
    entry = sites.add_site(dialog.name.c_str());
    if (!entry) return;
    for (int i = 0; i < kItemCount; ++i) entry->set_state(i, item_state::use_default);
    // The entry is in sites by now, which insert_row needs to find its place by name.
    list.insert_row(entry);
    added = true;
  } else {
    list.select_row(entry);
  }
  set_modified(true);
  update_enabling();
  // The policy dialog runs first in either case. A listed site stays even when it is cancelled;
  // only a new one goes on to be removed.
  if (edit_site(window, *entry, &web_default) || !added) {
    list.update_row(list.row_of(entry));
    return;
  }
  // A new site whose policy was cancelled goes again; the row after it, or
  // the new last row, is selected.
  const int row = list.row_of(entry);
  list.delete_row(entry, row);
  sites.remove(dialog.name.c_str());
  // The row number now belongs to the entry that followed. If the new site was row 4 of 5, four
  // rows remain and min(4, 3) selects row 3.
  if (list.row_count() > 0) list.select_row(list.entry_of_row(std::min(row, list.row_count() - 1)));
  update_enabling();
}

// Removes the selected sites after a confirmation and picks the row to select next before anything
// is deleted.
void host_list_page::remove_selected() {
  const std::vector<int> rows = list.selected_rows();
  if (rows.empty()) return;
  if (ui_message(window, IDS_CONFIRM_REMOVE, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The entry after the last selected one, else the one before it, is
  // selected afterwards.
  host_config* last = list.entry_of_row(rows.back());
  const host_list::node* at = sites.find_node(last->get_name());
  const host_list::node* after = host_list::next(const_cast<host_list::node*>(at));
  // Kept as a name and not as a pointer, because that entry may be removed in the loop below. With
  // b and c selected out of a to d, keep is d.
  std::string keep = after ? after->value->get_name() : std::string();
  if (keep.empty()) {
    const host_config* before = nullptr;
    for (auto* n = sites.first(); n && n != at; n = host_list::next(n)) before = n->value;
    if (before) keep = before->get_name();
  }
  // Goes from the last row to the first, so the row numbers still to come stay valid: deleting row
  // 3 does not move row 1.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    host_config* entry = list.entry_of_row(*it);
    // The name is copied because it is still needed after the row is gone, and the entry itself
    // goes with sites.remove.
    const std::string name = entry->get_name();
    list.delete_row(entry, *it);
    // Happens when the last entries are removed together: with c and d selected out of a to d,
    // keep is c, is cleared here, and no row is selected.
    if (name == keep) keep.clear();
    sites.remove(name.c_str());
  }
  if (host_config* next = keep.empty() ? nullptr : sites.find(keep.c_str())) list.select_row(next);
  set_modified(true);
  update_enabling();
}

// With several rows selected the first one is edited. A double click also comes through here, so
// the selection and the filtering flag are tested again.
void host_list_page::edit_selected() {
  const std::vector<int> rows = list.selected_rows();
  if (rows.empty() || !web_enabled) return;
  if (!edit_site(window, *list.entry_of_row(rows.front()), &web_default)) return;
  list.update_row(rows.front());
  set_modified(true);
}

void host_list_page::on_apply() {
  // Without a host the check box is hidden, and new_site keeps its value.
  if (attached) new_site = SendMessageA(GetDlgItem(window, IDC_NEW_SITES), BM_GETCHECK, 0, 0) == BST_CHECKED;
  page_impl::on_apply();
}

edit_host_dlg::edit_host_dlg(const host_config& config, const host_config* default_reference)
    : dlg_impl(IDD_EDIT_HOST), reference(default_reference) {
  // The copy is made in the constructor, so on_init_dialog already finds the configuration when it
  // builds the tree.
  items.set_config(config, default_reference);
}

LRESULT edit_host_dlg::on_init_dialog() {
  dlg_impl::on_init_dialog();
  items.set_details_area(window, GetDlgItem(window, IDC_DESCRIPTION), GetDlgItem(window, IDC_BOX));
  items.attach_tree(GetDlgItem(window, IDC_TREE));
  const char* name = items.configuration().get_name();
  SetWindowTextA(window, ui_text(IDS_EDIT_TITLE, upper(name ? name : "").c_str()).c_str());
  blue_word.attach(GetDlgItem(window, IDC_LEGEND_BLUE), false);
  blue_word.set_colour(kOwnColour);
  gray_word.attach(GetDlgItem(window, IDC_LEGEND_GRAY), false);
  gray_word.set_colour(kDefaultColour);
  make_legend();
  return TRUE;
}

// Joins the four legend texts of the template into one two-line box and hides the originals, whose
// texts and positions are read first.
void edit_host_dlg::make_legend() {
  const auto text_of = [this](int id) {
    char text[256] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return std::string(text);
  };
  const std::string words = text_of(IDC_LEGEND_OWN) + " " + text_of(IDC_LEGEND_BLUE) + "\n" +
                             text_of(IDC_LEGEND_DEFAULT) + " " + text_of(IDC_LEGEND_GRAY);
  RECT area{}, own{}, gray{}, box{};
  const auto in_dialog = [this](int id, RECT& r) {
    GetWindowRect(GetDlgItem(window, id), &r);
    // GetWindowRect gives screen coordinates, but create_box places a child of this dialog.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  };
  in_dialog(IDC_LEGEND_OWN, own);
  in_dialog(IDC_LEGEND_GRAY, gray);
  in_dialog(IDC_BOX, box);
  // Without an icon the box runs from the first word's corner to the right edge of the properties
  // box and down to the last word.
  area = {own.left, own.top, box.right, gray.bottom};
  if (GetDlgItem(window, IDC_SITE_ICON)) {
    RECT r{};
    in_dialog(IDC_SITE_ICON, r);
    // Leaves half the icon's height between icon and box: an icon from 10 to 42, 32 high, puts the
    // box at 42 + 16 = 58.
    area.left = r.right + (r.bottom - r.top) / 2;
    area.top = r.top;
    area.bottom = std::max(r.bottom, gray.bottom);
  }
  for (int id : {IDC_LEGEND_OWN, IDC_LEGEND_BLUE, IDC_LEGEND_DEFAULT, IDC_LEGEND_GRAY})
    ShowWindow(GetDlgItem(window, id), SW_HIDE);
  // The text is set after creation because set_text recomputes the box from it.
  if (legend.create_box(window, area, IDC_LEGEND_OWN + 100)) legend.set_text(words);
}

LRESULT edit_host_dlg::on_command(WPARAM wparam) {
  if (HIWORD(wparam) == BN_CLICKED) {
    if (LOWORD(wparam) == IDC_RESET) {
      // Resets the dialog's copy only; Cancel still leaves the site as it was.
      items.reset_all();
      return 0;
    }
    if (items.on_choice(LOWORD(wparam))) return 0;
  }
  return dlg_impl::on_command(wparam);
}

bool edit_site(HWND parent, host_config& config, const host_config* default_reference) {
  edit_host_dlg dialog(config, default_reference);
  if (dialog.run_modal(parent) != IDOK) return false;
  // Copies the states item by item and touches nothing else, so the entry keeps its name.
  for (int i = 0; i < kItemCount; ++i) config.set_state(i, dialog.items.configuration().get_state(i));
  return true;
}

add_host_dlg::add_host_dlg(const host_list& sites, host_site_names* names, bool attached)
    : dlg_impl(IDD_ADD_HOST), sites(sites), names(names), attached(attached) {}

// The template holds both a combo box and an edit field. The rest of the dialog reads the name
// through here, so that it takes the one left visible.
HWND add_host_dlg::field() const {
  return GetDlgItem(window, attached ? IDC_SITE_COMBO : IDC_SITE_EDIT);
}

LRESULT add_host_dlg::on_init_dialog() {
  dlg_impl::on_init_dialog();
  ShowWindow(GetDlgItem(window, attached ? IDC_SITE_EDIT : IDC_SITE_COMBO), SW_HIDE);
  if (attached && names) {
    HWND combo = GetDlgItem(window, IDC_SITE_COMBO);
    for (void* at = names->first(); at; at = names->next(at)) {
      char text[200] = {};
      // At most 199 characters are copied into the zeroed buffer, which leaves the terminating
      // zero in place.
      if (const char* name = names->text(at)) std::strncpy(text, name, sizeof text - 1);
      SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
  }
  SetFocus(field());
  // FALSE tells the dialog manager to leave the focus where it was just set.
  return FALSE;
}

LRESULT add_host_dlg::on_command(WPARAM wparam) {
  if (LOWORD(wparam) == IDC_SITE_COMBO && HIWORD(wparam) == CBN_EDITCHANGE) {
    complete();
    return 0;
  }
  return dlg_impl::on_command(wparam);
}

// Completes the typed name from the combo's list and marks the added part, so that further typing
// replaces it.
void add_host_dlg::complete() {
  HWND combo = GetDlgItem(window, IDC_SITE_COMBO);
  char text[kMaxName + 1] = {};
  GetWindowTextA(combo, text, sizeof text);
  const size_t length = std::strlen(text);
  // Completes only when the text has grown. After "ex" became "example.com" with the tail marked,
  // Backspace leaves "ex" again, still length 2, and no completion follows; otherwise the tail
  // could never be deleted.
  const bool grew = length > typed_length;
  typed_length = length;
  if (!grew) return;
  // Finds the first entry that begins with the text, regardless of case; -1 starts the search at
  // the top.
  const LRESULT found = SendMessageA(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (found == CB_ERR) return;
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
  // Selects from the end of the typed part to the end of the text, which the -1 stands for.
  SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(length, -1));
}

// The dialog closes only with an acceptable name. name and found are its results, which add_site
// reads after IDOK.
void add_host_dlg::on_ok() {
  char text[kMaxName + 1] = {};
  GetWindowTextA(field(), text, sizeof text);
  const char* bare = without_scheme(text);
  // A name the settings file or a rule record cannot hold is refused too.
  if (!*bare || !is_acceptable_site_name(bare)) {
    ui_message(window, IDS_NO_HOST_NAME, MB_OK | MB_ICONWARNING);
    return;
  }
  name = bare;
  found = sites.find(bare);
  if (found && ui_message(window, IDS_HOST_LISTED, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    // The user declined the listed site, so found is cleared and the dialog stays open for another
    // name.
    found = nullptr;
    return;
  }
  end_dialog(IDOK);
}

find_host_dlg::find_host_dlg(host_ctrl& list, const host_list& sites)
    : dlg_impl(IDD_FIND_HOST), list(list), sites(sites) {}

LRESULT find_host_dlg::on_init_dialog() {
  dlg_impl::on_init_dialog();
  SendMessageA(GetDlgItem(window, IDC_FIND_TEXT), EM_LIMITTEXT, kMaxName, 0);
  // Beside the list's visible rows: above or below, whichever lies nearer
  // the screen's middle.
  RECT rows{}, mine{};
  GetWindowRect(list.window, &rows);
  GetWindowRect(window, &mine);
  const int height = mine.bottom - mine.top;
  const int middle = GetSystemMetrics(SM_CYSCREEN) / 2;
  // On a screen 1080 high the middle is 540; a list from 300 to 700 is 240 and 160 away, so the
  // dialog goes below, at 700.
  const int top = std::abs(rows.top - middle) < std::abs(rows.bottom - middle) ? rows.top - height : rows.bottom;
  SetWindowPos(window, nullptr, rows.left, std::max(0, top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  restart();
  return TRUE;
}

// Moves the dialog only when it covers the row just found. A negative row or one without a
// rectangle leaves it where it is.
void find_host_dlg::move_off_row(int row) {
  // LVM_GETITEMRECT takes the wanted part in left on input and overwrites it with the result.
  RECT hit{LVIR_BOUNDS, 0, 0, 0}, mine{}, overlap{};
  if (row < 0 || !SendMessageA(list.window, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&hit)))
    return;
  // The row's rectangle is in the list's client coordinates and must be in screen coordinates to
  // be compared with the dialog's.
  MapWindowPoints(list.window, nullptr, reinterpret_cast<POINT*>(&hit), 2);
  GetWindowRect(window, &mine);
  if (!IntersectRect(&overlap, &hit, &mine)) return;
  // Above or below the row, on the side with room, the screen's middle first.
  const int height = mine.bottom - mine.top;
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  const int above = hit.top - height, below = hit.bottom;
  const bool room_above = above >= 0, room_below = below + height <= screen;
  const bool prefer_above = std::abs(hit.top - screen / 2) < std::abs(hit.bottom - screen / 2);
  // For a row from 600 to 616 on a screen 1080 high, the top edge is nearer the middle, so a
  // dialog 150 high goes to 450. If there is no room below, it goes above in either case, held at
  // 0.
  const int top = (prefer_above && room_above) || !room_below ? std::max(0, above) : below;
  SetWindowPos(window, nullptr, mine.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void find_host_dlg::restart() {
  searching = false;
  exhausted = false;
  next_name.clear();
  SetDlgItemTextA(window, IDOK, ui_text(IDS_FIND).c_str());
}

LRESULT find_host_dlg::on_command(WPARAM wparam) {
  if (LOWORD(wparam) == IDC_FIND_TEXT && HIWORD(wparam) == EN_CHANGE) {
    // Changed text makes the remembered place meaningless, so the next press starts from the first
    // entry.
    if (searching) restart();
    return 0;
  }
  return dlg_impl::on_command(wparam);
}

// Serves both Find and Find Next: the first press reads the text, later ones continue from the
// remembered place. It does not end the dialog, so the user can step from hit to hit.
void find_host_dlg::on_ok() {
  if (!searching) {
    char typed[kMaxName + 1] = {};
    GetDlgItemTextA(window, IDC_FIND_TEXT, typed, sizeof typed);
    // Both sides are lowered before they are compared, which makes the search ignore case.
    text = lower(typed);
    if (text.empty()) {
      ui_message(window, IDS_NO_SEARCH_TEXT, MB_OK | MB_ICONWARNING);
      return;
    }
    searching = true;
    exhausted = false;
    next_name.clear();
  }
  // From where the last hit left off, by name, so that an entry removed
  // meanwhile cannot leave the search on a freed node.
  host_list::node* at = exhausted ? nullptr : sites.first();
  if (at && !next_name.empty()) {
    // If that entry is gone, the search goes on at the first name not below it, which relies on
    // the list's name order: with m removed from a, k, m, p it continues at p.
    at = sites.find_node(next_name.c_str());
    if (!at)
      for (at = sites.first(); at && cmp_string_nocase(at->value->get_name(), next_name.c_str()) < 0;)
        at = host_list::next(at);
  }
  for (; at; at = host_list::next(at)) {
    if (lower(at->value->get_name()).find(text) == std::string::npos) continue;
    // select_row runs first and scrolls the row into view, so move_off_row measures it at its
    // final place.
    move_off_row(list.select_row(at->value));
    host_list::node* after = host_list::next(at);
    next_name = after ? after->value->get_name() : std::string();
    // An empty next_name alone would mean a start from the first entry, so reaching the end needs
    // its own flag.
    exhausted = !after;
    SetDlgItemTextA(window, IDOK, ui_text(IDS_FIND_NEXT).c_str());
    return;
  }
  // Also reached after the last hit, when nothing follows; restart then lets the next press begin
  // at the top.
  ui_message(window, IDS_HOST_NOT_FOUND, MB_OK | MB_ICONINFORMATION);
  restart();
}

LRESULT edit_host_page::on_help(HELPINFO* info) { return show_dialog_help(window, info); }
LRESULT host_list_page::on_help(HELPINFO* info) { return show_dialog_help(window, info); }
LRESULT edit_host_dlg::on_help(HELPINFO* info) { return show_dialog_help(window, info); }
LRESULT add_host_dlg::on_help(HELPINFO* info) { return show_dialog_help(window, info); }
LRESULT find_host_dlg::on_help(HELPINFO* info) { return show_dialog_help(window, info); }

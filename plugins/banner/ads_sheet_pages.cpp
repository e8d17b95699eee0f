// The keywords, sizes and miscellaneous pages of "Ads Properties" over the sheet's working values.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ads_sheet_pages.h"
#include "ads_list_files.h"
#include "ads_view.h"
#include "bannerguard_ids.h"
#include "base/module.h"
#include "file_dialog_hook.h"
#include "user_identity.h"

namespace {

bool checked(HWND dialog, int id) {
  return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void set_check(HWND dialog, int id, bool on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

std::string module_text(UINT id) {
  char text[256] = {};
  LoadStringA(get_module()->resource_instance, id, text, sizeof text);
  return text;
}

// Anything but Yes, a failed message box included, counts as a refusal.
bool confirmed(HWND owner, UINT question) {
  return MessageBoxA(owner, module_text(question).c_str(), module_text(IDS_RESET_CAPTION).c_str(),
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

htmls_page::htmls_page(ads_sheet_values& values) : strings_page_impl(IDD_HTMLS_PAGE), values(values) {}

LRESULT htmls_page::on_init_dialog() {
  // The box is set before the base class starts, so that an editing_enabled() asked from there
  // already sees the stored state.
  set_check(window, IDC_ENABLE_ADS, values.EnableAds != 0);
  return strings_page_impl::on_init_dialog();
}

// Reads the box and not values.EnableAds, which changes only in on_apply(), so a click takes
// effect on the buttons at once.
bool htmls_page::editing_enabled() {
  return checked(window, IDC_ENABLE_ADS);
}

void htmls_page::update_buttons() {
  strings_page_impl::update_buttons();
  EnableWindow(GetDlgItem(window, IDC_KEYWORDS_DEFAULT), editing_enabled());
}

LRESULT htmls_page::on_command(WPARAM wparam) {
  if (LOWORD(wparam) == IDC_ENABLE_ADS) {
    mark_changed();
    update_buttons();
    return 0;
  }
  if (LOWORD(wparam) == IDC_KEYWORDS_DEFAULT) {
    reset_to_default();
    return 0;
  }
  // A static control can report more than clicks, a double click for instance, and only the plain
  // click may open the file dialog.
  if (LOWORD(wparam) == IDC_IMPORT_LIST && HIWORD(wparam) == STN_CLICKED) {
    import_keyword_file();
    return 0;
  }
  return strings_page_impl::on_command(wparam);
}

// Only this page's list is taken from the configuration.
void htmls_page::reset_to_default() {
  // The user is asked before anything is loaded. A refusal, a missing plug-in or a failed load
  // leaves the working list as it was.
  if (!values.plugin || !confirmed(window, IDS_RESET_KEYWORDS)) return;
  ads_settings scratch;
  if (!load_default_settings(*values.plugin, scratch)) return;
  // This changes the sheet's working values, not the live settings, so Cancel on the sheet still
  // undoes it.
  values.keywords.assign(&scratch.keywords);
  fill_list();
  select_and_show(0);
  mark_changed();
}

void htmls_page::on_apply() {
  values.EnableAds = checked(window, IDC_ENABLE_ADS) ? 1 : 0;
  take_items();
}

sizes_page::sizes_page(ads_sheet_values& values) : page_impl(IDD_SIZES_PAGE), values(values) {}

// The order matters: show_selection() needs the rows and the selection, and the update_buttons()
// it ends with reads the enable box. With no sizes LB_SETCURSEL selects nothing and the edits show
// 100 x 100.
LRESULT sizes_page::on_init_dialog() {
  page_impl::on_init_dialog();
  fill_list();
  set_check(window, IDC_ENABLE_SIZE, values.EnableSize != 0);
  SendDlgItemMessageA(window, IDC_SIZES, LB_SETCURSEL, 0, 0);
  show_selection();
  return TRUE;
}

// Each row carries its size as item data, width in the high 16 bits and height in the low: 468 x
// 60 is 0x01D4003C. The other methods read that number and never parse the text.
void sizes_page::fill_list() {
  HWND list = GetDlgItem(window, IDC_SIZES);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (auto* n = values.sizes.first; n; n = n->next) {
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d", static_cast<int>(n->data >> 16),
                  static_cast<int>(n->data & 0xFFFF));
    // The row's index is taken from the answer, because a sorted list box may put the text
    // anywhere.
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(n->data));
  }
}

void sizes_page::show_selection() {
  const LRESULT at = SendDlgItemMessageA(window, IDC_SIZES, LB_GETCURSEL, 0, 0);
  // Shown when no row is selected.
  uint32_t size = 100u << 16 | 100u;
  if (at != LB_ERR)
    size = static_cast<uint32_t>(SendDlgItemMessageA(window, IDC_SIZES, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  // Setting an edit sends EN_CHANGE at once, while the other edit still holds the old number.
  // Going from 468 x 60 to 120 x 600 would pass through 120 x 60, and if that were listed,
  // update_buttons() would select its row. The flag makes on_command() ignore these changes, and
  // the buttons are updated once at the end.
  showing = true;
  SetDlgItemInt(window, IDC_WIDTH, size >> 16, FALSE);
  SetDlgItemInt(window, IDC_HEIGHT, size & 0xFFFF, FALSE);
  showing = false;
  update_buttons();
}

// On false, size is left unset. An empty edit or one that holds no unsigned number fails, and so
// does a side above the limit, which keeps the width and height from running into each other when
// packed.
bool sizes_page::edited_size(uint32_t& size) {
  BOOL width_ok = FALSE, height_ok = FALSE;
  const UINT width = GetDlgItemInt(window, IDC_WIDTH, &width_ok, FALSE);
  const UINT height = GetDlgItemInt(window, IDC_HEIGHT, &height_ok, FALSE);
  if (!width_ok || !height_ok || width > kMaxSizeSide || height > kMaxSizeSide) return false;
  size = width << 16 | height;
  return true;
}

// Searches the list box and not values.sizes, since rows added or removed on the page reach the
// working list only in on_apply().
int sizes_page::find_size(uint32_t size) {
  const int count = static_cast<int>(SendDlgItemMessageA(window, IDC_SIZES, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (static_cast<uint32_t>(SendDlgItemMessageA(window, IDC_SIZES, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == size)
      return i;
  return -1;
}

// Derives the state of all controls from the enable box, the two edits and the selection, so it
// has to run after a change to any of them.
void sizes_page::update_buttons() {
  const bool enabled = checked(window, IDC_ENABLE_SIZE);
  for (int id : {IDC_WIDTH, IDC_HEIGHT, IDC_SIZES}) EnableWindow(GetDlgItem(window, id), enabled);
  uint32_t size = 0;
  const bool number = edited_size(size);
  const int found = number ? find_size(size) : -1;
  // A size already listed is selected instead of offered again.
  if (enabled && found >= 0) SendDlgItemMessageA(window, IDC_SIZES, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
  // Asked after the selection may have moved above, so that Remove and Modify go by the row now
  // selected.
  const bool selected = SendDlgItemMessageA(window, IDC_SIZES, LB_GETCURSEL, 0, 0) != LB_ERR;
  // Add needs a valid size not yet listed, and Modify needs a selected row as well. If 468 x 60 is
  // listed and typed, both are off and Remove is on; typing 468 x 61 turns both on while the row
  // stays selected.
  EnableWindow(GetDlgItem(window, IDC_SIZE_ADD), enabled && number && found < 0);
  EnableWindow(GetDlgItem(window, IDC_SIZE_REMOVE), enabled && selected);
  EnableWindow(GetDlgItem(window, IDC_SIZE_MODIFY), enabled && number && found < 0 && selected);
  EnableWindow(GetDlgItem(window, IDC_SIZES_DEFAULT), enabled);
}

void sizes_page::add_or_modify(bool modify) {
  uint32_t size = 0;
  // Repeats the buttons' conditions, so an invalid or already listed size changes nothing.
  if (!edited_size(size) || find_size(size) >= 0) return;
  HWND list = GetDlgItem(window, IDC_SIZES);
  LRESULT at = LB_ERR;
  // A list box has no message to change a row's text, so Modify deletes the row and inserts the
  // new one at the same index.
  if (modify) {
    at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR) return;
    SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%d x %d", static_cast<int>(size >> 16), static_cast<int>(size & 0xFFFF));
  // LB_INSERTSTRING keeps the given index even in a sorted list, while LB_ADDSTRING picks the
  // place itself. Either way the answer is where the row went.
  at = SendMessageA(list, modify ? LB_INSERTSTRING : LB_ADDSTRING, modify ? static_cast<WPARAM>(at) : 0,
                    reinterpret_cast<LPARAM>(text));
  SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(size));
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  set_modified(true);
  show_selection();
}

void sizes_page::remove() {
  HWND list = GetDlgItem(window, IDC_SIZES);
  LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (at == LB_ERR) return;
  SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  // The selection stays at the same index, now the next row, unless the last one went: removing
  // row 2 of three leaves two, so row 1 is selected. After the only row, at becomes -1, which
  // clears the selection.
  if (at >= count) at = count - 1;
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  set_modified(true);
  show_selection();
}

LRESULT sizes_page::on_command(WPARAM wparam) {
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  switch (id) {
    case IDC_ENABLE_SIZE: set_modified(true); update_buttons(); return 0;
    case IDC_SIZE_ADD: add_or_modify(false); return 0;
    case IDC_SIZE_MODIFY: add_or_modify(true); return 0;
    case IDC_SIZE_REMOVE: remove(); return 0;
    case IDC_SIZES_DEFAULT: reset_to_default(); return 0;
    case IDC_SIZES:
      // Only the user's own choice sends this notification. LB_SETCURSEL from code does not, which
      // is why the methods that set the selection call show_selection() themselves.
      if (code == LBN_SELCHANGE) show_selection();
      return 0;
    case IDC_WIDTH:
    case IDC_HEIGHT:
      if (code == EN_CHANGE && !showing) update_buttons();
      return 0;
    default: return page_impl::on_command(wparam);
  }
}

void htmls_page::import_keyword_file() {
  // Lives until the method returns, so both the dialog and the opening of the file fall within its
  // lifetime.
  user_identity identity(values.plugin ? values.plugin->get_host() : nullptr);
  char name[MAX_PATH] = "adblock.ctl";
  // The filter must end in two nulls: one is written here and the literal's own terminator is the
  // other.
  static constexpr char kFilter[] = "Import adblock.ctl\0*.ctl\0";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = window;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  // The buffer goes in as the proposed name and comes back as the chosen path.
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_LONGNAMES | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
              OFN_ENABLEHOOK;
  ofn.lpfnHook = file_dialog_hook;
  if (!GetOpenFileNameA(&ofn)) return;
  std::FILE* file = std::fopen(name, "rb");
  if (!file) return;
  import_keyword_list(file, values.keywords);
  std::fclose(file);
  // The list box is filled again from the working list; otherwise on_apply() would take the old
  // rows back from the page.
  refill();
  mark_changed();
}

void sizes_page::reset_to_default() {
  if (!values.plugin || !confirmed(window, IDS_RESET_SIZES)) return;
  ads_settings scratch;
  if (!load_default_settings(*values.plugin, scratch)) return;
  // Only the sizes come from the configuration; the enable switch keeps its state.
  values.sizes.assign(&scratch.sizes);
  fill_list();
  SendDlgItemMessageA(window, IDC_SIZES, LB_SETCURSEL, 0, 0);
  set_modified(true);
  show_selection();
}

void sizes_page::on_apply() {
  values.EnableSize = checked(window, IDC_ENABLE_SIZE) ? 1 : 0;
  // The list is rebuilt from the rows, in their order. Without the reset, removed sizes would stay
  // and kept ones would be there twice.
  values.sizes.reset();
  const int count = static_cast<int>(SendDlgItemMessageA(window, IDC_SIZES, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    values.sizes.add(static_cast<uint32_t>(SendDlgItemMessageA(window, IDC_SIZES, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
}

misc_page::misc_page(ads_sheet_values& values) : page_impl(IDD_MISC_PAGE), values(values) {}

LRESULT misc_page::on_init_dialog() {
  page_impl::on_init_dialog();
  // A value other than 0 and 1 checks neither box, and on_apply() then leaves it unchanged.
  set_check(window, IDC_TRANSPARENT, values.BlockType == 0);
  set_check(window, IDC_TEXT_AD, values.BlockType == 1);
  // The trusted sites dialog edits this copy, and the sheet's values get it only in on_apply().
  trusted.assign(&values.trusted_servers);
  set_check(window, IDC_AD_OBJECTS, values.CheckAdObjects != 0);
  return TRUE;
}

LRESULT misc_page::on_command(WPARAM wparam) {
  if (LOWORD(wparam) == IDC_EDIT_LIST) {
    // Cancel in the dialog leaves both the copy and the page's changed state alone.
    if (run_trusted_sites(window, trusted)) set_modified(true);
    return 0;
  }
  return page_impl::on_command(wparam);
}

void misc_page::on_apply() {
  if (checked(window, IDC_TRANSPARENT)) values.BlockType = 0;
  if (checked(window, IDC_TEXT_AD)) values.BlockType = 1;
  values.trusted_servers.assign(&trusted);
  values.CheckAdObjects = checked(window, IDC_AD_OBJECTS) ? 1 : 0;
  set_modified(false);
}

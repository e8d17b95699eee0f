// The process, reason and application-extension value dialogs: their
// statements, icons, columns and the values they always offer.
#include <cstring>
#include <string>
#include <vector>

#include "caches/app_ext_cache.h"
#include "caches/lookup_base.h"
#include "caches/lookup_caches.h"
#include "caches/special_processes.h"
#include "fields/shell_icons.h"
#include "interfaces/harbelt_ids.h"
#include "module/log_module.h"
#include "module/resource_ids.h"
#include "ui/sorted_values_dlg.h"

namespace {

// With insert a new column is made at index; without it the column already there is relabelled and
// resized. SendMessageA returns only after the list has handled the message, so the local caption
// lives long enough.
void set_column(HWND list, int index, UINT caption_id, int width, bool insert) {
  const _string caption = load_string_resource(caption_id);
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.cx = width;
  column.pszText = const_cast<char*>(caption.c_str());
  column.iSubItem = index;
  SendMessageA(list, insert ? LVM_INSERTCOLUMNA : LVM_SETCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

// Loaded without LR_SHARED, so each call gives an icon of its own that has to be destroyed after
// use.
HICON module_icon(int id) {
  return static_cast<HICON>(LoadImageA(get_module_instance(), MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0));
}

// The icon a process row shows: the special processes' own, the file's
// small icon, else the icon of files without one.
HICON process_icon(const char* text) {
  // The special processes come first because their names are no file paths to extract an icon
  // from. The caller destroys whichever icon it gets.
  if (_stricmp(text, "system") == 0) return module_icon(IDI_SYSTEM);
  if (_stricmp(text, "netbios") == 0) return module_icon(IDI_NETBIOS);
  if (HICON own = extract_small_icon(text, 0)) return own;
  return module_icon(IDI_FILE);
}

}  // namespace

process_filter_dlg::process_filter_dlg() {
  set_caption_id(IDS_PROCESS_FILTER);
  set_labels(IDS_SELECT_APPLICATIONS, IDS_APPLICATIONS);
}

// No distinct is needed: texts that differ at most in case merge in the sorted map.
_string process_filter_dlg::build_statement() {
  return _string("select fld_30043_9 from process where fld_30043_9 <> null");
}

LRESULT process_filter_dlg::on_init_dialog() {
  // The base runs first, since column 1 is only modified below and must exist by then.
  string_sort_filter_dlg::on_init_dialog();
  HWND list = list_window();
  images = prepare_icon_list(list);
  set_column(list, 2, IDS_PATH_COLUMN, 250, true);
  set_column(list, 1, IDS_NAME_COLUMN, 130, false);
  return 0;
}

LRESULT process_filter_dlg::on_destroy() {
  if (images) ImageList_Destroy(images);
  // Cleared so that before_set_text, which tests it, cannot use the destroyed list.
  images = nullptr;
  return string_sort_filter_dlg::on_destroy();
}

// Splits one text over two columns: the caller's item is pointed at column 2 for the full path,
// and the name is written to column 1 here. "c:\app\run.exe" gives "run.exe"; a text without a
// backslash, such as "system", appears in both.
void process_filter_dlg::before_set_text(LVITEMA& item, format_value_record* record) {
  item.iSubItem = 2;
  const char* text = record->text ? record->text : "";
  const char* slash = std::strrchr(text, '\\');
  LVITEMA name = {};
  name.mask = LVIF_TEXT;
  name.iItem = item.iItem;
  name.iSubItem = 1;
  name.pszText = const_cast<char*>(slash ? slash + 1 : text);
  if (images) {
    if (HICON icon = process_icon(text)) {
      // The image list keeps a copy, so the icon is destroyed right after; without that each row
      // would leak one.
      name.iImage = ImageList_AddIcon(images, icon);
      name.mask |= LVIF_IMAGE;
      DestroyIcon(icon);
    }
  }
  SendMessageA(list_window(), LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&name));
}

// The special processes have no rows in the process table: offer them too.
void process_filter_dlg::on_fetch_done() {
  // These are added before the base call, while add_value still collects, so they are sorted among
  // the values read. One that the worker also delivered merges with its equal key.
  std::vector<char> text(kValueTextSize, '\0');
  for (const GUID& id : {netbios_process_id, system_process_id}) {
    const special_process* special = find_special_process(id);
    if (!special) continue;
    format_value_record record;
    record.text = text.data();
    record.text_size = kValueTextSize;
    if (format_through_filter(record, reinterpret_cast<const uint8_t*>(special->name),
                              static_cast<uint32_t>(std::strlen(special->name))))
      add_value(&record);
  }
  string_sort_filter_dlg::on_fetch_done();
}

reason_filter_dlg::reason_filter_dlg() {
  set_caption_id(IDS_REASON_FILTER);
  set_labels(IDS_SELECT_REASONS, IDS_REASONS);
}

_string reason_filter_dlg::build_statement() {
  // The statement is fixed instead of being built from the column's table and alias. Its distinct
  // may still leave spellings that differ in case; the map merges those.
  return _string("select distinct CStr(fld_30058_9) from context_reason where fld_30058_9 <> null");
}

// The built-in reasons have no rows in the reason table: offer them too.
void reason_filter_dlg::on_fetch_done() {
  size_t count = 0;
  const predefined_reason* rows = predefined_reasons(&count);
  std::vector<char> text(kValueTextSize, '\0');
  for (size_t i = 0; i < count; ++i) {
    // The record points into this string, so it has to live until add_value returns.
    const _string reason = load_string_resource(rows[i].string_id);
    format_value_record record;
    record.text = text.data();
    record.text_size = kValueTextSize;
    if (format_through_filter(record, reinterpret_cast<const uint8_t*>(reason.c_str()),
                              static_cast<uint32_t>(reason.length())))
      add_value(&record);
  }
  // Comes last because it ends the collecting and lists the map; a reason added later would be
  // appended out of order.
  string_sort_filter_dlg::on_fetch_done();
}

app_ext_filter_dlg::app_ext_filter_dlg() {
  set_caption_id(IDS_APP_EXT_FILTER);
  set_labels(IDS_SELECT_APP_EXTENSIONS, IDS_APP_EXTENSIONS);
}

LRESULT app_ext_filter_dlg::on_init_dialog() {
  string_sort_filter_dlg::on_init_dialog();
  HWND list = list_window();
  images = prepare_icon_list(list);
  RECT client = {};
  GetClientRect(list, &client);
  set_column(list, 2, IDS_EXTENSION_COLUMN, 100, true);
  // The application column takes what the other leaves: in a client area 400 wide it gets 260, and
  // with the 100 of the extension column 40 remain free.
  set_column(list, 1, IDS_APPLICATION_COLUMN, static_cast<int>(client.right - client.left) - 140, false);
  return 0;
}

LRESULT app_ext_filter_dlg::on_destroy() {
  if (images) ImageList_Destroy(images);
  images = nullptr;
  return string_sort_filter_dlg::on_destroy();
}

// Here the icon goes into the caller's own item, so no extra message is sent. Without an icon or
// image list the mask stays as it was and the row sets no image.
void app_ext_filter_dlg::before_set_text(LVITEMA& item, format_value_record* record) {
  HICON icon = nullptr;
  get_app_ext_cache().get_text(record->text, &icon);
  if (icon && images) {
    item.iImage = ImageList_AddIcon(images, icon);
    item.mask |= LVIF_IMAGE;
  }
}

// The row has to exist before its column 2 can be set, so this waits until the main text is in
// place. When the cache has no text, the record's own text is shown.
void app_ext_filter_dlg::after_set_text(LVITEMA& item, format_value_record* record) {
  string_sort_filter_dlg::after_set_text(item, record);
  const _string text = get_app_ext_cache().get_text(record->text, nullptr);
  LVITEMA column = {};
  column.iSubItem = 2;
  // May point into the local text, which outlives the send below.
  column.pszText = const_cast<char*>(text.empty() ? record->text : text.c_str());
  SendMessageA(list_window(), LVM_SETITEMTEXTA, item.iItem, reinterpret_cast<LPARAM>(&column));
}

// Appends the cache's text in brackets: ".abc" with the text "Sample file" becomes ".abc (Sample
// file)". Without a cache text the value stays unchanged.
void app_ext_filter_dlg::display_form(_string& value) {
  const _string text = get_app_ext_cache().get_text(value.c_str(), nullptr);
  if (text.empty()) return;
  const std::string shown = std::string(value.c_str()) + " (" + text.c_str() + ")";
  value.assign(shown.c_str());
}

// The per-table cleanup settings of section "TableCustomize".
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cleaner/purge_text.h"
#include "dialogs/cleaner_table_dlg.h"
#include "dialogs/cleanup_dialogs.h"
#include "dialogs/error_dialogs.h"
#include "module/engine_files.h"
#include "module/engine_strings.h"
#include "resource_ids.h"
#include <commctrl.h>
#include <windows.h>

namespace {

// The NUL-separated strings of a profile buffer.
std::vector<std::string> split_list(const std::vector<char>& buffer) {
  std::vector<std::string> out;
  // Each step skips one string and its terminator; the empty string after the last one ends the
  // list. "a", NUL, "b", NUL, NUL gives "a" and "b".
  for (const char* p = buffer.data(); *p; p += strlen(p) + 1) out.emplace_back(p);
  return out;
}

// Accepts these four words in any letter case; other text, such as "on", counts as no.
bool reads_as_yes(const char* text) {
  for (const char* yes : {"yes", "1", "true", "y"})
    if (strcasecmp(text, yes) == 0) return true;
  return false;
}

void set_cell(HWND list, int row, int column, const char* text) {
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text);
  SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

// Reads the number back from the text of the cell. atoi takes the leading digits, so "12x" gives
// 12 and text without a number gives 0.
int cell_number(HWND list, int row, int column) {
  char text[32] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return atoi(text);
}

}  // namespace

cleaner_table_dlg::cleaner_table_dlg() : dlg_impl(IDD_CLEANER_TABLES) {}

// Combines two settings files into the tables map. [PurgeTable] of the data file says which tables
// exist, and the sections of hb_log.ini supply the display names of the views that show them.
// fill_list builds its rows from this map.
void cleaner_table_dlg::fill_tables() {
  _string data_ini = get_log_ini_path();
  if (data_ini.empty() || data_ini.length() > 259) return;
  std::string folder(data_ini.c_str());
  const size_t slash = folder.find_last_of("\\/");
  // The separator is kept, so the file name can be appended directly; both kinds of slash are
  // accepted.
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  const std::string log_ini = folder + "hb_log.ini";

  std::vector<char> purge(16384, '\0');
  GetPrivateProfileSectionA("PurgeTable", purge.data(), static_cast<DWORD>(purge.size()), data_ini.c_str());
  std::vector<char> names(32000, '\0');
  GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), log_ini.c_str());

  struct view_section {
    std::string display_name;
    std::string data_table;
  };
  std::vector<view_section> views;
  for (const std::string& section : split_list(names)) {
    char flag[64] = {};
    GetPrivateProfileStringA(section.c_str(), "CanClearLog", "", flag, sizeof flag, log_ini.c_str());
    // Only views marked as clearable lend their display names to a table.
    if (!reads_as_yes(flag)) continue;
    char display[256] = {};
    char tables_text[1024] = {};
    GetPrivateProfileStringA(section.c_str(), "DisplayName", "", display, sizeof display, log_ini.c_str());
    GetPrivateProfileStringA(section.c_str(), "DataTable", "", tables_text, sizeof tables_text, log_ini.c_str());
    views.push_back({display, tables_text});
  }

  for (const std::string& line : split_list(purge)) {
    if (line.empty() || line[0] == ';') continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string table = line.substr(0, equals);
    // IniSectionVer is an entry of the section but not a table; tables whose value is not
    // customizable are left out too.
    if (table == "IniSectionVer" || !is_customizable_purge_value(line.substr(equals + 1))) continue;
    std::string caption;
    for (const view_section& view : views) {
      // DataTable may name several tables, so a view is matched when the table name occurs
      // anywhere in its text, with letter case counting.
      if (view.data_table.find(table) == std::string::npos) continue;
      // A table shown by the views "Orders" and "Fills" gets the caption "Orders, Fills".
      if (!caption.empty()) caption += ", ";
      caption += view.display_name;
    }
    // A table without a matching view appears under its own name.
    if (caption.empty()) caption = table;
    tables[caption] = table_caption_info{table, caption};
  }
}

void cleaner_table_dlg::fill_list() {
  HWND view = GetDlgItem(window, IDC_TABLES);
  if (!view || !list.attach(view, false)) return;
  SendMessageA(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP | LVS_EX_GRIDLINES,
               LVS_EX_INFOTIP | LVS_EX_GRIDLINES);
  RECT client = {};
  GetClientRect(view, &client);
  // The headers are kept in named variables because the column array below holds pointers into
  // their text.
  const _string table_header = engine_text(IDS_COLUMN_TABLE);
  const _string days_header = engine_text(IDS_COLUMN_DAYS);
  const _string records_header = engine_text(IDS_COLUMN_RECORDS);
  // Column 0 has no width, so the visible columns start at 1 with the caption. That column takes
  // the client width less 130, which covers the two number columns of 60 and leaves 10 over: a
  // list 400 wide gives it 270.
  struct {
    const char* text;
    int format;
    int width;
  } const columns[] = {
      {"", LVCFMT_LEFT, 0},
      {table_header.c_str(), LVCFMT_LEFT, static_cast<int>(client.right - client.left) - 130},
      {days_header.c_str(), LVCFMT_RIGHT, 60},
      {records_header.c_str(), LVCFMT_RIGHT, 60},
  };
  for (int i = 0; i < 4; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = columns[i].format;
    column.cx = columns[i].width;
    column.pszText = const_cast<char*>(columns[i].text);
    column.iSubItem = i;
    SendMessageA(view, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  list.add_check_column(TABLE_COLUMN_DAYS);
  list.add_check_column(TABLE_COLUMN_RECORDS);

  int row = 0;
  // Bound by reference, because each row keeps a pointer into the map's own string; a pointer into
  // a copy would dangle after the loop step.
  for (const auto& [caption, info] : tables) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // The row's data is the table name; the map outlives the list.
    item.lParam = reinterpret_cast<LPARAM>(info.table.c_str());
    // The message returns the index the row really got, and the cells and check marks below must
    // use that one. A negative result means the insertion failed and ends the filling.
    row = static_cast<int>(SendMessageA(view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0) break;
    set_cell(view, row, 1, caption.c_str());
    int32_t records = 0;
    bool records_on = false, days_on = false;
    double days = 0;
    settings.get_table_settings(info.table.c_str(), &records, &records_on, &days, &days_on);
    char text[16];
    list.set_check(row, TABLE_COLUMN_DAYS, days_on ? CHECK_ON : CHECK_OFF);
    // Days may be fractional and are rounded to the nearest whole number, so 6.7 is shown as 7.
    snprintf(text, sizeof text, "%d", static_cast<int>(days + 0.5));
    set_cell(view, row, TABLE_COLUMN_DAYS, text);
    list.set_check(row, TABLE_COLUMN_RECORDS, records_on ? CHECK_ON : CHECK_OFF);
    snprintf(text, sizeof text, "%d", records);
    set_cell(view, row, TABLE_COLUMN_RECORDS, text);
    ++row;
  }
}

// The map has to be filled before the list, which takes its rows from it.
LRESULT cleaner_table_dlg::on_init_dialog() {
  run_opening_steps();
  fill_tables();
  fill_list();
  return 1;
}

// Writes every row back through the settings, changed or not, and only then closes. Nothing is
// stored before this point, so cancelling leaves the settings as they were.
void cleaner_table_dlg::on_ok() {
  HWND view = GetDlgItem(window, IDC_TABLES);
  const int rows = static_cast<int>(SendMessageA(view, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessageA(view, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // This is the pointer fill_list stored, into a string of the tables map, so the map must not
    // change while the list is shown.
    const char* table = reinterpret_cast<const char*>(item.lParam);
    if (!table) continue;
    const int days = cell_number(view, row, TABLE_COLUMN_DAYS);
    const int records = cell_number(view, row, TABLE_COLUMN_RECORDS);
    // Numbers are stored together with their check marks, so a limit that is switched off is still
    // passed on with its number.
    settings.write_table_settings(table, records, list.get_check(row, TABLE_COLUMN_RECORDS) == CHECK_ON, days,
                                  list.get_check(row, TABLE_COLUMN_DAYS) == CHECK_ON);
  }
  end_dialog(IDOK);
}

// Blocks until the dialog ends; IDOK means the rows were handed to the settings.
int run_cleaner_table_dialog(HWND parent) {
  cleaner_table_dlg dialog;
  return static_cast<int>(dialog.run_modal(parent));
}

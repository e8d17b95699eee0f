// The "Log History" dialog over "hb_data.log" in the "log" folder below the
// module's folder.
#include "dialogs/log_history_dlg.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "module/log_module.h"
#include "module/resource_ids.h"
#include "util/log_util.h"

namespace {

// Fills a two-column list from the trace file when the dialog opens and copies the selected line
// into a field below it. The opening sets up the icon list and the columns before it reads the
// file; read_trace_file then adds a row for each line it gets, with the text in the second column.
// on_notify asks the list for that text again, so the lines are kept nowhere but in the control.
constexpr int kList = 1015, kLineText = 1043;
constexpr int kErrorIcon = 102;
constexpr size_t kLineSize = 1024;

struct file_closer {
  void operator()(FILE* f) const { std::fclose(f); }
};

// A line that tells of a failure, in any case.
bool tells_of_error(const char* line) {
  // Lowered in a copy, since the caller shows the line in its own case. "Query FAILED" becomes
  // "query failed", which holds "fail".
  std::string lower(line);
  // std::tolower takes only the values of an unsigned char or EOF, so a negative char has to be
  // cast first.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("error") != std::string::npos || lower.find("can't") != std::string::npos ||
         lower.find("fail") != std::string::npos;
}

}  // namespace

log_history_dlg::log_history_dlg() : dlg_impl(IDD_LOG_HISTORY) {}

log_history_dlg::~log_history_dlg() {
  if (images_) ImageList_Destroy(images_);
}

LRESULT log_history_dlg::on_help(HELPINFO* info) { return show_dialog_help(window, info); }

LRESULT log_history_dlg::on_init_dialog() {
  run_opening_steps();
  HWND list = GetDlgItem(window, kList);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_GRIDLINES);
  images_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  if (HICON icon = static_cast<HICON>(
          LoadImageA(get_resource_instance(), MAKEINTRESOURCEA(kErrorIcon), IMAGE_ICON, 16, 16, 0))) {
    ImageList_AddIcon(images_, icon);
    DestroyIcon(icon);
  }
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
  RECT client{};
  GetClientRect(list, &client);
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  char empty[] = "", event[] = "Event";
  column.pszText = empty;
  column.cx = 20;
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  column.pszText = event;
  // Leaves room for the 20 pixels of the first column and 20 more: a client width of 500 gives
  // 460.
  column.cx = client.right - client.left - 40;
  SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
  read_trace_file(list);
  return 1;
}

void log_history_dlg::read_trace_file(HWND list) {
  const std::string path = std::string(get_log_module_folder()) + "log/hb_data.log";
  std::unique_ptr<FILE, file_closer> file(std::fopen(path.c_str(), "r"));
  // A missing file is no error here; the list just stays empty.
  if (!file) return;
  char line[kLineSize];
  int row = 0;
  // A line of more than 1023 characters arrives in pieces, and each piece becomes a row judged for
  // errors by itself.
  while (std::fgets(line, sizeof line, file.get())) {
    for (char* p = line; *p; ++p)
      if (*p == '\t') *p = ' ';
    line[std::strcspn(line, "\r\n")] = '\0';
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.iImage = tells_of_error(line) ? 0 : -1;
    char none[] = "";
    item.pszText = none;
    const int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    // A refused insert leaves row as it is, so the next line tries the same place.
    if (at < 0) continue;
    LVITEMA text{};
    text.iSubItem = 1;
    text.pszText = line;
    SendMessageA(list, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&text));
    ++row;
  }
}

LRESULT log_history_dlg::on_notify(int control_id, NMHDR* header) {
  if (control_id == kList && header && header->code == LVN_ITEMCHANGED) {
    auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    // The row that loses the selection is reported too; only the one that gains it has
    // LVIS_SELECTED in its new state.
    if (change->uNewState & LVIS_SELECTED) {
      char text[kLineSize] = {};
      LVITEMA item{};
      item.iSubItem = 1;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(header->hwndFrom, LVM_GETITEMTEXTA, change->iItem, reinterpret_cast<LPARAM>(&item));
      SetDlgItemTextA(window, kLineText, text);
    }
  }
  return dlg_impl::on_notify(control_id, header);
}

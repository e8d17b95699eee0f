// "Export/Import": list files chosen in the file dialogs, read and written as the logged-on user.
#include <cstdio>
#include <string>

#include <windows.h>

#include "ads_download_link.h"
#include "ads_list_files.h"
#include "ads_sheet_pages.h"
#include "bannerguard_ids.h"
#include "file_dialog_hook.h"
#include "hlink_button.h"
#include "base/module.h"
#include "base/trace_log.h"
#include "user_identity.h"

namespace {

constexpr char kTraceLog[] = "netstat.log";

// A missing text gives an empty string, and one over 511 characters is cut.
std::string module_text(UINT id) {
  char text[512] = {};
  LoadStringA(get_module()->resource_instance, id, text, sizeof text);
  return text;
}

// A filter string of the table with each newline made a NUL.
std::string filter_of(UINT id) {
  // The file dialogs want name and pattern pairs separated by NULs, which a string table cannot
  // hold easily, so the table uses newlines.
  std::string filter = module_text(id);
  for (char& c : filter)
    if (c == '\n') c = '\0';
  // The added NUL and the string's own terminator make the double NUL that ends the dialog's list.
  return filter + '\0';
}

// The table's text with its "%d" replaced by count.
std::string with_count(UINT id, int count) {
  std::string text = module_text(id);
  // Replaces the first "%d" by hand, so the table's text never serves as a format string; a text
  // without it is returned unchanged.
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
  return text;
}

void inform(HWND owner, const std::string& text, UINT icon) {
  MessageBoxA(owner, text.c_str(), module_text(IDS_RESET_CAPTION).c_str(), MB_OK | icon);
}

}  // namespace

import_page::import_page(ads_sheet_values& values, harbelt_core* host, htmls_page& keywords,
                         sizes_page& sizes)
    : page_impl(IDD_IMPORT_PAGE), values(values), host(host), keywords(keywords), sizes(sizes) {}

LRESULT import_page::on_init_dialog() {
  page_impl::on_init_dialog();
  HWND button = GetDlgItem(window, IDC_DOWNLOAD_LINK);
  auto* link = new hlink_button(0, LoadCursorA(get_module()->resource_instance, MAKEINTRESOURCEA(IDC_LINK_CURSOR)),
                                hlink_look::system_colors);
  // Without a button, or when attaching fails, nothing else holds the link object and it is
  // deleted here.
  if (!button || !link->attach(button, false)) delete link;
  // The link needs the host to open its address, so without one it is hidden together with its
  // text.
  if (!host) {
    ShowWindow(button, SW_HIDE);
    ShowWindow(GetDlgItem(window, IDC_DOWNLOAD_TEXT), SW_HIDE);
  }
  return TRUE;
}

LRESULT import_page::on_command(WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case IDC_DOWNLOAD_LINK: open_ads_import_list(host); return 0;
    case IDC_IMPORT: import_file(); return 0;
    case IDC_EXPORT: export_file(); return 0;
    default: return page_impl::on_command(wparam);
  }
}

// Called before an import or export uses the lists, so that entries still being edited on the
// other pages are applied first. A sheet creates a page's window only when the page is first
// needed, and one without a window is passed over.
void import_page::take_pages() {
  if (keywords.window) keywords.on_apply();
  if (sizes.window) sizes.on_apply();
}

bool import_page::choose_file(bool save) {
  const std::string filter = filter_of(save ? IDS_EXPORT_FILTER : IDS_IMPORT_FILTER);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = window;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  // The buffer is read as well as written: the name chosen last is offered again the next time.
  ofn.lpstrFile = file_name;
  ofn.nMaxFile = sizeof file_name;
  ofn.lpstrDefExt = "ad";
  // The dialogs ignore lpfnHook unless OFN_ENABLEHOOK is set. Only saving asks about overwriting,
  // since export_file replaces an existing file.
  ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_LONGNAMES | OFN_ENABLEHOOK |
              (save ? OFN_OVERWRITEPROMPT : 0);
  ofn.lpfnHook = file_dialog_hook;
  // False for a failed dialog as well as for a cancelled one; callers treat both as a quiet end.
  return (save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn)) != FALSE;
}

// Code 1 stands for a file that could not be opened; the higher ones are the steps returned by
// export_ads_list.
void import_page::show_error(const char* operation, int code, DWORD error) {
  char text[200] = {};
  // No arguments are passed for placeholders in the system's message, so inserts must be ignored.
  // If there is no message, text stays empty.
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                 sizeof text, nullptr);
  inform(window, text, MB_ICONERROR);
  trace_log::write(kTraceLog, "import_page::%s fail. Error code:%d, system:%x", operation, code,
                   static_cast<unsigned>(error));
}

void import_page::import_file() {
  take_pages();
  // Lives until the function returns, so the dialog and the opening of the file both fall within
  // its scope.
  user_identity identity(host);
  if (!choose_file(false)) return;
  if (MessageBoxA(window, module_text(IDS_IMPORT_QUESTION).c_str(), module_text(IDS_RESET_CAPTION).c_str(),
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The probe sets the platform's error for the message.
  HANDLE probe = CreateFileA(file_name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // The probe is still open here; its read sharing is what lets the second open for reading
  // succeed. After a failed probe fopen is not tried, so the error stays the probe's.
  std::FILE* file = probe != INVALID_HANDLE_VALUE ? std::fopen(file_name, "rb") : nullptr;
  // Taken before CloseHandle, which may change the last error.
  const DWORD error = GetLastError();
  if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
  if (!file) {
    show_error("import", 1, error);
    return;
  }
  // Merges into the lists and counts only what they lacked: ten distinct entries of which three
  // are already held give 7.
  const int added = import_ads_list(file, values.keywords, values.sizes);
  std::fclose(file);
  // The open pages still show the lists from before the import and must be filled again.
  if (keywords.window) keywords.refill();
  if (sizes.window) sizes.refill();
  inform(window, with_count(IDS_IMPORTED, added), MB_ICONINFORMATION);
}

void import_page::export_file() {
  take_pages();
  user_identity identity(host);
  if (!choose_file(true)) return;
  // Empties an existing file at once, and with no sharing nobody else can open it until the export
  // is done.
  HANDLE file = CreateFileA(file_name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    show_error("export", 1, GetLastError());
    return;
  }
  int written = 0;
  const int code = export_ads_list(file, values.keywords, values.sizes, &written);
  // The write's own error, before closing sets another.
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (code != 0) {
    show_error("export", code, error);
    return;
  }
  inform(window, with_count(IDS_EXPORTED, written), MB_ICONINFORMATION);
}

// What both rule assistants share: the queue item's fixed parts, the kept placement, raising and Cancel.
#include <cstdio>

#include "active_content.h"
#include "base/module.h"
#include "contentguard_ids.h"
#include "learning_dlg.h"
#include "plugin_fw/util/destroy_dialogs.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

// Keeps the assistants' window placement between runs, raises their dialog and maps event codes to
// items. on_destroy writes the placement as one line of text and place_and_raise reads it back, so
// both must agree on section, key and format. The strings come from the module's resources.
constexpr char kSection[] = "Windows";
constexpr char kKey[] = "ActiveContentLearning";

HINSTANCE module_instance() {
  ::module* m = get_module();
  return m ? m->resource_instance : nullptr;
}

// The kept rectangle at the dialog's current size, moved inside the
// desktop's client area.
RECT fitted(RECT kept, const RECT& current, const RECT& desktop) {
  // Only the kept top left corner counts; the size is the dialog's present one.
  kept.right = kept.left + (current.right - current.left);
  kept.bottom = kept.top + (current.bottom - current.top);
  if (kept.right >= desktop.right) {
    // With a desktop 1920 wide, a dialog at 1800 to 2200 moves left by 2200 - 1919 = 281, to 1519
    // to 1919.
    const int by = kept.right - (desktop.right - 1);
    kept.right -= by;
    kept.left -= by;
  }
  if (kept.bottom >= desktop.bottom) {
    const int by = kept.bottom - (desktop.bottom - 1);
    kept.bottom -= by;
    kept.top -= by;
  }
  // Left and top are corrected last, so a dialog larger than the desktop still shows its top left
  // corner.
  if (kept.left <= desktop.left) {
    const int by = desktop.left + 1 - kept.left;
    kept.left += by;
    kept.right += by;
  }
  if (kept.top <= desktop.top) {
    const int by = desktop.top + 1 - kept.top;
    kept.top += by;
    kept.bottom += by;
  }
  return kept;
}

}  // namespace

// Each pair is the item index and the flag: code 16 gives item 8, javascript, with flag 1. Codes
// 21 and 25 both ask about cookies and differ only in the flag. Code 24 belongs to the host
// assistant and so falls to the default, item -1.
learning_question question_of(uint8_t code) {
  switch (code) {
    case 16: return {8, 1};
    case 17: return {9, 1};
    case 18: return {2, 1};
    case 19: return {1, 1};
    case 20: return {4, 1};
    case 21: return {0, 0};
    case 22: return {12, 1};
    case 23: return {10, 1};
    case 25: return {0, 1};
    case 41:
    case 42: return {3, 0};
    default: return {};
  }
}

learning_dlg_base::learning_dlg_base(active_content& plugin) : caption_dlg_impl(IDD_LEARNING), plugin(plugin) {}

HINSTANCE learning_dlg_base::get_module() {
  return module_instance();
}

bool learning_dlg_base::close_dialogs(DWORD thread_id) {
  // Null while no dialog is open; the result is then false.
  HWND dialog = window;
  return dialog && destroy_dialogs(dialog, thread_id, "desktop.log");
}

std::string learning_dlg_base::format_string(UINT id, const char* value) {
  char format[256] = {}, text[512] = {};
  LoadStringA(module_instance(), id, format, sizeof format);
  // The resource string must hold a single %s, as just one argument is passed. Results over 511
  // characters are cut.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void learning_dlg_base::refuse_cancel() {
  char text[256] = {}, caption[128] = {};
  LoadStringA(module_instance(), IDS_MUST_CHOOSE, text, sizeof text);
  LoadStringA(module_instance(), IDS_ASSISTANT_CAPTION, caption, sizeof caption);
  MessageBoxA(window, text, caption, MB_OK | MB_ICONWARNING);
}

LRESULT learning_dlg_base::on_destroy() {
  WINDOWPLACEMENT p{};
  // Windows requires the length to be set before the placement is read.
  p.length = sizeof p;
  const char* ini = get_host_ini_path();
  if (ini && GetWindowPlacement(window, &p)) {
    char text[128];
    // Nine numbers of up to 11 characters and 19 characters of punctuation make 118, which fits
    // the buffer.
    std::snprintf(text, sizeof text, "%d (%d, %d) (%d, %d), (%d, %d, %d,%d)", static_cast<int>(p.showCmd),
                  static_cast<int>(p.ptMinPosition.x), static_cast<int>(p.ptMinPosition.y),
                  static_cast<int>(p.ptMaxPosition.x), static_cast<int>(p.ptMaxPosition.y),
                  static_cast<int>(p.rcNormalPosition.left), static_cast<int>(p.rcNormalPosition.top),
                  static_cast<int>(p.rcNormalPosition.right), static_cast<int>(p.rcNormalPosition.bottom));
    WritePrivateProfileStringA(kSection, kKey, text, ini);
  }
  // Called last, so that the placement is read while the window is still intact.
  return caption_dlg_impl::on_destroy();
}

void learning_dlg_base::place_and_raise() {
  char text[128] = {};
  const char* ini = get_host_ini_path();
  int show = 0, min_x, min_y, max_x, max_y, left, top, right, bottom;
  // On a first run the key is missing and the text empty. Unless all nine numbers are read, the
  // kept placement is ignored, so no unset variable is used.
  if (ini && GetPrivateProfileStringA(kSection, kKey, "", text, sizeof text, ini) > 0 &&
      std::sscanf(text, "%d (%d, %d) (%d, %d), (%d, %d, %d,%d)", &show, &min_x, &min_y, &max_x, &max_y, &left, &top,
                  &right, &bottom) == 9) {
    const RECT kept{left, top, right, bottom};
    RECT current, desktop;
    GetWindowRect(window, &current);
    GetClientRect(GetDesktopWindow(), &desktop);
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    // Without WPF_SETMINPOSITION the kept minimized position would be ignored.
    p.flags = WPF_RESTORETOMAXIMIZED | WPF_SETMINPOSITION;
    p.showCmd = static_cast<UINT>(show);
    p.ptMinPosition = {min_x, min_y};
    p.ptMaxPosition = {max_x, max_y};
    p.rcNormalPosition = fitted(kept, current, desktop);
    SetWindowPlacement(window, &p);
  }
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The kept show state may be minimized, which would hide the question.
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  // Windows can refuse the foreground to a process the user is not working in; a lock timeout of 0
  // lifts that delay. The setting applies to the whole session, not just this dialog.
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
  SetForegroundWindow(window);
}

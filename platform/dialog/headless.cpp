// Dialogs nobody sees: no presenter shows windows yet, so a modal dialog or
// message box that nobody drives says what it shows on stderr and is
// answered as the machine's setting says, so that no program hangs on it.
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog/dialog_internal.h"

namespace hb::dlg {
namespace {

constexpr UINT kUnset = ~0u;
std::atomic<UINT> g_mode{kUnset};

// HB_HEADLESS_DIALOGS: wait, default or cancel; programs answer with the
// default button when it is unset.
UINT mode_from_environment() {
  const char* text = std::getenv("HB_HEADLESS_DIALOGS");
  if (!text || !*text || std::strcmp(text, "default") == 0) return HB_HEADLESS_DEFAULT;
  if (std::strcmp(text, "wait") == 0) return HB_HEADLESS_WAIT;
  if (std::strcmp(text, "cancel") == 0) return HB_HEADLESS_CANCEL;
  std::fprintf(stderr, "[dialog] HB_HEADLESS_DIALOGS: '%s' is not wait, default or cancel; answering with the default button\n",
               text);
  return HB_HEADLESS_DEFAULT;
}

UINT mode() {
  UINT m = g_mode.load();
  if (m != kUnset) return m;
  UINT read = mode_from_environment();
  return g_mode.compare_exchange_strong(m, read) ? read : m;
}

// A static control that shows text (not an icon, a bitmap or a frame).
bool shows_text(HWND child) {
  char cls[32] = {};
  GetClassNameA(child, cls, sizeof cls);
  if (strcasecmp(cls, WC_STATICA) != 0 || !IsWindowVisible(child)) return false;
  const LONG type = GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK;
  return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

// The text as it reads on one line: mnemonic marks gone, runs of blanks
// and line breaks one space.
void append_text(std::string& out, const char* text, bool prefixes) {
  bool blank = !out.empty();
  for (const char* p = text; *p; ++p) {
    char c = *p;
    if (prefixes && c == '&') {
      if (p[1] != '&') continue;
      ++p;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
}

BOOL CALLBACK collect_text(HWND child, LPARAM param) {
  if (!shows_text(child) || GetParent(child) == nullptr) return TRUE;
  char text[2048] = {};
  GetWindowTextA(child, text, sizeof text);
  const bool prefixes = !(GetWindowLongA(child, GWL_STYLE) & SS_NOPREFIX);
  append_text(*reinterpret_cast<std::string*>(param), text, prefixes);
  return TRUE;
}

// Presses a button as the keyboard does (Enter, Esc): false when the button
// is there but disabled, so the press would only beep.
bool press(HWND dlg, int id) {
  HWND button = GetDlgItem(dlg, id);
  if (button && !IsWindowEnabled(button)) return false;
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return true;
}

bool press_default(HWND dlg) {
  const LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
  return press(dlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
}

}  // namespace

void say_dialog_opened(HWND dlg) {
  const UINT m = mode();
  if (m == HB_HEADLESS_TESTING) return;
  char title[512] = {};
  GetWindowTextA(dlg, title, sizeof title);
  std::string text;
  EnumChildWindows(dlg, collect_text, reinterpret_cast<LPARAM>(&text));
  std::fprintf(stderr, "[dialog] %s: %s\n", title, text.c_str());
  std::fflush(stderr);
}

bool answer_headless(HWND dlg, bool message_box, int attempt) {
  const UINT m = mode();
  if (m == HB_HEADLESS_WAIT) return false;
  if (m == HB_HEADLESS_TESTING) return message_box && attempt == 0 && press_default(dlg);
  // The setting's answer first; a dialog that stays (it refused the answer
  // or the button is disabled) is cancelled, then ended as cancelled.
  const int step = attempt + (m == HB_HEADLESS_CANCEL ? 1 : 0);
  if (step == 0 && press_default(dlg)) return true;
  if (step <= 1 && press(dlg, IDCANCEL)) return true;
  char title[512] = {};
  GetWindowTextA(dlg, title, sizeof title);
  std::fprintf(stderr, "[dialog] %s: no answer ends it; ended as cancelled\n", title);
  EndDialog(dlg, IDCANCEL);
  return true;
}

}  // namespace hb::dlg

void HbSetHeadlessDialogs(UINT mode) {
  hb::dlg::g_mode.store(mode <= HB_HEADLESS_TESTING ? mode : HB_HEADLESS_DEFAULT);
}

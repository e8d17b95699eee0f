// The Dlg* helpers, dialog units and help context ids.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "dialog/dialog_internal.h"

namespace {
constexpr char kHelpIdProp[] = "HbContextHelpId";
}

using namespace hb::dlg;

BOOL CheckRadioButton(HWND dlg, int first_id, int last_id, int check_id) {
  for (int id = first_id; id <= last_id; ++id)
    if (HWND b = GetDlgItem(dlg, id)) SendMessageA(b, BM_SETCHECK, id == check_id ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND b = GetDlgItem(dlg, id);
  return b ? static_cast<UINT>(SendMessageA(b, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND b = GetDlgItem(dlg, id);
  if (!b) return FALSE;
  SendMessageA(b, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT GetDlgItemTextA(HWND dlg, int id, LPSTR buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  HWND c = GetDlgItem(dlg, id);
  if (!c) return 0;
  return static_cast<UINT>(GetWindowTextA(c, buffer, size));
}

BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL is_signed) {
  if (translated) *translated = FALSE;
  char buf[64];
  if (!GetDlgItemTextA(dlg, id, buf, sizeof buf)) return 0;
  const char* p = buf;
  while (*p == ' ') ++p;
  char* end;
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  while (*end == ' ') ++end;
  if (end == p || *end || errno == ERANGE) return 0;
  if (is_signed ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  char buf[32];
  if (is_signed) std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else std::snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemTextA(dlg, id, buf);
}

LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wparam, LPARAM lparam) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessageA(c, msg, wparam, lparam) : 0;
}

BOOL MapDialogRect(HWND dlg, LPRECT rect) {
  dialog_state* s = state_of(dlg);
  if (!s || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  rect->left = MulDiv(rect->left, s->base_x, 4);
  rect->right = MulDiv(rect->right, s->base_x, 4);
  rect->top = MulDiv(rect->top, s->base_y, 8);
  rect->bottom = MulDiv(rect->bottom, s->base_y, 8);
  return TRUE;
}

LONG GetDialogBaseUnits(void) {
  int cx, cy;
  font_base_units(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), &cx, &cy);
  return MAKELONG(cx, cy);
}

BOOL SetWindowContextHelpId(HWND hwnd, DWORD id) {
  return SetPropA(hwnd, kHelpIdProp, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(id)));
}

DWORD GetWindowContextHelpId(HWND hwnd) {
  return static_cast<DWORD>(reinterpret_cast<uintptr_t>(GetPropA(hwnd, kHelpIdProp)));
}

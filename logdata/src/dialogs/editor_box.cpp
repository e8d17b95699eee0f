// The in-place editor of a table_list cell.
#include "dialogs/editor_box.h"

#include "dialogs/table_list.h"

LRESULT editor_box::on_get_dlg_code(MSG* msg) {
  if (!IsWindowVisible(window)) return default_proc();
  LRESULT code = DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
  // Enter and Escape end the edit rather than the dialog around the list.
  if (msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
    code |= DLGC_WANTMESSAGE;
  return code;
}

bool editor_box::commit(bool keep) {
  char text[256] = {};
  if (keep) GetWindowTextA(window, text, sizeof text);
  LRESULT answer = SendMessageA(GetParent(window), TABLE_LIST_COMMIT, keep ? reinterpret_cast<WPARAM>(text) : 0, 0);
  return answer == 1;
}

void editor_box::finish(bool keep) {
  if (done_) return;
  done_ = true;
  commit(keep);
  HWND list = GetParent(window);
  // The list takes the focus back; our loss of it no longer commits.
  if (GetFocus() == window) SetFocus(list);
  DestroyWindow(window);
}

LRESULT editor_box::on_key_down(UINT vkey) {
  switch (vkey) {
    case VK_RETURN: finish(true); return 0;
    case VK_ESCAPE: finish(false); return 0;
    case VK_UP:
    case VK_DOWN: {
      if (done_) return 0;
      done_ = true;
      commit(true);
      HWND list = GetParent(window);
      SetFocus(list);
      SendMessageA(list, WM_KEYDOWN, vkey, current.lParam);
      DestroyWindow(window);
      return 0;
    }
    default: return default_proc();
  }
}

LRESULT editor_box::on_kill_focus(HWND receiving) {
  if (done_) return default_proc();
  done_ = true;
  commit(true);
  LRESULT result = default_proc();
  DestroyWindow(window);
  return result;
}

LRESULT editor_box::on_nc_destroy() { return detach(); }

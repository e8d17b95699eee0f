// What the window parts share: access to CWnd's inner members, the creation
// hook that lets an object own its window from the first message, and the
// steps that end an object's hold on its window.
#pragma once

#include "handle_maps.h"

namespace hb::mfc {

struct wnd_access {
  static WNDPROC& super(CWnd* w) { return w->m_pfnSuper; }
  static void post_nc_destroy(CWnd* w) { w->PostNcDestroy(); }
};

// The next window this thread creates (its WM_NCCREATE) is taken over by
// wnd; unhook_window_create() answers whether that happened.
void hook_window_create(CWnd* wnd);
bool unhook_window_create();

// Attaches wnd to hwnd and puts AfxWndProc in front of its procedure.
void attach_and_subclass(CWnd* wnd, HWND hwnd);
// The window is gone: restore its procedure, detach, PostNcDestroy().
void finish_nc_destroy(CWnd* wnd);

// Runs the window's procedure for one message under its module state.
LRESULT call_wnd_proc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT call_wnd_proc(thread_state& t, CWnd* wnd, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The child's object handles a message its parent reflects; FALSE when the
// child has no object or did not handle it.
BOOL reflect_to_child(HWND child, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

// The top-level window that owns dialogs run over parent (NULL: none).
HWND safe_owner(CWnd* parent);

}  // namespace hb::mfc

namespace hb::mfc {
// The dialog procedure the library's dialogs are created with.
DLGPROC dialog_proc();
}  // namespace hb::mfc

// The dispatcher of win_impl and the handlers' default behaviour.
#include "ui/win_impl.h"

#include "window_thunk.h"

namespace {

// Coordinates packed in lparam, each sign-extended from its 16 bits.
POINT point_from(LPARAM lparam) {
  return POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

}  // namespace

win_impl::win_impl() : default_procedure(DefWindowProcA) {}

win_impl::~win_impl() {
  // An object that goes away while still attached puts the window's previous
  // procedure back, so the window never calls into a freed thunk.
  if (window && previous_proc && thunk_ && IsWindow(window) &&
      reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)) == thunk_->proc())
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc));
}

WNDPROC win_impl::thunk_proc() const { return thunk_ ? thunk_->proc() : nullptr; }

LRESULT CALLBACK win_impl::common_entry(win_impl* object, UINT message, WPARAM wparam, LPARAM lparam) {
  return object->process_message(message, wparam, lparam);
}

LRESULT win_impl::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  ++depth;
  const MSG saved = current;
  current.message = message;
  current.wParam = wparam;
  current.lParam = lparam;

  if (message == WM_SETFOCUS && window) {
    // Up the GetParent chain, which climbs from a pop-up to its owner.
    HWND top = window;
    while (HWND parent = GetParent(top)) top = parent;
    if (top != window) SendMessageA(top, WM_HB_CHILD_FOCUS, 0, reinterpret_cast<LPARAM>(window));
  }

  POINT pt = point_from(lparam);
  LRESULT result = 0;
  switch (message) {
    case WM_CREATE: result = on_create(reinterpret_cast<CREATESTRUCTA*>(lparam)); break;
    case WM_DESTROY: result = on_destroy(); break;
    case WM_SIZE: result = on_size(LOWORD(lparam), HIWORD(lparam), static_cast<UINT>(wparam)); break;
    case WM_ACTIVATE: result = on_activate(LOWORD(wparam), reinterpret_cast<HWND>(lparam)); break;
    case WM_SETFOCUS: result = on_set_focus(reinterpret_cast<HWND>(wparam)); break;
    case WM_KILLFOCUS: result = on_kill_focus(reinterpret_cast<HWND>(wparam)); break;
    case WM_ENABLE: result = on_enable(wparam != 0); break;
    case WM_PAINT: result = on_paint(); break;
    case WM_CLOSE: result = on_close(); break;
    case WM_ERASEBKGND: result = on_erase_bkgnd(reinterpret_cast<HDC>(wparam)); break;
    case WM_SHOWWINDOW: result = on_show_window(wparam != 0, lparam); break;
    case WM_CANCELMODE: result = on_cancel_mode(); break;
    case WM_SETCURSOR: result = on_set_cursor(HIWORD(lparam), LOWORD(lparam)); break;
    case WM_MOUSEACTIVATE: result = on_mouse_activate(LOWORD(lparam), HIWORD(lparam)); break;
    case WM_GETMINMAXINFO: result = on_get_min_max_info(reinterpret_cast<MINMAXINFO*>(lparam)); break;
    case WM_DRAWITEM:
      result = on_draw_item(static_cast<int>(wparam), reinterpret_cast<tagDRAWITEMSTRUCT*>(lparam));
      break;
    case WM_MEASUREITEM:
      result = on_measure_item(static_cast<int>(wparam), reinterpret_cast<tagMEASUREITEMSTRUCT*>(lparam));
      break;
    case WM_COMPAREITEM:
      result = on_compare_item(static_cast<int>(wparam), reinterpret_cast<tagCOMPAREITEMSTRUCT*>(lparam));
      break;
    case WM_NOTIFY: result = on_notify(static_cast<int>(wparam), reinterpret_cast<NMHDR*>(lparam)); break;
    case WM_HELP: result = on_help(reinterpret_cast<HELPINFO*>(lparam)); break;
    case WM_CONTEXTMENU: result = on_context_menu(&pt); break;
    case WM_NCDESTROY: result = on_nc_destroy(); break;
    case WM_NCHITTEST: result = on_nc_hit_test(&pt); break;
    case WM_GETDLGCODE: result = on_get_dlg_code(reinterpret_cast<MSG*>(lparam)); break;
    case WM_NCLBUTTONDOWN: result = on_nc_lbutton_down(&pt); break;
    case WM_NCLBUTTONUP: result = on_nc_lbutton_up(&pt); break;
    case WM_KEYDOWN: result = on_key_down(static_cast<UINT>(wparam)); break;
    case WM_KEYUP: result = on_key_up(static_cast<UINT>(wparam)); break;
    case WM_CHAR: result = on_char(static_cast<UINT>(wparam)); break;
    case WM_INITDIALOG: result = on_init_dialog(); break;
    case WM_COMMAND: result = on_command(wparam); break;
    case WM_SYSCOMMAND: result = on_sys_command(LOWORD(wparam)); break;
    case WM_TIMER: result = on_timer(wparam); break;
    case WM_HSCROLL:
      result = on_hscroll(LOWORD(wparam), static_cast<short>(HIWORD(wparam)), reinterpret_cast<HWND>(lparam));
      break;
    case WM_VSCROLL:
      result = on_vscroll(LOWORD(wparam), static_cast<short>(HIWORD(wparam)), reinterpret_cast<HWND>(lparam));
      break;
    case WM_INITMENUPOPUP: result = on_init_menu_popup(reinterpret_cast<HMENU>(wparam), lparam); break;
    case WM_MOUSEMOVE: result = on_mouse_move(&pt); break;
    case WM_LBUTTONDOWN: result = on_lbutton_down(&pt); break;
    case WM_LBUTTONUP: result = on_lbutton_up(&pt); break;
    case WM_LBUTTONDBLCLK: result = on_lbutton_dblclk(&pt); break;
    case WM_RBUTTONDOWN: result = on_rbutton_down(&pt); break;
    case WM_RBUTTONUP: result = on_rbutton_up(&pt); break;
    case WM_RBUTTONDBLCLK: result = on_rbutton_dblclk(&pt); break;
    case WM_DROPFILES: result = on_drop_files(reinterpret_cast<HDROP>(wparam)); break;
    case WM_HB_MESSAGE_1803: result = on_message_1803(); break;
    case WM_HB_REFLECT:
      result = on_reflected_message(reinterpret_cast<MSG*>(lparam), reinterpret_cast<int*>(wparam));
      break;
    case WM_HB_CHILD_FOCUS: result = on_child_focus(reinterpret_cast<HWND>(lparam)); break;
    default: result = default_proc(); break;
  }

  current = saved;
  --depth;
  // Deleted only once the outermost call of the window's last message returns.
  if (!window && depth == 0 && delete_after_destroy) delete this;
  return result;
}

int win_impl::window_proc_index() { return GWLP_WNDPROC; }

LRESULT win_impl::default_proc() {
  WNDPROC proc = (previous_proc && subclassed) ? previous_proc : default_procedure;
  if (!proc) return 0;
  return CallWindowProcA(proc, window, current.message, current.wParam, current.lParam);
}

LRESULT win_impl::reflect_to_child() {
  HWND child = nullptr;
  if (current.message == WM_NOTIFY) {
    if (auto* header = reinterpret_cast<NMHDR*>(current.lParam)) child = header->hwndFrom;
  } else {
    child = GetDlgItem(window, static_cast<int>(current.wParam));
  }
  if (child) {
    int handled = 0;
    LRESULT result = SendMessageA(child, WM_HB_REFLECT, reinterpret_cast<WPARAM>(&handled),
                                  reinterpret_cast<LPARAM>(&current));
    if (handled) return result;
  }
  return default_proc();
}

LRESULT win_impl::on_reflected_message(MSG* parent_message, int* handled) {
  if (parent_message && parent_message->message == WM_NOTIFY)
    return on_reflected_notify(reinterpret_cast<NMHDR*>(parent_message->lParam), handled);
  return 0;
}

LRESULT win_impl::on_paint() {
  if (previous_proc) return default_proc();
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
  return 1;
}

LRESULT win_impl::on_create(CREATESTRUCTA*) {
  on_attach();
  return default_proc();
}

LRESULT win_impl::on_nc_destroy() { return detach(); }

void win_impl::on_attach() {}
LRESULT win_impl::on_init_dialog() { return 0; }
LRESULT win_impl::on_reflected_notify(NMHDR*, int*) { return 0; }
LRESULT win_impl::on_message_1803() { return 0; }
LRESULT win_impl::on_child_focus(HWND) { return 0; }
LRESULT win_impl::on_notify(int, NMHDR*) { return reflect_to_child(); }
LRESULT win_impl::on_measure_item(int, tagMEASUREITEMSTRUCT*) { return reflect_to_child(); }
LRESULT win_impl::on_draw_item(int, tagDRAWITEMSTRUCT*) { return reflect_to_child(); }
LRESULT win_impl::on_compare_item(int, tagCOMPAREITEMSTRUCT*) { return reflect_to_child(); }

LRESULT win_impl::on_close() { return default_proc(); }
LRESULT win_impl::on_destroy() { return default_proc(); }
LRESULT win_impl::on_size(int, int, UINT) { return default_proc(); }
LRESULT win_impl::on_show_window(bool, LPARAM) { return default_proc(); }
LRESULT win_impl::on_timer(UINT_PTR) { return default_proc(); }
LRESULT win_impl::on_command(WPARAM) { return default_proc(); }
LRESULT win_impl::on_sys_command(UINT) { return default_proc(); }
LRESULT win_impl::on_mouse_move(POINT*) { return default_proc(); }
LRESULT win_impl::on_lbutton_down(POINT*) { return default_proc(); }
LRESULT win_impl::on_lbutton_up(POINT*) { return default_proc(); }
LRESULT win_impl::on_rbutton_down(POINT*) { return default_proc(); }
LRESULT win_impl::on_rbutton_up(POINT*) { return default_proc(); }
LRESULT win_impl::on_get_min_max_info(MINMAXINFO*) { return default_proc(); }
LRESULT win_impl::on_key_down(UINT) { return default_proc(); }
LRESULT win_impl::on_key_up(UINT) { return default_proc(); }
LRESULT win_impl::on_char(UINT) { return default_proc(); }
LRESULT win_impl::on_get_dlg_code(MSG*) { return default_proc(); }
LRESULT win_impl::on_drop_files(HDROP) { return default_proc(); }
LRESULT win_impl::on_set_focus(HWND) { return default_proc(); }
LRESULT win_impl::on_kill_focus(HWND) { return default_proc(); }
LRESULT win_impl::on_erase_bkgnd(HDC) { return default_proc(); }
LRESULT win_impl::on_hscroll(UINT, int, HWND) { return default_proc(); }
LRESULT win_impl::on_vscroll(UINT, int, HWND) { return default_proc(); }
LRESULT win_impl::on_set_cursor(UINT, UINT) { return default_proc(); }
LRESULT win_impl::on_activate(UINT, HWND) { return default_proc(); }
LRESULT win_impl::on_mouse_activate(UINT, UINT) { return default_proc(); }
LRESULT win_impl::on_help(HELPINFO*) { return default_proc(); }
LRESULT win_impl::on_lbutton_dblclk(POINT*) { return default_proc(); }
LRESULT win_impl::on_rbutton_dblclk(POINT*) { return default_proc(); }
LRESULT win_impl::on_context_menu(POINT*) { return default_proc(); }
LRESULT win_impl::on_cancel_mode() { return default_proc(); }
LRESULT win_impl::on_nc_hit_test(POINT*) { return default_proc(); }
LRESULT win_impl::on_nc_lbutton_down(POINT*) { return default_proc(); }
LRESULT win_impl::on_nc_lbutton_up(POINT*) { return default_proc(); }
LRESULT win_impl::reserved_handler(WPARAM, LPARAM) { return default_proc(); }
LRESULT win_impl::on_init_menu_popup(HMENU, LPARAM) { return default_proc(); }
LRESULT win_impl::on_enable(bool) { return default_proc(); }

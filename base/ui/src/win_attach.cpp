// Attaching a win_impl to its window: subclassing, detaching, creation
// through "defwindowclass".
#include "base/module.h"
#include "ui/win_impl.h"
#include "window_thunk.h"

bool win_impl::attach(HWND hwnd, bool own_class) {
  if (!thunk_) thunk_ = std::make_unique<window_thunk>(this);
  if (!thunk_->proc()) return false;
  subclassed = !own_class;
  previous_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, window_proc_index()));
  window = hwnd;
  SetWindowLongPtrA(hwnd, window_proc_index(), reinterpret_cast<LONG_PTR>(thunk_->proc()));
  if (!own_class) on_attach();
  return true;
}

LRESULT win_impl::detach() {
  if (!window || !previous_proc) return 0;
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc));
  LRESULT result = CallWindowProcA(previous_proc, window, current.message, current.wParam, current.lParam);
  window = nullptr;
  previous_proc = nullptr;
  return result;
}

LRESULT CALLBACK win_impl::initial_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_NCCREATE) return 0;
  auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
  auto* object = static_cast<win_impl*>(cs->lpCreateParams);
  if (!object || !object->attach(hwnd, true)) return 0;
  return object->process_message(message, wparam, lparam);
}

namespace {

constexpr char kDefaultClass[] = "defwindowclass";

void register_default_class() {
  static bool registered = [] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = win_impl::initial_window_proc;
    wc.hInstance = get_module() ? get_module()->window_instance : nullptr;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kDefaultClass;
    RegisterClassA(&wc);  // a failure shows as a failed creation
    return true;
  }();
  (void)registered;
}

}  // namespace

bool win_impl::create(DWORD style, const RECT& rect, LPCSTR text, HWND parent, HMENU menu_or_id,
                      LPCSTR class_name) {
  return create_ex(style, rect, text, parent, menu_or_id, class_name, 0);
}

bool win_impl::create_ex(DWORD style, const RECT& rect, LPCSTR text, HWND parent, HMENU menu_or_id,
                         LPCSTR class_name, DWORD ex_style) {
  window = nullptr;
  int width = rect.right == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
  int height = rect.bottom == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
  if (!class_name) {
    register_default_class();
    class_name = kDefaultClass;
  }
  HINSTANCE instance = get_module() ? get_module()->window_instance : nullptr;
  HWND hwnd = CreateWindowExA(ex_style, class_name, text, style, rect.left, rect.top, width, height, parent,
                              menu_or_id, instance, this);
  if (!hwnd) return false;
  if (window == hwnd) return true;  // attached during creation: our own class
  return attach(hwnd, false);
}

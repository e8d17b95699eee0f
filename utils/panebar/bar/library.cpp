// The side bar library's shared objects: made at attach, gone at detach.
#include "bar/library.h"

#include <algorithm>
#include <new>

#include <commctrl.h>

#include "bar/panebar_cont.h"
#include "base/module.h"
#include "base/trace_log.h"
#include "draw/draw_manager.h"
#include "plugin_fw/util/icon_image.h"
#include "plugin_fw/util/theme_api.h"
#include "style/explorer_bar_info.h"
#include "style/panebar_icons.h"
#include "theme/style_library.h"
#include "theme/uifile_parser.h"

namespace {

// The unique_ptr members own the shared objects. current and containers only refer to side bars,
// which remove themselves through untrack_container.
struct library_state {
  HINSTANCE instance = nullptr;
  bool class_registered = false;
  std::unique_ptr<draw_manager> drawing;
  std::unique_ptr<alpha_image_list> check;
  std::unique_ptr<alpha_image_list> radio;
  std::unique_ptr<ExplorerBarInfo> style;
  panebar_cont* current = nullptr;
  std::vector<panebar_cont*> containers;
};

library_state& state() {
  static library_state s;
  return s;
}

// Image 0 through the icon-group loader, image 1 through the list itself;
// a missing icon leaves its image out.
std::unique_ptr<alpha_image_list> load_marks(HINSTANCE instance, int first, int second) {
  auto list = alpha_image_list::create(16, 16, 2, 1);
  if (!list) return nullptr;
  if (HICON icon = load_icon_image(instance, MAKEINTRESOURCEA(first), 16, 16)) {
    list->add_icon(icon);
    DestroyIcon(icon);
  }
  list->add_group_icon(instance, MAKEINTRESOURCEA(second));
  return list;
}

// class_registered records success, so a failed registration can be tried again and detach
// unregisters only what was registered. CS_GLOBALCLASS lets other modules in the process create
// the window by class name.
void register_class(HINSTANCE instance) {
  if (state().class_registered) return;
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = panebar_bootstrap_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = PANEBAR_CLASS;
  state().class_registered = RegisterClassA(&wc) != 0;
}

}  // namespace

void panebar_attach(HINSTANCE instance) {
  library_state& s = state();
  s.instance = instance;
  set_panebar_resources(instance);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_COOL_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  register_class(instance);
  s.drawing = std::make_unique<draw_manager>();
  s.check = load_marks(instance, IDI_PANEBAR_CHECK_OFF, IDI_PANEBAR_CHECK_ON);
  s.radio = load_marks(instance, IDI_PANEBAR_RADIO_OFF, IDI_PANEBAR_RADIO_ON);
  // The manager gets plain pointers while the state keeps ownership, so the lists must exist as
  // long as anything is drawn. panebar_detach therefore destroys windows before it resets them.
  s.drawing->set_marks(s.check.get(), s.radio.get());
  s.drawing->set_style_bits(0);
  // Only the object is made here; its content comes from load_style, which runs when a side bar is
  // created or its style is reloaded.
  s.style = std::make_unique<ExplorerBarInfo>();
  theme_api::rebuild();
  trace_log::settings();
  if (trace_log::flags() & trace_log::flag_files) trace_log::start_file("panebar.log");
}

void panebar_detach() {
  library_state& s = state();
  // A container lives as long as its window: the windows of this thread go
  // through their normal end while the shared objects still exist; those of
  // other threads are left to their owners.
  const DWORD thread = GetCurrentThreadId();
  // The handles are collected first because DestroyWindow leads to on_destroy, which takes the
  // container out of s.containers and would upset a loop over that vector.
  std::vector<HWND> windows;
  for (panebar_cont* cont : s.containers)
    if (cont->window && GetWindowThreadProcessId(cont->window, nullptr) == thread)
      windows.push_back(cont->window);
  for (HWND window : windows) DestroyWindow(window);
  s.style.reset();
  s.check.reset();
  s.radio.reset();
  s.drawing.reset();
  if (s.class_registered) UnregisterClassA(PANEBAR_CLASS, s.instance);
  s.class_registered = false;
  s.instance = nullptr;
}

// Without a style object there is nothing to fill. Without a style library the object is set to
// its defaults, so callers need not handle either case.
void load_style() {
  ExplorerBarInfo* style = ExplorerBarInfo::current;
  if (!style) return;
  if (!load_style_library()) {
    style->reset_defaults();
    return;
  }
  // The sheet's words are gone before the library that gave them.
  uifile_parser(read_style_sheet()).run(*style);
  unload_style_library();
}

void reload_style() {
  library_state& s = state();
  theme_api::rebuild();
  s.style.reset();
  // The old object is destroyed before the new one is made, so the two do not exist side by side.
  // A failed allocation leaves s.style empty instead of throwing out of the message handler.
  s.style.reset(new (std::nothrow) ExplorerBarInfo());
  load_style();
}

panebar_cont* current_container() { return state().current; }

void track_container(panebar_cont* cont) {
  state().containers.push_back(cont);
  state().current = cont;
}

// Removing the current container leaves current null; it does not fall back to an older one. With
// A and then B tracked, untracking B gives null while A stays in the list. Calling this twice for
// one container is harmless.
void untrack_container(panebar_cont* cont) {
  auto& list = state().containers;
  list.erase(std::remove(list.begin(), list.end(), cont), list.end());
  if (state().current == cont) state().current = nullptr;
}

const alpha_image_list* check_marks() { return state().check.get(); }
const alpha_image_list* radio_marks() { return state().radio.get(); }

LRESULT CALLBACK panebar_bootstrap_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Windows can send messages such as WM_GETMINMAXINFO before WM_NCCREATE, when there is no
  // container yet to answer them.
  if (message != WM_NCCREATE) return 0;
  auto* cont = new (std::nothrow) panebar_cont();
  if (!cont) return 0;
  track_container(cont);
  // Returning 0 to WM_NCCREATE makes the window's creation fail. Deleting the container also
  // undoes track_container, through its destructor.
  if (!cont->attach(hwnd, true)) {
    delete cont;
    return 0;
  }
  cont->delete_after_destroy = 1;
  // The container handles the WM_NCCREATE that made it, and its answer decides whether creation
  // goes on.
  return cont->process_message(message, wparam, lparam);
}

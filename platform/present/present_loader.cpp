// Presenting: the presenter library loaded by name when HB_PRESENT asks for
// it at the platform attach (or HbPresentStart), the layer's services handed
// to it, and the window manager's and drawing's reports routed to it.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <hb_testing.h>

#include "attach/attach.h"
#include "gdi/surface_memory.h"
#include "gdi/window_surfaces.h"
#include "present/presenter.h"
#include "window/present_hooks.h"
#include "window/window_events.h"

namespace hb {
namespace {

constexpr char kLibrary[] = "libhb_present_x11.so";

struct presenting_state {
  std::mutex m;
  bool active = false;
  present::presenter_events events;
  win::present_events reports;
  int destroy_listener = -1;
  bool stop_at_exit = false;
  bool presented = false;     // a presenter showed the windows once: no word of headless windows
  std::string headless_why;  // why HB_PRESENT's presenter did not start
};
presenting_state& state() {
  static auto* s = new presenting_state;
  return *s;
}

void set_screen(int width, int height, const RECT& work) {
  HbSetScreenSize(width, height);
  win::set_work_area(work);
}

bool shown_pieces(HWND top, const RECT& area, std::vector<present::shown_piece>* pieces,
                  std::vector<std::shared_ptr<const void>>* keep) {
  std::vector<gdi::shown_piece> found;
  if (!gdi::shown_pieces(top, area, &found, keep)) return false;
  pieces->clear();
  for (const gdi::shown_piece& f : found) pieces->push_back({f.area, f.bits, f.width, f.height, f.from});
  return true;
}

const present::layer_services& services() {
  static const present::layer_services s = [] {
    present::layer_services t;
    t.compose = gdi::compose_window_area;
    t.shown_pieces = shown_pieces;
    t.run_on_window_thread = win::run_on_window_thread;
    t.set_frame = win::set_presented_frame;
    t.frame = win::presented_frame;
    t.set_maximized = win::set_presented_maximized;
    t.set_shown_window = win::set_shown_window;
    t.shown_window = win::shown_window;
    t.shown_owned_elsewhere = win::shown_owned_elsewhere;
    t.set_screen = set_screen;
    t.key = win::present_key;
    t.mouse_button = win::present_mouse_button;
    t.mouse_move = win::present_mouse_move;
    t.wheel = win::present_wheel;
    return t;
  }();
  return s;
}

// The folder of this library, where the presenter is built beside it.
std::string library_folder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&present_attach), &info) || !info.dli_fname) return ".";
  std::string path = info.dli_fname;
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void say(const std::string& line) { std::fprintf(stderr, "HB_PRESENT=x11: %s; the windows stay headless\n", line.c_str()); }

// The first window this process shows while nothing presents it: one line
// that says so and how to show them, unless HB_PRESENT=none asks for quiet.
void headless_window_shown(HWND) {
  auto& s = state();
  std::string why;
  {
    std::lock_guard<std::mutex> g(s.m);
    if (s.presented) return;
    why = s.headless_why;
  }
  const char* want = std::getenv("HB_PRESENT");
  if (want && std::strcmp(want, "none") == 0) return;
  if (why.empty()) why = want && *want ? std::string("HB_PRESENT=") + want + ": the one presenter is x11" : "HB_PRESENT is not set";
  std::fprintf(stderr,
               "%s: its windows are not shown on a screen (%s); to show them, set HB_PRESENT=x11 and DISPLAY to an X "
               "display (with no screen at hand, a virtual one: Xvfb :99 & DISPLAY=:99), or HB_PRESENT=none to keep "
               "them headless without this line\n",
               program_invocation_short_name, why.c_str());
}

// The top-level windows of this process that show now.
std::vector<HWND> shown_windows() {
  std::vector<HWND> out;
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid == static_cast<DWORD>(::getpid()) && IsWindowVisible(h))
          reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

void stop_presenting() {
  auto& s = state();
  present::presenter_events events;
  {
    std::lock_guard<std::mutex> g(s.m);
    if (!s.active) return;
    s.active = false;
    win::install_present_events(nullptr);
    gdi::set_window_drawn_listener(nullptr);
    gdi::set_surface_memory_source(nullptr);
    win::remove_window_destroy_listener(s.destroy_listener);
    events = s.events;
  }
  // The library stays mapped: a report may still be running in it.
  if (events.stop) events.stop();
}

// Starts the presenter on a display; false with the reason in why.
bool start_presenting(const char* display, std::string* why) {
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  if (s.active) return true;
  std::string path = library_folder() + "/" + kLibrary;
  if (::access(path.c_str(), F_OK) != 0) {
    *why = "the X11 presenter is not built (no " + path + ")";
    return false;
  }
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto open = lib ? reinterpret_cast<present::open_fn>(dlsym(lib, present::kOpenEntry)) : nullptr;
  if (!open) {
    const char* err = dlerror();
    *why = "the X11 presenter cannot be loaded (" + std::string(err ? err : path) + ")";
    return false;
  }
  present::presenter_events events;
  if (!open(&services(), display, &events, why)) return false;
  s.events = events;
  s.reports.window_changed = events.window_changed;
  s.reports.window_text_changed = events.window_text_changed;
  s.reports.window_activated = events.window_activated;
  s.reports.capture_changed = events.capture_changed;
  s.reports.cursor_set = events.cursor_set;
  s.reports.thread_idle = events.thread_idle;
  win::install_present_events(&s.reports);
  gdi::set_window_drawn_listener(events.window_drawn);
  if (events.take_surface_memory && events.give_back_surface_memory) {
    gdi::surface_memory_source memory{events.take_surface_memory, events.give_back_surface_memory};
    gdi::set_surface_memory_source(&memory);
  }
  auto destroyed = events.window_destroyed;
  s.destroy_listener = win::add_window_destroy_listener([destroyed](HWND h) {
    if (destroyed) destroyed(h);
  });
  s.active = true;
  s.presented = true;
  if (!s.stop_at_exit) {
    s.stop_at_exit = true;
    std::atexit(stop_presenting);
  }
  return true;
}

}  // namespace

// What HB_PRESENT asks for is tried at once; why it fails is said when a
// window first shows, for a program that shows none has nothing to say.
void present_attach() {
  win::set_headless_show_listener(headless_window_shown);
  const char* want = std::getenv("HB_PRESENT");
  if (!want || std::strcmp(want, "x11") != 0) return;
  const char* display = std::getenv("DISPLAY");
  std::string why = "DISPLAY is not set";
  if (display && *display && start_presenting(display, &why)) return;
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  s.headless_why = "HB_PRESENT=x11: " + why;
}

}  // namespace hb

BOOL HbPresentStart(LPCSTR display) {
  if (!display || !*display) return FALSE;
  std::string why;
  if (!hb::start_presenting(display, &why)) {
    hb::say(why);
    return FALSE;
  }
  // Windows that show already go on the display too.
  for (HWND h : hb::shown_windows()) {
    RECT r{};
    GetWindowRect(h, &r);
    hb::win::report_window_changed(h, r, false, SWP_SHOWWINDOW);
  }
  return TRUE;
}

void HbPresentStop(void) { hb::stop_presenting(); }

int HbPresentSync(void) {
  auto& s = hb::state();
  int (*sync)() = nullptr;
  {
    std::lock_guard<std::mutex> g(s.m);
    if (s.active) sync = s.events.sync;
  }
  return sync ? sync() : 0;
}

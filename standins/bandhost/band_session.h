// The browser stand-in's session: one browser window that hosts at most one
// vertical Explorer bar at a time, in a browser's order of calls, beside a
// page window that shows the location and the page's links. Tests use it in
// their own process (the test process is the browser); the program
// bandhost runs one.
//
// Windows: the frame (top-level) holds the bar frame (a child with a
// caption strip and, at its right, an edge that drags its width) and the
// page window; the bar frame holds the site window, the band's parent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <shlobj.h>

#include "bar_registry.h"
#include "web_browser.h"

namespace hb::host {

class band_site;

// One GetBandInfo and what the band answered.
struct band_info_call {
  HRESULT result = E_FAIL;
  DESKBANDINFO info{};
};

// Offsets of a band's commands in its context menu.
constexpr UINT kFirstMenuCommand = 0x100;
constexpr UINT kLastMenuCommand = 0x7FFF;
// The bar frame's caption strip and its dragging edge.
constexpr int kBarCaptionHeight = 22;
constexpr int kBarEdgeWidth = 5;

class band_session {
 public:
  // The frame is shown at the size given, with no bar.
  explicit band_session(int width = 640, int height = 400);
  band_session(const band_session&) = delete;
  band_session& operator=(const band_session&) = delete;
  ~band_session();

  // The bar's life in a browser's order: CoCreateInstance, SetSite,
  // GetBandInfo (band 0, vertical, all masks), GetWindow, ShowDW(TRUE).
  // A bar open already is closed first; the same one stays (S_FALSE).
  HRESULT open(REFCLSID clsid);
  // The bar the toolbar layout names, as a browser reopens it at start;
  // S_FALSE when it names none.
  HRESULT open_start_bar();
  // ShowDW with the bar frame shown or hidden; E_FAIL without a bar.
  HRESULT show(bool shown);
  // ShowDW(FALSE), CloseDW(0), SetSite(NULL), Release, CoFreeUnusedLibraries.
  HRESULT close();
  bool is_open() const { return band_ != nullptr; }

  // The browser goes to the address: BeforeNavigate2 (which a sink may
  // cancel), then the location and the page's links change,
  // NavigateComplete2 and DocumentComplete.
  void navigate(const std::string& url, const std::vector<std::string>& links = {});
  // DocumentComplete of a frame of the page: another address.
  void frame_complete(const std::string& url);
  // Fires any event. Each argument, in the event's order: "disp" (the
  // browser), "ref:TEXT", "ref-int:N", "ref-empty" (variants passed by
  // reference), "text:TEXT", "int:N", "cancel"; E_INVALIDARG for another.
  HRESULT fire(DISPID id, const std::vector<std::string>& args);
  // The band's context menu at a point of the bar frame's caption strip
  // (screen coordinates), as a right click there opens it: the command
  // chosen is invoked. S_FALSE when none was chosen; E_FAIL without a bar
  // or a menu.
  HRESULT context_menu(POINT screen);
  // The centre of the caption strip on the screen.
  POINT caption_point() const;

  // Drags onto a point of the band's window (its client coordinates), as
  // a person drags with the mouse: link `index` of the page, pressed on its
  // row and pulled away (the page starts the drag); or a block of bytes as
  // CF_TEXT (absent: an object without text) from the page. False without
  // a band window or such a link.
  bool drag_link(size_t index, POINT bar_point);
  bool drag_block(const std::optional<std::string>& block, POINT bar_point);
  // How the last drag ended: DRAGDROP_S_DROP or DRAGDROP_S_CANCEL, and the effect.
  struct drag_result {
    HRESULT result = S_OK;
    DWORD effect = 0;
  };
  const drag_result& last_drag() const { return last_drag_; }
  // The page's title, which the window-information topic answers.
  void set_title(const std::string& title);
  const std::string& title() const { return title_; }
  // The page's link row under a point of the page window; -1 when none.
  int link_at(POINT client) const;

  void resize(int width, int height);
  // Ends the thread's message loop when the frame is closed (the program).
  void quit_on_close() { quit_on_close_ = true; }

  HWND frame() const { return frame_; }
  HWND bar_frame() const { return bar_frame_; }
  HWND site_window() const { return site_window_; }
  HWND band_window() const { return band_window_; }
  HWND page_window() const { return page_; }
  // The side bar control inside the band (class "quellor_xppane"), when
  // the band made one.
  HWND side_bar_window() const;
  int bar_width() const { return bar_width_; }
  IUnknown* band() const { return band_; }
  const std::string& location() const { return browser_->location(); }
  const std::vector<std::string>& links() const { return links_; }
  const std::vector<navigate_call>& navigations() const { return browser_->navigations(); }
  const std::vector<band_info_call>& band_infos() const { return band_infos_; }
  web_browser& browser() { return *browser_; }

 private:
  friend struct session_windows;

  HRESULT start_band(REFCLSID clsid);
  void ask_band_info();
  void place_page();
  void fire_navigation(DISPID id, const std::string& url);
  // What the window procedures hand over.
  void layout();
  void bar_frame_moved();
  void input_taken(MSG* msg);
  void frame_destroyed();
  // The page's mouse input: a press on a link row and a move away from it
  // start the link's drag.
  void page_mouse(UINT msg, WPARAM wparam, LPARAM lparam);
  int line_height() const;
  void run_drag(IDataObject* data);
  void serve_window_info();
  void stop_window_info();

  web_browser* browser_ = nullptr;
  band_site* site_ = nullptr;
  IUnknown* band_ = nullptr;
  IDeskBand* desk_band_ = nullptr;
  CLSID band_class_{};
  std::string bar_name_;
  std::vector<band_info_call> band_infos_;
  std::vector<std::string> links_;
  HWND frame_ = nullptr;
  HWND bar_frame_ = nullptr;
  HWND site_window_ = nullptr;
  HWND band_window_ = nullptr;
  HWND page_ = nullptr;
  HHOOK hook_ = nullptr;
  int bar_width_ = kDefaultBarWidth;
  bool dragging_ = false;
  int drag_offset_ = 0;
  bool quit_on_close_ = false;
  bool com_ready_ = false;
  std::string title_;
  drag_result last_drag_;
  int pressed_link_ = -1;
  POINT pressed_at_{};
  DWORD dde_instance_ = 0;
};

}  // namespace hb::host

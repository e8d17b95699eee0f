// The browser stand-in's windows: the frame, the bar frame with its caption
// strip and dragging edge, the site window and the page window; the input
// that activates the band; and the session's making and ending of them.
#include <string>

#include "band_session.h"
#include "band_site.h"
#include "call_log.h"

namespace hb::host {

struct session_windows {
  static band_session* session_of(HWND hwnd) {
    return reinterpret_cast<band_session*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  }
  // Every window keeps its session from its creation parameter.
  static band_session* keep_session(HWND hwnd, UINT msg, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    return session_of(hwnd);
  }

  static LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    band_session* s = keep_session(hwnd, msg, lparam);
    switch (msg) {
      case WM_SIZE:
        if (s) s->layout();
        return 0;
      case WM_SYSCOLORCHANGE: {
        // The windows inside hear of new colours as a browser's would.
        MSG sent{hwnd, msg, wparam, lparam, 0, {}};
        EnumChildWindows(
            hwnd,
            [](HWND child, LPARAM m) -> BOOL {
              auto* heard = reinterpret_cast<MSG*>(m);
              SendMessageA(child, WM_SYSCOLORCHANGE, heard->wParam, heard->lParam);
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&sent));
        return 0;
      }
      case WM_CLOSE:
        if (s) s->close();
        DestroyWindow(hwnd);
        return 0;
      case WM_DESTROY:
        if (s) s->frame_destroyed();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }

  static LRESULT bar_hit(HWND hwnd, LPARAM screen) {
    POINT p{GET_X_LPARAM(screen), GET_Y_LPARAM(screen)};
    ScreenToClient(hwnd, &p);
    RECT r;
    GetClientRect(hwnd, &r);
    if (p.x < 0 || p.y < 0 || p.x >= r.right || p.y >= r.bottom) return HTNOWHERE;
    if (p.x >= r.right - kBarEdgeWidth) return HTRIGHT;
    if (p.y < kBarCaptionHeight) return HTCAPTION;
    return HTCLIENT;
  }

  // The width follows the mouse while the bar frame answers HTRIGHT at
  // its edge; any other answer ends the drag.
  static void drag_to(band_session& s, HWND hwnd, POINT screen) {
    RECT r;
    GetWindowRect(hwnd, &r);
    LPARAM edge = MAKELPARAM(r.right - 1, screen.y);
    if (SendMessageA(hwnd, WM_NCHITTEST, 0, edge) != HTRIGHT) {
      s.dragging_ = false;
      ReleaseCapture();
      return;
    }
    RECT frame;
    GetClientRect(s.frame_, &frame);
    int width = screen.x + s.drag_offset_ - r.left;
    width = width < kBarEdgeWidth + 1 ? kBarEdgeWidth + 1 : width > frame.right ? frame.right : width;
    SetWindowPos(hwnd, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  static void paint_bar_frame(band_session& s, HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    RECT line{0, kBarCaptionHeight - 1, r.right - kBarEdgeWidth, kBarCaptionHeight};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT edge{r.right - 1, 0, r.right, r.bottom};
    FillRect(dc, &edge, GetSysColorBrush(COLOR_BTNSHADOW));
    std::string title = s.bar_name_;
    if (!s.band_infos_.empty() && s.band_infos_.back().info.wszTitle[0])
      title = narrow(s.band_infos_.back().info.wszTitle);
    RECT text{6, 0, r.right - kBarEdgeWidth - 4, kBarCaptionHeight - 1};
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(dc, title.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
  }

  static std::string narrow(const WCHAR* text) {
    char buffer[512];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    return n > 0 ? std::string(buffer) : std::string();
  }

  static LRESULT CALLBACK bar_frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    band_session* s = keep_session(hwnd, msg, lparam);
    if (!s) return DefWindowProcA(hwnd, msg, wparam, lparam);
    switch (msg) {
      case WM_NCHITTEST:
        return bar_hit(hwnd, lparam);
      case WM_NCLBUTTONDOWN:
      case WM_LBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        if (msg == WM_LBUTTONDOWN) ClientToScreen(hwnd, &p);
        if (SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == HTRIGHT) {
          RECT r;
          GetWindowRect(hwnd, &r);
          s->drag_offset_ = r.right - p.x;
          s->dragging_ = true;
          SetCapture(hwnd);
        }
        return 0;
      }
      case WM_MOUSEMOVE:
        if (s->dragging_) {
          POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
          ClientToScreen(hwnd, &p);
          drag_to(*s, hwnd, p);
        }
        return 0;
      case WM_LBUTTONUP:
        if (s->dragging_) ReleaseCapture();
        s->dragging_ = false;
        return 0;
      case WM_CAPTURECHANGED:
        s->dragging_ = false;
        return 0;
      case WM_NCRBUTTONDOWN:
        return 0;
      case WM_NCRBUTTONUP:
        if (wparam == HTCAPTION) s->context_menu(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        return 0;
      case WM_SIZE:
        if (s->site_window_)
          MoveWindow(s->site_window_, 0, kBarCaptionHeight, LOWORD(lparam) - kBarEdgeWidth,
                     HIWORD(lparam) - kBarCaptionHeight, TRUE);
        return 0;
      case WM_WINDOWPOSCHANGED:
        DefWindowProcA(hwnd, msg, wparam, lparam);
        s->bar_frame_moved();
        return 0;
      case WM_PAINT:
        paint_bar_frame(*s, hwnd);
        return 0;
      case WM_ERASEBKGND:
        return 1;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }

  static LRESULT CALLBACK site_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    band_session* s = keep_session(hwnd, msg, lparam);
    if (msg == WM_SIZE && s && s->band_window_ && IsChild(hwnd, s->band_window_))
      MoveWindow(s->band_window_, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }

  static void paint_page(band_session& s, HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int line = tm.tmHeight + 2, y = 8;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    TextOutA(dc, 8, y, s.location().c_str(), static_cast<int>(s.location().size()));
    SetTextColor(dc, RGB(0, 0, 238));  // links as a page shows them
    for (const std::string& link : s.links_) {
      y += line;
      TextOutA(dc, 8, y, link.c_str(), static_cast<int>(link.size()));
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
  }

  static LRESULT CALLBACK page_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    band_session* s = keep_session(hwnd, msg, lparam);
    if (msg == WM_PAINT && s) {
      paint_page(*s, hwnd);
      return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    if (s && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_MOUSEMOVE)) {
      s->page_mouse(msg, wparam, lparam);
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }

  static void register_classes() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::pair<const char*, WNDPROC> classes[] = {{"BandHostFrame", frame_proc},
                                                       {"BandHostBarFrame", bar_frame_proc},
                                                       {"BandHostSite", site_proc},
                                                       {"BandHostPage", page_proc}};
    for (auto& [name, proc] : classes) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = proc;
      wc.lpszClassName = name;
      wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      RegisterClassA(&wc);
    }
  }

  // The band's thread hook: a press inside the bar, or Tab from outside it,
  // activates the band's user interface.
  static thread_local band_session* hooked;
  static LRESULT CALLBACK input_hook(int code, WPARAM wparam, LPARAM lparam) {
    if (code >= 0 && wparam == PM_REMOVE && hooked) hooked->input_taken(reinterpret_cast<MSG*>(lparam));
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
};

thread_local band_session* session_windows::hooked = nullptr;

band_session::band_session(int width, int height) {
  com_ready_ = SUCCEEDED(OleInitialize(nullptr));
  browser_ = new web_browser;
  browser_->on_navigate = [this](const std::string& url) { navigate(url); };
  session_windows::register_classes();
  frame_ = CreateWindowExA(0, "BandHostFrame", "about:blank - bandhost",
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                           nullptr, this);
  bar_frame_ = CreateWindowExA(0, "BandHostBarFrame", "", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                               bar_width_, height, frame_, nullptr, nullptr, this);
  page_ = CreateWindowExA(0, "BandHostPage", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height, frame_,
                          nullptr, nullptr, this);
  layout();
  session_windows::hooked = this;
  hook_ = SetWindowsHookExA(WH_GETMESSAGE, session_windows::input_hook, nullptr, GetCurrentThreadId());
  serve_window_info();
}

band_session::~band_session() {
  stop_window_info();
  close();
  if (hook_) UnhookWindowsHookEx(hook_);
  if (session_windows::hooked == this) session_windows::hooked = nullptr;
  if (frame_) DestroyWindow(frame_);
  browser_->detach();
  browser_->Release();
  if (com_ready_) OleUninitialize();
}

void band_session::layout() {
  if (!frame_) return;
  RECT r;
  GetClientRect(frame_, &r);
  if (bar_frame_ && IsWindowVisible(bar_frame_))
    SetWindowPos(bar_frame_, nullptr, 0, 0, bar_width_, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  place_page();
}

void band_session::bar_frame_moved() {
  RECT r;
  GetWindowRect(bar_frame_, &r);
  bar_width_ = r.right - r.left;
  place_page();
}

void band_session::place_page() {
  if (!page_) return;
  RECT r;
  GetClientRect(frame_, &r);
  int left = bar_frame_ && IsWindowVisible(bar_frame_) ? bar_width_ : 0;
  SetWindowPos(page_, nullptr, left, 0, r.right - left, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void band_session::frame_destroyed() {
  frame_ = bar_frame_ = page_ = site_window_ = nullptr;
  if (quit_on_close_) PostQuitMessage(0);
}

void band_session::input_taken(MSG* msg) {
  if (!band_ || !site_window_ || !IsWindowVisible(bar_frame_)) return;
  auto inside = [&](HWND hwnd) { return hwnd && (hwnd == site_window_ || IsChild(site_window_, hwnd)); };
  bool press = msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN || msg->message == WM_MBUTTONDOWN;
  bool tab = msg->message == WM_KEYDOWN && msg->wParam == VK_TAB;
  if (!(press && inside(msg->hwnd)) && !tab) return;
  IInputObject* input = nullptr;
  if (FAILED(band_->QueryInterface(IID_IInputObject, reinterpret_cast<void**>(&input)))) return;
  if (press || !inside(GetFocus())) {
    input->UIActivateIO(TRUE, msg);
    if (tab) msg->message = WM_NULL;
  } else if (input->TranslateAcceleratorIO(msg) != S_OK) {
    SetFocus(page_);  // Tab leaves the bar for the page
    msg->message = WM_NULL;
  }
  input->Release();
}

}  // namespace hb::host

// The help program's window and its page: the topic address it was asked
// for last.
#include "help_window.h"

namespace hb::host {
namespace {

constexpr char kClass[] = "HarbeltHelp";
constexpr char kTitle[] = "Harbelt Help";

// What the window procedure needs between messages; it lives outside the window, one for the
// process.
struct window_state {
  UINT request_message = 0;
  std::function<void()> on_request;
  std::string address;
};

window_state& state() {
  static window_state s;
  return s;
}

void paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  // The page is rebuilt from the state at each paint, so uncovering or resizing the window needs
  // no other stored text.
  std::string text = state().address.empty() ? "No topic yet." : "Topic:\n" + state().address;
  RECT area{12, 12, client.right - 12, client.bottom - 12};
  // DT_NOPREFIX keeps an ampersand in a path from being drawn as an underline.
  DrawTextA(dc, text.c_str(), -1, &area, DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(window, &ps);
}

LRESULT CALLBACK help_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  // A registered message gets its number at run time, so it cannot be a case label. Zero is what a
  // failed registration returns and is also WM_NULL, so it must not match.
  if (msg != 0 && msg == state().request_message) {
    // Runs before the message is answered, so a sender that waits for the answer finds the request
    // already read.
    if (state().on_request) state().on_request();
    return 1;
  }
  switch (msg) {
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_DESTROY:
      // Makes GetMessageA in main return 0, which ends its loop and the program.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, msg, wparam, lparam);
}

}  // namespace

HWND create_help_window(UINT request_message, std::function<void()> on_request) {
  // Both are stored before the window is created, because CreateWindowExA already calls help_proc.
  state().request_message = request_message;
  state().on_request = std::move(on_request);
  WNDCLASSA wc{};
  wc.lpfnWndProc = help_proc;
  wc.lpszClassName = kClass;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, kClass, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 480, 240, nullptr, nullptr, nullptr, nullptr);
  if (window) ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

void show_help_address(HWND window, const std::string& address) {
  // Stored before the window is invalidated, since the later WM_PAINT reads it from the state.
  state().address = address;
  SetWindowTextA(window, (std::string(kTitle) + " - " + address).c_str());
  InvalidateRect(window, nullptr, TRUE);
}

}  // namespace hb::host

// The HTML Help stand-in: it remembers every call and shows a pop-up's text
// in a small window where the real one would show the help topic.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <htmlhelp.h>
#include <windows.h>

// Records HTML Help calls and shows a small text window for pop-ups and topics. HtmlHelpA fills a
// record, lets show_popup make the window where the command needs one, and appends the record at
// the end, when the window is known. HbHtmlHelpCount and HbHtmlHelpGet read the records back by
// index. Records and open windows share one mutex, and a shown window owns its popup_data, which
// popup_proc frees when the window is destroyed.
#define HH_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char kPopupClass[] = "hh_popup";
constexpr int kDefaultMargin = 6;

struct calls {
  std::mutex m;
  std::vector<HB_HTMLHELP_CALL> list;
  std::vector<HWND> windows;
};
calls& recorded() {
  // Never deleted, so it stays usable for windows destroyed while the process is ending.
  static auto* c = new calls;
  return *c;
}

void copy(char* dst, size_t size, const char* src) {
  // Cuts the text to the field and terminates it; a null source becomes an empty string.
  std::snprintf(dst, size, "%s", src ? src : "");
}

struct popup_data {
  std::string text;
  COLORREF fg, bg;
  RECT margins;
  // Null stands for the stock GUI font, which must not be deleted.
  HFONT font;
};

LRESULT CALLBACK popup_proc(HWND h, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Null for messages that arrive while CreateWindowExA is still running, because show_popup
  // stores the pointer only afterwards.
  auto* d = reinterpret_cast<popup_data*>(GetWindowLongPtrA(h, GWLP_USERDATA));
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      HBRUSH b = CreateSolidBrush(d->bg);
      FillRect(dc, &r, b);
      DeleteObject(b);
      r.left += d->margins.left;
      r.top += d->margins.top;
      r.right -= d->margins.right;
      r.bottom -= d->margins.bottom;
      HGDIOBJ old = SelectObject(dc, d->font ? d->font : GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, d->fg);
      DrawTextA(dc, d->text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
      SelectObject(dc, old);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN:
      DestroyWindow(h);
      return 0;
    // The last message a window gets, so its data can be freed here whichever way it was closed.
    case WM_NCDESTROY: {
      if (d && d->font) DeleteObject(d->font);
      delete d;
      SetWindowLongPtrA(h, GWLP_USERDATA, 0);
      auto& c = recorded();
      // The mutex is not recursive: code that destroys a pop-up must not hold it.
      std::lock_guard<std::mutex> g(c.m);
      c.windows.erase(std::remove(c.windows.begin(), c.windows.end(), h), c.windows.end());
      break;
    }
  }
  return DefWindowProcA(h, msg, wparam, lparam);
}

// "Face, points, charset" as HH_POPUP gives it.
HFONT popup_font(const char* spec) {
  if (!spec || !*spec) return nullptr;
  char face[64] = {};
  int points = 0, charset = DEFAULT_CHARSET;
  // The face alone is enough; points then fall back to 9 and the charset to the default. 63
  // characters and the NUL fill the buffer.
  if (std::sscanf(spec, " %63[^,], %d, %d", face, &points, &charset) < 1) return nullptr;
  if (points <= 0) points = 9;
  HDC dc = CreateCompatibleDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  DeleteDC(dc);
  // A negative height asks for character height without internal leading: 8 points at 96 dpi give
  // 8 * 96 / 72, rounded to -11.
  return CreateFontA(-MulDiv(points, dpi > 0 ? dpi : 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, static_cast<DWORD>(charset),
                     0, 0, 0, 0, face);
}

HWND show_popup(HWND caller, const std::string& text, const HH_POPUP& p) {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = popup_proc;
    wc.lpszClassName = kPopupClass;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
  });
  auto* d = new popup_data;
  d->text = text;
  // -1 asks for the system's tooltip colour.
  d->fg = p.clrForeground == static_cast<COLORREF>(-1) ? GetSysColor(COLOR_INFOTEXT) : p.clrForeground;
  d->bg = p.clrBackground == static_cast<COLORREF>(-1) ? GetSysColor(COLOR_INFOBK) : p.clrBackground;
  auto margin = [](LONG v) { return v < 0 ? kDefaultMargin : static_cast<int>(v); };
  d->margins = RECT{margin(p.rcMargins.left), margin(p.rcMargins.top), margin(p.rcMargins.right),
                    margin(p.rcMargins.bottom)};
  d->font = popup_font(p.pszFont);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, d->font ? d->font : GetStockObject(DEFAULT_GUI_FONT));
  // Text wraps at 300 pixels. DT_CALCRECT draws nothing and sets the rectangle to the space
  // needed; the other flags and the font must match those in WM_PAINT, or the lines would break
  // differently.
  RECT r{0, 0, 300, 0};
  DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The 2 is the one-pixel border on both sides: text 120 wide with margins of 6 makes a window of
  // 134.
  int w = r.right + d->margins.left + d->margins.right + 2;
  int h = r.bottom + d->margins.top + d->margins.bottom + 2;
  HWND win = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPopupClass, "", WS_POPUP | WS_BORDER, p.pt.x, p.pt.y,
                             w, h, caller ? GetAncestor(caller, GA_ROOT) : nullptr, nullptr, nullptr, nullptr);
  // The window never received the data, so it is freed here and not in WM_NCDESTROY.
  if (!win) {
    if (d->font) DeleteObject(d->font);
    delete d;
    return nullptr;
  }
  // Must come before the window is shown, since painting reads the data.
  SetWindowLongPtrA(win, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(d));
  ShowWindow(win, SW_SHOWNA);
  UpdateWindow(win);
  auto& c = recorded();
  std::lock_guard<std::mutex> g(c.m);
  c.windows.push_back(win);
  return win;
}

// The real library reads the topic from the compiled help file; the
// stand-in shows the pop-up's own text, or names the topic asked for.
std::string popup_text(const HH_POPUP& p) {
  // The text stands alone only with id 0; id 1000 puts "Help topic 1000" on a line above it.
  if (p.idString == 0 && p.pszText) return p.pszText;
  char buf[1200];
  std::snprintf(buf, sizeof buf, "Help topic %u\n%s", p.idString, p.pszText ? p.pszText : "");
  return buf;
}

}  // namespace

HH_EXPORT HWND WINAPI HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data) {
  HB_HTMLHELP_CALL call{};
  call.caller = caller;
  copy(call.file, sizeof call.file, file);
  call.command = command;
  HWND shown = nullptr;
  switch (command) {
    case HH_DISPLAY_TEXT_POPUP: {
      const auto* p = reinterpret_cast<const HH_POPUP*>(data);
      // A missing or short record shows nothing and its fields are not read, but the call is still
      // recorded below.
      if (!p || p->cbStruct < static_cast<int>(sizeof(HH_POPUP))) break;
      call.string_id = p->idString;
      copy(call.text, sizeof call.text, p->pszText);
      call.pt = p->pt;
      call.foreground = p->clrForeground;
      call.background = p->clrBackground;
      call.margins = p->rcMargins;
      copy(call.font, sizeof call.font, p->pszFont);
      shown = show_popup(caller, popup_text(*p), *p);
      break;
    }
    case HH_DISPLAY_TOPIC: {
      copy(call.text, sizeof call.text, reinterpret_cast<LPCSTR>(data));
      HH_POPUP p{static_cast<int>(sizeof(HH_POPUP)), nullptr, 0, nullptr, {40, 40}, static_cast<COLORREF>(-1),
                 static_cast<COLORREF>(-1), {-1, -1, -1, -1}, nullptr};
      // "guide.chm" with "/rules.htm" shows "guide.chm::/rules.htm"; without data the file name
      // stands alone.
      std::string topic = std::string(file ? file : "") + (data ? std::string("::") + call.text : "");
      shown = show_popup(caller, topic, p);
      break;
    }
    case HH_HELP_CONTEXT:
      call.string_id = static_cast<UINT>(data);
      break;
    case HH_CLOSE_ALL: {
      // The list is copied and the lock let go before the windows are destroyed, because
      // WM_NCDESTROY takes the same lock and changes the list.
      std::vector<HWND> open;
      {
        auto& c = recorded();
        std::lock_guard<std::mutex> g(c.m);
        open = c.windows;
      }
      for (HWND h : open) DestroyWindow(h);
      break;
    }
  }
  // Reached by every command, even one without a case above, so the record list counts all calls.
  call.window = shown;
  auto& c = recorded();
  std::lock_guard<std::mutex> g(c.m);
  c.list.push_back(call);
  return shown;
}

HH_EXPORT int WINAPI HbHtmlHelpCount(void) {
  auto& c = recorded();
  std::lock_guard<std::mutex> g(c.m);
  return static_cast<int>(c.list.size());
}

HH_EXPORT BOOL WINAPI HbHtmlHelpGet(int index, HB_HTMLHELP_CALL* call) {
  auto& c = recorded();
  std::lock_guard<std::mutex> g(c.m);
  // Valid indexes run from 0 to the count less one; otherwise the caller's record is left
  // untouched.
  if (!call || index < 0 || static_cast<size_t>(index) >= c.list.size()) return FALSE;
  *call = c.list[static_cast<size_t>(index)];
  return TRUE;
}

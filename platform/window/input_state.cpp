// Keyboard and mouse state, cursors, TranslateMessage and system metrics.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/clock.h"
#include "window/internal.h"
#include "window/keys.h"
#include "window/present_hooks.h"

namespace hb::win {
namespace {

// Keeps key, cursor and screen state for the process and answers the Win32 calls that read it.
// set_key_down changes the live key tables; snapshot_keys packs them to travel with a queued
// message, and apply_key_snapshot makes such a copy the calling thread's view, which GetKeyState
// then prefers to the live tables. TranslateMessage turns key-down messages into characters, using
// text noted for that same message if there is some and the key layout if not, and puts them at
// the head of the thread's queue. Metrics and system parameters come from constants and the screen
// size.
constexpr uintptr_t kCursorBase = 0x7FFF0000u;

// Both key tables are indexed by virtual key: down tells whether the key is held, toggled flips
// with each new press, as Caps Lock needs. work lies within the screen and is not empty.
struct input_state {
  std::mutex m;
  bool down[256] = {};
  bool toggled[256] = {};
  POINT cursor{0, 0};
  HCURSOR current = nullptr;
  int show_count = 0;
  int screen_w = 1280, screen_h = 1024;
  RECT work{0, 0, 1280, 1024};
};
input_state& state() {
  static auto* s = new input_state;
  return *s;
}

bool is_standard_cursor(uintptr_t id) {
  return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651 && id != 32647);
}

}  // namespace

// The handle is the id plus a fixed base, so nothing is allocated and equal ids give equal
// handles: 32512 (0x7F00) becomes 0x7FFF7F00.
HCURSOR standard_cursor(uintptr_t id) { return reinterpret_cast<HCURSOR>(kCursorBase + id); }

void set_key_down(UINT vkey, bool down) {
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  vkey &= 0xFF;
  // Only the change from up to down flips the toggle, so auto-repeat leaves it alone: press,
  // repeat, release, press gives 1, 1, 1, 0.
  if (down && !s.down[vkey]) s.toggled[vkey] = !s.toggled[vkey];
  s.down[vkey] = down;
  // The generic modifiers follow their left and right keys.
  auto generic = [&](UINT l, UINT r, UINT both) {
    // Releasing one Shift while the other is held keeps VK_SHIFT down. The test on vkey matters
    // when VK_SHIFT itself is pressed, as HbInputText does: without it, the two side keys, both
    // up, would clear it at once.
    if (vkey == l || vkey == r) s.down[both] = s.down[l] || s.down[r];
  };
  generic(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
  generic(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
  generic(VK_LMENU, VK_RMENU, VK_MENU);
}

// False until this thread applies its first snapshot; up to then its key queries read the live
// tables.
thread_local bool t_has_keys = false;
thread_local key_snapshot t_keys{};

// The last key message this thread retrieved that came with a display's text.
struct typed_key {
  MSG msg{};
  std::shared_ptr<const std::string> text;
};
thread_local typed_key t_typed;

// A key-down without text stores null and so drops the text of the key before it. Other messages
// leave the noted text in place.
void note_typed_text(const MSG& msg, std::shared_ptr<const std::string> typed) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return;
  t_typed.msg = msg;
  t_typed.text = std::move(typed);
}

std::u16string typed_units(const std::string& utf8) {
  if (utf8.empty()) return {};
  // The first call only measures. The length is passed explicitly, so no terminator is counted. A
  // character outside the basic plane, four bytes in UTF-8, becomes two units.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string units(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), reinterpret_cast<LPWSTR>(units.data()), n);
  return units;
}

namespace {

// The display's text for a key message, or null when the machine's layout
// answers for it.
std::shared_ptr<const std::string> typed_text_of(const MSG& m) {
  const MSG& t = t_typed.msg;
  // The whole message except its point must match, so a key message that the program built or
  // altered does not pick up text meant for another.
  if (!t_typed.text || t.hwnd != m.hwnd || t.message != m.message || t.wParam != m.wParam || t.lParam != m.lParam ||
      t.time != m.time)
    return nullptr;
  return t_typed.text;
}

}  // namespace

bool async_key_down(UINT vkey) {
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  return s.down[vkey & 0xFF];
}

// Goes through GetKeyState and so sees the thread's snapshot, where async_key_down reads the live
// table.
bool key_down(UINT vkey) { return (GetKeyState(static_cast<int>(vkey)) & 0x8000) != 0; }

std::shared_ptr<const key_snapshot> snapshot_keys() {
  auto k = std::make_shared<key_snapshot>();
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  // The same byte layout that GetKeyboardState returns: 0x80 for held, 1 for toggled, so a held
  // key that is also toggled is 0x81.
  for (int i = 0; i < 256; ++i) (*k)[i] = static_cast<uint8_t>((s.down[i] ? 0x80 : 0) | (s.toggled[i] ? 1 : 0));
  return k;
}

// From here on this thread sees the keys as they were when the snapshot was taken: a Shift
// released since then still reads as held.
void apply_key_snapshot(const key_snapshot& keys) {
  t_keys = keys;
  t_has_keys = true;
}

void set_cursor_pos(POINT p) {
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  s.cursor = p;
}

// Clears the keys but leaves cursor, screen and work area as they are. Only the calling thread
// drops its snapshot.
void reset_input_state() {
  t_has_keys = false;
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  std::memset(s.down, 0, sizeof s.down);
  std::memset(s.toggled, 0, sizeof s.toggled);
}

int screen_width() { return state().screen_w; }
int screen_height() { return state().screen_h; }

void set_screen_size(int w, int h) {
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  // A size of at least 1 keeps the upper bound of the clamps in SetCursorPos and set_work_area
  // from falling below 0.
  s.screen_w = std::max(w, 1);
  s.screen_h = std::max(h, 1);
  // The work area goes back to the whole screen, so a narrower one has to be set after the screen
  // size.
  s.work = {0, 0, s.screen_w, s.screen_h};
}

RECT work_area() {
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  return s.work;
}

void set_work_area(const RECT& area) {
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  // Within the screen, and never empty.
  RECT r{std::clamp<LONG>(area.left, 0, s.screen_w - 1), std::clamp<LONG>(area.top, 0, s.screen_h - 1),
         std::clamp<LONG>(area.right, 0, s.screen_w), std::clamp<LONG>(area.bottom, 0, s.screen_h)};
  // An area with left 100 and right 50 is empty and gives way to the whole screen. One lying
  // wholly to the right of a 1280 wide screen is clamped to 1279..1280 and stays as a strip one
  // pixel wide.
  s.work = r.right > r.left && r.bottom > r.top ? r : RECT{0, 0, s.screen_w, s.screen_h};
}

// Puts a message at the head of the calling thread's queue (the character
// a key typed is the next message the thread sees).
void post_front(const MSG& m) {
  const queue_ptr& q = current_queue();
  {
    std::lock_guard<queue_mutex> g(q->m);
    queued_message qm;
    qm.msg = m;
    q->posted.push_front(qm);
    ++q->generation;
  }
  // Woken after the queue's mutex is released, so the sleeper does not run straight into a held
  // lock.
  q->wake_sleeper();
}

}  // namespace hb::win

using namespace hb;
using namespace hb::win;

SHORT GetKeyState(int vkey) {
  if (t_has_keys) {
    uint8_t k = t_keys[vkey & 0xFF];
    // The held bit becomes the sign bit of the SHORT, so 0x81 turns into 0x8001, which is
    // negative.
    return static_cast<SHORT>((k & 0x80 ? 0x8000 : 0) | (k & 1));
  }
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  int v = vkey & 0xFF;
  return static_cast<SHORT>((s.down[v] ? 0x8000 : 0) | (s.toggled[v] ? 1 : 0));
}

// Reads the live table even when the thread has a snapshot, and does not report the toggle bit.
SHORT GetAsyncKeyState(int vkey) {
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  return static_cast<SHORT>(s.down[vkey & 0xFF] ? 0x8000 : 0);
}

BOOL GetKeyboardState(PBYTE out) {
  if (!out) return FALSE;
  if (t_has_keys) {
    std::memcpy(out, t_keys.data(), 256);
    return TRUE;
  }
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  for (int i = 0; i < 256; ++i) out[i] = static_cast<BYTE>((s.down[i] ? 0x80 : 0) | (s.toggled[i] ? 1 : 0));
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  UINT vkey = static_cast<UINT>(msg->wParam);
  bool alt = msg->message == WM_SYSKEYDOWN;
  // Tested before any typed text, so plain F1 yields this one message and no character.
  if (vkey == VK_F1 && !alt && !key_down(VK_CONTROL)) {
    post_front(MSG{msg->hwnd, 0x004D, 0, 0, msg->time, msg->pt});
    return TRUE;
  }
  if (auto typed = typed_text_of(*msg)) {
    // The display's text as character messages, one per UTF-16 unit as the
    // controls take characters beyond ASCII; in order, so the last goes to
    // the front first.
    UINT char_msg = alt ? WM_SYSCHAR : WM_CHAR;
    std::u16string units = typed_units(*typed);
    for (auto it = units.rbegin(); it != units.rend(); ++it)
      post_front(MSG{msg->hwnd, char_msg, static_cast<WPARAM>(*it), msg->lParam, msg->time, msg->pt});
    // Text that converts to no units ends here with FALSE; it does not fall back to the key
    // layout.
    return units.empty() ? FALSE : TRUE;
  }
  // Control is passed on only for WM_KEYDOWN. For Caps Lock the toggle bit counts, not whether the
  // key is held.
  int ch = key_to_char(vkey, key_down(VK_SHIFT), key_down(VK_CONTROL) && !alt, (GetKeyState(VK_CAPITAL) & 1) != 0);
  if (!ch) return FALSE;
  post_front(MSG{msg->hwnd, static_cast<UINT>(alt ? WM_SYSCHAR : WM_CHAR), static_cast<WPARAM>(ch), msg->lParam,
                 msg->time, msg->pt});
  return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // A standard id is answered without looking at the module, so a module's own cursor with such an
  // id is not reached.
  if (IS_INTRESOURCE(name) && is_standard_cursor(reinterpret_cast<uintptr_t>(name)))
    return standard_cursor(reinterpret_cast<uintptr_t>(name));
  if (HCURSOR c = load_module_cursor(instance, name)) return c;
  return fail(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
}

HCURSOR SetCursor(HCURSOR cursor) {
  auto& s = state();
  HCURSOR old;
  {
    std::lock_guard<std::mutex> g(s.m);
    old = s.current;
    s.current = cursor;
  }
  // Reported after the mutex is released, since it is not recursive and a callee reading this
  // state would block. Setting the same cursor again reports nothing.
  if (old != cursor) report_cursor_set(cursor);
  return old;
}

HCURSOR GetCursor(void) {
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  return s.current;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  *point = s.cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // The clamp is here and not in set_cursor_pos: on a 1280 wide screen, x = 5000 becomes 1279.
  set_cursor_pos({std::clamp(x, 0, screen_width() - 1), std::clamp(y, 0, screen_height() - 1)});
  return TRUE;
}

int ShowCursor(BOOL show) {
  auto& s = state();
  std::lock_guard<std::mutex> g(s.m);
  s.show_count += show ? 1 : -1;
  return s.show_count;
}

BOOL DestroyCursor(HCURSOR cursor) { return cursor ? TRUE : FALSE; }

// In milliseconds. double_click accepts a second press up to and including this interval.
UINT GetDoubleClickTime(void) { return 500; }

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXMAXIMIZED:
      return screen_width();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYMAXIMIZED:
      return screen_height();
    case SM_CYFULLSCREEN: return screen_height() - kCaption;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXMAXTRACK: return screen_width() + 12;
    case SM_CYMAXTRACK: return screen_height() + 12;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return kScrollBar;
    case SM_CYCAPTION: return kCaption;
    case SM_CYSMCAPTION: return kSmallCaption;
    case SM_CYMENU: return kMenuBar;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return kBorder;
    case SM_CXEDGE:
    case SM_CYEDGE: return kEdge;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kFixedFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kSizeFrame;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE: return 12;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    // double_click halves this, so the second press may lie up to 2 pixels away in either
    // direction on each axis.
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT: return 1;
  }
  // An index not listed gives 0, which a caller cannot tell from a metric that is 0.
  return 0;
}

namespace {

// The interface font of the machine: "MS Shell Dlg" at 8 points (96 dpi).
LOGFONTA ui_font(LONG weight) {
  LOGFONTA f{};
  // 8 points at 96 dpi are 8 * 96 / 72 = 10.67 pixels, rounded to 11. The minus sign asks for
  // character height rather than cell height.
  f.lfHeight = -11;
  f.lfWeight = weight;
  f.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(f.lfFaceName, "MS Shell Dlg", LF_FACESIZE - 1);
  return f;
}

// Kept and read back only: the foreground rules do not consult it.
std::atomic<DWORD> g_foreground_lock_timeout{200000};

}  // namespace

BOOL SystemParametersInfoA(UINT action, UINT uparam, PVOID pvparam, UINT winini) {
  switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSA*>(pvparam);
      // The caller must fill in cbSize beforehand; uparam may be 0 or the same size. On a mismatch
      // nothing is written.
      if (!m || m->cbSize != sizeof(NONCLIENTMETRICSA) || (uparam && uparam != sizeof(NONCLIENTMETRICSA)))
        return fail(ERROR_INVALID_PARAMETER, FALSE);
      m->iBorderWidth = 1;
      m->iScrollWidth = kScrollBar;
      m->iScrollHeight = kScrollBar;
      m->iCaptionWidth = 18;
      // One less than GetSystemMetrics gives for SM_CYCAPTION; the small caption and menu heights
      // below differ from their metrics in the same way.
      m->iCaptionHeight = kCaption - 1;
      m->lfCaptionFont = ui_font(FW_BOLD);
      m->iSmCaptionWidth = 12;
      m->iSmCaptionHeight = kSmallCaption - 1;
      m->lfSmCaptionFont = ui_font(FW_BOLD);
      m->iMenuWidth = 18;
      m->iMenuHeight = kMenuBar - 1;
      m->lfMenuFont = ui_font(FW_NORMAL);
      m->lfStatusFont = ui_font(FW_NORMAL);
      m->lfMessageFont = ui_font(FW_NORMAL);
      return TRUE;
    }
    case SPI_GETWORKAREA:
      if (!pvparam) return FALSE;
      *static_cast<RECT*>(pvparam) = work_area();
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      if (!pvparam) return FALSE;
      *static_cast<UINT*>(pvparam) = 3;
      return TRUE;
    case SPI_GETBORDER:
      if (!pvparam) return FALSE;
      *static_cast<int*>(pvparam) = 1;
      return TRUE;
    case SPI_GETFOREGROUNDLOCKTIMEOUT:
      if (!pvparam) return fail(ERROR_INVALID_PARAMETER, FALSE);
      *static_cast<DWORD*>(pvparam) = g_foreground_lock_timeout.load();
      return TRUE;
    // A null pointer is not an error here: it sets the timeout to 0.
    case SPI_SETFOREGROUNDLOCKTIMEOUT:
      // The value travels in the pointer itself.
      g_foreground_lock_timeout.store(static_cast<DWORD>(reinterpret_cast<uintptr_t>(pvparam)));
      return TRUE;
    case SPI_GETKEYBOARDCUES:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
    case SPI_GETFONTSMOOTHING:
    // The call succeeds for all of these and reports the feature as off; FALSE as the return value
    // means only that there was nowhere to write.
    case SPI_GETSCREENREADER:
      if (!pvparam) return FALSE;
      *static_cast<BOOL*>(pvparam) = FALSE;
      return TRUE;
  }
  return fail(ERROR_INVALID_PARAMETER, FALSE);
}

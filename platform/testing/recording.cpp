// The recorder behind recording windows, parents, dialogs and watched windows.
#include "hb_recording.h"

namespace hbtest {
namespace {

template <class T>
std::vector<unsigned char> copy_of(LPARAM lparam, size_t size = sizeof(T)) {
  if (!lparam) return {};
  const auto* bytes = reinterpret_cast<const unsigned char*>(lparam);
  return std::vector<unsigned char>(bytes, bytes + size);
}

std::string class_of(HWND hwnd) {
  char name[128] = {};
  if (hwnd) GetClassNameA(hwnd, name, sizeof name);
  return name;
}

LRESULT CALLBACK watching_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  recorder& r = recording();
  WNDPROC previous = r.watched_proc(hwnd);
  if (msg == WM_NCDESTROY) r.forget_watched(hwnd);
  LRESULT result = 0;
  if (r.receive(hwnd, msg, wparam, lparam, &result)) return result;
  return previous ? CallWindowProcA(previous, hwnd, msg, wparam, lparam) : DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

message recorder::make_entry(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  message e;
  e.hwnd = hwnd;
  e.msg = msg;
  e.wparam = wparam;
  e.lparam = lparam;
  switch (msg) {
    case WM_COMMAND:
      e.from = reinterpret_cast<HWND>(lparam);
      e.id = LOWORD(wparam);
      e.code = HIWORD(wparam);
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      e.from = reinterpret_cast<HWND>(lparam);
      e.id = e.from ? GetDlgCtrlID(e.from) : 0;
      e.code = LOWORD(wparam);
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (!header) break;
      e.from = header->hwndFrom;
      e.id = static_cast<int>(header->idFrom);
      e.code = header->code;
      e.data = copy_of<NMHDR>(lparam);  // kept_size() may copy more
      break;
    }
    case WM_DRAWITEM:
      e.data = copy_of<DRAWITEMSTRUCT>(lparam);
      e.id = static_cast<int>(wparam);
      if (lparam) e.from = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->hwndItem;
      break;
    case WM_MEASUREITEM:
      e.data = copy_of<MEASUREITEMSTRUCT>(lparam);
      e.id = static_cast<int>(wparam);
      break;
    case WM_DELETEITEM:
      e.data = copy_of<DELETEITEMSTRUCT>(lparam);
      e.id = static_cast<int>(wparam);
      break;
    case WM_COMPAREITEM:
      e.data = copy_of<COMPAREITEMSTRUCT>(lparam);
      e.id = static_cast<int>(wparam);
      break;
    case WM_HELP:
      e.data = copy_of<HELPINFO>(lparam);
      break;
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
      e.data = copy_of<WINDOWPOS>(lparam);
      break;
  }
  return e;
}

bool recorder::receive(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // Described before the lock is taken: reading a window's class or id
  // goes to the window manager.
  message entry = make_entry(hwnd, msg, wparam, lparam);
  const std::string sender_class = msg == WM_NOTIFY ? class_of(entry.from) : std::string();
  message_answer answer;
  notification_answer notification;
  {
    std::lock_guard<std::mutex> g(m_);
    if (msg == WM_NOTIFY && lparam) {
      const size_t size = kept_size(entry.code, sender_class);
      if (size > entry.data.size()) entry.data = copy_of<NMHDR>(lparam, size);
    }
    log_.push_back(std::move(entry));
    if (auto it = answers_.find(msg); it != answers_.end()) answer = it->second;
    if (msg == WM_NOTIFY && lparam) {
      auto it = notification_answers_.find(reinterpret_cast<NMHDR*>(lparam)->code);
      if (it != notification_answers_.end()) notification = it->second;
    }
  }
  // The answers run outside the lock: they may send messages of their own.
  if (notification && notification(reinterpret_cast<NMHDR*>(lparam), result)) return true;
  return answer && answer(hwnd, msg, wparam, lparam, result);
}

std::vector<message> recorder::log(HWND only) const {
  std::lock_guard<std::mutex> g(m_);
  std::vector<message> out;
  for (const auto& e : log_)
    if (!only || e.hwnd == only) out.push_back(e);
  return out;
}

std::vector<UINT> recorder::messages(HWND only, bool skip_noise) const {
  std::lock_guard<std::mutex> g(m_);
  std::vector<UINT> out;
  for (const auto& e : log_) {
    if (only && e.hwnd != only) continue;
    if (skip_noise && (e.msg == WM_GETTEXT || e.msg == WM_GETTEXTLENGTH)) continue;
    out.push_back(e.msg);
  }
  return out;
}

std::vector<message> recorder::received(UINT msg, HWND only) const {
  std::lock_guard<std::mutex> g(m_);
  std::vector<message> out;
  for (const auto& e : log_)
    if (e.msg == msg && (!only || e.hwnd == only)) out.push_back(e);
  return out;
}

size_t recorder::count(UINT msg, HWND only) const {
  std::lock_guard<std::mutex> g(m_);
  return static_cast<size_t>(std::count_if(
      log_.begin(), log_.end(), [&](const message& e) { return e.msg == msg && (!only || e.hwnd == only); }));
}

std::vector<message> recorder::notifications(UINT code) const {
  std::lock_guard<std::mutex> g(m_);
  std::vector<message> out;
  for (const auto& e : log_)
    if (e.msg == WM_NOTIFY && e.code == code && !e.data.empty()) out.push_back(e);
  return out;
}

std::vector<int> recorder::codes(UINT msg) const {
  std::lock_guard<std::mutex> g(m_);
  std::vector<int> out;
  for (const auto& e : log_)
    if (e.msg == msg) out.push_back(static_cast<int>(e.code));
  return out;
}

void recorder::clear() {
  std::lock_guard<std::mutex> g(m_);
  log_.clear();
}

void recorder::reset() {
  std::lock_guard<std::mutex> g(m_);
  log_.clear();
  answers_.clear();
  notification_answers_.clear();
  kept_.clear();
}

void recorder::answer(UINT msg, message_answer a) {
  std::lock_guard<std::mutex> g(m_);
  if (a)
    answers_[msg] = std::move(a);
  else
    answers_.erase(msg);
}

void recorder::answer_notification(UINT code, notification_answer a) {
  std::lock_guard<std::mutex> g(m_);
  if (a)
    notification_answers_[code] = std::move(a);
  else
    notification_answers_.erase(code);
}

size_t recorder::kept_size(UINT code, const std::string& sender_class) const {
  size_t size = 0;
  auto [first, last] = kept_.equal_range(code);
  for (auto it = first; it != last; ++it)
    if (it->second.sender_class.empty() || lstrcmpiA(sender_class.c_str(), it->second.sender_class.c_str()) == 0)
      size = std::max(size, it->second.size);
  return size;
}

void recorder::keep_size(UINT code, size_t size, LPCSTR sender_class) {
  std::lock_guard<std::mutex> g(m_);
  kept_.emplace(code, kept{size, sender_class ? sender_class : ""});
}

bool recorder::watch(HWND hwnd) {
  if (!IsWindow(hwnd)) return false;
  {
    std::lock_guard<std::mutex> g(m_);
    if (watched_.count(hwnd)) return true;
    watched_[hwnd] = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  }
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watching_proc));
  return true;
}

WNDPROC recorder::watched_proc(HWND hwnd) const {
  std::lock_guard<std::mutex> g(m_);
  auto it = watched_.find(hwnd);
  return it == watched_.end() ? nullptr : it->second;
}

void recorder::forget_watched(HWND hwnd) {
  std::lock_guard<std::mutex> g(m_);
  watched_.erase(hwnd);
}

recorder& recording() {
  static recorder r;
  return r;
}

LRESULT CALLBACK recording_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (recording().receive(hwnd, msg, wparam, lparam, &result)) return result;
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

INT_PTR CALLBACK recording_dialog_proc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (recording().receive(dialog, msg, wparam, lparam, &result)) return static_cast<INT_PTR>(result);
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if ((LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) && HIWORD(wparam) == BN_CLICKED)
        EndDialog(dialog, LOWORD(wparam));
      return TRUE;
    case WM_HELP:
      return TRUE;
  }
  return FALSE;
}

void register_recording_classes() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = recording_proc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kRecordingClass;
    RegisterClassA(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = kRecordingDoubleClickClass;
    RegisterClassA(&wc);
    wc.style = 0;
    wc.hCursor = nullptr;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kRecordingParentClass;
    RegisterClassA(&wc);
  });
}

HWND make_window(DWORD style, HWND parent, int id, LPCSTR text, int x, int y, int w, int h, LPCSTR cls) {
  register_recording_classes();
  return CreateWindowExA(0, cls, text, style, x, y, w, h, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         nullptr, nullptr);
}

HWND make_parent(RECT at, DWORD style) {
  register_recording_classes();
  recording().reset();
  HWND parent = CreateWindowExA(0, kRecordingParentClass, "parent", style, at.left, at.top, at.right - at.left,
                                at.bottom - at.top, nullptr, nullptr, nullptr, nullptr);
  if (parent && (style & WS_VISIBLE)) SetActiveWindow(parent);
  return parent;
}

HWND make_control(HWND parent, LPCSTR cls, LPCSTR text, DWORD style, int id, int x, int y, int w, int h) {
  return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

std::string text_of(HWND hwnd) {
  char buffer[512] = {};
  GetWindowTextA(hwnd, buffer, sizeof buffer);
  return buffer;
}

}  // namespace hbtest

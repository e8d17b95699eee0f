// Recording windows for tests: a window class whose windows write down every
// message they receive, parents that record their controls' notifications,
// a dialog procedure that records what its dialog gets, and the watching of
// any other window. Every recording window writes into one log per process,
// so the order of messages across windows is kept; a test answers messages
// of its choice through the same recorder.
#pragma once

#include <hb_testing.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace hbtest {

// One message as a recording window received it.
struct message {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  // For notifications (WM_COMMAND, WM_NOTIFY, WM_HSCROLL and WM_VSCROLL):
  // the control that sent it, its id and the notification or scroll code.
  HWND from = nullptr;
  int id = 0;
  UINT code = 0;
  // A copy of the structure lparam pointed at when the message arrived:
  // NMHDR (or a kept larger structure) for WM_NOTIFY, the item structures of
  // owner-drawn controls, HELPINFO, WINDOWPOS.
  std::vector<unsigned char> data;

  // The copied structure as T; fields past the copy read as zero.
  template <class T>
  T as() const {
    static_assert(std::is_trivially_copyable_v<T>, "a structure copied byte for byte");
    T value{};
    std::memcpy(&value, data.data(), std::min(sizeof value, data.size()));
    return value;
  }
};

// A test's answer to one message: true when it answered (*result set);
// false lets the window's own handling run.
using message_answer = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT* result)>;
// A test's answer to one WM_NOTIFY code, the same way.
using notification_answer = std::function<bool(NMHDR*, LRESULT* result)>;

class recorder {
 public:
  // What was received since the last clear, oldest first; only = one window.
  std::vector<message> log(HWND only = nullptr) const;
  // The message numbers, without the WM_GETTEXT/WM_GETTEXTLENGTH that
  // reading a window's text brings unless skip_noise is false.
  std::vector<UINT> messages(HWND only = nullptr, bool skip_noise = true) const;
  // Every arrival of one message.
  std::vector<message> received(UINT msg, HWND only = nullptr) const;
  size_t count(UINT msg, HWND only = nullptr) const;
  // The WM_NOTIFY notifications with one code.
  std::vector<message> notifications(UINT code) const;
  // The codes of every WM_COMMAND (or WM_HSCROLL, WM_VSCROLL, WM_NOTIFY).
  std::vector<int> codes(UINT msg = WM_COMMAND) const;

  // Forgets what was received.
  void clear();
  // Forgets what was received, the answers and the kept structures.
  void reset();

  // Answers msg from now on (an empty answer removes it).
  void answer(UINT msg, message_answer a);
  // Answers the WM_NOTIFY notifications with code from now on.
  void answer_notification(UINT code, notification_answer a);
  // Copies the whole T of each WM_NOTIFY with code (only from windows of
  // sender_class when given); the others keep their NMHDR alone.
  template <class T>
  void keep(UINT code, LPCSTR sender_class = nullptr) {
    keep_size(code, sizeof(T), sender_class);
  }
  void keep_size(UINT code, size_t size, LPCSTR sender_class = nullptr);

  // Records the messages of a window of any class, from now until it is
  // destroyed, by subclassing it.
  bool watch(HWND hwnd);

  // The handling of a recording window: logs the message, then runs the
  // test's answer if there is one; true when it answered (*result set).
  bool receive(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result);
  // The procedure a watched window had before it was watched.
  WNDPROC watched_proc(HWND hwnd) const;
  void forget_watched(HWND hwnd);

 private:
  struct kept {
    size_t size;
    std::string sender_class;
  };
  static message make_entry(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  // The size kept for a notification code from a sender class (0: none); the lock is held.
  size_t kept_size(UINT code, const std::string& sender_class) const;

  mutable std::mutex m_;
  std::vector<message> log_;
  std::map<UINT, message_answer> answers_;
  std::map<UINT, notification_answer> notification_answers_;
  std::multimap<UINT, kept> kept_;
  std::map<HWND, WNDPROC> watched_;
};

// The process's recorder, shared by every recording window.
recorder& recording();

// The window procedure of recording windows: the recorder, then DefWindowProcA.
LRESULT CALLBACK recording_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// A dialog procedure that records: unless answered, WM_INITDIALOG gives the
// focus to the first control, OK and Cancel end the dialog, and WM_COMMAND and
// WM_HELP count as handled.
INT_PTR CALLBACK recording_dialog_proc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam);

// Recording window classes: plain, with CS_DBLCLKS, and for parents of
// controls (the button face behind them).
inline constexpr char kRecordingClass[] = "HbTestWnd";
inline constexpr char kRecordingDoubleClickClass[] = "HbTestDbl";
inline constexpr char kRecordingParentClass[] = "HbTestParent";
void register_recording_classes();

// A recording window.
HWND make_window(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0, LPCSTR text = "test", int x = 10,
                 int y = 10, int w = 300, int h = 200, LPCSTR cls = kRecordingClass);
// A fresh recorder (reset) and a shown, active recording parent for controls.
HWND make_parent(RECT at = RECT{20, 20, 520, 420}, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE);
// A visible child control.
HWND make_control(HWND parent, LPCSTR cls, LPCSTR text, DWORD style, int id, int x = 10, int y = 10, int w = 150,
                  int h = 24);
// A window's text.
std::string text_of(HWND hwnd);

}  // namespace hbtest

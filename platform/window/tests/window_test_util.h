// A window class for tests that records the messages its windows receive
// and lets a test answer some of them.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "windows.h"

namespace wtest {

struct logged {
  HWND hwnd;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};

// What the tests' window procedure does for one message; return true when
// handled (result set), false to fall to DefWindowProcA.
using handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;

struct recorder {
  std::mutex m;
  std::vector<logged> log;
  std::map<UINT, handler> handlers;

  void clear() {
    std::lock_guard<std::mutex> g(m);
    log.clear();
  }
  std::vector<UINT> messages(HWND only = nullptr, bool skip_noise = true);
};

recorder& rec();
LRESULT CALLBACK record_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Registers "HbTestWnd" (and "HbTestDbl" with CS_DBLCLKS) once per process.
void register_test_classes();

HWND make_window(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0, LPCSTR text = "test",
                 int x = 10, int y = 10, int w = 300, int h = 200, LPCSTR cls = "HbTestWnd");

inline std::vector<UINT> recorder::messages(HWND only, bool skip_noise) {
  std::lock_guard<std::mutex> g(m);
  std::vector<UINT> out;
  for (auto& e : log) {
    if (only && e.hwnd != only) continue;
    if (skip_noise && (e.msg == WM_GETTEXT || e.msg == WM_GETTEXTLENGTH)) continue;
    out.push_back(e.msg);
  }
  return out;
}

inline recorder& rec() {
  static recorder r;
  return r;
}

inline LRESULT CALLBACK record_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  handler h;
  {
    auto& r = rec();
    std::lock_guard<std::mutex> g(r.m);
    r.log.push_back({hwnd, msg, wparam, lparam});
    auto it = r.handlers.find(msg);
    if (it != r.handlers.end()) h = it->second;
  }
  LRESULT result = 0;
  if (h && h(hwnd, msg, wparam, lparam, &result)) return result;
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

inline void register_test_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = record_proc;
  wc.lpszClassName = "HbTestWnd";
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = "HbTestDbl";
  RegisterClassA(&wc);
}

inline HWND make_window(DWORD style, HWND parent, int id, LPCSTR text, int x, int y, int w, int h, LPCSTR cls) {
  register_test_classes();
  return CreateWindowExA(0, cls, text, style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

}  // namespace wtest

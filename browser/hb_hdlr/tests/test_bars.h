// Bars for the transfer server's tests, on the test's own thread: dialogs
// with a side bar child that record what the server sends them, and the
// requests a bar makes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "transfer_channel.h"
#include "transfer_section.h"
#include "transfer_wnd.h"

namespace hdlrtest {

inline constexpr const char* kSection = "hb_hdlr_test_shared_mem";

// What each bar heard: "N=v" for a state record (N = message - WM_USER),
// "N wW" for a bare message.
inline std::map<HWND, std::vector<std::string>> heard;
inline shared_section* bar_section = nullptr;
// Called after a bar heard a line: a bar that answers what it hears.
inline std::function<void(HWND, const std::string&)> on_heard;

inline LRESULT CALLBACK bar_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message > WM_USER && message <= transfer_last_message) {
    transfer_snapshot record;
    uint32_t value = 0;
    if (lparam && !take_transfer_record(*bar_section, lparam, &record)) {
      // Another writer's record stands in the section (this process wrote a
      // request after the host wrote its own): answered 0, as a bar does, so
      // that the host writes it and sends it again.
      heard[window].push_back(std::to_string(message - WM_USER) + " refused");
      return 0;
    }
    if (lparam && snapshot_u32(record, &value))
      heard[window].push_back(std::to_string(message - WM_USER) + "=" + std::to_string(value));
    else
      heard[window].push_back(std::to_string(message - WM_USER) + " w" + std::to_string(wparam));
    if (on_heard) on_heard(window, heard[window].back());
    return 1;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// What a bar heard, as one line for a failure's message.
inline std::string heard_lines(HWND bar) {
  std::string out;
  for (const std::string& line : heard[bar]) out += " [" + line + "]";
  return out;
}

inline LRESULT CALLBACK plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

class bars {
 public:
  // Opens the bars' side of the server's section.
  bool open(HWND server, const char* section = kSection) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = "quellor_xppane";
    RegisterClassA(&wc);
    heard.clear();
    on_heard = nullptr;
    server_ = server;
    bar_section = &section_;
    return open_transfer_section(section_, section);
  }
  ~bars() {
    for (HWND w : windows_) DestroyWindow(w);
    section_.close();
  }
  HWND make_bar(bool with_side_bar = true) {
    HWND bar = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&bar_proc));
    if (with_side_bar)
      CreateWindowExA(0, "quellor_xppane", "", WS_CHILD, 0, 0, 10, 10, bar, nullptr, nullptr, nullptr);
    windows_.push_back(bar);
    return bar;
  }
  // A bar's request: the record, then the message with its tag (or another
  // tag, as when a second writer replaced the record). The server's answer.
  LRESULT send(HWND bar, UINT message, const void* payload, DWORD length, bool stale = false) {
    const uint32_t tag = process_tagger().next(message);
    const bool written = put_transfer_record(
        section_, tag, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bar)), payload, length);
    EXPECT_TRUE(written);
    if (!written) return 0;
    bool answered = false;
    return send_transfer_message(server_, message, stale ? process_tagger().next(message) : tag, 0,
                                 &answered);
  }
  LRESULT send_u32(HWND bar, UINT message, uint32_t value, bool stale = false) {
    return send(bar, message, &value, sizeof value, stale);
  }
  LRESULT send_text(HWND bar, UINT message, const std::string& text, bool stale = false) {
    return send(bar, message, text.c_str(), static_cast<DWORD>(text.size() + 1), stale);
  }

 private:
  HWND server_ = nullptr;
  shared_section section_;
  std::vector<HWND> windows_;
};

}  // namespace hdlrtest

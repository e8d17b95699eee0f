// A side bar window in a parent, the library started for this program, and
// helpers that drive the bar through its messages.
#pragma once

#include <gtest/gtest.h>

#include <hb_testing.h>
#include <windows.h>

#include "bar/library.h"
#include "bar/panebar_cont.h"
#include "interfaces/panebar.h"

namespace pbtest {

class bar_test : public ::testing::Test {
 protected:
  HWND parent = nullptr;
  HWND bar = nullptr;

  void SetUp() override {
    HbClockSetVirtual(TRUE);
    panebar_attach(GetModuleHandleA(nullptr));
  }
  void TearDown() override {
    if (parent) DestroyWindow(parent);
    panebar_detach();
  }

  // A popup parent whose client area is w x h, with a side bar in it.
  void make_bar(int w = 300, int h = 400) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "panebar_test_parent";
    RegisterClassA(&wc);
    parent = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr,
                             nullptr, wc.hInstance, nullptr);
    bar = CreateWindowExA(0, PANEBAR_CLASS, "",
                          WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP, 0, 0,
                          200, h, parent, reinterpret_cast<HMENU>(100), wc.hInstance, nullptr);
    ASSERT_NE(bar, nullptr);
    HbPumpMessages();
  }

  panebar_cont* cont() const { return current_container(); }

  LRESULT send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    return SendMessageA(bar, message, wparam, lparam);
  }
  LRESULT send_ptr(UINT message, WPARAM wparam, const void* record) {
    return SendMessageA(bar, message, wparam, reinterpret_cast<LPARAM>(record));
  }

  // A new pane at the end (or before another); its handle.
  WPARAM insert(int type, const char* text = "Pane", int state = 2, int height = 0,
                WPARAM before = 0) {
    panebar_pane_info info{};
    info.mask = PANE_INFO_TYPE | PANE_INFO_TEXT | PANE_INFO_STATE |
                (height ? PANE_INFO_HEIGHT : 0u);
    info.type = type;
    info.text = const_cast<char*>(text);
    info.state = state;
    info.expanded_height = height;
    return static_cast<WPARAM>(send_ptr(PANEBAR_INSERT_PANE, before, &info));
  }

  LRESULT add_button(WPARAM pane, int id, const char* text) {
    panebar_button_info b{};
    b.mask = BUTTON_INFO_ID | BUTTON_INFO_TEXT;
    b.command_id = id;
    b.text = const_cast<char*>(text);
    return send_ptr(PANEBAR_ADD_BUTTON, pane, &b);
  }

  static panebar_pane* pane_of(WPARAM handle) { return reinterpret_cast<panebar_pane*>(handle); }

  // Runs the animation timer tick by tick until it stops (at most ticks).
  int run_animation(int ticks = 500) {
    int n = 0;
    HbPumpMessages();
    while (cont()->animating && n < ticks) {
      HbClockAdvance(10);
      HbPumpMessages();
      ++n;
    }
    return n;
  }
};

}  // namespace pbtest

// What the presenter's tests share: a private display per test with the
// presenter showing this process's windows on it, and a connection of the
// test's own that plays the window manager's part (no window manager runs
// there) and looks at what the display shows.
#pragma once

#include <gtest/gtest.h>
#include <hb_testing.h>
#include <windows.h>

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "hb_pictures.h"
#include "private_display.h"

namespace hbtest {

// Compares a picture the display gave (not a window's) with the reference
// <tests>/pictures/<name>.png exactly; HB_UPDATE_REFERENCES=1 writes it.
::testing::AssertionResult matches_picture(const picture& actual, const std::string& name);

class presented : public ::testing::Test {
 protected:
  // A screen of 1280 x 1024 unless a test asks for another before SetUp.
  void SetUp() override;
  void TearDown() override;

  // Hands on the display's events and runs this thread's queue until
  // neither has anything left.
  void settle();

  // The X window that shows a layer window (0: none).
  Window x_window(HWND hwnd);
  // Where an X window lies on the screen.
  RECT x_place(Window w);
  bool viewable(Window w);
  bool override_redirect(Window w);
  Window transient_for(Window w);
  std::string utf8_property(Window w, const char* name);
  std::vector<long> longs_property(Window w, const char* name, Atom type);
  // What the display shows of an X window.
  picture x_picture(Window w);

  // The window manager's part.
  void set_frame_extents(Window w, RECT frame);
  void set_maximized_state(Window w, bool maximized);
  void move_resize(Window w, const RECT& place);
  void close_box(Window w);
  // Input sent to an X window through the server (x, y in the window).
  void button(Window w, unsigned button, bool down, int x, int y, Time time = CurrentTime);
  void click(Window w, int x, int y, Time time = CurrentTime);
  void key(Window w, KeySym sym, bool down, unsigned state = 0);
  void key_press(Window w, KeySym sym, unsigned state = 0);
  // A keycode that types sym (one mapped for it when the keymap has none).
  KeyCode keycode_for(KeySym sym);

  int screen_width_ = 1280, screen_height_ = 1024;
  std::unique_ptr<private_display> display_;
  // The test's own connection.
  Display* x() const { return dpy_; }
  Atom atom(const char* name) { return XInternAtom(dpy_, name, False); }
  Display* dpy_ = nullptr;
};

}  // namespace hbtest

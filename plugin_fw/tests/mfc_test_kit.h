// What the class-library part's tests share: scripted modal runs, the HTML
// Help stand-in's record, rectangles in a parent.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "hb_input.h"

namespace mfctest {

using step = std::function<void(HWND)>;

// Runs the steps whenever the modal loop is idle, one a time; a dialog still
// open after the last ends with -2.
class scripted {
 public:
  explicit scripted(std::vector<step> steps)
      : steps_(std::move(steps)), script_([this](HWND dialog, int n) {
          if (n < static_cast<int>(steps_.size())) {
            steps_[static_cast<size_t>(n)](dialog);
            return true;
          }
          EndDialog(dialog, -2);
          return false;
        }) {}

 private:
  std::vector<step> steps_;
  hbtest::modal_script script_;
};

inline RECT rect_in(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline std::string text_of(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// The pop-ups the HTML Help stand-in was asked for, oldest first.
inline std::vector<HB_HTMLHELP_CALL> help_calls() {
  std::vector<HB_HTMLHELP_CALL> calls;
  HMODULE hhctrl = LoadLibraryA("hhctrl.ocx");
  if (!hhctrl) return calls;
  auto count = reinterpret_cast<HB_HTMLHELPCOUNT>(
      reinterpret_cast<void*>(GetProcAddress(hhctrl, "HbHtmlHelpCount")));
  auto get = reinterpret_cast<HB_HTMLHELPGET>(
      reinterpret_cast<void*>(GetProcAddress(hhctrl, "HbHtmlHelpGet")));
  for (int i = 0; count && get && i < count(); ++i) {
    HB_HTMLHELP_CALL call{};
    if (get(i, &call)) calls.push_back(call);
  }
  return calls;
}

}  // namespace mfctest

// What a person does in bannerguard's modal sheets and dialogs during a
// test: each shown window's title kept, and the window cancelled (a sheet
// by its Cancel button, a dialog by IDCANCEL) unless act did something else.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <commctrl.h>
#include <prsht.h>
#include <windows.h>

#include "hb_input.h"

struct dialog_answers {
  // act(window, title) returns true when it ended the window itself.
  explicit dialog_answers(std::function<bool(HWND, const std::string&)> act = nullptr)
      : act(std::move(act)) {}
  std::vector<std::string> titles;
  std::function<bool(HWND, const std::string&)> act;
  hbtest::modal_script script{[this](HWND window, int) {
    char title[128] = {};
    GetWindowTextA(window, title, sizeof title);
    titles.push_back(title);
    if (act && act(window, title)) return false;
    if (titles.back() == "Ads Properties")
      PostMessageA(window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    else
      PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    return false;
  }};
};

// Driving a program's modal dialogs and message boxes from a test: steps for
// the dialogs by title, answers for the message boxes, and the small reads
// and clicks the steps are made of.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <commctrl.h>
#include <prsht.h>
#include <windows.h>

#include "hb_input.h"
#include "hb_testing.h"

namespace hbtest {

inline std::string title_of(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Steps for the dialogs by title, in order; a dialog nobody expects is
// cancelled after a while so that a fault cannot hang the test.
class dialog_steps {
 public:
  using act = std::function<void(HWND)>;
  explicit dialog_steps(std::vector<std::pair<std::string, act>> steps)
      : steps(std::move(steps)), script([this](HWND dialog, int) { return run(dialog); }) {}
  bool all_done() const { return next == steps.size(); }

 private:
  bool run(HWND dialog) {
    if (next < steps.size() && title_of(dialog).rfind(steps[next].first, 0) == 0) {
      idle = 0;
      steps[next++].second(dialog);
      return true;
    }
    if (++idle > 200) {
      ADD_FAILURE() << "unexpected dialog " << title_of(dialog);
      EndDialog(dialog, IDCANCEL);
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return false;
    }
    return true;
  }
  std::vector<std::pair<std::string, act>> steps;
  size_t next = 0;
  int idle = 0;
  modal_script script;
};

// Answers message boxes from a list and keeps their texts.
struct box_answers {
  explicit box_answers(std::vector<int> list) : answers(std::move(list)) {
    HbSetMessageBoxHandler(
        [](void* context, HWND, LPCSTR text, LPCSTR caption, UINT) -> int {
          auto* self = static_cast<box_answers*>(context);
          self->texts.push_back(std::string(caption) + ": " + text);
          if (self->answers.empty()) return IDCANCEL;
          const int answer = self->answers.front();
          self->answers.erase(self->answers.begin());
          return answer;
        },
        this);
  }
  ~box_answers() { HbSetMessageBoxHandler(nullptr, nullptr); }
  box_answers(const box_answers&) = delete;
  box_answers& operator=(const box_answers&) = delete;
  std::vector<int> answers;
  std::vector<std::string> texts;
};

inline HWND page_of(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

inline void click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

}  // namespace hbtest

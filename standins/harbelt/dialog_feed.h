// The feed's "dialog" lines: what a person does in the next modal dialogs
// of the host's process, whichever thread shows them. Actions are taken in
// order, one each time a dialog's loop is idle; a dialog that opens before
// its line has run waits for it. Once the feed has run out, a dialog with
// nothing left to do is left to stand (the host's stop ends it).
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <windows.h>

class dialog_feed {
 public:
  dialog_feed();
  ~dialog_feed();
  dialog_feed(const dialog_feed&) = delete;
  dialog_feed& operator=(const dialog_feed&) = delete;

  // Clicks the control, or sets its text when one is given.
  void add(int control_id, std::optional<std::string> text);
  // No more actions come.
  void finish();
  // Actions wait for a dialog.
  bool pending();
  // Called (on a dialog's thread) when a dialog is left to stand.
  std::function<void()> on_left;

 private:
  struct action {
    int control_id;
    std::optional<std::string> text;
  };
  static BOOL drive(void* context, HWND dialog, int step);
  BOOL drive(HWND dialog);

  std::mutex lock;
  std::deque<action> actions;
  bool finished = false;
  HANDLE wake = nullptr;
};

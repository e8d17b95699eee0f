// The feed's "dialog" lines: actions of a person in the host's modal dialogs, through the dialog handler.
#include "dialog_feed.h"

#include <hb_testing.h>

#include "call_log.h"
#include "host_record.h"

namespace {

std::string title_of(HWND dialog) {
  char title[256] = {};
  GetWindowTextA(dialog, title, sizeof title);
  return title;
}

}  // namespace

dialog_feed::dialog_feed() : wake(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
  HbSetDialogHandler(&dialog_feed::drive, this);
}

dialog_feed::~dialog_feed() {
  HbSetDialogHandler(nullptr, nullptr);
  if (wake) CloseHandle(wake);
}

void dialog_feed::add(int control_id, std::optional<std::string> text) {
  {
    std::lock_guard held(lock);
    actions.push_back({control_id, std::move(text)});
  }
  SetEvent(wake);
}

void dialog_feed::finish() {
  {
    std::lock_guard held(lock);
    finished = true;
  }
  SetEvent(wake);
}

bool dialog_feed::pending() {
  std::lock_guard held(lock);
  return !actions.empty();
}

BOOL dialog_feed::drive(void* context, HWND dialog, int) {
  return static_cast<dialog_feed*>(context)->drive(dialog);
}

BOOL dialog_feed::drive(HWND dialog) {
  std::optional<action> next;
  {
    std::lock_guard held(lock);
    if (!actions.empty()) {
      next = std::move(actions.front());
      actions.pop_front();
    } else if (finished) {
      hb::host::record_call("dialog \"" + title_of(dialog) + "\" left open");
      if (on_left) on_left();
      return FALSE;
    }
  }
  if (!next) {
    // Until a line or a message comes: the loop looks at its queue again.
    MsgWaitForMultipleObjects(1, &wake, FALSE, INFINITE, QS_ALLINPUT);
    return TRUE;
  }
  // The owner tells whose window the dialog stood over (a window of
  // another process when a browser bar asked for it).
  const HWND owner = GetWindow(dialog, GW_OWNER);
  const std::string what = "dialog \"" + title_of(dialog) + "\" owner " +
                           std::to_string(reinterpret_cast<uintptr_t>(owner)) + " control " +
                           std::to_string(next->control_id);
  HWND control = GetDlgItem(dialog, next->control_id);
  if (next->text) {
    SetDlgItemTextA(dialog, next->control_id, next->text->c_str());
    hb::host::record_call(what + " text " + hb::host::quoted(next->text->c_str()));
  } else if (control) {
    SendMessageA(control, BM_CLICK, 0, 0);
    hb::host::record_call(what + " clicked");
  } else {
    // A command without a control of its own, as Enter or Esc give it.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(next->control_id, BN_CLICKED), 0);
    hb::host::record_call(what + " command");
  }
  return TRUE;
}

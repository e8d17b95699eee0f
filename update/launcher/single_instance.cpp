// claim_single_instance: the first launcher's event, or the running one's
// wizard brought to the front.
#include "single_instance.h"

namespace {

void bring_forward_running() {
  if (HWND wizard = FindWindowA(nullptr, update_window_title)) {
    // The wizard lives in the other launcher: bringing it to the top and
    // focusing it may be refused from here; the foreground request is not.
    BringWindowToTop(wizard);
    SetForegroundWindow(wizard);
    SetFocus(wizard);
  }
  if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, update_running_event)) {
    SetEvent(event);
    CloseHandle(event);
  }
}

}  // namespace

HANDLE claim_single_instance() {
  if (HANDLE other = OpenEventA(EVENT_MODIFY_STATE, FALSE, update_running_event)) {
    CloseHandle(other);
    bring_forward_running();
    return nullptr;
  }
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, update_running_event);
  if (event && GetLastError() == ERROR_ALREADY_EXISTS) {
    // Another launcher made it since the look-up above.
    CloseHandle(event);
    bring_forward_running();
    return nullptr;
  }
  if (event) SetEvent(event);
  return event;
}

// destroy_dialogs: the chain of a thread's windows above an owner, its dialogs ended with Cancel.
#include "plugin_fw/util/destroy_dialogs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/trace_log.h"

namespace {

// Returning TRUE keeps the enumeration going to the last window.
BOOL CALLBACK list_window(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// GetParent reports an owner only for pop-up windows, so the owner is also asked for directly.
bool above(HWND window, HWND below) {
  return GetParent(window) == below || GetWindow(window, GW_OWNER) == below;
}

}  // namespace

bool destroy_dialogs(HWND owner, DWORD thread_id, const char* trace_name) {
  std::vector<HWND> listed;
  EnumThreadWindows(thread_id, list_window, reinterpret_cast<LPARAM>(&listed));
  if (trace_name)
    trace_log::write(trace_name, "[destroy_dialogs] Thread %d. Detect %d windows", static_cast<int>(thread_id),
                     static_cast<int>(listed.size()));
  // Sorting by handle makes the choice below independent of the enumeration order when several
  // windows sit above the same one.
  std::sort(listed.begin(), listed.end(), [](HWND a, HWND b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); });
  std::vector<HWND> chain;
  if (owner) {
    chain.push_back(owner);
    // A window leaves the list once it is in the chain, so none is taken twice and the loop must
    // end.
    listed.erase(std::remove(listed.begin(), listed.end(), owner), listed.end());
  }
  while (!chain.empty()) {
    // One window is followed per level: if A owns B and C, and B owns D, the chain is A, B, D when
    // B has the lower handle, and C is left alone.
    const auto next = std::find_if(listed.begin(), listed.end(), [&](HWND w) { return above(w, chain.back()); });
    if (next == listed.end()) break;
    chain.push_back(*next);
    listed.erase(next);
  }
  // The owner comes first in the chain, so it is ended too if it is a dialog itself.
  for (HWND window : chain) {
    char caption[256] = {}, class_name[256] = {};
    GetWindowTextA(window, caption, 255);
    GetClassNameA(window, class_name, sizeof class_name);
    // This is the system's class name for dialog boxes; a dialog with its own window class is
    // skipped.
    const bool dialog = std::strcmp(class_name, "#32770") == 0;
    if (dialog) EndDialog(window, IDCANCEL);
    if (trace_name)
      trace_log::write(trace_name, dialog ? "[destroy_dialogs] Destroy window. Class: '%s', Caption: '%s'"
                                          : "[destroy_dialogs] Skip destroy window. Class: '%s', Caption: '%s'",
                       class_name, caption);
  }
  if (trace_name)
    trace_log::write(trace_name, "[destroy_dialogs] Thread %d. Destroy %d dialogs", static_cast<int>(thread_id),
                     static_cast<int>(chain.size()));
  // False only for a null owner, since any other owner is in the chain.
  return !chain.empty();
}

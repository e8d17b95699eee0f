// The single-instance hand-over: the second start writes the section and sends
// message 1124; the running frame takes it.
#include "frame/hand_over.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/main_frame.h"

// Passes a second start's command line to the running frame and receives it there. The sender
// raises the running window, fills a named section under a mutex and sends a message with the size
// and the tick that names both. on_hand_over reads the text back and applies it, unless a dialog
// is open.
void hand_over_command_line(HWND running, const char* command_line) {
  if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
  BringWindowToTop(running);
  SetForegroundWindow(running);
  // The count includes the terminator, so "abc" gives 4 - 1 = 3; a failed conversion gives -1 and
  // stops below like an empty line.
  const int length =
      command_line ? MultiByteToWideChar(CP_ACP, 0, command_line, -1, nullptr, 0) - 1 : 0;
  if (length <= 0) return;
  std::vector<WCHAR> text(static_cast<size_t>(length) + 1, 0);
  MultiByteToWideChar(CP_ACP, 0, command_line, -1, text.data(), length + 1);
  // Bytes with the terminator: 3 characters give 8.
  const DWORD size = static_cast<DWORD>(2 * length + 2);
  const DWORD tick = GetTickCount();
  const std::string section = hand_over_section_name(tick);
  const std::string mutex_name = "mutex_" + section;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};  // a NULL DACL
  HANDLE mapping = nullptr;
  void* view = nullptr;
  HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, mutex_name.c_str());
  if (!mutex) {
    mutex = CreateMutexA(&attributes, FALSE, mutex_name.c_str());
    mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, section.c_str());
    if (!mapping) {
      mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, size,
                                   section.c_str());
      if (mapping) view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size);
    }
  }
  if (mutex) {
    if (WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0) {
      if (view) {
        std::memset(view, 0, size);
        std::memcpy(view, text.data(), static_cast<size_t>(2 * length));
      }
      ReleaseMutex(mutex);
    }
  }
  // SendMessageA returns only after the frame has handled the message, so the section must stay
  // open until then.
  SendMessageA(running, frame_message::hand_over, size,
               static_cast<LPARAM>(static_cast<int>(tick)));
  if (view) UnmapViewOfFile(view);
  if (mapping) CloseHandle(mapping);
  if (mutex) CloseHandle(mutex);
}

namespace {

struct dialog_search {
  HWND found = nullptr;
};

BOOL CALLBACK find_dialog(HWND hwnd, LPARAM context) {
  char name[16] = {};
  GetClassNameA(hwnd, name, sizeof name);
  if (std::strcmp(name, "#32770") != 0) return TRUE;
  reinterpret_cast<dialog_search*>(context)->found = hwnd;
  // Stops at the first dialog found.
  return FALSE;
}

}  // namespace

LRESULT main_frame::on_hand_over(WPARAM size, LPARAM tick) {
  dialog_search search;
  EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), find_dialog,
                    reinterpret_cast<LPARAM>(&search));
  // An open dialog comes forward instead, and the command line is dropped.
  if (search.found) {
    SetForegroundWindow(search.found);
    return 1;
  }
  if (!size) return 1;
  SetForegroundWindow(window);
  const std::string text = read_hand_over(size, tick);
  if (!text.empty()) apply_command_line(text);
  return 1;
}

// Both sides of the single-instance hand-over: the section, its mutex and message 1124.
#include "frame/hand_over.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/main_frame.h"

std::string hand_over_section_name(DWORD tick) {
  char text[80];
  snprintf(text, sizeof text, "%s%d", hand_over_name, static_cast<int>(tick));
  return text;
}

std::u16string hand_over_text(const void* view, size_t size) {
  const auto* units = static_cast<const char16_t*>(view);
  const size_t count = size / 2;  // a half code unit at the end is not read
  size_t n = 0;
  while (n < count && units[n]) ++n;
  return std::u16string(units, n);
}

void hand_over_command_line(HWND running, const char* command_line) {
  if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
  BringWindowToTop(running);
  SetForegroundWindow(running);
  const int length =
      command_line ? MultiByteToWideChar(CP_ACP, 0, command_line, -1, nullptr, 0) - 1 : 0;
  if (length <= 0) return;
  std::vector<WCHAR> text(static_cast<size_t>(length) + 1, 0);
  MultiByteToWideChar(CP_ACP, 0, command_line, -1, text.data(), length + 1);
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
  SendMessageA(running, frame_message::hand_over, size,
               static_cast<LPARAM>(static_cast<int>(tick)));
  if (view) UnmapViewOfFile(view);
  if (mapping) CloseHandle(mapping);
  if (mutex) CloseHandle(mutex);
}

std::string read_hand_over(WPARAM size, LPARAM tick) {
  const std::string section = hand_over_section_name(static_cast<DWORD>(tick));
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, ("mutex_" + section).c_str());
  HANDLE mapping = nullptr;
  void* view = nullptr;
  if (mutex) {
    mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, section.c_str());
    if (mapping) view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
  }
  std::u16string text;
  if (mutex && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0) {
    // At most the bytes the sender named, whatever the section holds.
    if (view) text = hand_over_text(view, size);
    ReleaseMutex(mutex);
  }
  if (view) UnmapViewOfFile(view);
  if (mapping) CloseHandle(mapping);
  if (mutex) CloseHandle(mutex);
  if (text.empty()) return {};
  std::vector<WCHAR> wide(text.begin(), text.end());
  wide.push_back(0);
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::vector<char> ansi(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, ansi.data(), n, nullptr, nullptr);
  return ansi.data();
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
  return FALSE;
}

}  // namespace

LRESULT main_frame::on_hand_over(WPARAM size, LPARAM tick) {
  dialog_search search;
  EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), find_dialog,
                    reinterpret_cast<LPARAM>(&search));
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

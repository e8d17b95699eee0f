// The receiving side of the single-instance hand-over: the section's name
// and the text read from it.
#include <cstdio>
#include <vector>

#include "frame/hand_over.h"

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

// The checks of the windows and hosts the transfer server is told of.
#include "transfer_peers.h"

#include <cstring>

namespace {

bool class_is(HWND window, const char* name) {
  char found[64] = {};
  return GetClassNameA(window, found, sizeof found) > 0 && std::strcmp(found, name) == 0;
}

}  // namespace

bool is_bar_dialog(HWND window) {
  if (!window || !IsWindow(window) || !class_is(window, "#32770")) return false;
  // Enumerated, so that a dialog of another process is looked into too.
  bool found = false;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) -> BOOL {
        if (!class_is(child, "quellor_xppane")) return TRUE;
        *reinterpret_cast<bool*>(param) = true;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

bool is_valid_host(const char* host) {
  if (!host) return false;
  const size_t length = strnlen(host, 260);
  if (length == 0 || length > 259) return false;
  for (size_t i = 0; i < length; ++i) {
    const char c = host[i];
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && c != '-' && c != '.' && c != '_' && c != ':') return false;
  }
  return true;
}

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
  return FindWindowExA(window, nullptr, "quellor_xppane", nullptr) != nullptr;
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

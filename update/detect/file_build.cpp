// A file's build number from its version resource, and minute-exact times.
#include "update/detect/file_build.h"

#include <cstdio>
#include <string>
#include <vector>

#include "update/core/error_list.h"

namespace {

unsigned failed(int step) {
  report_critical("[get_file_build] error %d/%08X", step, static_cast<unsigned>(GetLastError()));
  return 0;
}

// The first of the four places a version text may live.
const char* version_text(const std::vector<unsigned char>& block, const std::string& language) {
  const std::string places[] = {
      "\\StringFileInfo\\" + language + "\\FileVersion",
      "\\StringFileInfo\\040904E4\\FileVersion",
      "\\StringFileInfo\\" + language + "\\ProductVersion",
      "\\StringFileInfo\\040904E4\\ProductVersion",
  };
  for (const std::string& place : places) {
    void* text = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block.data(), place.c_str(), &text, &length) && text && length)
      return static_cast<const char*>(text);
  }
  return nullptr;
}

}  // namespace

unsigned get_file_build(const char* path) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (!size) return failed(1);
  std::vector<unsigned char> block;
  try {
    block.resize(size);
  } catch (const std::bad_alloc&) {
    return failed(2);
  }
  if (!GetFileVersionInfoA(path, handle, size, block.data())) return failed(3);
  void* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &length) || length < 4)
    return failed(4);
  const auto* words = static_cast<const WORD*>(translation);
  char language[16];
  snprintf(language, sizeof language, "%04X%04X", words[0], words[1]);
  const char* text = version_text(block, language);
  if (!text) return failed(8);
  int major = 0, minor = 0, build = 0;
  if (sscanf(text, "%d.%d.%d", &major, &minor, &build) != 3) return failed(9);
  return major < 2 ? 100u : static_cast<unsigned>(build);
}

bool same_minute(const FILETIME& a, const FILETIME& b) {
  SYSTEMTIME x = {}, y = {};
  if (!FileTimeToSystemTime(&a, &x) || !FileTimeToSystemTime(&b, &y)) return false;
  return x.wYear == y.wYear && x.wMonth == y.wMonth && x.wDay == y.wDay && x.wHour == y.wHour &&
         x.wMinute == y.wMinute;
}

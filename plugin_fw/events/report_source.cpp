// A report source's title in the host's settings file.
#include "plugin_fw/events/report_source.h"

#include <string>

namespace {

constexpr int kGuidText = 40;

// The identifier in the registry's form, braced and in upper case.
std::string guid_text(const GUID& id) {
  WCHAR wide[kGuidText] = {};
  if (StringFromGUID2(id, wide, kGuidText) <= 0) return {};
  char text[kGuidText] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}

// "harbelt.ini" in the host program's folder; empty when the program's
// path is not known.
std::string host_settings_path() {
  char program[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  if (length == 0 || length > MAX_PATH) return {};
  std::string path(program, length);
  const size_t slash = path.find_last_of("/\\");
  path.resize(slash == std::string::npos ? 0 : slash + 1);
  return path + "harbelt.ini";
}

}  // namespace

bool name_report_source(const GUID& source, const char* title) {
  const std::string path = host_settings_path();
  const std::string key = guid_text(source);
  if (path.empty() || key.empty() || !title || !*title) return false;
  return WritePrivateProfileStringA("EventReportFrom", key.c_str(), title, path.c_str()) != FALSE;
}

// The plug-in's reports: the host's report service, and the report source
// named in the host's settings file "harbelt.ini".
#include <cstring>
#include <string>

#include "attachguard_ids.h"
#include "base/module.h"
#include "file_protect.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

constexpr char kReportSection[] = "EventReportFrom";
constexpr char kHostSettings[] = "harbelt.ini";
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
  return path + kHostSettings;
}

}  // namespace

void CFileProtect::register_reports() {
  engine_runtime* runtime = get_host_runtime();
  reports = runtime ? static_cast<host_report_service*>(
                          runtime->get_plugin(report_service_id, report_service_interface_id))
                    : nullptr;
  const std::string path = host_settings_path();
  const std::string key = guid_text(attachguard_report_source_id);
  char title[128] = {};
  if (path.empty() || key.empty() ||
      LoadStringA(get_module()->resource_instance, IDS_REPORT_TITLE, title, sizeof title) <= 0)
    return;
  WritePrivateProfileStringA(kReportSection, key.c_str(), title, path.c_str());
}

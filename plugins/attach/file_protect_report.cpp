// The plug-in's reports: the host's report service, the report source
// named in the host's settings file "harbelt.ini", the report of an
// attachment and the host's answer.
#include <cstdio>
#include <cstring>
#include <string>

#include "attachguard_ids.h"
#include "base/module.h"
#include "file_protect.h"
#include "file_type_info.h"
#include "interfaces/report_record.h"
#include "module_text.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/events/report_source.h"
#include "plugin_fw/util/host_runtime.h"

void CFileProtect::register_reports() {
  engine_runtime* runtime = get_host_runtime();
  reports = runtime ? static_cast<host_report_service*>(
                          runtime->get_plugin(report_service_id, report_service_interface_id))
                    : nullptr;
  char title[128] = {};
  if (LoadStringA(get_module()->resource_instance, IDS_REPORT_TITLE, title, sizeof title) > 0)
    name_report_source(attachguard_report_source_id, title);
}

namespace {

constexpr int kReportAnswer = 0;
constexpr int kStoreSettings = 97;
}  // namespace

void CFileProtect::make_report(const rule_file& rule, const CMailEventInfo& event) {
  const bool renamed = event.actions & 1;
  const std::string& name = event.file_name ? *event.file_name : std::string();
  HINSTANCE strings = get_module()->resource_instance;
  // Only the rule's own type is looked up, never a text of the mail.
  char description[kFileTypeDescriptionSize] = {};
  HICON icon = nullptr;
  get_file_type_info(strings, rule.file_type, description, &icon, nullptr);
  const std::string title = module_text(IDS_REPORT_TITLE);
  const std::string heading = module_text(IDS_REPORT_HEADING, description);
  const std::string body = module_text(IDS_REPORT_FILE_NAME) + "\t" + name + "\n" + module_text(IDS_REPORT_RENAME) + "\t" +
                           module_text(renamed ? IDS_REPORT_YES : IDS_REPORT_NO) + "\n";
  if (icon) DestroyIcon(icon);
  if (!reports) return;
  icon = nullptr;
  get_file_type_info(strings, rule.file_type, description, &icon, nullptr);
  // The summary holds the whole name, however long.
  const std::string summary = module_text(renamed ? IDS_REPORT_RENAMED : IDS_REPORT_RECEIVED, name);
  attach_report_record record;
  record.icon = icon;
  record.title = title.c_str();
  record.heading = heading.c_str();
  record.body = body.c_str();
  record.source = attachguard_report_source_id;
  record.source_title = title.c_str();
  record.summary = summary.c_str();
  record.cookie = reinterpret_cast<uintptr_t>(&rule);
  reports->report(&record);
  if (icon) DestroyIcon(icon);
}

bool CFileProtect::answer_report(const void* data) {
  if (!data) return false;
  report_answer_record answer;
  std::memcpy(&answer, data, sizeof answer);
  if (answer.source != attachguard_report_source_id) return false;
  // The rule may have gone since the report: only a listed one counts.
  for (auto* n = settings.rules->first; n; n = n->next)
    if (reinterpret_cast<uintptr_t>(n->data) == answer.cookie) {
      command(plugin_command_set, kStoreSettings, nullptr, 0);
      return true;
    }
  return false;
}

int CFileProtect::report_command(int code, void* data) {
  return code == kReportAnswer && answer_report(data) ? 1 : 0;
}

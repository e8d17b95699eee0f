// The rename settings pushed to the host's rule service: the suffix, the
// list of renamed extensions (each registered as "SafeFiles.1" once
// renamed), and renaming on or off.
#include <cstring>
#include <vector>

#include "base/trace_log.h"
#include "file_protect.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

constexpr int kRenameCategory = 13;
constexpr int kSuffixCode = 1;
constexpr int kListCode = 2;
constexpr int kSwitchCode = 4;
constexpr size_t kListLimit = 1024;
constexpr char kSuffix[] = "_aq";
constexpr char kSafeClass[] = "SafeFiles.1";
constexpr char kTraceFile[] = "attachguard.log";

// A renamed file's extension opens as a harmless class.
void register_renamed_extension(const char* type) {
  const std::string key = std::string(".") + type + kSuffix;
  HKEY opened = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS)
    return;
  char old[101] = {};
  DWORD type_code = 0, size = sizeof old - 1;
  if (RegQueryValueExA(opened, nullptr, nullptr, &type_code, reinterpret_cast<BYTE*>(old), &size) != ERROR_SUCCESS)
    old[0] = '\0';
  old[size < sizeof old ? size : sizeof old - 1] = '\0';
  if (std::strcmp(old, kSafeClass) != 0) {
    // Written without its NUL, as the host's own registrations are.
    RegSetValueExA(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kSafeClass), sizeof kSafeClass - 1);
    trace_log::write(kTraceFile, "[attach_q] re-register extension %s %s->%s", type, old, kSafeClass);
  }
  RegCloseKey(opened);
}

}  // namespace

void CFileProtect::apply_rules(bool keep) {
  engine_service* rules_service = get_engine_service();
  if (!get_host_runtime() || !rules_service) return;
  if (!keep) clear_rules();
  if (!settings.enabled) return;
  rules_service->send_record(kRenameCategory, kSuffixCode, kSuffix, sizeof kSuffix, 0, 0, 0);
  std::vector<uint8_t> list;
  bool full = false;
  for (auto* n = settings.rules->first; n; n = n->next) {
    const rule_file* rule = n->data;
    // A type that is not a plain extension names nothing to rename.
    if (!(rule->direction & 1) || !rule->is_usable() || full) continue;
    const size_t length = std::strlen(rule->file_type);
    // The entry, and the list's closing zero, within the record.
    if (list.size() + length + 3 + 1 > kListLimit) {
      trace_log::write(kTraceFile, "[attach_q] rename list full: %s and the types after it left out", rule->file_type);
      full = true;
      continue;
    }
    list.push_back(static_cast<uint8_t>(length + 1));
    list.push_back('.');
    for (size_t i = 0; i < length; ++i) {
      const char c = rule->file_type[i];
      list.push_back(static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c));
    }
    list.push_back(0);
    register_renamed_extension(rule->file_type);
  }
  list.push_back(0);
  rules_service->send_record(kRenameCategory, kListCode, list.data(), static_cast<uint32_t>(list.size()), 0, 0, 0);
  const uint8_t on = 1;
  rules_service->send_record(kRenameCategory, kSwitchCode, &on, sizeof on, 0, 0, 0);
}

void CFileProtect::clear_rules() {
  engine_service* rules_service = get_engine_service();
  if (!get_host_runtime() || !rules_service) return;
  const uint8_t none = 0;
  rules_service->send_record(kRenameCategory, kListCode, &none, sizeof none, 0, 0, 0);
  rules_service->send_record(kRenameCategory, kSwitchCode, &none, sizeof none, 0, 0, 0);
}

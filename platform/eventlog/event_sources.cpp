// Event sources: the registry's word on their log and message file, and
// RegisterEventSourceA, ReportEventA and DeregisterEventSource.
#include "eventlog/event_sources.h"

#include <cstring>

#include <windows.h>

#include "core/handles.h"
#include "eventlog/event_store.h"

namespace hb::evt {
namespace {

constexpr char kEventlogKey[] = "SYSTEM\\CurrentControlSet\\Services\\Eventlog";

class source_object : public kobject {
 public:
  std::string source, log;
};

bool has_subkey(HKEY parent, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

uint64_t now_seconds() {
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  uint64_t t = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  constexpr uint64_t kUnixEpoch = 116444736000000000ull;
  return t < kUnixEpoch ? 0 : (t - kUnixEpoch) / 10000000;
}

}  // namespace

std::string log_of_source(const std::string& source) {
  HKEY logs = nullptr;
  std::string found = "Application";
  if (source.find('\\') != std::string::npos) return found;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEventlogKey, 0, KEY_READ, &logs) != ERROR_SUCCESS) return found;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD size = sizeof name;
    if (RegEnumKeyExA(logs, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (has_subkey(logs, std::string(name) + "\\" + source)) {
      found = name;
      break;
    }
  }
  RegCloseKey(logs);
  return found;
}

std::string message_file_of(const std::string& log, const std::string& source) {
  std::string path = std::string(kEventlogKey) + "\\" + log + "\\" + source;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char value[1024] = {};
  DWORD type = 0, size = sizeof value - 1;
  LONG rc = RegQueryValueExA(key, "EventMessageFile", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  std::string file(value, strnlen(value, size));
  return file.substr(0, file.find(';'));
}

}  // namespace hb::evt

using namespace hb;
using namespace hb::evt;

HANDLE WINAPI RegisterEventSourceA(LPCSTR lpUNCServerName, LPCSTR lpSourceName) {
  if (lpUNCServerName && *lpUNCServerName) return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));  // this machine only
  if (!lpSourceName || !*lpSourceName || std::strlen(lpSourceName) > 256)
    return fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  auto o = std::make_shared<source_object>();
  o->source = lpSourceName;
  o->log = log_of_source(o->source);
  HANDLE h = handle_add(o);
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE(nullptr));
  return h;
}

BOOL WINAPI DeregisterEventSource(HANDLE hEventLog) {
  if (!handle_get_as<source_object>(hEventLog)) return fail(ERROR_INVALID_HANDLE, FALSE);
  handle_remove(hEventLog);
  return TRUE;
}

BOOL WINAPI ReportEventA(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID, PSID, WORD wNumStrings,
                         DWORD dwDataSize, LPCSTR* lpStrings, LPVOID lpRawData) {
  auto o = handle_get_as<source_object>(hEventLog);
  if (!o) return fail(ERROR_INVALID_HANDLE, FALSE);
  if ((wNumStrings && !lpStrings) || (dwDataSize && !lpRawData) || dwDataSize > 0x10000)
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  event_record e;
  e.time = now_seconds();
  e.type = wType;
  e.category = wCategory;
  e.id = dwEventID;
  e.source = o->source;
  for (WORD i = 0; i < wNumStrings; ++i) e.strings.emplace_back(lpStrings[i] ? lpStrings[i] : "");
  if (dwDataSize) e.data.assign(static_cast<const char*>(lpRawData), dwDataSize);
  return append_record(o->log, std::move(e));
}

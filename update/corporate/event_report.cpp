// The event source "qupdate" of the corporate update.
#include "update/corporate/event_report.h"

#include <string>

#include "base/trace_log.h"

namespace {

constexpr const char* kSource = "qupdate";
constexpr const char* kSourcesKey = "System\\CurrentControlSet\\Services\\Eventlog\\Application";

// The engine's library when loaded, else the program that holds the
// engine.
std::string engine_library_path() {
  char path[MAX_PATH] = {};
  HMODULE engine = GetModuleHandleA("qupdate.dll");
  GetModuleFileNameA(engine, path, sizeof path);
  return path;
}

void install_source() {
  const std::string key_path = std::string(kSourcesKey) + "\\" + kSource;
  HKEY key = nullptr;
  LONG error = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                               nullptr, &key, nullptr);
  if (error != ERROR_SUCCESS) {
    trace_log::write("qupdate.log", "[event_log::install] error %d/%08x", 1,
                     static_cast<unsigned>(error));
    return;
  }
  const std::string file = engine_library_path();
  error = RegSetValueExA(key, "EventMessageFile", 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(file.c_str()),
                         static_cast<DWORD>(file.size() + 1));
  if (error != ERROR_SUCCESS)
    trace_log::write("qupdate.log", "[event_log::install] error %d/%08x", 2,
                     static_cast<unsigned>(error));
  RegCloseKey(key);
}

}  // namespace

event_report::event_report() {
  install_source();
  source_ = RegisterEventSourceA(nullptr, kSource);
}

event_report::~event_report() {
  if (source_) DeregisterEventSource(source_);
}

void event_report::report(DWORD id, WORD type, const char* insert) {
  if (!source_) return;
  LPCSTR strings[] = {insert};
  ReportEventA(source_, type, 0, id, nullptr, insert ? 1 : 0, 0, insert ? strings : nullptr,
               nullptr);
}

// One update run: the run's trace header, the settings, the corporate
// decision, the switches and the Debug flags, then the unattended
// corporate update or the wizard.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/module_path.h"
#include "base/shown_text.h"
#include "base/trace_log.h"
#include "update/core/error_list.h"
#include "update/core/link_check.h"
#include "update/core/text_helpers.h"
#include "update/corporate/corporate_update.h"
#include "update/module/qupdate_app.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_options.h"
#include "update/settings/run_state.h"
#include "update/transfer/internet_session.h"
#include "update/version/version_info.h"
#include "update/wizard/wizard.h"

namespace {

constexpr char kLogName[] = "qupdate.log";
constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";
constexpr char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qupdate.dll";
constexpr int kAppNameId = 1;

// String 1 in growing steps, so that no length limits it.
std::string load_string_whole(HINSTANCE instance, UINT id) {
  std::vector<char> buffer(256);
  for (;;) {
    const int length = LoadStringA(instance, id, buffer.data(), static_cast<int>(buffer.size()));
    if (length < static_cast<int>(buffer.size()) - 1) return std::string(buffer.data(), length > 0 ? length : 0);
    buffer.resize(buffer.size() + 256);
  }
}

void set_app_name(CWinApp& app, const std::string& name) {
  std::free(const_cast<char*>(app.m_pszAppName));
  app.m_pszAppName = strdup(name.c_str());
}

void trace_header(const std::string& library) {
  trace_log::write(kLogName, "[LOAD] 3");
  trace_log::write(kLogName, "%s", std::string(59, '-').c_str());
  SYSTEMTIME now{};
  GetLocalTime(&now);
  std::tm local{};
  local.tm_year = now.wYear - 1900;
  local.tm_mon = now.wMonth - 1;
  local.tm_mday = now.wDay;
  local.tm_hour = now.wHour;
  local.tm_min = now.wMinute;
  local.tm_sec = now.wSecond;
  local.tm_wday = now.wDayOfWeek;
  char stamp[64] = {};
  std::strftime(stamp, sizeof stamp, "%x %X", &local);
  trace_log::write(kLogName, "QUpdate Started (%s)", stamp);
  trace_log::write(kLogName, "Using lbrary %s", library.c_str());
  trace_log::write(kLogName, "Version %s", VersionInfo(library.c_str()).FileVersion().c_str());
}

// Where the engine lies, for the other programs; failures do not matter.
void register_location(const std::string& library) {
  const BYTE* data = reinterpret_cast<const BYTE*>(library.c_str());
  const DWORD size = static_cast<DWORD>(library.size() + 1);
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    RegSetValueExA(key, "qupdate.dll", 0, REG_SZ, data, size);
    RegCloseKey(key);
  }
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAppPathsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    RegSetValueExA(key, nullptr, 0, REG_SZ, data, size);
    RegCloseKey(key);
  }
}

const char* protocol_text(int protocol) {
  if (protocol == protocol_ftp) return "ftp";
  if (protocol == protocol_https) return "https";
  return "http";
}

void report_configuration(int mode, const char* command_line) {
  const engine_settings& s = settings();
  report("Downloading Configuration:");
  report(" Destination path: %s", s.download_dir.c_str());
  report(" Server: %s", s.server.c_str());
  report(" Protocol: %s", protocol_text(s.protocol));
  report(" Port: %d", s.port);
  report(" Remote Path: %s", s.server_dir.c_str());
  report(" User Name: %s", s.user_name.c_str());
  // The log may be sent to support: a set password is never written out.
  report(" Password: %s", s.password.empty() ? "" : "********");
  report("%s", "");
  report("update mode :%d", mode);
  report("command line :%s", command_line);
}

// The wizard's run; the result of run.
int run_wizard(CQupdateApp& app, CWizard& wizard) {
  run_state& run = current_run();
  if (run.mode == 6)
    wizard.add_restore_pages();
  else
    wizard.add_update_pages();
  app.m_pMainWnd = &wizard;
  if (run.mode == 7 || run.mode == 8 || !run.app_to_update.empty()) {
    if (!open_internet()) {
      // Without a connection a check has nothing to say: not an error.
      if (run.mode == 7) {
        app.m_pMainWnd = nullptr;
        return update_done;
      }
      report_critical("Can't setup connection to the Internet");
    }
  }
  wizard.DoModal();
  app.m_pMainWnd = nullptr;
  if (run.reload_needed) return update_reload;
  // A run that ended on its critical errors or was cancelled is a failed
  // one for the launcher, whose exit code tells it.
  return has_critical_error() || run.cancelled ? update_failed : update_done;
}

int run_steps(CQupdateApp& app, int mode, const char* command_line) {
  run_state& run = current_run();
  if (mode != 8)
    trace_log::start_file(kLogName);
  else
    trace_log::write(kLogName, "------------------reload update dll");
  run.trace_started = true;  // the corporate run goes on in this file
  run.mode = mode;
  trace_log::write(kLogName, "[LOAD] 1");
  set_app_name(app, load_string_whole(app.m_hInstance, kAppNameId));
  trace_log::write(kLogName, "[LOAD] 2");
  LoadCursorA(app.m_hInstance, MAKEINTRESOURCEA(1010));
  load_settings(app, mode);

  const char* line = command_line ? command_line : "";
  const std::string arguments = run_arguments(line, module_path(nullptr).c_str());
  run.corporate = settings().corporate_version;
  if (mode == 3) {
    run.corporate = false;
  } else {
    if (run.corporate) run.corporate_client = true;
    if (switch_given(arguments, "/corporate")) run.corporate = run.corporate_client = true;
  }

  const std::string library = module_path(app.m_hInstance);
  trace_header(library);
  register_location(library);
  // Every download and backup goes into this folder: a link in its place
  // would take them elsewhere, so it goes (never what it points at).
  clear_link(settings().download_dir);
  create_directory(settings().download_dir.c_str());
  report_configuration(mode, line);

  apply_switches(arguments, run);
  run.description_name = settings().stable ? "update2.qus" : "update3.qus";
  trace_log::write(kLogName, "Stable Mode %d, Using update script %s", settings().stable ? 1 : 0,
                   run.description_name.c_str());

  auto wizard = std::make_unique<CWizard>();
  load_debug_flags(app, run);

  if (run.corporate) {
    run.invisible = true;
    const int result = run_corporate();
    clear_errors();
    return result;
  }
  return run_wizard(app, *wizard);
}

// The text as one short line that cannot act on a terminal: cut at its
// first line end and to a bound, control bytes and bytes of no character
// shown as escapes, as every program here echoes outside text.
std::string terminal_line(const std::string& text) {
  constexpr size_t kShown = 300;
  std::string line = text.substr(0, text.find_first_of("\r\n"));
  if (line.size() > kShown) {
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line = line.substr(0, cut) + "...";
  }
  return shown_text(line, std::string::npos);
}

// An unseen run that failed tells why on the terminal that started it, in
// one line as the product's programs do; the log keeps the whole story.
void tell_failure() {
  std::string reason;
  for (const error_entry& e : error_entries())
    if (e.critical) {
      reason = e.text.rfind('!', 0) == 0 ? e.text.substr(1) : e.text;
      break;
    }
  if (reason.empty()) reason = current_run().failure;
  if (reason.empty()) reason = "no reason was given";
  std::string program = file_name_of(module_path(nullptr).c_str());
  if (program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0)
    program.resize(program.size() - 4);
  char log[MAX_PATH] = {};
  make_log_file_path(kLogName, log, sizeof log);
  std::fprintf(stderr, "%s: the update failed: %s (more in %s)\n",
               program.empty() ? "qupdate" : program.c_str(), terminal_line(reason).c_str(), log);
  std::fflush(stderr);
}

}  // namespace

int run_update(CQupdateApp& app, int mode, const char* command_line) {
  int result = update_failed;
  // Nothing may leave the library towards the launcher.
  try {
    result = run_steps(app, mode, command_line);
  } catch (...) {
    report_critical("Update run failed");
  }
  if (result == update_failed && current_run().invisible) tell_failure();
  return result;
}

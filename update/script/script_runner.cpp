// Install scripts run from the component archives, once per component, and
// the builds they installed recorded under "Versions".
#include <minizip/unzip.h>

#include <string>
#include <vector>

#include "update/core/archive_file.h"
#include "update/core/error_list.h"
#include "update/files/file_task_queue.h"
#include "update/parser/global_parser.h"
#include "update/script/inst_host.h"
#include "update/script/script_text.h"
#include "update/script/script_texts.h"

namespace {

// A script larger than this is no install script; its announced size is
// never allocated.
constexpr uLong kMaxScriptSize = 16u << 20;

// The archive's script entry: the "u_" version first, then the plain one.
bool locate_script(unzFile archive, const char* script_name) {
  const std::string preferred = std::string("u_") + script_name;
  // For "install.qis" this tries "u_install.qis" first. On success the found entry is the
  // archive's current one, which read_script then reads.
  return locate_entry(archive, preferred.c_str()) || locate_entry(archive, script_name);
}

// Reads the current entry; every failure is reported and closes nothing.
bool read_script(unzFile archive, const char* archive_path, std::vector<char>& bytes) {
  unz_file_info info{};
  if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    report_critical("[update_application_error] brocken archive1 %s", archive_path);
    return false;
  }
  // Tested before the buffer is sized, since the size comes from the archive itself; the limit is
  // 16777216 bytes.
  if (info.uncompressed_size > kMaxScriptSize) {
    report_critical("[update_application_error] memory allocation %d/%s", static_cast<int>(info.uncompressed_size),
                    archive_path);
    return false;
  }
  // The two extra bytes keep the buffer non-empty even for an entry of 0 bytes; the resize below
  // takes them off again.
  bytes.assign(info.uncompressed_size + 2, '\0');
  if (unzOpenCurrentFile(archive) != UNZ_OK) {
    report_critical_id(IDS_CANNOT_OPEN_ENTRY);
    return false;
  }
  const int read = unzReadCurrentFile(archive, bytes.data(), static_cast<unsigned>(info.uncompressed_size));
  // The sign is tested first: a negative error code cast to unsigned would look like a huge,
  // complete read.
  if (read < 0 || static_cast<uLong>(read) < info.uncompressed_size) {
    unzCloseCurrentFile(archive);
    report_critical_id(IDS_CANNOT_UNZIP);
    return false;
  }
  // minizip checks the CRC when a fully read entry is closed, so damaged data shows up here and
  // not in the read.
  if (unzCloseCurrentFile(archive) != UNZ_OK) {
    report_critical_id(IDS_CANNOT_CLOSE_ENTRY);
    return false;
  }
  bytes.resize(info.uncompressed_size);
  return true;
}

// The running program's settings file: its own path with ".ini" in place
// of its extension.
std::string program_ini_path() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string ini = path;
  const size_t slash = ini.find_last_of("\\/");
  const size_t dot = ini.rfind('.');
  // Only a dot after the last slash starts an extension: C:\dir\prog.exe gives C:\dir\prog.ini,
  // while C:\my.dir\prog keeps its folder and gains .ini.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ini.resize(dot);
  return ini + ".ini";
}

}  // namespace

// Finds the component whose id is app.script, reads the script from its archive and executes it.
// True means the script was invoked, not that it succeeded; the result of execute is not used, and
// execute_scripts looks at the error list instead.
bool CInstHost::update_application(::update_application& app, const char* script_name) {
  report("[update_application] %s/%s", app.exec.c_str(), script_name);
  if (!app.to_update) {
    report("[update_application] skip:!m_bUpdate %s", app.exec.c_str());
    return false;
  }
  if (app.up_to_date) {
    report("[update_application] skip:m_bUpToDate %s", app.exec.c_str());
    return false;
  }
  if (!app.found) {
    report("[update_application] skip:m_bFound %s", app.exec.c_str());
    return false;
  }
  update_component* comp = nullptr;
  for (update_component* c : app.components)
    if (c->id == app.script) {
      comp = c;
      break;
    }
  if (!comp) {
    report_critical("[update_application_error] no component %08X/%s", app.script, app.exec.c_str());
    return false;
  }
  m_strCurrentApp = app.title;
  const char* archive_path = comp->local_path.c_str();
  unzFile archive = open_archive(archive_path);
  if (!archive) {
    report_critical("[update_application_error] no component %08X/%s/%s", app.script, app.exec.c_str(),
                    archive_path);
    return false;
  }
  if (!locate_script(archive, script_name)) {
    report("[update_application_error] no script found in zip %08X/%s/%s", app.script, app.exec.c_str(),
           archive_path);
    unzClose(archive);
    return false;
  }
  std::vector<char> bytes;
  const bool read = read_script(archive, archive_path, bytes);
  // Closed before the result is tested, so both outcomes release the archive.
  unzClose(archive);
  if (!read) return false;
  std::u16string text;
  if (!script_text(bytes.data(), bytes.size(), text)) {
    report_critical("[update_application_error] memory allocation %d/%s", static_cast<int>(bytes.size()),
                    archive_path);
    return false;
  }
  // Must be set before execute, since the script reads it as InstallDir and the system methods use
  // it.
  m_strInstallDir = app.folder;
  // Applications can name the same component; its script runs for the first of them and is skipped
  // for the rest, for as long as this host lives.
  if (m_invokedComponents.count(app.script)) {
    report("[update_script_warning] invoke skipped, because already called %s/%s", script_name, archive_path);
    return false;
  }
  // Recorded before the run, so a script that fails is not tried again for another application.
  m_invokedComponents[app.script] = app.script;
  report("[update_script] invoke %s/%s", script_name, archive_path);
  execute(text, comp->archive_name.c_str());
  // Keeps copy tasks queued by this script from reaching the next one.
  if (m_pFileQueue) m_pFileQueue->clear();
  return true;
}

bool CInstHost::execute_scripts() {
  report("[execute_scripts] install.qis");
  bool any = false;
  const std::string ini = program_ini_path();
  for (const auto& app : global_parser().applications) {
    // An application without a script is passed over and gets no "Versions" entry.
    if (app->script == 0) continue;
    if (update_application(*app, "install.qis")) any = true;
    // Tested before the build is written, so the application at which an error shows keeps its old
    // entry. The remaining applications are not tried, and the answer is false even if earlier
    // scripts ran.
    if (has_critical_error()) {
      report("[update_application] error list not empty, skip");
      return false;
    }
    WritePrivateProfileStringA("Versions", app->exec.c_str(), std::to_string(app->build).c_str(), ini.c_str());
  }
  if (!any) report("[execute_scripts_warning: no install.qis found/app count %d", 0);
  return any;
}

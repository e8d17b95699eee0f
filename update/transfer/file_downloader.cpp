// The file downloader: its tasks, its reports, and one task's download up to
// the attempts.
#include "update/transfer/file_downloader.h"

#include <cstdio>
#include <cstring>

#include "update/core/archive_file.h"
#include "update/core/error_list.h"
#include "update/core/link_check.h"
#include "update/core/text_helpers.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/transfer/internet_session.h"

namespace {

std::string load_text(UINT id) {
  char text[256] = {};
  LoadStringA(transfer_strings(), id, text, sizeof text);
  return text;
}

// The remote name's last part; empty when it names no file of its own.
std::string file_part(const char* remote_name) {
  const char* name = remote_name;
  for (const char* p = remote_name; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  const std::string part = name;
  return part == "." || part == ".." ? std::string() : part;
}

bool copy_text(char (&to)[260], const std::string& text) {
  if (text.size() >= sizeof to) return false;
  std::memcpy(to, text.c_str(), text.size() + 1);
  return true;
}

// The file's size, or -1 when there is no such file.
int64_t file_size(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

file_downloader::file_downloader() : progress_text(load_text(121)), pause_text(load_text(149)) {}

file_downloader::~file_downloader() {
  stop_thread();
  close_local_file();
}

bool file_downloader::add_task(const char* remote_name, const char* remote_folder, uint32_t size,
                               char* local_path_out) {
  report("_add_download_task %s", remote_name);
  download_task task;
  task.size = size;
  task.sized = size != 0;
  const std::string name = file_part(remote_name);
  // Names the task cannot hold whole are refused rather than cut.
  if (name.empty() || !copy_text(task.local_path, settings().download_dir + name) ||
      !copy_text(task.remote_name, remote_name) ||
      !copy_text(task.remote_folder, remote_folder ? remote_folder : settings().server_dir))
    return false;
  if (local_path_out)
    std::memcpy(local_path_out, task.local_path, std::strlen(task.local_path) + 1);
  // A link in the download folder is no download of ours, whatever it
  // points at.
  clear_link(task.local_path);
  if (size && file_size(task.local_path) == size) {
    // A component of the size that cannot be read is fetched anew.
    if (archive_readable(task.local_path)) {
      report("Local Vesrion of file %s is up to date", task.local_path);
      return false;
    }
    report("Local file %s cannot be read, it is fetched again", task.local_path);
    DeleteFileA(task.local_path);
  }
  EnterCriticalSection(&lock);
  tasks.push_front(task);
  total_size += size;
  LeaveCriticalSection(&lock);
  if (current_run().mode == 2)
    report_critical("File %s was not downloaded, it is fatal in /install mode", task.local_path);
  return true;
}

void file_downloader::fill_report(http_report& report) {
  if (report.status == 6) {
    EnterCriticalSection(&lock);
    const uint64_t done = downloaded, total = total_size;
    LeaveCriticalSection(&lock);
    const int percent = total ? static_cast<int>(done * 100 / total) : 0;
    std::snprintf(report_text_, sizeof report_text_, "%s %d%% (%s)", progress_text.c_str(), percent,
                  format_size(done));
    report.flags |= report_text | report_position;
    report.position = static_cast<uint32_t>(done / 1024);
    report.text = report_text_;
  } else if (report.status == 7) {
    std::snprintf(report_text_, sizeof report_text_, pause_text.c_str(),
                  static_cast<int>(pause_left / 1000));
    report.flags |= report_text;
    report.text = report_text_;
  }
}

void file_downloader::run_transfer() {
  EnterCriticalSection(&lock);
  start_tick = GetTickCount();
  LeaveCriticalSection(&lock);
  for (download_task& task : tasks) {
    const bool done = download(task);
    close_handles();
    close_local_file();
    if (done) continue;
    // A description that did not come leaves nothing behind; a component's
    // part stays for the next run to resume.
    if (!task.sized) DeleteFileA(task.local_path);
    // The run cannot go on without the file, unless it was stopped anyway.
    if (!stopping()) report_critical("File %s was not downloaded", task.local_path);
    break;
  }
  EnterCriticalSection(&lock);
  received_in_run = 0;
  current_task = nullptr;
  LeaveCriticalSection(&lock);
}

bool file_downloader::stopping() const {
  return WaitForSingleObject(stop_event, 0) == WAIT_OBJECT_0;
}

void file_downloader::close_local_file() {
  if (local_file != INVALID_HANDLE_VALUE) CloseHandle(local_file);
  local_file = INVALID_HANDLE_VALUE;
}

bool file_downloader::download(download_task& task) {
  EnterCriticalSection(&lock);
  current_task = &task;
  if (!task.sized) task.size = 0;
  LeaveCriticalSection(&lock);
  const engine_settings& s = settings();
  report("[DOWNLOAD] Downloading %s %d/%d (%s/%s->%s)", task.remote_name,
         static_cast<int>(task.received), static_cast<int>(task.size), task.remote_folder,
         task.remote_name, task.local_path);
  if (current_run().debug.disable_file_download) {
    report("[DOWNLOAD] File Download Canceled By Debug Flags");
    return true;
  }
  uint32_t resume_at = 0;
  // Nothing is written through a link put in the file's place; a folder or
  // the like of its name is no file to write.
  if (!clear_link(task.local_path)) {
    notify(-14, -2, nullptr);
    report("[DOWNLOAD_ERR] error_create_file");
    return false;
  }
  const int64_t existing = file_size(task.local_path);
  if (existing >= 0) {
    report("Local file %s exist, check it size", task.local_path);
    // A description is fetched anew; a file longer than expected is no
    // part of it.
    if (task.sized && existing <= task.size)
      resume_at = static_cast<uint32_t>(existing);
    else
      DeleteFileA(task.local_path);
  }
  notify(0, 0, nullptr);
  if (!connect()) return false;
  if (!open_local_file(task, resume_at)) return false;
  for (int n = 0; n < s.retry_count; ++n) {
    const int outcome = attempt(task);
    if (outcome != 0) return outcome > 0;
    if (!pause()) return false;
  }
  return false;
}

INTERNET_PORT file_downloader::server_port() {
  const engine_settings& s = settings();
  // https goes to its own port, where the layer checks the certificate.
  if (s.protocol == protocol_ftp) return static_cast<INTERNET_PORT>(s.port);
  return s.protocol == protocol_https ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
}

void file_downloader::report_unreachable() {
  if (stopping()) return;
  const engine_settings& s = settings();
  // Says which server was tried and where it is set, so that a wrong or
  // missing setting can be mended.
  report_critical(
      "Cannot connect to the update server %s, port %d: the server is set by Server "
      "in section [Download] of %s",
      s.server.c_str(), static_cast<int>(server_port()),
      s.settings_path.empty() ? "update.ini" : s.settings_path.c_str());
}

bool file_downloader::connect() {
  const engine_settings& s = settings();
  const bool ftp = s.protocol == protocol_ftp;
  const INTERNET_PORT port = server_port();
  HINTERNET handle = InternetConnectA(
      internet_session(), s.server.c_str(), port, ftp ? s.user_name.c_str() : nullptr,
      ftp ? s.password.c_str() : nullptr, ftp ? INTERNET_SERVICE_FTP : INTERNET_SERVICE_HTTP, 0,
      reinterpret_cast<DWORD_PTR>(&context));
  if (handle) {
    // A server that trickles is given up as a silent one is; the requests
    // made on the connection take its time-out.
    DWORD receive_timeout = s.receive_timeout_ms;
    InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive_timeout,
                       sizeof receive_timeout);
    connection = handle;
    // A stop that came meanwhile closed nothing of this connection.
    if (stopping()) close_handles();
  }
  if (!handle || !connection) {
    // Said before the page hears of the failure: an unseen run may end as
    // soon as it does.
    report_unreachable();
    notify(-1, -2, nullptr);
    report("[DOWNLOAD_ERR] error_connect");
    return false;
  }
  return true;
}

bool file_downloader::open_local_file(download_task& task, uint32_t resume_at) {
  // A file begun anew is made new, so that no link of its name is followed.
  if (!resume_at) DeleteFileA(task.local_path);
  local_file =
      CreateFileA(task.local_path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, resume_at ? OPEN_EXISTING : CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (local_file == INVALID_HANDLE_VALUE) {
    notify(-14, -2, nullptr);
    report("[DOWNLOAD_ERR] error_create_file");
    return false;
  }
  LONG high = 0;
  SetFilePointer(local_file, static_cast<LONG>(resume_at), &high, FILE_BEGIN);
  SetEndOfFile(local_file);
  EnterCriticalSection(&lock);
  task.received = resume_at;
  downloaded += resume_at;
  LeaveCriticalSection(&lock);
  return true;
}

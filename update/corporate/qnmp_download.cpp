// The corporate download list and its worker thread.
#include "update/corporate/qnmp_download.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/trace_log.h"
#include "update/core/archive_file.h"
#include "update/core/link_check.h"
#include "update/corporate/update_client.h"
#include "update/settings/engine_settings.h"

namespace {

constexpr const char* kLogName = "qupdate.log";
constexpr DWORD kPollMs = 100;
constexpr DWORD kStopWaitMs = 5000;
// Bytes a file of unknown size may bring, as over HTTP.
constexpr uint64_t kUnknownSizeLimit = 16u << 20;
// The code of a file that ended short of its announced size.
constexpr int kShortFile = 9;

// The file's size, or -1 when there is none.
int64_t file_size(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
  return static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// The remote name's last part after "\" or "/"; empty when that part
// could leave the download folder or names none.
std::string local_name_of(const char* remote_name) {
  std::string name = remote_name;
  const size_t cut = name.find_last_of("\\/");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  if (name == "." || name == "..") return {};
  return name;
}

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace

qnmp_download::~qnmp_download() {
  stop();
}

bool qnmp_download::add(const char* remote_name, uint32_t size, char* local_path, size_t out_size) {
  if (!remote_name) return false;
  const std::string name = local_name_of(remote_name);
  if (name.empty()) {
    trace_log::write(kLogName, "[QNMP] refused download name '%s'", remote_name);
    return false;
  }
  download_info info;
  info.remote_name = remote_name;
  info.local_path = settings().download_dir + name;
  if (local_path && out_size) {
    const size_t n = std::min(info.local_path.size(), out_size - 1);
    std::memcpy(local_path, info.local_path.data(), n);
    local_path[n] = '\0';
  }
  info.size = size;
  // A link in the download folder is no download of ours, whatever it
  // points at.
  clear_link(info.local_path);
  if (size != 0) {
    info.size_limit = size;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExA(info.local_path.c_str(), GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      trace_log::write(kLogName, "[QNMP]skip download file %s, size: %d", info.local_path.c_str(),
                       static_cast<int>(data.nFileSizeLow));
      // A component of the size that cannot be read is fetched anew.
      if (data.nFileSizeHigh == 0 && data.nFileSizeLow == size &&
          archive_readable(info.local_path.c_str()))
        return true;
    }
  } else {
    info.size_limit = kUnknownSizeLimit;
  }
  downloads_.push_back(std::move(info));
  return true;
}

bool qnmp_download::start() {
  stop();
  errors_.clear();
  running_.exchange(1);
  thread_ = CreateThread(nullptr, 0, &qnmp_download::worker_entry, this, 0, nullptr);
  if (!thread_) {
    running_.exchange(0);
    return false;
  }
  return true;
}

bool qnmp_download::download_all() {
  if (!start()) return false;
  // The worker's end wakes the wait at once; the poll only bounds it.
  while (running_.load() != 0) WaitForSingleObject(thread_, kPollMs);
  return !has_errors();
}

void qnmp_download::stop() {
  if (!thread_) return;
  if (WaitForSingleObject(thread_, kStopWaitMs) != WAIT_OBJECT_0) {
    TerminateThread(thread_, static_cast<DWORD>(-1));
    trace_log::write(kLogName, "Terminate QNMP thread");
    running_.exchange(0);
  }
  CloseHandle(thread_);
  thread_ = nullptr;
}

DWORD WINAPI qnmp_download::worker_entry(void* self) {
  static_cast<qnmp_download*>(self)->work();
  return 0;
}

void qnmp_download::work() {
  update_client client;
  const engine_settings& s = settings();
  trace_log::write(kLogName, "[QNMP]Connecting to server %d.%d.%d.%d, port %d...", s.aus_addr[0],
                   s.aus_addr[1], s.aus_addr[2], s.aus_addr[3], s.aus_port);
  if (!client.connect()) {
    record_error(formatted("[QNMP] Can't connect to server %d.%d.%d.%d, port %d. Error code %d",
                           s.aus_addr[0], s.aus_addr[1], s.aus_addr[2], s.aus_addr[3], s.aus_port,
                           static_cast<int>(GetLastError())));
  } else {
    client.open();
    client.start_session();
    trace_log::write(kLogName, "[QNMP]Connect to server success");
    for (const download_info& d : downloads_) {
      trace_log::write(kLogName, "[QNMP]downloading '%s' -> '%s' ...", d.remote_name.c_str(),
                       d.local_path.c_str());
      client.size_limit = d.size_limit;
      int result = client.download_file(d.remote_name.c_str(), d.local_path.c_str());
      if (result == 0 && d.size && file_size(d.local_path.c_str()) != d.size) result = kShortFile;
      if (result != 0) {
        // A description that did not come leaves nothing behind.
        if (!d.size) DeleteFileA(d.local_path.c_str());
        record_error(formatted("[QNMP] can't download '%s' -> '%s', Error code: %d",
                               d.remote_name.c_str(), d.local_path.c_str(), result));
        break;
      }
      trace_log::write(kLogName, "[QNMP]download success");
    }
  }
  if (client.connected()) {
    client.close();
    client._graceful_close_socket();
  }
  running_.exchange(0);
}

void qnmp_download::record_error(const std::string& text) {
  errors_.push_back(text);
  trace_log::write(kLogName, "%s", text.c_str());
}

// One attempt of a task's download: the remote file opened, its size
// learned, its bytes read into the local file, and the pause after a short
// transfer.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "update/core/error_list.h"
#include "update/settings/engine_settings.h"
#include "update/transfer/file_downloader.h"
#include "update/transfer/internet_session.h"

namespace {

constexpr DWORD kBlock = 1024;
constexpr DWORD kReportEvery = 199;
constexpr uint32_t kPause = 30000;
constexpr uint32_t kPauseStep = 100;
constexpr UINT kAskReconnect = 173;

bool is_ftp() {
  return settings().protocol == protocol_ftp;
}

// An error page that a server gave instead of the file.
bool html_block(const char* block, DWORD size) {
  return (size >= 6 && strncasecmp(block, "<HTML>", 6) == 0) ||
         (size >= 5 && strncasecmp(block, "<!DOC", 5) == 0);
}

// "{xxxxxxxx-...}" of a new GUID.
std::string braced_guid() {
  GUID guid = {};
  CoCreateGuid(&guid);
  WCHAR wide[40] = {};
  StringFromGUID2(guid, wide, 40);
  std::string text;
  for (const WCHAR* p = wide; *p; ++p) text += static_cast<char>(*p);
  return text;
}

// Whether the server answered the request at all.
bool answered(HINTERNET request) {
  DWORD status = 0, size = sizeof status;
  return HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr) != FALSE;
}

// An error of a server that was never reached (the FTP session's first
// command meets it).
bool not_reached(DWORD error) {
  return error == ERROR_INTERNET_NAME_NOT_RESOLVED || error == ERROR_INTERNET_CANNOT_CONNECT ||
         error == ERROR_INTERNET_TIMEOUT;
}

// One step of a pause on a timer of the thread, so that it runs on the
// clock that timers follow; false when stopped meanwhile.
bool wait_step(HANDLE stop_event) {
  const UINT_PTR timer = SetTimer(nullptr, 0, kPauseStep, nullptr);
  bool stopped = false;
  for (;;) {
    if (MsgWaitForMultipleObjects(1, &stop_event, FALSE, INFINITE, QS_TIMER) == WAIT_OBJECT_0) {
      stopped = true;
      break;
    }
    MSG msg;
    if (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) && msg.wParam == timer) break;
  }
  KillTimer(nullptr, timer);
  return !stopped;
}

}  // namespace

int file_downloader::attempt(download_task& task) {
  notify(1, 0, nullptr);
  if (!open_remote(task)) return -1;
  notify(4, 0, nullptr);
  if (!learn_size(task)) return -1;
  if (!read_into_file(task)) return -1;
  if (HINTERNET h = request.exchange(nullptr)) InternetCloseHandle(h);
  if (task.received == task.size) return 1;
  return task.received > task.size ? -1 : 0;
}

bool file_downloader::open_remote(download_task& task) {
  if (!is_ftp()) return open_http_request(task);
  if (!FtpSetCurrentDirectoryA(connection, task.remote_folder)) {
    if (not_reached(GetLastError())) report_unreachable();
    notify(-15, -2, nullptr);
    report("[DOWNLOAD_ERR] error_ftp_change_dir");
    return false;
  }
  HINTERNET file = FtpOpenFileA(connection, task.remote_name, GENERIC_READ,
                                FTP_TRANSFER_TYPE_BINARY | INTERNET_FLAG_RELOAD,
                                reinterpret_cast<DWORD_PTR>(&context));
  if (!file) {
    notify(-16, -2, nullptr);
    report("[DOWNLOAD_ERR] error_ftp_openfile");
    return false;
  }
  request = file;
  return true;
}

bool file_downloader::open_http_request(const download_task& task) {
  char object[1024];
  std::snprintf(object, sizeof object, "%s/%s?tmp=%s", task.remote_folder, task.remote_name,
                braced_guid().c_str());
  const DWORD secure = settings().protocol == protocol_https ? INTERNET_FLAG_SECURE : 0;
  HINTERNET handle = HttpOpenRequestA(connection, "GET", object, "HTTP/1.0", nullptr, nullptr,
                                      INTERNET_FLAG_KEEP_CONNECTION | secure,
                                      reinterpret_cast<DWORD_PTR>(&context));
  if (!handle) {
    notify(-2, -2, nullptr);
    report("[DOWNLOAD_ERR] error_create_request");
    return false;
  }
  request = handle;
  notify(2, 0, nullptr);
  HttpAddRequestHeadersA(handle, "Cache-Control: no-store\r\n", static_cast<DWORD>(-1),
                         HTTP_ADDREQ_FLAG_ADD);
  HttpAddRequestHeadersA(handle, "Pragma: no-cache\r\n", static_cast<DWORD>(-1),
                         HTTP_ADDREQ_FLAG_ADD);
  // A resumed file asks for the rest with its first request: positioning
  // the transfer afterwards would have the whole file sent first.
  if (task.received) {
    char range[64];
    std::snprintf(range, sizeof range, "Range: bytes=%u-\r\n",
                  static_cast<unsigned>(task.received));
    HttpAddRequestHeadersA(handle, range, static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD);
  }
  while (!send_request(handle, context.window)) {
    report("[DOWNLOAD_ERR] error_request");
    // A page that stops the worker waits for it and answers nothing.
    const LRESULT answer = stopping() ? 0
                                      : SendMessageA(context.window, WM_TRANSFER_ASK, kAskReconnect,
                                                     MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) {
      // Said before the page hears of the failure: an unseen run may end
      // as soon as it does.
      if (!answered(handle)) report_unreachable();
      notify(-3, -2, nullptr);
      return false;
    }
    report("[DOWNLOAD_ERR] user reconnect internet");
  }
  return true;
}

bool file_downloader::learn_size(download_task& task) {
  DWORD length = 0;
  if (is_ftp()) {
    DWORD high = 0;
    length = FtpGetFileSize(request, &high);
    if (length == INVALID_FILE_SIZE || high) {
      notify(-4, -2, nullptr);
      report("[DOWNLOAD_ERR] error_getting_information");
      return false;
    }
  } else {
    DWORD size = sizeof length;
    if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size,
                        nullptr)) {
      notify(-4, -2, nullptr);
      report("[DOWNLOAD_ERR] error_getting_information");
      return false;
    }
    if (!whole_answer_restarts(task)) return false;
    // The rest's length follows the part at hand.
    length = static_cast<DWORD>(std::min<uint64_t>(uint64_t{length} + task.received, UINT32_MAX));
  }
  if (!task.size) {
    // A description has no size of its own: a server cannot fill the disk
    // through it.
    if (length > kUnknownSizeLimit) {
      notify(-5, -2, nullptr);
      report("[DOWNLOAD_ERR] buffer_overflow");
      close_local_file();
      DeleteFileA(task.local_path);
      return false;
    }
    EnterCriticalSection(&lock);
    task.size = length;
    LeaveCriticalSection(&lock);
  }
  if (is_ftp() && task.received &&
      InternetSetFilePointer(request, static_cast<LONG>(task.received), nullptr, FILE_BEGIN, 0) ==
          INVALID_SET_FILE_POINTER) {
    notify(-17, -2, nullptr);
    report("[DOWNLOAD_ERR] error_setup_pointer");
    return false;
  }
  return true;
}

bool file_downloader::whole_answer_restarts(download_task& task) {
  if (!task.received) return true;
  DWORD status = 0, size = sizeof status;
  HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
  if (status == HTTP_STATUS_PARTIAL_CONTENT) return true;
  // The server sent the whole file instead of the rest: it starts anew.
  LONG high = 0;
  if (SetFilePointer(local_file, 0, &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !SetEndOfFile(local_file)) {
    notify(-17, -2, nullptr);
    report("[DOWNLOAD_ERR] error_setup_pointer");
    return false;
  }
  EnterCriticalSection(&lock);
  downloaded -= task.received;
  task.received = 0;
  LeaveCriticalSection(&lock);
  return true;
}

bool file_downloader::read_into_file(download_task& task) {
  char block[kBlock];
  DWORD last_report = 0;
  while (task.received < task.size) {
    const DWORD want = std::min<DWORD>(kBlock, task.size - task.received);
    DWORD got = 0;
    if (!InternetReadFile(request, block, want, &got)) {
      const DWORD error = GetLastError();
      notify(-18, -1, nullptr);
      report("[DOWNLOAD_ERR] error_read_file, %08x", static_cast<unsigned>(error));
      break;
    }
    if (!got) break;
    if (html_block(block, got)) {
      notify(-7, -2, nullptr);
      report("[DOWNLOAD_ERR] <HTML> tag found");
      return false;
    }
    DWORD written = 0;
    if (!WriteFile(local_file, block, got, &written, nullptr) || written < got) {
      notify(-19, -2, nullptr);
      report("[DOWNLOAD_ERR] error_writing_file");
      return false;
    }
    EnterCriticalSection(&lock);
    task.received += got;
    downloaded += got;
    received_in_run += got;
    LeaveCriticalSection(&lock);
    const DWORD now = GetTickCount();
    if (now - last_report > kReportEvery) {
      notify(6, 0, nullptr);
      last_report = now;
    }
  }
  return true;
}

bool file_downloader::pause() {
  for (uint32_t left = kPause; left > 0; left -= kPauseStep) {
    EnterCriticalSection(&lock);
    pause_left = left;
    LeaveCriticalSection(&lock);
    notify(7, 0, nullptr);
    // The page stopped the worker: the connection is gone.
    if (!wait_step(stop_event) || !connection) return false;
  }
  return true;
}

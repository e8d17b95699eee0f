// The transfer base: its worker thread, the stop, and the reports it sends.
#include "update/transfer/https_base.h"

#include <cstdio>
#include <cstring>

#include "update/core/error_list.h"

namespace {

constexpr DWORD kReportTimeout = 100;
constexpr DWORD kStopWait = 5000;

struct status_text {
  int status;
  UINT id;
};
constexpr status_text kStatusTexts[] = {
    {0, 124},   {1, 125},   {2, 126},   {3, 142},   {4, 127},   {5, 128},  {-1, 129},
    {-2, 130},  {-3, 131},  {-4, 132},  {-5, 133},  {-6, 134},  {-7, 135}, {-14, 143},
    {-15, 144}, {-16, 145}, {-17, 146}, {-18, 147}, {-19, 148},
};

// The system's text of the last error: wininet's message table, or the
// server's last reply for an extended error. Empty when there is none.
std::string system_error_text() {
  const DWORD error = GetLastError();
  char text[356] = {};
  if (error == ERROR_INTERNET_EXTENDED_ERROR) {
    DWORD code = 0, size = sizeof text;
    if (!InternetGetLastResponseInfoA(&code, text, &size)) text[0] = 0;
  } else if (!FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                             GetModuleHandleA("wininet.dll"), error, 0, text, sizeof text,
                             nullptr)) {
    text[0] = 0;
  }
  text[sizeof text - 1] = 0;
  return text;
}

}  // namespace

https_base::https_base() {
  InitializeCriticalSection(&lock);
  stop_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

https_base::~https_base() {
  stop_thread();
  close_handles();
  if (stop_event) CloseHandle(stop_event);
  DeleteCriticalSection(&lock);
}

void https_base::close_handles() {
  if (HINTERNET h = request.exchange(nullptr)) InternetCloseHandle(h);
  if (HINTERNET h = connection.exchange(nullptr)) InternetCloseHandle(h);
}

void https_base::notify(int status, int severity, const char* text) {
  report_ = http_report{};
  report_.kind = static_cast<uint32_t>(kind());
  report_.status = status;
  const DWORD error = GetLastError();
  std::string composed;
  if (text) {
    composed = text;
  } else {
    for (const status_text& entry : kStatusTexts) {
      if (entry.status != status) continue;
      char loaded[200] = {};
      if (LoadStringA(transfer_strings(), entry.id, loaded, sizeof loaded) > 0) composed = loaded;
    }
  }
  report_.flags = report_set | report_text;
  if (severity < 0) {
    report_.flags |= report_system_text;
    SetLastError(error);
    const std::string system = system_error_text();
    if (!system.empty()) composed += (composed.empty() ? "" : "\r\n") + system;
  }
  std::snprintf(text_, sizeof text_, "%s", composed.c_str());
  for (size_t n = std::strlen(text_); n && (text_[n - 1] == '\r' || text_[n - 1] == '\n'); --n)
    text_[n - 1] = 0;
  report_.text = text_;
  fill_report(report_);
  report_.severity = severity;
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(context.window, context.message, next_report_number(),
                      reinterpret_cast<LPARAM>(&report_), SMTO_NORMAL, kReportTimeout, &answer);
}

void https_base::fill_report(http_report&) {}

void https_base::on_thread_start() {
  context.window = window_to_notify;
  context.kind = kind();
  context.message = WM_TRANSFER_REPORT;
  ended = false;
}

void https_base::on_thread_end() {
  close_handles();
  if (!ended) notify(5, 1, nullptr);
  ended = true;
}

DWORD WINAPI https_base::thread_main(LPVOID self) {
  auto* transfer = static_cast<https_base*>(self);
  transfer->on_thread_start();
  transfer->run_transfer();
  transfer->on_thread_end();
  return 0;
}

bool https_base::start_thread() {
  if (thread) return false;
  ResetEvent(stop_event);
  thread = CreateThread(nullptr, 0, thread_main, this, 0, nullptr);
  return thread != nullptr;
}

void https_base::stop_thread() {
  if (!thread) return;
  SetEvent(stop_event);
  close_handles();
  if (WaitForSingleObject(thread, kStopWait) != WAIT_OBJECT_0) {
    TerminateThread(thread, static_cast<DWORD>(-1));
    report("Terminate http thread");
  }
  CloseHandle(thread);
  thread = nullptr;
}

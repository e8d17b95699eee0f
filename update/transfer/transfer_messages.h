// The messages a transfer sends to its window, and the report record of
// message 1031. Used by the transfers and the pages that show them.
#pragma once

#include <cstdint>

#include <windows.h>

// Progress or status report: wParam the running report number, lParam the
// report.
constexpr UINT WM_TRANSFER_REPORT = WM_USER + 7;
// A question: wParam the string id, lParam the message box style; the
// answer is the box's result (0 when the run is invisible).
constexpr UINT WM_TRANSFER_ASK = WM_USER + 9;
// Credentials rejected: wParam 401 or 407, lParam the request; the answer
// is 1 to try again, 2 cancelled, 0 not handled.
constexpr UINT WM_TRANSFER_CREDENTIALS = WM_USER + 10;

enum report_flags : uint32_t {
  report_set = 1,
  report_text = 2,
  report_system_text = 4,
  report_range = 8,
  report_position = 0x10,
  report_string_id = 0x40,
};

struct http_report {
  uint32_t flags = 0;
  uint32_t kind = 0;
  int32_t status = 0;
  const char* text = nullptr;
  uint32_t range_low = 0;
  uint32_t range_high = 0;
  uint32_t position = 0;  // the downloader's kilobytes
  uint32_t string_id = 0;
  int32_t severity = 0;  // -1 error, -2 critical error
};

// What the session's status callback receives as a connection's context:
// where a transfer reports, as which kind, with which message.
struct transfer_context {
  HWND window = nullptr;
  int kind = 0;
  UINT message = WM_TRANSFER_REPORT;
};

// Where the transfers' strings are: the module's resource instance.
HINSTANCE transfer_strings();

// The running number of the next report, process-wide, from 1.
WPARAM next_report_number();

// The hosts' handling of a report: its text into text_window, a negative
// severity into the error list, range and position to progress_window.
bool show_report(const http_report* report, HWND text_window, HWND progress_window);

// The report numbers, the session's status callback and the hosts' handling
// of reports.
#include <atomic>
#include <cstring>
#include <string>

#include <commctrl.h>

#include "base/module.h"
#include "update/core/error_list.h"
#include "update/transfer/internet_session.h"
#include "update/transfer/transfer_messages.h"

namespace {

// Numbers reports, turns the session's connection steps into messages to a transfer's window, and
// puts a report into the host's controls. The callback finds the status in a table and sends a
// record with a string id instead of a text. show_report loads the text for such an id through
// transfer_strings.
constexpr DWORD kCallbackTimeout = 1000;

// Atomic so that reports sent from different threads get different numbers; the increment comes
// before the read, so the first number is 1.
std::atomic<WPARAM> g_report_number{0};

struct callback_text {
  DWORD status;
  UINT id;
};
constexpr callback_text kCallbackTexts[] = {
    {INTERNET_STATUS_RESOLVING_NAME, 110},
    {INTERNET_STATUS_NAME_RESOLVED, 154},
    {INTERNET_STATUS_CONNECTING_TO_SERVER, 112},
    {INTERNET_STATUS_CONNECTED_TO_SERVER, 151},
    {INTERNET_STATUS_CLOSING_CONNECTION, 150},
    {INTERNET_STATUS_CONNECTION_CLOSED, 152},
    {INTERNET_STATUS_REDIRECT, 155},
    {INTERNET_STATUS_INTERMEDIATE_RESPONSE, 153},
};

}  // namespace

HINSTANCE transfer_strings() {
  ::module* owner = get_module();
  return owner ? owner->resource_instance : nullptr;
}

WPARAM next_report_number() {
  return ++g_report_number;
}

void CALLBACK transfer_status_callback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  const auto* target = reinterpret_cast<const transfer_context*>(context);
  if (!target) return;
  for (const callback_text& entry : kCallbackTexts) {
    if (entry.status != status) continue;
    // Its own record: the worker may be building one of its reports.
    http_report report;
    report.flags = report_set | report_string_id;
    report.kind = static_cast<uint32_t>(target->kind);
    report.string_id = entry.id;
    DWORD_PTR answer = 0;
    // Waits up to a second for a window of another thread, so a hung one holds the transfer no
    // longer than that at each step; the answer is not used.
    SendMessageTimeoutA(target->window, target->message, next_report_number(),
                        reinterpret_cast<LPARAM>(&report), SMTO_NORMAL, kCallbackTimeout, &answer);
    return;
  }
}

bool show_report(const http_report* report, HWND text_window, HWND progress_window) {
  if (!report) return true;
  std::string text;
  // Text given directly wins; a null text falls back to the string id when that flag is set as
  // well.
  if ((report->flags & report_text) && report->text) {
    text = report->text;
  } else if (report->flags & report_string_id) {
    char loaded[1024] = {};
    if (LoadStringA(transfer_strings(), report->string_id, loaded, sizeof loaded) > 0)
      text = loaded;
  }
  if (!text.empty()) SetWindowTextA(text_window, text.c_str());
  if (report->severity < -1)
    ::report_critical("%s", text.c_str());
  else if (report->severity < 0)
    ::report("%s", text.c_str());
  if (progress_window) {
    // The range goes first because the progress bar limits a position to its current range.
    if (report->flags & report_range)
      SendMessageA(progress_window, PBM_SETRANGE, 0,
                   MAKELPARAM(report->range_low, report->range_high));
    if (report->flags & report_position)
      SendMessageA(progress_window, PBM_SETPOS, report->position, 0);
  }
  return true;
}

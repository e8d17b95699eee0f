// A log viewer's side of the log-access channel, run as a second process by
// the tests: registers for changes of a table, waits for one change, then
// sends requests (a good one and malformed ones) and writes what it read,
// one line each, to the results file.
//   log_access_client <table> <ready event> <results file>
// or, as a viewer that floods the engine with requests from many windows,
// each asking again as soon as the engine served it (told busy, a window
// waits), until it is killed:
//   log_access_client --flood <windows> <ready event> <statement>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_helper_waits.h"
#include "interfaces/log_access_protocol.h"
#include "log_access_viewer.h"

using enginetest::log_access_viewer;
using enginetest::viewer_request;

namespace {

log_access_viewer* flooding = nullptr;
viewer_request flood_request;
constexpr UINT ask_again = WM_APP + 1;

LRESULT CALLBACK flood_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == msg_reply_ready) {
    // Asked again outside the engine's send: the reply section is read
    // only to tell a busy answer from a served one.
    if (flooding->read_reply().status != reply_status::busy) PostMessageA(hwnd, ask_again, 0, 0);
    return 0;
  }
  if (message == ask_again) {
    flooding->send_request(flood_request, 200, hwnd);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

int flood(int windows, const char* ready_event, const char* statement) {
  log_access_viewer viewer;
  // The floods start together, and each reads the message numbers without
  // waiting: one may find their section held by another for a moment.
  const auto end = hbtest::deadline_in(20000);
  while (!viewer.open()) {
    if (std::chrono::steady_clock::now() >= end) return 4;
    SwitchToThread();
  }
  flooding = &viewer;
  flood_request.statement = statement;
  flood_request.payload = "flood";
  flood_request.payload_length = 5;
  WNDCLASSA wc{};
  wc.lpfnWndProc = flood_proc;
  wc.lpszClassName = "log_access_flood";
  RegisterClassA(&wc);
  std::vector<HWND> own;
  for (int i = 0; i < windows; ++i)
    own.push_back(CreateWindowExA(0, wc.lpszClassName, "flood", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
  for (HWND w : own) viewer.send_request(flood_request, 200, w);
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready_event);
  SetEvent(ready);
  // Killed by the test when it is done, or ends by itself once its test is
  // long gone.
  hbtest::dispatch_until_quit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--flood") == 0) return flood(std::atoi(argv[2]), argv[3], argv[4]);
  if (argc < 4) return 2;
  const std::string table = argv[1];
  FILE* out = std::fopen(argv[3], "w");
  if (out) setvbuf(out, nullptr, _IONBF, 0);
  if (!out) return 3;

  log_access_viewer viewer;
  if (!viewer.open()) {
    std::fprintf(out, "no engine\n");
    return 4;
  }
  viewer.register_table(table, 1500);

  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  viewer.expect();
  SetEvent(ready);
  if (!viewer.wait_for(msg_record_changed)) {
    std::fprintf(out, "no change\n");
    return 5;
  }
  const auto change = viewer.read_change();
  std::fprintf(out, "change %u %u %u %s\n", change.key, change.kind, change.name_length, change.table.c_str());

  // Requests: the statement and the payload length the client claims.
  struct request_case {
    std::string statement;  // "" stands for a statement field without a terminator
    uint32_t payload_length;
  } cases[] = {
      {"select * from " + table, 5},
      {"delete from " + table, 5},
      {"select * from " + table + "; delete from " + table, 5},
      {"", 5},
      {"select * from " + table, 0xFFFFFFFF},
      {"select * from missing_table", 5},
      // Outside the engine's tables and the dialect's functions.
      {"select * from sqlite_master", 5},
      {"select (with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c)", 5},
  };
  int n = 0;
  for (const request_case& rc : cases) {
    char token[8];
    std::snprintf(token, sizeof token, "tok%02d", n++);
    viewer_request request;
    request.statement = rc.statement;
    request.unterminated = rc.statement.empty();
    request.payload.assign(token, 5);
    request.payload_length = rc.payload_length;
    viewer.spoil_reply();
    viewer.expect();
    viewer.send_request(request, 200);
    if (!viewer.wait_for(msg_reply_ready)) {
      std::fprintf(out, "no reply\n");
      return 6;
    }
    const auto reply = viewer.read_reply();
    std::fprintf(out, "reply %u %u %u %s %s\n", reply.status, reply.field_count, reply.payload_length,
                 reply.payload.substr(0, 5).c_str(), reply.first_label.c_str());
  }
  std::fclose(out);
  return 0;
}

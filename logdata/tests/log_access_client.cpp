// A log viewer's side of the log-access channel, run as a second process by
// the tests: registers for changes of a table, waits for one change, then
// sends requests (a good one and malformed ones) and writes what it read,
// one line each, to the results file.
//   log_access_client <table> <ready event> <results file>
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

#include "log_access/channel_section.h"
#include "log_access/log_access.h"

namespace {

UINT last_message = 0;
LRESULT CALLBACK client_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == msg_reply_ready || msg == msg_record_changed) {
    last_message = msg;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Pumps until message arrives; false after 20 s without it. The caller
// clears last_message before what provokes it: a reply may come while the
// request is still being sent.
bool wait_for(UINT message) {
  const DWORD start = GetTickCount();
  while (last_message != message) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= 20000) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20000 - spent, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  return true;
}

void put(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }
uint32_t get(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string table = argv[1];
  FILE* out = std::fopen(argv[3], "w");
  if (out) setvbuf(out, nullptr, _IONBF, 0);
  if (!out) return 3;

  WNDCLASSA wc{};
  wc.lpfnWndProc = client_proc;
  wc.lpszClassName = "log_access_client";
  RegisterClassA(&wc);
  HWND self = CreateWindowExA(0, "log_access_client", "hb_log_data_grid", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                              nullptr);
  HWND host = FindWindowA(nullptr, "Harbelt Notify Window");
  const int64_t listener = read_message_number(channel_names::listener_number);
  const int64_t request = read_message_number(channel_names::request_number);
  if (!self || !host || listener < 0 || request < 0) {
    std::fprintf(out, "no engine\n");
    return 4;
  }

  channel_section registration, requests, change, reply;
  registration.open(channel_names::registration, registration_layout::size, false);
  requests.open(channel_names::request, request_layout::size, false);
  change.open(channel_names::change, change_layout::size, false);
  reply.open(channel_names::reply, reply_layout::size, false);
  DWORD_PTR result = 0;

  registration.lock(100);
  uint8_t* r = registration.data();
  put(r, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self)));
  put(r + 4, 3);
  r[8] = 1;
  put(r + 9, static_cast<uint32_t>(table.size()));
  std::strcpy(reinterpret_cast<char*>(r + 13), table.c_str());
  registration.unlock();
  SendMessageTimeoutA(host, static_cast<UINT>(listener), 0, 0, SMTO_NORMAL, 1500, &result);

  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  last_message = 0;
  SetEvent(ready);
  if (!wait_for(msg_record_changed)) {
    std::fprintf(out, "no change\n");
    return 5;
  }
  change.lock(100);
  const uint8_t* c = change.data();
  std::fflush(out);
  std::fprintf(out, "change %u %u %u %s\n", get(c), get(c + 4), get(c + 8), reinterpret_cast<const char*>(c + 12));
  change.unlock();

  // Requests: the statement, a payload length (as the client claims it).
  struct request_case {
    std::string statement;  // "" stands for 512 bytes without a terminator
    uint32_t payload_length;
  } cases[] = {
      {"select * from " + table, 5},
      {"delete from " + table, 5},
      {"select * from " + table + "; delete from " + table, 5},
      {"", 5},
      {"select * from " + table, 0xFFFFFFFF},
      {"select * from missing_table", 5},
  };
  int n = 0;
  for (const request_case& rc : cases) {
    requests.lock(100);
    uint8_t* q = requests.data();
    std::memset(q, 0, request_layout::size);
    put(q, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self)));
    if (rc.statement.empty()) {
      std::memset(q + 8, 'x', channel_capacity::statement);
    } else {
      put(q + 4, static_cast<uint32_t>(rc.statement.size()));
      std::strcpy(reinterpret_cast<char*>(q + 8), rc.statement.c_str());
    }
    put(q + 520, rc.payload_length);
    char token[8];
    std::snprintf(token, sizeof token, "tok%02d", n++);
    std::memcpy(q + 524, token, 5);
    requests.unlock();
    // An earlier reply must never pass for this one.
    reply.lock(100);
    std::memset(reply.data(), 0xEE, 64);
    reply.unlock();
    last_message = 0;
    SendMessageTimeoutA(host, static_cast<UINT>(request), 0, 0, SMTO_NORMAL, 200, &result);
    if (!wait_for(msg_reply_ready)) {
      std::fprintf(out, "no reply\n");
      return 6;
    }
    reply.lock(100);
    const uint8_t* a = reply.data();
    const uint32_t payload = get(a + 8);
    std::string echoed(reinterpret_cast<const char*>(a + 12), payload >= 5 ? 5 : payload);
    std::string first_label;
    if (get(a) == 2 && get(a + 4) > 0) first_label = reinterpret_cast<const char*>(a + 12 + payload + 8);
    std::fprintf(out, "reply %u %u %u %s %s\n", get(a), get(a + 4), payload, echoed.c_str(), first_label.c_str());
    reply.unlock();
  }
  std::fclose(out);
  DestroyWindow(self);
  return 0;
}

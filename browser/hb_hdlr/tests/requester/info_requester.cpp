// A requester of the window-information channel, run beside a test as a
// process of its own: it names a browser's DDE service in the section,
// sends 1056 to the server window and prints "answer TEXT" with the record
// it takes under 1057 ("no answer" when none comes).
//   info_requester WINDOW SECTION SERVICE [--hold | --early]
// --hold: at the first answer it sets the event "info_answer_arrived" and
// reads only once "info_request_written" is set.
// --early: it writes its request once "info_answer_arrived" is set, sets
// "info_request_written", and sends it once "info_request_go" is set.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "hb_helper_waits.h"
#include "transfer_channel.h"
#include "transfer_section.h"

namespace {

constexpr UINT kRequest = WM_USER + 32;
constexpr UINT kAnswer = WM_USER + 33;
constexpr DWORD kGuard = 20000;  // no test waits longer

shared_section g_section;
bool g_hold = false;
bool g_answered = false;
std::string g_answer;

void wait_named(const char* name) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name);
  WaitForSingleObject(event, kGuard);
  CloseHandle(event);
}

void set_named(const char* name) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name);
  SetEvent(event);
  CloseHandle(event);
}

LRESULT CALLBACK requester_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kAnswer) return DefWindowProcA(window, message, wparam, lparam);
  if (g_hold) {
    g_hold = false;
    set_named("info_answer_arrived");
    wait_named("info_request_written");
  }
  transfer_snapshot record;
  if (!take_transfer_record(g_section, lparam, &record)) return 0;
  const char* text = nullptr;
  if (!g_answered) {
    g_answer = snapshot_text(record, &text) ? text : "<bad>";
    g_answered = true;
  }
  return 1;
}

uint32_t u32_of(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }

// Writes and sends until the server takes the request, as the bars do.
void ask(HWND server, HWND own, const std::string& service, uint32_t written_tag) {
  const DWORD length = static_cast<DWORD>(service.size() + 1);
  for (int attempt = 0; attempt < transfer_send_attempts; ++attempt) {
    uint32_t tag = written_tag;
    if (attempt > 0 || !tag) {
      tag = process_tagger().next(kRequest);
      if (!put_transfer_record(g_section, tag, u32_of(own), service.c_str(), length)) return;
    }
    if (SendMessageA(server, kRequest, 0, static_cast<LPARAM>(tag))) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const HWND server = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoul(argv[1], nullptr, 10)));
  const std::string service = argv[3];
  const bool early = argc > 4 && std::strcmp(argv[4], "--early") == 0;
  g_hold = argc > 4 && std::strcmp(argv[4], "--hold") == 0;
  if (!open_transfer_section(g_section, argv[2])) return 1;
  WNDCLASSA wc{};
  wc.lpfnWndProc = requester_proc;
  wc.lpszClassName = "info_requester";
  RegisterClassA(&wc);
  HWND own = CreateWindowExA(0, "info_requester", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  uint32_t written = 0;
  if (early) {
    wait_named("info_answer_arrived");
    written = process_tagger().next(kRequest);
    put_transfer_record(g_section, written, u32_of(own), service.c_str(),
                        static_cast<DWORD>(service.size() + 1));
    set_named("info_request_written");
    wait_named("info_request_go");
  }
  ask(server, own, service, written);
  const auto end = hbtest::deadline_in(kGuard);
  MSG msg;
  while (!g_answered && hbtest::get_message_before(msg, end)) DispatchMessageA(&msg);
  std::printf("%s\n", g_answered ? ("answer " + g_answer).c_str() : "no answer");
  std::fflush(stdout);
  DestroyWindow(own);
  g_section.close();
  return 0;
}

// A double of the browser plug-in manager's transfer server, run beside a
// test as a second process: it serves the channel's server window with the
// shared server operations and prints one line per message it takes
// ("connect", "host", "except", "disconnect", "request", "state"), then
// sets the event "transfer_double_note" so that a test waiting on it reads
// the line. Posted WM_APP + 1 (index, value) sets a state and pushes the
// states to every bar, WM_APP + 2 asks every bar to reload its page, WM_APP
// + 3 hangs it until the event "transfer_double_release" is set, WM_APP + 4
// (ads, active content) tells every bar which plug-ins are loaded; WM_CLOSE
// ends it, telling the bars the host closes.
// --slow MS makes it a slow reader: it waits MS milliseconds before it
// reads each record.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_helper_waits.h"
#include "interfaces/browser_transfer.h"
#include "transfer_channel.h"
#include "transfer_server.h"

namespace {

transfer_server_ops* g_ops = nullptr;
HANDLE g_note = nullptr;
DWORD g_slow = 0;

void note(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (g_note) SetEvent(g_note);
}

bool take(LPARAM lparam, transfer_snapshot* record) {
  if (g_slow) Sleep(g_slow);
  return g_ops->take(lparam, record);
}

std::string text_of(const transfer_snapshot& record) {
  const char* text = nullptr;
  return snapshot_text(record, &text) ? std::string(text) : std::string("<bad>");
}

LRESULT bar_message(HWND window, UINT message, LPARAM lparam) {
  transfer_snapshot record;
  if (!take(lparam, &record)) return 0;
  uint32_t value = 0;
  const int index = transfer_state_index(message);
  switch (message) {
    case tm_connect:
      if (!snapshot_u32(record, &value)) return 0;
      note("connect sender " + std::to_string(record.sender) + " site " + std::to_string(value));
      if (record.sender) {
        HWND bar = reinterpret_cast<HWND>(static_cast<uintptr_t>(record.sender));
        g_ops->add_client(bar);
        g_ops->push_states(bar);
        g_ops->send_plugin_presence(bar);
      }
      return 1;
    case tm_active_host: note("host " + text_of(record)); return 1;
    case tm_add_to_except: note("except " + text_of(record)); return 1;
    case tm_site_props:
      note("request " + std::to_string(message) + " " + text_of(record));
      return 1;
    case tm_disconnect:
      if (!snapshot_u32(record, &value)) return 0;
      g_ops->remove_client(reinterpret_cast<HWND>(static_cast<uintptr_t>(value)));
      note("disconnect " + std::to_string(value));
      return 1;
    default: break;
  }
  if (index >= 0 && snapshot_u32(record, &value)) {
    note("state " + std::to_string(index) + " " + std::to_string(value));
    return 1;
  }
  note("request " + std::to_string(message));
  return 1;
}

LRESULT CALLBACK server_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message >= transfer_first_message && message <= transfer_last_message)
    return bar_message(window, message, lparam);
  switch (message) {
    case WM_APP + 1:
      g_ops->set_state(static_cast<int>(wparam), static_cast<uint32_t>(lparam));
      g_ops->push_states(nullptr);
      note("pushed");
      return 0;
    case WM_APP + 3: {
      // Hung: nothing is served until the test sets the event.
      HANDLE release = CreateEventA(nullptr, FALSE, FALSE, "transfer_double_release");
      note("hanging");
      const bool released = hbtest::signalled_within(release);
      CloseHandle(release);
      note(released ? "resumed" : "never released");
      return 0;
    }
    case WM_APP + 4:
      g_ops->ads_plugin = wparam != 0;
      g_ops->ac_plugin = lparam != 0;
      for (HWND bar : std::vector<HWND>(g_ops->clients())) g_ops->send_plugin_presence(bar);
      note("presence");
      return 0;
    case WM_APP + 2:
      note(std::string("refreshed ") + (g_ops->send_refresh(nullptr) ? "1" : "0"));
      return 0;
    case WM_DESTROY:
      g_ops->send_broadcast(tm_host_closing, 0, 0);
      note("closing");
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcA(window, message, wparam, lparam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--slow") == 0) g_slow = static_cast<DWORD>(std::atoi(argv[i + 1]));
  g_note = CreateEventA(nullptr, FALSE, FALSE, "transfer_double_note");
  transfer_server_ops ops;
  g_ops = &ops;
  ops.ads_plugin = true;
  ops.ac_plugin = true;
  if (!ops.open_section(transfer_section_name)) {
    note("no section");
    return 1;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = server_proc;
  wc.lpszClassName = transfer_window_class;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, transfer_window_class, transfer_window_title, WS_DISABLED, 0, 0,
                                100, 100, nullptr, nullptr, nullptr, nullptr);
  if (!window) {
    note("no window");
    return 1;
  }
  note("ready");
  // Ended by its test (WM_CLOSE), or by itself once its test is long gone.
  const bool closed = hbtest::dispatch_until_quit();
  ops.close_section();
  if (g_note) CloseHandle(g_note);
  return closed ? 0 : 3;
}

// The browser stand-in's view of its bar's side bar items: the states line,
// its journal and the click on an item.
#include "bar_states.h"

#include <cstdio>
#include <cstring>

#include "interfaces/panebar.h"

namespace hb::host {
namespace {

constexpr UINT kJournalNote = WM_APP + 0x51;

struct journal {
  band_session* session = nullptr;
  HWND window = nullptr;
  HHOOK hook = nullptr;
  bool noted = false;
  std::string last;
};
journal g_journal;

bool is_side_bar(HWND window) {
  char name[32] = {};
  return GetClassNameA(window, name, sizeof name) > 0 && std::strcmp(name, "quellor_xppane") == 0;
}

// The side bar's messages that change its panes or items (not those that
// only read them, as the journal itself does).
bool changes_items(UINT message) {
  switch (message) {
    case PANEBAR_REMOVE_ALL_PANES: case PANEBAR_INSERT_PANE: case PANEBAR_REMOVE_PANE: case PANEBAR_ADD_BUTTON:
    case PANEBAR_REMOVE_LAST_BUTTON: case PANEBAR_SET_BUTTON_INFO: case PANEBAR_REMOVE_ALL_BUTTONS:
      return true;
    default:
      return false;
  }
}

void print_if_changed() {
  g_journal.noted = false;
  if (!g_journal.session) return;
  const std::string line = bar_states_line(g_journal.session->side_bar_window());
  if (line == g_journal.last) return;
  g_journal.last = line;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Sees a message before its window does: a change of the side bar's items
// is printed once it was handled.
LRESULT CALLBACK note_changes(int code, WPARAM wparam, LPARAM lparam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code >= 0 && call && !g_journal.noted && changes_items(call->message) && is_side_bar(call->hwnd)) {
    g_journal.noted = PostMessageA(g_journal.window, kJournalNote, 0, 0) != FALSE;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK journal_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kJournalNote) {
    print_if_changed();
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

LPARAM item_of(HWND side_bar, int pane_index, int item_index) {
  LPARAM pane = SendMessageA(side_bar, PANEBAR_GET_FIRST_PANE, 0, 0);
  for (int i = 0; pane && i < pane_index; ++i) pane = SendMessageA(side_bar, PANEBAR_GET_NEXT_PANE, pane, 0);
  if (!pane || item_index < 0) return 0;
  LPARAM item = SendMessageA(side_bar, PANEBAR_GET_FIRST_BUTTON, pane, 0);
  for (int i = 0; item && i < item_index; ++i) item = SendMessageA(side_bar, PANEBAR_GET_NEXT_BUTTON, pane, item);
  return item;
}

}  // namespace

std::string bar_states_line(HWND side_bar) {
  std::string line = "bar states";
  if (!side_bar) return line + " none";
  for (LPARAM pane = SendMessageA(side_bar, PANEBAR_GET_FIRST_PANE, 0, 0); pane;
       pane = SendMessageA(side_bar, PANEBAR_GET_NEXT_PANE, pane, 0)) {
    line += ' ';
    LPARAM item = SendMessageA(side_bar, PANEBAR_GET_FIRST_BUTTON, pane, 0);
    if (!item) line += '-';
    for (; item; item = SendMessageA(side_bar, PANEBAR_GET_NEXT_BUTTON, pane, item)) {
      panebar_button_info info{};
      info.mask = BUTTON_INFO_STATE;
      SendMessageA(side_bar, PANEBAR_GET_BUTTON_INFO, item, reinterpret_cast<LPARAM>(&info));
      line += static_cast<char>('0' + (info.state & 3));
    }
  }
  return line;
}

std::string empty_pane(HWND side_bar) {
  if (!side_bar) return "no bar with a side bar is open";
  LPARAM pane = SendMessageA(side_bar, PANEBAR_GET_FIRST_PANE, 0, 0);
  if (!pane) return "the side bar has no panes";
  for (; pane; pane = SendMessageA(side_bar, PANEBAR_GET_NEXT_PANE, pane, 0)) {
    LPARAM item = SendMessageA(side_bar, PANEBAR_GET_FIRST_BUTTON, pane, 0);
    if (!item) continue;
    bool shown = false;
    for (; item && !shown; item = SendMessageA(side_bar, PANEBAR_GET_NEXT_BUTTON, pane, item)) {
      panebar_button_info info{};
      info.mask = BUTTON_INFO_STATE;
      SendMessageA(side_bar, PANEBAR_GET_BUTTON_INFO, item, reinterpret_cast<LPARAM>(&info));
      shown = (info.state & 1) != 0;
    }
    if (shown) continue;
    char caption[128] = {};
    panebar_pane_info pane_info{};
    pane_info.mask = PANE_INFO_TEXT;
    pane_info.text = caption;
    pane_info.text_size = sizeof caption;
    SendMessageA(side_bar, PANEBAR_GET_PANE_INFO, pane, reinterpret_cast<LPARAM>(&pane_info));
    return std::string("the pane \"") + caption + "\" shows no item";
  }
  return {};
}

bool start_state_journal(band_session& session) {
  if (!g_journal.window) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = journal_proc;
    wc.lpszClassName = "BandHostStateJournal";
    RegisterClassA(&wc);
    g_journal.window =
        CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    g_journal.hook = SetWindowsHookExA(WH_CALLWNDPROC, note_changes, nullptr, GetCurrentThreadId());
  }
  if (!g_journal.window || !g_journal.hook) return false;
  g_journal.session = &session;
  g_journal.last.clear();
  print_if_changed();
  return true;
}

void stop_state_journal() {
  if (g_journal.hook) UnhookWindowsHookEx(g_journal.hook);
  if (g_journal.window) DestroyWindow(g_journal.window);
  g_journal = journal{};
}

bool click_bar_item(band_session& session, int pane, int item) {
  const HWND side_bar = session.side_bar_window();
  const LPARAM button = side_bar ? item_of(side_bar, pane, item) : 0;
  if (!button) return false;
  panebar_button_info info{};
  info.mask = BUTTON_INFO_ID | BUTTON_INFO_STATE | BUTTON_INFO_STYLE;
  SendMessageA(side_bar, PANEBAR_GET_BUTTON_INFO, button, reinterpret_cast<LPARAM>(&info));
  if (info.style & 1) {
    info.mask = BUTTON_INFO_STATE;
    info.state ^= 2;
    SendMessageA(side_bar, PANEBAR_SET_BUTTON_INFO, button, reinterpret_cast<LPARAM>(&info));
  }
  SendMessageA(session.band_window(), WM_COMMAND, static_cast<WPARAM>(info.command_id), 0);
  return true;
}

}  // namespace hb::host

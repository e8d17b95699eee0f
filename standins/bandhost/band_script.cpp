// The browser stand-in's scripts: parsing the steps and running them.
#include "band_script.h"

#include "bar_states.h"

#include <hb_testing.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace hb::host {

const char kScriptSteps[] =
    "  open [BAR]         opens a bar: its braced class id, class name or button\n"
    "                     text; without one the toolbar layout's bar, else the\n"
    "                     first button's, else the first of the category\n"
    "  show, hide         shows or hides the open bar\n"
    "  close              closes it\n"
    "  navigate URL [LINK...]  goes to an address; the page shows the links\n"
    "  frame-complete URL a frame of the page completes at another address\n"
    "  fire DISPID ARG... fires an event; each ARG is disp, ref:TEXT,\n"
    "                     ref-int:N, ref-empty, text:TEXT, int:N or cancel\n"
    "  menu [N]           the bar's context menu: chooses the command at offset\n"
    "                     N, else none; prints the items\n"
    "  key NAME           presses a key: tab, enter, escape, space, f1..f12, a\n"
    "                     letter or digit\n"
    "  wait MS            runs the windows for that many milliseconds\n"
    "  picture FILE       saves a PNG picture of the browser\n"
    "  title TEXT...      the page's title (answered over DDE with the address)\n"
    "  drag-link N X Y    drags the page's link N (0 first) with the mouse onto\n"
    "                     the point X,Y of the bar's window\n"
    "  drag-file FILE X Y drags the file's bytes as text onto the bar's point\n"
    "  drag-bytes N X Y   drags a block of N bytes (text, its last byte NUL)\n"
    "  drag-other X Y     drags an object that offers no text\n"
    "  states             prints the bar's items (bar states, a digit per item of\n"
    "                     each pane: 1 enabled + 2 checked) now and at each change\n"
    "  click PANE ITEM    clicks an item of the bar's side bar (0 first)\n"
    "  await NAME         runs the windows until the named event is set\n"
    "  await-items [MS]   runs the windows until each pane of the bar that holds\n"
    "                     items shows one (the browser plug-in manager in a\n"
    "                     running harbelt answered) and the panes have slid\n"
    "                     open, at most MS milliseconds (default 10000); fails\n"
    "                     naming a pane that stayed empty\n"
    "  quit               ends the program after the script\n";

namespace {

struct step_kind {
  const char* name;
  size_t least, most;  // arguments
};
constexpr size_t kAny = 64;
constexpr step_kind kSteps[] = {
    {"open", 0, 1},   {"show", 0, 0},    {"hide", 0, 0}, {"close", 0, 0},   {"navigate", 1, kAny},
    {"frame-complete", 1, 1}, {"fire", 1, kAny}, {"menu", 0, 1}, {"key", 1, 1}, {"wait", 1, 1},
    {"picture", 1, 1}, {"quit", 0, 0}, {"title", 0, kAny}, {"drag-link", 3, 3}, {"drag-file", 3, 3},
    {"drag-bytes", 3, 3}, {"drag-other", 2, 2}, {"states", 0, 0}, {"click", 2, 2}, {"await", 1, 1},
    {"await-items", 0, 1},
};

const step_kind* kind_of(const std::string& name) {
  for (const step_kind& k : kSteps)
    if (name == k.name) return &k;
  return nullptr;
}

bool check(const script_step& step) {
  const step_kind* kind = kind_of(step.name);
  if (!kind) {
    std::fprintf(stderr, "bandhost: no step %s\n", step.name.c_str());
    return false;
  }
  if (step.args.size() < kind->least || step.args.size() > kind->most) {
    std::fprintf(stderr, "bandhost: %s takes %zu to %zu words\n", step.name.c_str(), kind->least, kind->most);
    return false;
  }
  return true;
}

UINT key_of(const std::string& name) {
  static const std::pair<const char*, UINT> kNames[] = {
      {"tab", VK_TAB},   {"enter", VK_RETURN}, {"return", VK_RETURN}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
      {"space", VK_SPACE}, {"up", VK_UP},     {"down", VK_DOWN},      {"left", VK_LEFT},     {"right", VK_RIGHT},
  };
  for (auto& [n, vk] : kNames)
    if (name == n) return vk;
  if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) return static_cast<UINT>(VK_F1 + n - 1);
  }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
  return 0;
}

// Runs the windows for a while; false when the thread's loop was told to quit.
bool run_for(DWORD ms) {
  ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return false;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    ULONGLONG now = GetTickCount64();
    if (now >= end) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

// Runs the windows until the named event is set; false when there is no
// such event. `quit` is set when the thread's loop was told to quit.
bool run_until_set(const std::string& name, bool& quit) {
  HANDLE event = OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, name.c_str());
  if (!event) {
    std::fprintf(stderr, "bandhost: no event %s\n", name.c_str());
    return false;
  }
  while (MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0 && !quit) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  CloseHandle(event);
  return true;
}

// Runs the windows until each pane of the bar that holds items shows one
// and the side bar has slid its panes open, at most ms; false (said on
// stderr) when a pane stays empty. The items change in messages to this
// thread, so each wake is a time to look. The side bar says nothing when
// its slide ends: a pause of 25 of its ticks (10 ms each) is that end.
bool run_until_items(band_session& session, DWORD ms, bool& quit) {
  constexpr ULONGLONG kSlideOver = 250;
  const ULONGLONG end = GetTickCount64() + ms;
  ULONGLONG last_tick = GetTickCount64();
  for (;;) {
    const HWND side_bar = session.side_bar_window();
    MSG msg;
    while (!quit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      if (msg.message == WM_TIMER && msg.hwnd == side_bar) last_tick = GetTickCount64();
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const std::string empty = empty_pane(session.side_bar_window());
    const ULONGLONG now = GetTickCount64();
    // The slide starts as the items come.
    if (!empty.empty()) last_tick = now;
    if (quit || (empty.empty() && now >= last_tick + kSlideOver)) return true;
    if (now >= end) {
      if (empty.empty()) return true;  // filled, still sliding
      std::fprintf(stderr, "bandhost: await-items: after %lu ms %s\n", static_cast<unsigned long>(ms),
                   empty.c_str());
      return false;
    }
    const ULONGLONG until = empty.empty() ? std::min(end, last_tick + kSlideOver) : end;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
  }
}

// The menu step's choice, for the menu's handler.
struct menu_choice {
  UINT command = 0;
};

UINT CALLBACK choose_from_menu(HMENU menu, UINT, int, int, HWND, LPVOID context) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[256] = {};
    if (GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION) <= 0) std::strcpy(text, "-");
    std::printf("menu: %s\n", text);
  }
  return static_cast<menu_choice*>(context)->command;
}

bool run_menu(band_session& session, const script_step& step) {
  menu_choice choice;
  if (!step.args.empty()) choice.command = kFirstMenuCommand + static_cast<UINT>(std::atoi(step.args[0].c_str()));
  HbSetTrackPopupMenuHandler(choose_from_menu, &choice);
  HRESULT hr = session.context_menu(session.caption_point());
  HbSetTrackPopupMenuHandler(nullptr, nullptr);
  return SUCCEEDED(hr);
}

bool run_open(band_session& session, const script_step& step) {
  std::optional<CLSID> clsid;
  if (!step.args.empty()) {
    if (auto bar = find_bar(step.args[0])) clsid = bar->clsid;
  } else if (auto layout = layout_bar()) {
    clsid = layout;
  } else if (auto buttons = bar_buttons(); !buttons.empty()) {
    clsid = buttons.front().band;
  } else if (auto bars = registered_bars(); !bars.empty()) {
    clsid = bars.front().clsid;
  }
  if (!clsid) {
    std::fprintf(stderr, "bandhost: no bar %s is registered\n", step.args.empty() ? "" : step.args[0].c_str());
    return false;
  }
  HRESULT hr = session.open(*clsid);
  if (FAILED(hr)) std::fprintf(stderr, "bandhost: the bar did not open (0x%08x)\n", static_cast<unsigned>(hr));
  return SUCCEEDED(hr);
}

// A number of a step's words; false when it is none.
bool number(const std::string& word, long* out) {
  char* end = nullptr;
  *out = std::strtol(word.c_str(), &end, 10);
  return !word.empty() && *end == '\0';
}

// The drag steps: the last two words are the point of the bar's window.
bool run_drag(band_session& session, const script_step& step) {
  const auto& args = step.args;
  long x, y, n = 0;
  if (!number(args[args.size() - 2], &x) || !number(args[args.size() - 1], &y)) return false;
  POINT at{static_cast<int>(x), static_cast<int>(y)};
  if (step.name == "drag-link") return number(args[0], &n) && n >= 0 && session.drag_link(static_cast<size_t>(n), at);
  if (step.name == "drag-other") return session.drag_block(std::nullopt, at);
  if (step.name == "drag-bytes") {
    // Bounded so that a mistyped number cannot exhaust memory.
    if (!number(args[0], &n) || n < 0 || n > (64L << 20)) return false;
    std::string block(static_cast<size_t>(n), 'x');
    if (n > 0) block.back() = '\0';
    return session.drag_block(block, at);
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bandhost: cannot read %s\n", args[0].c_str());
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return session.drag_block(bytes, at);
}

bool run_step(band_session& session, const script_step& step, bool& quit) {
  const std::string& name = step.name;
  const auto& args = step.args;
  if (name == "open") return run_open(session, step);
  if (name == "show" || name == "hide") return SUCCEEDED(session.show(name == "show"));
  if (name == "close") return SUCCEEDED(session.close());
  if (name == "navigate") {
    session.navigate(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
    return true;
  }
  if (name == "frame-complete") {
    session.frame_complete(args[0]);
    return true;
  }
  if (name == "fire")
    return SUCCEEDED(session.fire(std::atoi(args[0].c_str()), std::vector<std::string>(args.begin() + 1, args.end())));
  if (name == "menu") return run_menu(session, step);
  if (name.rfind("drag-", 0) == 0) return run_drag(session, step);
  if (name == "title") {
    std::string title;
    for (const std::string& word : args) title += (title.empty() ? "" : " ") + word;
    session.set_title(title);
    return true;
  }
  if (name == "states") return start_state_journal(session);
  if (name == "click") {
    long pane = 0, item = 0;
    return number(args[0], &pane) && number(args[1], &item) &&
           click_bar_item(session, static_cast<int>(pane), static_cast<int>(item));
  }
  if (name == "await") return run_until_set(args[0], quit);
  if (name == "await-items") {
    long ms = 10000;
    if (!args.empty() && (!number(args[0], &ms) || ms < 0)) return false;
    return run_until_items(session, static_cast<DWORD>(ms), quit);
  }
  if (name == "key") {
    UINT vk = key_of(args[0]);
    if (!vk) return false;
    HbInputKeyPress(vk);
    HbPumpMessages();
    return true;
  }
  if (name == "wait") {
    if (!run_for(static_cast<DWORD>(std::strtoul(args[0].c_str(), nullptr, 10)))) quit = true;
    return true;
  }
  if (name == "picture") {
    RedrawWindow(session.frame(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return HbSaveWindowPicture(session.frame(), args[0].c_str()) != FALSE;
  }
  quit = true;  // quit
  return true;
}

}  // namespace

bool parse_steps(const std::vector<std::string>& words, std::vector<script_step>& steps) {
  for (const std::string& word : words) {
    if (kind_of(word)) steps.push_back({word, {}});
    else if (!steps.empty()) steps.back().args.push_back(word);
    else return check(script_step{word, {}});
  }
  for (const script_step& step : steps)
    if (!check(step)) return false;
  return true;
}

bool read_script(const std::string& text, std::vector<script_step>& steps) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    script_step step;
    if (!(words >> step.name) || step.name[0] == '#') continue;
    for (std::string word; words >> word;) step.args.push_back(word);
    if (!check(step)) return false;
    steps.push_back(step);
  }
  return true;
}

bool run_steps(band_session& session, const std::vector<script_step>& steps, bool& quit) {
  for (const script_step& step : steps) {
    if (quit || !session.frame()) {
      quit = true;
      return true;
    }
    if (!run_step(session, step, quit)) {
      std::fprintf(stderr, "bandhost: step %s failed\n", step.name.c_str());
      return false;
    }
    std::fflush(stdout);
  }
  return true;
}

}  // namespace hb::host

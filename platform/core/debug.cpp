// Debugger output into a sink tests read, and headless message boxes
// answered by a handler (a test's script, later a real dialog).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>

#include "core/handles.h"
#include "win/msgbox.h"

namespace hb {
namespace {

// The sink keeps the most recent output only.
constexpr size_t kSinkLimit = 4 << 20;

struct debug_sink {
  std::mutex lock;
  std::string text;
  std::string snapshot;
};
debug_sink& sink() {
  static auto* s = new debug_sink;
  return *s;
}

struct shown_box {
  std::string text, caption;
  UINT type;
  int answer;
  HWND owner;
};

struct msgbox_state {
  std::mutex lock;
  HB_MSGBOX_HANDLER handler = nullptr;
  void* ctx = nullptr;
  std::deque<shown_box> shown;
};
msgbox_state& boxes() {
  static auto* s = new msgbox_state;
  return *s;
}

}  // namespace
}  // namespace hb

using namespace hb;

void WINAPI OutputDebugStringA(LPCSTR s) {
  if (!s) return;
  const char* env = std::getenv("HB_DEBUG_OUTPUT");
  if (env && std::strcmp(env, "1") == 0) {
    std::fputs(s, stderr);
    std::fflush(stderr);
  }
  auto& k = sink();
  std::lock_guard<std::mutex> g(k.lock);
  k.text += s;
  if (k.text.size() > kSinkLimit) k.text.erase(0, k.text.size() - kSinkLimit / 2);
}

LPCSTR HbDebugOutput(void) {
  auto& k = sink();
  std::lock_guard<std::mutex> g(k.lock);
  k.snapshot = k.text;
  return k.snapshot.c_str();
}

void HbDebugOutputClear(void) {
  auto& k = sink();
  std::lock_guard<std::mutex> g(k.lock);
  k.text.clear();
}

BOOL WINAPI IsDebuggerPresent(void) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  return FALSE;
}

void WINAPI DebugBreak(void) { ::raise(SIGTRAP); }

int HbMessageBoxDefaultButton(UINT type) {
  static const int buttons[][3] = {
      {IDOK, 0, 0},           {IDOK, IDCANCEL, 0},      {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},        {IDRETRY, IDCANCEL, 0},
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
  };
  UINT kind = type & MB_TYPEMASK;
  if (kind > 6) kind = 0;
  UINT index = (type & MB_DEFMASK) >> 8;
  int count = 0;
  while (count < 3 && buttons[kind][count]) ++count;
  if (index < static_cast<UINT>(count)) return buttons[kind][index];
  if ((type & MB_HELP) && index == static_cast<UINT>(count)) return IDHELP;
  return buttons[kind][0];
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  if ((uType & MB_TYPEMASK) > MB_CANCELTRYCONTINUE) return fail(ERROR_INVALID_PARAMETER, 0);
  const char* text = lpText ? lpText : "";
  const char* caption = lpCaption ? lpCaption : "Error";
  HB_MSGBOX_HANDLER handler;
  void* ctx;
  {
    std::lock_guard<std::mutex> g(boxes().lock);
    handler = boxes().handler;
    ctx = boxes().ctx;
  }
  int answer = handler ? handler(ctx, hWnd, text, caption, uType) : HbMessageBoxDefaultButton(uType);
  std::lock_guard<std::mutex> g(boxes().lock);
  boxes().shown.push_back({text, caption, uType, answer, hWnd});
  return answer;
}

int WINAPI MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD) {
  return MessageBoxA(hWnd, lpText, lpCaption, uType);
}

BOOL WINAPI MessageBeep(UINT) { return TRUE; }

void HbSetMessageBoxHandler(HB_MSGBOX_HANDLER handler, void* ctx) {
  std::lock_guard<std::mutex> g(boxes().lock);
  boxes().handler = handler;
  boxes().ctx = ctx;
}

int HbMessageBoxCount(void) {
  std::lock_guard<std::mutex> g(boxes().lock);
  return static_cast<int>(boxes().shown.size());
}

BOOL HbMessageBoxGet(int index, HB_MSGBOX_RECORD* record) {
  std::lock_guard<std::mutex> g(boxes().lock);
  if (!record || index < 0 || static_cast<size_t>(index) >= boxes().shown.size()) return FALSE;
  const auto& b = boxes().shown[static_cast<size_t>(index)];
  record->text = b.text.c_str();
  record->caption = b.caption.c_str();
  record->type = b.type;
  record->answer = b.answer;
  record->owner = b.owner;
  return TRUE;
}

void HbMessageBoxClear(void) {
  std::lock_guard<std::mutex> g(boxes().lock);
  boxes().shown.clear();
}

// MessageBoxA and its kin: the handler that answers each box (the box
// dialog unless a test installs its own) and the record of boxes shown.
#include <deque>
#include <mutex>
#include <string>

#include "attach/attach.h"
#include "dialog/dialog_internal.h"

namespace hb::dlg {
namespace {

struct shown_box {
  std::string text, caption;
  UINT type;
  int answer;
  HWND owner;
};

struct msgbox_state {
  std::mutex lock;
  // Every box is the box dialog until a test answers it.
  HB_MSGBOX_HANDLER handler = show_box_dialog;
  void* ctx = nullptr;
  std::deque<shown_box> shown;
};
msgbox_state& boxes() {
  static auto* s = new msgbox_state;
  return *s;
}

}  // namespace

}  // namespace hb::dlg

namespace hb {

void dialog_reset_message_boxes() {
  std::lock_guard<std::mutex> g(dlg::boxes().lock);
  dlg::boxes().shown.clear();
}

}  // namespace hb

using namespace hb::dlg;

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
  if ((uType & MB_TYPEMASK) > MB_CANCELTRYCONTINUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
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

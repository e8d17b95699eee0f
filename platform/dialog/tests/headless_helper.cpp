// A program as people start it: it shows one message box nobody drives and
// prints the answer, or how a signal ended it. With "hidden" it runs a
// dialog that keeps itself hidden and ends itself with 7 at its timer.
#include <cstdio>
#include <cstring>

#include <windows.h>
#include <hb_testing.h>

namespace {

INT_PTR CALLBACK hidden_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: SetTimer(dialog, 1, 10, nullptr); return TRUE;
    case WM_WINDOWPOSCHANGING: {
      auto* position = reinterpret_cast<WINDOWPOS*>(lparam);
      position->flags &= ~SWP_SHOWWINDOW;
      return FALSE;
    }
    case WM_TIMER:
      KillTimer(dialog, 1);
      EndDialog(dialog, 7);
      return TRUE;
    case WM_COMMAND: EndDialog(dialog, LOWORD(wparam)); return TRUE;
    default: return FALSE;
  }
}

int run_hidden() {
  struct {
    DLGTEMPLATE dialog;
    WORD menu, window_class, title;
  } form = {};
  form.dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  form.dialog.cx = 100;
  form.dialog.cy = 40;
  return static_cast<int>(DialogBoxIndirectParamA(nullptr, &form.dialog, nullptr, hidden_proc, 0));
}

}  // namespace

int main(int argc, char** argv) {
  HbQuitOnSignals();
  if (argc > 1 && std::strcmp(argv[1], "hidden") == 0) {
    std::printf("answer %d\n", run_hidden());
    return 0;
  }
  const int answer = MessageBoxA(nullptr, "The log database\ncannot be opened.", "Database Error", MB_OKCANCEL);
  if (HbQuitSignal()) {
    std::printf("ended by signal %d\n", HbQuitSignal());
    return 128 + HbQuitSignal();
  }
  std::printf("answer %d\n", answer);
  return 0;
}

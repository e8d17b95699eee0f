// The modal run shared by hb_cmn's dialogs.
#include "dialog_impl.h"

#include <vector>

namespace hb::host {
namespace {

// Runs a dialog template modally and passes its events to a dialog_steps object. run_dialog puts
// the title and steps in a dialog_run on its stack and hands its address to dialog_proc, which
// keeps it in the window's DWLP_USER slot. This holds because DialogBoxParamA returns only after
// the dialog has ended. The module instance must be set before the first run, as the templates are
// looked up in it.
HINSTANCE g_instance = nullptr;

struct dialog_run {
  const std::string& title;
  dialog_steps& steps;
};

INT_PTR CALLBACK dialog_proc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* run = reinterpret_cast<dialog_run*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      run = reinterpret_cast<dialog_run*>(lparam);
      if (!run->title.empty()) SetWindowTextA(dialog, run->title.c_str());
      run->steps.on_init(dialog);
      return TRUE;
    case WM_COMMAND: {
      // Null until WM_INITDIALOG has stored the pointer.
      if (!run) return FALSE;
      int id = LOWORD(wparam);
      if (id == IDOK) {
        if (run->steps.on_ok(dialog))
          EndDialog(dialog, IDOK);
        else
          MessageBeep(MB_ICONWARNING);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return run->steps.on_command(dialog, id, HIWORD(wparam)) ? TRUE : FALSE;
    }
  }
  return FALSE;
}

}  // namespace

HINSTANCE hb_cmn_instance() {
  return g_instance;
}
void set_hb_cmn_instance(HINSTANCE instance) {
  g_instance = instance;
}

bool run_dialog(int template_id, HWND parent, const std::string& title, dialog_steps& steps) {
  dialog_run run{title, steps};
  INT_PTR result = DialogBoxParamA(g_instance, MAKEINTRESOURCEA(template_id), parent, dialog_proc,
                                   reinterpret_cast<LPARAM>(&run));
  // A dialog that could not be created gives 0 or -1, which counts as not confirmed.
  return result == IDOK;
}

void point_at(HWND edit, size_t start, size_t end) {
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
  SetFocus(edit);
}

std::string text_of(HWND control) {
  int length = GetWindowTextLengthA(control);
  // One extra character for the terminator, so an empty control still yields a valid empty string.
  std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
  return text.data();
}

}  // namespace hb::host

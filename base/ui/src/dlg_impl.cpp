// Dialogs of the system: their opening steps, commands and the modal run.
#include "ui/dlg_impl.h"

#include <cstring>
#include <string>

#include <windows.h>
#include <commctrl.h>

#include "base/module.h"
#include "ui/xpicon_ctrl.h"

namespace {

constexpr WORD kDlgInitListAdd = 0x0401;
constexpr WORD kDlgInitComboAdd = 0x0403;
constexpr WORD kDlgInitComboExInsert = 0x1234;

HINSTANCE resource_instance() { return get_module() ? get_module()->resource_instance : nullptr; }

}  // namespace

dlg_impl::dlg_impl(int id) : template_id(id) { default_procedure = DefDlgProcA; }

LRESULT dlg_impl::on_paint() { return default_proc(); }

LRESULT dlg_impl::on_init_dialog() {
  fill_from_dlginit();
  return 0;
}

void dlg_impl::fill_from_dlginit() {
  HINSTANCE instance = resource_instance();
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(template_id), RT_DLGINIT);
  if (!found) return;
  HGLOBAL loaded = LoadResource(instance, found);
  auto* data = static_cast<const BYTE*>(LockResource(loaded));
  DWORD size = SizeofResource(instance, found);
  size_t at = 0;
  // Each record: control id, message, data length, data; control id 0 ends.
  while (data && at + 2 <= size) {
    WORD id, message;
    DWORD length;
    std::memcpy(&id, data + at, 2);
    if (id == 0 || at + 8 > size) break;
    std::memcpy(&message, data + at + 2, 2);
    std::memcpy(&length, data + at + 4, 4);
    if (length > size - at - 8) break;  // never read past the resource
    const char* bytes = reinterpret_cast<const char*>(data + at + 8);
    std::string text(bytes, strnlen(bytes, length));
    switch (message) {
      case LB_ADDSTRING:
      case kDlgInitListAdd:
        SendDlgItemMessageA(window, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        break;
      case CB_ADDSTRING:
      case kDlgInitComboAdd:
        SendDlgItemMessageA(window, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        break;
      case kDlgInitComboExInsert: {
        COMBOBOXEXITEMA item = {};
        item.mask = CBEIF_TEXT;
        item.iItem = -1;
        item.pszText = text.data();
        SendDlgItemMessageA(window, id, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        break;
      }
      default: break;
    }
    at += 8 + length;
  }
  FreeResource(loaded);
}

LRESULT dlg_impl::on_command(WPARAM wparam) {
  if (wparam == IDOK) {
    on_ok();
    return 1;
  }
  if (wparam == IDCANCEL) {
    on_cancel();
    return 1;
  }
  return 0;
}

void dlg_impl::on_ok() { end_dialog(IDOK); }
void dlg_impl::on_cancel() { end_dialog(IDCANCEL); }

void dlg_impl::end_dialog(int code) {
  result = code;
  EndDialog(window, code);
}

BOOL dlg_impl::is_dialog_message(MSG* msg) { return IsDialogMessageA(window, msg); }
BOOL dlg_impl::translate_message(MSG* msg) { return IsDialogMessageA(window, msg); }

INT_PTR CALLBACK dlg_impl::dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_INITDIALOG) return 0;
  auto* object = reinterpret_cast<dlg_impl*>(lparam);
  if (!object || !object->attach(hwnd, true)) return 0;
  return object->process_message(message, wparam, lparam);
}

INT_PTR dlg_impl::run_modal(HWND parent) {
  return DialogBoxParamA(resource_instance(), MAKEINTRESOURCEA(template_id), parent, dialog_proc,
                         reinterpret_cast<LPARAM>(this));
}

HWND dlg_impl::create_modeless(HWND parent) {
  return CreateDialogParamA(resource_instance(), MAKEINTRESOURCEA(template_id), parent, dialog_proc,
                            reinterpret_cast<LPARAM>(this));
}

void dlg_impl::run_opening_steps() {
  module* m = get_module();
  xpicon_ctrl::attach_dialog_icons(window, resource_instance(), MAKEINTRESOURCEA(template_id),
                                   m ? m->window_instance : nullptr);
  align_dialog_rows(window);
  fill_from_dlginit();
}

// The description control's window procedure: its private messages, then
// the window framework's dispatch; and its creation as a child window.
#include "plugin_fw/ui/active_text_ctrl.h"

bool active_text_ctrl::create_control(DWORD style, const RECT& rect, HWND parent, UINT id,
                                      DWORD ex_style) {
  return create_ex(style, rect, "", parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                   nullptr, ex_style);
}

LRESULT active_text_ctrl::on_size(int width, int height, UINT) {
  RECT client{};
  GetClientRect(window, &client);
  layout(width && height ? width : client.right);
  return default_proc();
}

LRESULT active_text_ctrl::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  auto handle = static_cast<LONG_PTR>(wparam);
  auto* info = reinterpret_cast<atc_item_info*>(lparam);
  switch (message) {
    case atc_insert_paragraph: return insert_paragraph(info, handle);
    case atc_clear_paragraph: return clear_paragraph(handle) ? 1 : 0;
    case atc_delete_paragraph: return delete_paragraph(handle) ? 1 : 0;
    case atc_insert_item: return insert_item(info, handle);
    case atc_delete_item: return delete_item(handle) ? 1 : 0;
    case atc_set_item: return set_item(handle, info) ? 1 : 0;
    case atc_get_item: return get_item(handle, info) ? 1 : 0;
    case atc_get_style: return get_style(wparam);
    default: return win_impl::process_message(message, wparam, lparam);
  }
}

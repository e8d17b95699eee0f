// The console tree: alpha icons drawn over the items, label edits handed to the open view, help.
#include <cstring>

#include "frame/main_frame.h"
#include "frame/viewer_help.h"
#include "interfaces/view_parts.h"
#include "panes/panes.h"

// Handles the console tree and its label editor, plus the description bar, the view host and
// shared window helpers. Reflected notifications drive the tree: custom draw paints alpha icons
// after each item, and label edits are allowed and applied only through the open view's ui,
// reached through the frame. The view host keeps the frame's view window at its own size and hands
// it the focus.
void tree_ctrl::on_attach() {
  set_window_style_bits(window, GWL_EXSTYLE, WS_EX_CLIENTEDGE, 0);
}

LRESULT tree_ctrl::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // Answered with its own number, before the base class sees it.
  if (message == message_1725) return message_1725;
  return win_impl::process_message(message, wparam, lparam);
}

LRESULT draw_tree_alpha_icon(HWND tree, const alpha_image_list* images, NMTVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT: break;
    default: return CDRF_DODEFAULT;
  }
  if (!images) return CDRF_DODEFAULT;
  auto item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
  RECT text{};
  // TRUE asks for the text rectangle alone, so the icon box can be placed directly to its left.
  if (!TreeView_GetItemRect(tree, item, &text, TRUE)) return CDRF_DODEFAULT;
  TVITEMA info{};
  info.mask = TVIF_IMAGE | TVIF_HANDLE;
  info.hItem = item;
  if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info)) || info.iImage < 0)
    return CDRF_DODEFAULT;
  RECT box{text.left - tree_ctrl::icon_box, text.top, text.left, text.bottom};
  const int box_w = box.right - box.left, box_h = box.bottom - box.top;
  int w = images->width, h = images->height;
  // A 24 by 24 image in a 22 by 18 box is halved to 12 by 12 and lands 5 pixels in and 3 down. A
  // 16 by 16 image fits and keeps its size.
  if (box_w < w || box_h < h) w /= 2, h /= 2;
  // The list draws at its own size: a smaller box is the image halved.
  RECT at{box.left + (box_w - w) / 2, box.top + (box_h - h) / 2, 0, 0};
  at.right = at.left + w, at.bottom = at.top + h;
  alpha_image_list::draw(draw->nmcd.hdc, images, info.iImage, at, ALPHA_HCENTER | ALPHA_VCENTER);
  return CDRF_DODEFAULT;
}

LRESULT tree_ctrl::custom_draw(NMTVCUSTOMDRAW* draw) {
  return draw_tree_alpha_icon(window, images_, draw);
}

// FALSE lets the edit start and TRUE cancels it. It starts only with an owner whose current view
// has a ui that can rename.
LRESULT tree_ctrl::begin_edit() {
  if (!editor_.window) {
    if (HWND edit = reinterpret_cast<HWND>(SendMessageA(window, TVM_GETEDITCONTROL, 0, 0)))
      editor_.attach(edit, false);
  }
  if (owner_) {
    auto caret = reinterpret_cast<HTREEITEM>(SendMessageA(window, TVM_GETNEXTITEM, TVGN_CARET, 0));
    // The node is selected in the frame before view_ui() is asked, so the answer follows that
    // selection.
    owner_->select_node(window, caret);
    plugin_ui2* ui = owner_->view_ui();
    if (ui && ui->can_rename()) {
      editing_ = true;
      return FALSE;
    }
  }
  return TRUE;  // cancels the edit
}

// TRUE makes the tree keep the new label; each FALSE leaves the old one. The text is read from the
// edit control when there is one, cut to 255 characters, and the argument mainly tells a finished
// edit from a cancelled one.
LRESULT tree_ctrl::end_edit(const char* text_or_null) {
  editing_ = false;
  if (!text_or_null || !owner_) return FALSE;
  plugin_ui2* ui = owner_->view_ui();
  if (!ui) return FALSE;
  char text[256] = {};
  if (HWND edit = reinterpret_cast<HWND>(SendMessageA(window, TVM_GETEDITCONTROL, 0, 0)))
    GetWindowTextA(edit, text, sizeof text);
  else
    std::strncpy(text, text_or_null, sizeof text - 1);
  // The view has to accept the name before the frame hears of it; an empty name is refused without
  // asking the view.
  if (!text[0] || !ui->rename(text)) return FALSE;
  auto caret = reinterpret_cast<HTREEITEM>(SendMessageA(window, TVM_GETNEXTITEM, TVGN_CARET, 0));
  owner_->on_label_changed(caret, text);
  return TRUE;
}

LRESULT tree_ctrl::on_reflected_notify(NMHDR* header, int* handled) {
  if (!header) return 0;
  switch (header->code) {
    case static_cast<UINT>(NM_CUSTOMDRAW):
      *handled = 1;
      return custom_draw(reinterpret_cast<NMTVCUSTOMDRAW*>(header));
    case static_cast<UINT>(TVN_BEGINLABELEDITA):
    case static_cast<UINT>(TVN_BEGINLABELEDITW): *handled = 1; return begin_edit();
    case static_cast<UINT>(TVN_ENDLABELEDITA):
    case static_cast<UINT>(TVN_ENDLABELEDITW): {
      *handled = 1;
      auto* info = reinterpret_cast<NMTVDISPINFOA*>(header);
      // In the wide form the text is UTF-16 and must not be read as char, so an empty string
      // stands in as "not cancelled" and end_edit() takes the text from the edit control.
      const bool wide = header->code == static_cast<UINT>(TVN_ENDLABELEDITW);
      // A null text is a cancelled edit; the edit control holds the text itself.
      return end_edit(!info->item.pszText ? nullptr : wide ? "" : info->item.pszText);
    }
    default: return 0;
  }
}

LRESULT tree_ctrl::on_context_menu(POINT*) {
  if (!owner_) return default_proc();
  // The mouse point is not used; -1, -1 is passed in its place.
  owner_->show_tree_context_menu(window, -1, -1);
  return 0;
}

LRESULT tree_ctrl::on_help(HELPINFO*) {
  show_help_topic(GetParent(GetParent(GetParent(window))), "the_console_tree");
  return 1;
}

// Claims all keys while visible, so that Return and Escape reach on_key_down() and are not taken
// by dialog navigation.
LRESULT editor_box::on_get_dlg_code(MSG* msg) {
  if (IsWindowVisible(window)) return DLGC_WANTALLKEYS | DLGC_HASSETSEL | DLGC_WANTCHARS;
  return default_proc();
}

LRESULT editor_box::on_key_down(UINT vkey) {
  if (vkey == VK_RETURN || vkey == VK_ESCAPE) {
    // A nonzero wParam discards the edit: Escape cancels, Return commits.
    SendMessageA(GetParent(window), TVM_ENDEDITLABELNOW, vkey == VK_ESCAPE, 0);
    return 0;
  }
  return default_proc();
}

void description_bar::on_attach() {
  set_window_style_bits(window, GWL_EXSTYLE, WS_EX_STATICEDGE, 0);
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
               FALSE);
}

void data_view::on_attach() {
  set_window_style_bits(window, GWL_EXSTYLE, WS_EX_CLIENTEDGE, 0);
}

LRESULT data_view::on_size(int width, int height, UINT type) {
  LRESULT result = default_proc();
  if (frame_) {
    // The window may already have been destroyed, so the handle is checked before it is moved.
    if (HWND view = frame_->view_window(); view && IsWindow(view))
      MoveWindow(view, 0, 0, width, height, TRUE);
  }
  return result;
}

LRESULT data_view::on_erase_bkgnd(HDC dc) {
  // The view covers the whole client area, so erasing beneath it would only cause flicker.
  if (frame_ && frame_->view_window() && IsWindow(frame_->view_window())) return 1;
  return default_proc();
}

LRESULT data_view::on_set_focus(HWND losing) {
  if (!frame_) return default_proc();
  HWND view = frame_->view_window();
  // Without a live view the focus is dropped altogether; it does not stay on the host.
  SetFocus(view && IsWindow(view) ? view : nullptr);
  return 0;
}

// Clearing comes last, so a bit in both masks ends up off: old 1, set 6 and clear 2 give 5.
void set_window_style_bits(HWND window, int index, LONG set, LONG clear) {
  SetWindowLongA(window, index, (GetWindowLongA(window, index) | set) & ~clear);
}

// Walks the child windows depth first and counts the window itself as a match; a null on either
// side gives false.
bool is_window_or_descendant(HWND window, HWND other) {
  if (!window || !other) return false;
  if (window == other) return true;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (is_window_or_descendant(child, other)) return true;
  return false;
}

// A null handle or a failed query reads as not expanded.
bool is_item_expanded(HWND tree, HTREEITEM item) {
  if (!tree || !item) return false;
  TVITEMA info{};
  info.mask = TVIF_STATE | TVIF_HANDLE;
  info.hItem = item;
  info.stateMask = TVIS_EXPANDED;
  if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info))) return false;
  return (info.state & TVIS_EXPANDED) != 0;
}

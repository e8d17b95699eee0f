// The description control's input: clicks, keys, focus, scrolling, and the
// notifications they bring the parent.
#include <algorithm>

#include "plugin_fw/ui/active_text_ctrl.h"

namespace {

bool contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

RECT active_text_ctrl::link_box(const active_text_item* item) const {
  RECT box{};
  if (!item || !item->first) return box;
  box = item->first->data->rect;
  for (auto* w = item->first; w; w = w->next) {
    const RECT& r = w->data->rect;
    box = RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
  }
  InflateRect(&box, focus_pad_x, focus_pad_y);
  return box;
}

void active_text_ctrl::invalidate_link(const active_text_item* item, bool erase) {
  RECT box = link_box(item);
  if (IsRectEmpty(&box)) return;
  OffsetRect(&box, -GetScrollPos(window, SB_HORZ), -GetScrollPos(window, SB_VERT));
  InvalidateRect(window, &box, erase);
  UpdateWindow(window);
}

void active_text_ctrl::send_notification(UINT code, void* record) {
  auto* header = static_cast<NMHDR*>(record);
  header->hwndFrom = window;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
  header->code = code;
  SendMessageA(GetParent(window), WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(record));
}

void active_text_ctrl::notify_activated(active_text_item* item) {
  atn_activated_info info{};
  info.item = reinterpret_cast<LONG_PTR>(item->handle);
  info.data = item->data;
  send_notification(atn_activated, &info);
}

void active_text_ctrl::set_current_link(active_text_style::link_list::node* link) {
  active_text_style::link_list::node* old = link_style.current;
  if (link == old) return;
  link_style.current = link;
  if (old) invalidate_link(old->data, true);
  if (link) {
    invalidate_link(link->data, true);
    scroll_into_view(link_box(link->data));
  }
  atn_current_changed_info info{};
  if (link) {
    info.new_item = reinterpret_cast<LONG_PTR>(link->data->handle);
    info.new_data = link->data->data;
  }
  if (old) {
    info.old_item = reinterpret_cast<LONG_PTR>(old->data->handle);
    info.old_data = old->data->data;
  }
  send_notification(atn_current_changed, &info);
}

void active_text_ctrl::scroll_into_view(const RECT& box) {
  if (IsRectEmpty(&box)) return;
  RECT client{};
  GetClientRect(window, &client);
  const int x = GetScrollPos(window, SB_HORZ), y = GetScrollPos(window, SB_VERT);
  if (box.left < x)
    scroll(SB_HORZ, SB_THUMBPOSITION, box.left);
  else if (box.right > x + client.right)
    scroll(SB_HORZ, SB_THUMBPOSITION, box.right - client.right);
  if (box.top < y)
    scroll(SB_VERT, SB_THUMBPOSITION, box.top);
  else if (box.bottom > y + client.bottom)
    scroll(SB_VERT, SB_THUMBPOSITION, box.bottom - client.bottom);
}

LRESULT active_text_ctrl::on_lbutton_down(POINT* pt) {
  SetFocus(window);
  const POINT q{pt->x + GetScrollPos(window, SB_HORZ), pt->y + GetScrollPos(window, SB_VERT)};
  for (paragraph_list::node* p = paragraphs.first; p; p = p->next) {
    if (!contains(p->data->rect, q)) continue;
    for (item_list::node* i = p->data->first; i; i = i->next) {
      for (auto* w = i->data->first; w; w = w->next) {
        if (contains(w->data->rect, q)) {
          i->data->style->on_click(w->data);
          return 0;
        }
      }
    }
  }
  // Nothing hit: no link is current any more, which the parent hears even
  // when none was.
  active_text_style::link_list::node* old = link_style.current;
  link_style.current = nullptr;
  atn_current_changed_info info{};
  if (old) {
    invalidate_link(old->data, true);
    info.old_item = reinterpret_cast<LONG_PTR>(old->data->handle);
    info.old_data = old->data->data;
  }
  send_notification(atn_current_changed, &info);
  return default_proc();
}

LRESULT active_text_ctrl::on_key_down(UINT vkey) {
  link_style.on_key(vkey);
  return default_proc();
}

LRESULT active_text_ctrl::on_get_dlg_code(MSG*) {
  return DLGC_WANTARROWS | DLGC_WANTTAB;
}

LRESULT active_text_ctrl::on_set_focus(HWND) {
  if (link_style.current) invalidate_link(link_style.current->data, false);
  return default_proc();
}

LRESULT active_text_ctrl::on_kill_focus(HWND) {
  if (link_style.current) invalidate_link(link_style.current->data, false);
  return default_proc();
}

LRESULT active_text_ctrl::scroll(int bar, UINT code, int thumb) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window, bar, &info);
  int position = info.nPos;
  switch (code) {
    case SB_PAGEUP: position -= 50; break;
    case SB_PAGEDOWN: position += 50; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = thumb; break;
    case SB_LINEUP: position -= 10; break;
    case SB_LINEDOWN: position += 10; break;
    default: break;
  }
  position = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax));
  SCROLLINFO set{};
  set.cbSize = sizeof set;
  set.fMask = SIF_POS;
  set.nPos = position;
  SetScrollInfo(window, bar, &set, TRUE);
  // The bar keeps the position within what its page allows.
  position = GetScrollPos(window, bar);
  int moved = info.nPos - position;
  if (moved) {
    ScrollWindowEx(window, bar == SB_HORZ ? moved : 0, bar == SB_VERT ? moved : 0, nullptr, nullptr,
                   nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    UpdateWindow(window);
  }
  return 1;
}

LRESULT active_text_ctrl::on_hscroll(UINT code, int pos, HWND) {
  return scroll(SB_HORZ, code, pos);
}
LRESULT active_text_ctrl::on_vscroll(UINT code, int pos, HWND) {
  return scroll(SB_VERT, code, pos);
}

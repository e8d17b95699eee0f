// An owner-drawn list box whose items are marked texts with links: the
// error page subclasses its list with it. Its parent must reflect
// WM_MEASUREITEM and WM_DRAWITEM (a win_impl does); a click or the space bar
// on a link sends WM_COMMAND with the link's command id to the parent.
#pragma once

#include <windows.h>

#include "base/list.h"
#include "draw_string_list.h"
#include "ui/win_impl.h"

void free_draw_string_list(draw_string_list* text);

class hlink_list : public win_impl, public _list_t<draw_string_list*, &free_draw_string_list> {
 public:
  // Attaches the table to the list and to every text object it has.
  void set_links(link_entry* table);
  // The text object of an item, made on first use; null for item 0 and
  // indexes outside the list.
  draw_string_list* item_text(int index);

  LRESULT on_reflected_message(MSG* parent_message, int* handled) override;
  LRESULT on_set_cursor(UINT mouse_message, UINT hit_test) override;
  LRESULT on_lbutton_up(POINT* pt) override;
  LRESULT on_key_up(UINT vkey) override;
  LRESULT on_set_focus(HWND losing) override;
  LRESULT on_kill_focus(HWND receiving) override;
  LRESULT on_erase_bkgnd(HDC hdc) override;

  link_entry* links = nullptr;
  bool focused = false;

 private:
  LRESULT measure(MEASUREITEMSTRUCT* record);
  LRESULT draw_item(const DRAWITEMSTRUCT* record);
  // The item under a client point, or -1.
  int item_at(POINT pt) const;
  void send_link_command(const string_run* run);
};

// The combo box's items, which live in its list box: reading them, the
// selection, and the text the combo box answers for.
#include <algorithm>
#include <cstring>

#include "controls/combobox.h"

namespace hb::ctl::combobox {

int current(const combo_state& s) { return send_int(s.list, LB_GETCURSEL); }
int item_count(const combo_state& s) { return send_int(s.list, LB_GETCOUNT); }

std::string item_text(const combo_state& s, int i) {
  LRESULT n = SendMessageA(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n == LB_ERR) return {};
  std::string t(static_cast<size_t>(std::max<LRESULT>(n, sizeof(ULONG_PTR))) + 1, '\0');
  send_ptr(s.list, LB_GETTEXT, static_cast<WPARAM>(i), t.data());
  t.resize(std::strlen(t.c_str()));
  return t;
}

UINT list_message(UINT msg) {
  switch (msg) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
  }
  return 0;
}

void user_select(combo_state& s, int i) {
  int count = item_count(s);
  if (!count) return;
  i = std::clamp(i, 0, count - 1);
  if (i == current(s)) return;
  SendMessageA(s.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  show_selection(s);
  notify(s.hwnd, CBN_SELCHANGE);
}

LRESULT set_cur_sel(combo_state& s, WPARAM i) {
  LRESULT r = SendMessageA(s.list, LB_SETCURSEL, i, 0);
  show_selection(s);
  return r == LB_ERR ? CB_ERR : r;
}

LRESULT select_string(combo_state& s, WPARAM after, LPARAM text) {
  LRESULT i = SendMessageA(s.list, LB_FINDSTRING, after, text);
  if (i == LB_ERR) return CB_ERR;
  SendMessageA(s.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  show_selection(s);
  return i;
}

LRESULT reset_content(combo_state& s) {
  SendMessageA(s.list, LB_RESETCONTENT, 0, 0);
  if (s.edit) SetWindowTextA(s.edit, "");
  InvalidateRect(s.hwnd, nullptr, TRUE);
  return CB_OKAY;
}

LRESULT set_text(combo_state& s, WPARAM wp, LPARAM text) {
  if (s.edit) return SendMessageA(s.edit, WM_SETTEXT, wp, text);
  LRESULT i = SendMessageA(s.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text);
  if (i == LB_ERR) return CB_ERR;
  SendMessageA(s.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  show_selection(s);
  return TRUE;
}

LRESULT get_text(combo_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  if (s.edit) return SendMessageA(s.edit, msg, wp, lp);
  int cur = current(s);
  std::string t = cur >= 0 ? item_text(s, cur) : std::string();
  if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
  return answer_get_text(t, wp, lp);
}

}  // namespace hb::ctl::combobox

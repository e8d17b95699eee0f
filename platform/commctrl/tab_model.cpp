// The tab control's tabs: inserting and reading them, and the selection set
// by message (silently) or by the user (with the parent's say).
#include <algorithm>

#include "commctrl/tabctrl.h"

namespace hb::cc::tab {

int insert_item(tab_state& s, int at, const TCITEMA* in) {
  if (!in || at < 0) return -1;
  at = std::min(at, static_cast<int>(s.items.size()));
  item it;
  if ((in->mask & TCIF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACKA) it.text = in->pszText;
  if (in->mask & TCIF_PARAM) it.param = in->lParam;
  if (in->mask & TCIF_IMAGE) it.image = in->iImage;
  if (in->mask & TCIF_STATE) it.state = in->dwState & in->dwStateMask;
  s.items.insert(s.items.begin() + at, it);
  // The first tab becomes the selected one; a tab put before it moves it on.
  if (s.current < 0) s.current = 0;
  else if (at <= s.current) ++s.current;
  InvalidateRect(s.hwnd, nullptr, TRUE);
  return at;
}

bool get_item(const tab_state& s, int i, TCITEMA* io) {
  if (!io || i < 0 || i >= static_cast<int>(s.items.size())) return false;
  const item& it = s.items[static_cast<size_t>(i)];
  if (io->mask & TCIF_TEXT) cc::copy_text(it.text, io->pszText, io->cchTextMax);
  if (io->mask & TCIF_PARAM) io->lParam = it.param;
  if (io->mask & TCIF_IMAGE) io->iImage = it.image;
  if (io->mask & TCIF_STATE) io->dwState = it.state & io->dwStateMask;
  return true;
}

int set_cur_sel(tab_state& s, int i) {
  if (i < 0 || i >= static_cast<int>(s.items.size())) return -1;
  int old = s.current;
  if (i != old) {
    s.current = i;
    InvalidateRect(s.hwnd, nullptr, TRUE);
  }
  return old;
}

bool user_select(tab_state& s, int i) {
  if (i < 0 || i >= static_cast<int>(s.items.size()) || i == s.current) return false;
  NMHDR nm{};
  if (cc::notify(s.hwnd, &nm, TCN_SELCHANGING)) return false;  // the parent keeps the current tab
  s.current = i;
  InvalidateRect(s.hwnd, nullptr, TRUE);
  NMHDR done{};
  cc::notify(s.hwnd, &done, TCN_SELCHANGE);
  return true;
}

}  // namespace hb::cc::tab

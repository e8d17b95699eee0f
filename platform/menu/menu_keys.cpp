// The keyboard in the menu loop: arrows move through the bar and the
// pop-ups, Enter and mnemonics open or choose, Esc closes one pop-up (or
// ends the loop), Alt and F10 end it.
#include "menu/menu_loop.h"

namespace hb::menu {
namespace {

// What Enter does to an item: opens its pop-up, or chooses its command.
void act(menu_loop& loop, size_t level, int pos) {
  if (pos < 0) return;
  const menu_item& it = loop.levels[level].items[static_cast<size_t>(pos)];
  if (it.submenu)
    open_popup(loop, level, true);
  else if (enabled(it))
    finish(loop, it.id);
}

// Moves along the bar and opens the next title's pop-up when one was open.
void next_title(menu_loop& loop, int step, bool open) {
  menu_level& bar = loop.levels[0];
  select_item(loop, 0, next_selectable(bar.items, bar.hot, step), false);
  if (open) open_popup(loop, 0, true);
}

void arrow(menu_loop& loop, size_t deepest, UINT vkey) {
  menu_level& l = loop.levels[deepest];
  bool bar = is_bar_level(loop, deepest);
  switch (vkey) {
    case VK_UP:
    case VK_DOWN:
      if (bar)
        open_popup(loop, deepest, true);
      else
        select_item(loop, deepest, next_selectable(l.items, l.hot, vkey == VK_DOWN ? 1 : -1),
                    false);
      return;
    case VK_RIGHT:
      if (bar)
        next_title(loop, 1, false);
      else if (l.hot >= 0 && l.items[static_cast<size_t>(l.hot)].submenu &&
               open_popup(loop, deepest, true))
        return;
      else if (loop.kind == loop_kind::bar)
        next_title(loop, 1, true);
      return;
    case VK_LEFT:
      if (bar)
        next_title(loop, -1, false);
      else if (deepest > (loop.kind == loop_kind::bar ? 1u : 0u))
        close_from(loop, deepest);
      else if (loop.kind == loop_kind::bar)
        next_title(loop, -1, true);
      return;
  }
}

}  // namespace

bool loop_key(menu_loop& loop, const MSG& m) {
  switch (m.message) {
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR: return true;
    case WM_CHAR:
    case WM_SYSCHAR: {
      size_t deepest = loop.levels.size() - 1;
      int pos = mnemonic_item(loop.levels[deepest].items, static_cast<UINT>(m.wParam));
      if (pos >= 0) {
        select_item(loop, deepest, pos, false);
        act(loop, deepest, pos);
      }
      return true;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: break;
    default: return false;
  }
  size_t deepest = loop.levels.size() - 1;
  switch (m.wParam) {
    case VK_MENU:
    case VK_F10: finish(loop, 0); break;
    case VK_ESCAPE:
      if (deepest > 0)
        close_from(loop, deepest);
      else
        finish(loop, 0);
      break;
    case VK_RETURN: act(loop, deepest, loop.levels[deepest].hot); break;
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT: arrow(loop, deepest, static_cast<UINT>(m.wParam)); break;
  }
  return true;
}

}  // namespace hb::menu

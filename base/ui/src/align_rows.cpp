// Right alignment of the rightmost control of each row of a dialog.
#include <string>
#include <vector>

#include "ui/dlg_impl.h"

namespace {

struct dlg_item {
  HWND window;
  DWORD style;
  std::string class_name;
  std::string text;
  RECT rect;  // in the dialog's client coordinates
  int id;
};

// Touching edges count as overlap.
bool overlaps_vertically(const RECT& a, const RECT& b) { return !(b.bottom < a.top) && !(a.bottom < b.top); }

bool is_button(const dlg_item& item) { return _stricmp(item.class_name.c_str(), "button") == 0; }

std::vector<dlg_item> list_controls(HWND dialog) {
  std::vector<dlg_item> items;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    dlg_item item{child, static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)), {}, {}, {}, GetDlgCtrlID(child)};
    char buffer[1000] = {};
    GetClassNameA(child, buffer, sizeof buffer);
    item.class_name = buffer;
    buffer[0] = 0;
    GetWindowTextA(child, buffer, sizeof buffer);
    item.text = buffer;
    GetWindowRect(child, &item.rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&item.rect), 2);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

void align_dialog_rows(HWND dialog) {
  std::vector<dlg_item> items = list_controls(dialog);
  std::vector<const dlg_item*> rightmost;
  for (const dlg_item& k : items) {
    bool beaten = false;
    for (const dlg_item& other : items)
      if (&other != &k && overlaps_vertically(k.rect, other.rect) && other.rect.right > k.rect.right) beaten = true;
    if (!beaten) rightmost.push_back(&k);
  }

  RECT client;
  GetClientRect(dialog, &client);
  const LONG edge = client.right - 10;
  for (const dlg_item* k : rightmost) {
    if (k->rect.right >= edge) continue;
    const LONG d = edge - k->rect.right;
    if (is_button(*k) && (k->style & 0xF) != 7) {
      // Buttons sharing K's row exactly move together, keeping their spacing;
      // any other control of the row cuts the group at its right edge.
      std::vector<const dlg_item*> group;
      LONG limit = 0;
      for (const dlg_item& c : items) {
        if (is_button(c) && c.rect.top == k->rect.top && c.rect.bottom == k->rect.bottom && c.rect.left > limit) {
          group.push_back(&c);
        } else if (overlaps_vertically(c.rect, k->rect)) {
          limit = c.rect.right;
          std::erase_if(group, [&](const dlg_item* g) { return g->rect.left <= limit; });
        }
      }
      if (group.size() >= 2) {
        for (const dlg_item* g : group)
          MoveWindow(g->window, g->rect.left + d, g->rect.top, g->rect.right - g->rect.left,
                     g->rect.bottom - g->rect.top, FALSE);
        continue;
      }
    }
    const LONG width = k->rect.right - k->rect.left, height = k->rect.bottom - k->rect.top;
    if (k->id == IDOK)
      MoveWindow(k->window, edge - width, k->rect.top, width, height, FALSE);
    else
      MoveWindow(k->window, k->rect.left, k->rect.top, edge - k->rect.left, height, FALSE);
  }
}

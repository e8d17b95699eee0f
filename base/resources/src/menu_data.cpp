// Standard menu templates: reading and writing the header and the nested item lists.
#include "base/resources/menu_data.h"

#include "binary.h"

namespace {
// Pop-ups nest rarely more than a few levels; deeper is a broken template.
constexpr int max_menu_depth = 32;

// Each item counts 6 bytes for flags, command and the text's closing zero, plus 2 per character. A
// pop-up stores no command, hence the 2 taken off: a command "Open" takes 6 + 8 = 14 bytes, and a
// pop-up "File" holding just that 6 + 8 + 14 - 2 = 26.
DWORD items_size(const _menu_item_list& list) {
  DWORD total = 0;
  for (auto* n = list.first; n; n = n->next) {
    const _menu_item* item = n->data;
    total += 6 + (item->text ? 2 * static_cast<DWORD>(item->text->size()) : 0);
    if (item->is_popup()) total += items_size(item->items) - 2;
  }
  return total;
}

// Goes depth first in template order, so of two items with the same command the earlier one is
// found. Pop-ups are only searched, not matched, as read_items takes no command for them.
_menu_item* find_command_in(const _menu_item_list& list, WORD command) {
  for (auto* n = list.first; n; n = n->next) {
    _menu_item* item = n->data;
    if (!item->is_popup() && item->command == command) return item;
    if (item->is_popup()) {
      if (_menu_item* found = find_command_in(item->items, command)) return found;
    }
  }
  return nullptr;
}

WORD first_command(const _menu_item_list& list) {
  for (auto* n = list.first; n; n = n->next) {
    if (n->data->command) return n->data->command;
  }
  return 0;
}

// A pop-up has no id of its own, so it is named by the first non-zero command among its direct
// items. An outer pop-up is tested before those inside it.
_menu_item* find_popup_in(const _menu_item_list& list, WORD command) {
  for (auto* n = list.first; n; n = n->next) {
    _menu_item* item = n->data;
    if (!item->is_popup()) continue;
    if (first_command(item->items) == command) return item;
    if (_menu_item* found = find_popup_in(item->items, command)) return found;
  }
  return nullptr;
}
}  // namespace

void free_menu_item(_menu_item* item) { delete item; }

BYTE* _menu_item_list::write(BYTE* dest, DWORD) { return write_items(dest, nullptr); }

const BYTE* _menu_item_list::read(const BYTE* src, DWORD size) {
  return read_items(src, src + size, 0);
}

// Puts the fields in the order read_items takes them. Flags go out as stored, so the last item of
// a list has to carry mf_end already.
BYTE* _menu_item_list::write_items(BYTE* dest, const BYTE*) const {
  for (auto* n = first; n; n = n->next) {
    const _menu_item* item = n->data;
    dest = hb_rc::put16(dest, item->flags);
    if (!item->is_popup()) dest = hb_rc::put16(dest, item->command);
    if (item->text) dest = hb_rc::put_text(dest, *item->text);
    if (item->is_popup()) dest = item->items.write_items(dest, nullptr);
  }
  return dest;
}

const BYTE* _menu_item_list::read_items(const BYTE* src, const BYTE* end, int depth) {
  if (depth > max_menu_depth) return nullptr;
  hb_rc::byte_reader in(src, static_cast<DWORD>(end - src));
  for (;;) {
    auto* item = new _menu_item;
    add(item);
    item->flags = in.u16();
    if (!item->is_popup()) item->command = in.u16();
    if (!(item->flags & _menu_item::mf_no_text)) item->text = in.text();
    if (!in.ok()) return nullptr;
    if (item->is_popup()) {
      const BYTE* after = item->items.read_items(in.pos(), end, depth + 1);
      if (!after) return nullptr;
      in.seek(static_cast<DWORD>(after - src));
    }
    // Tested after the nested list: on a pop-up, mf_end closes the list the pop-up stands in, not
    // the one it opens.
    if (item->flags & _menu_item::mf_end) return in.pos();
    if (in.left() == 0) return nullptr;  // no item closed the list
  }
}

DWORD _menu_data::size() const { return 4 + items_size(*this); }

BYTE* _menu_data::write(BYTE* dest, DWORD) {
  dest = hb_rc::put16(hb_rc::put16(dest, version), 0);
  return write_items(dest, nullptr);
}

const BYTE* _menu_data::read(const BYTE* src, DWORD size) {
  hb_rc::byte_reader in(src, size);
  version = in.u16();
  WORD offset = in.u16();
  // The offset counts from the end of the 4-byte header: 0 starts the items at byte 4, 4 at byte
  // 8.
  in.seek(4u + offset);
  if (!in.ok()) return nullptr;
  return read_items(in.pos(), src + size, 0);
}

_menu_item* _menu_data::find_command(WORD command) const { return find_command_in(*this, command); }

_menu_item* _menu_data::find_popup(WORD command) const { return find_popup_in(*this, command); }

// Standard menu templates: a header (version, offset) and item lists; a
// pop-up item holds its own list, written right after it.
#pragma once

#include <optional>
#include <string>

#include "base/list.h"
#include "base/resources/rc_data.h"

struct _menu_item;
void free_menu_item(_menu_item* item);

class _menu_item_list : public _list_t<_menu_item*, &free_menu_item> {
 public:
  // A run of items up to and including the one with MF_END.
  virtual BYTE* write(BYTE* dest, DWORD room);
  virtual const BYTE* read(const BYTE* src, DWORD size);

 protected:
  BYTE* write_items(BYTE* dest, const BYTE* end) const;
  const BYTE* read_items(const BYTE* src, const BYTE* end, int depth);
};

struct _menu_item {
  static constexpr WORD mf_popup = 0x10;
  static constexpr WORD mf_end = 0x80;
  static constexpr WORD mf_no_text = 0x904;  // separator, owner-draw, bitmap

  virtual ~_menu_item() = default;

  bool is_popup() const { return (flags & mf_popup) != 0; }

  WORD flags = 0;
  WORD command = 0;  // 0 for a pop-up
  std::optional<std::u16string> text;
  bool changed = false;
  _menu_item_list items;  // a pop-up's sub-items
};

class _menu_data : public _rc_data, public _menu_item_list {
 public:
  explicit _menu_data(res_id id) : _rc_data(std::move(id)) {}

  DWORD size() const override;
  BYTE* write(BYTE* dest, DWORD room) override;
  const BYTE* read(const BYTE* src, DWORD size) override;

  // The first item with that command, depth first in template order.
  _menu_item* find_command(WORD command) const;
  // The first pop-up whose first direct sub-item with a non-zero command
  // has that command (all zero: command 0).
  _menu_item* find_popup(WORD command) const;

  WORD version = 0;
};

// Dialog templates, classic and extended, read from and written back to their binary form.
#include "base/resources/dialog_data.h"

#include "binary.h"

namespace {
constexpr DWORD classic_header = 18;
constexpr DWORD extended_header = 26;
constexpr DWORD classic_item = 18;
constexpr DWORD extended_item = 24;

dlg_rect read_rect(hb_rc::byte_reader& in) {
  dlg_rect r;
  r.x = in.s16();
  r.y = in.s16();
  r.cx = in.s16();
  r.cy = in.s16();
  return r;
}

BYTE* put_rect(BYTE* p, const dlg_rect& r) {
  p = hb_rc::put16(p, static_cast<WORD>(r.x));
  p = hb_rc::put16(p, static_cast<WORD>(r.y));
  p = hb_rc::put16(p, static_cast<WORD>(r.cx));
  return hb_rc::put16(p, static_cast<WORD>(r.cy));
}
}  // namespace

void free_dialog_item(_dialog_item_data* item) { delete item; }

const BYTE* _dialog_data::read(const BYTE* src, DWORD size) {
  hb_rc::byte_reader in(src, size);
  in.u16();
  extended = in.u16() == 0xFFFF;
  in.seek(0);
  WORD count;
  if (extended) {
    version = in.u16();
    in.u16();
    help_id = in.u32();
    ex_style = in.u32();
    style = in.u32();
  } else {
    style = in.u32();
    ex_style = in.u32();
  }
  count = in.u16();
  rect = loaded = read_rect(in);
  menu = in.field();
  window_class = in.field();
  caption = in.field();
  if (has_font()) {
    point_size = in.u16();
    if (extended) {
      weight = in.u16();
      italic = in.u8();
      charset = in.u8();
    }
    font_face = in.text();
  }
  if (!in.ok()) return nullptr;
  for (WORD i = 0; i < count; ++i) {
    in.align();
    auto* item = new _dialog_item_data;
    items.add(item);
    if (extended) {
      item->help_id = in.u32();
      item->ex_style = in.u32();
      item->style = in.u32();
      item->rect = item->loaded = read_rect(in);
      item->id = in.u32();
    } else {
      item->style = in.u32();
      item->ex_style = in.u32();
      item->rect = item->loaded = read_rect(in);
      item->id = in.u16();
    }
    item->window_class = in.field();
    item->text = in.field();
    if (item->text.is_text()) item->loaded_text = item->text.text;
    item->creation_data.resize(in.u16());
    in.bytes(item->creation_data.data(), static_cast<DWORD>(item->creation_data.size()));
    if (!in.ok()) return nullptr;
  }
  in.align();
  return in.pos();
}

DWORD _dialog_data::size() const {
  DWORD total = (extended ? extended_header : classic_header) + menu.size() + window_class.size() + caption.size();
  if (has_font()) total += (extended ? 6 : 2) + 2 * static_cast<DWORD>(font_face.size() + 1);
  total = hb_rc::align4(total);
  for (auto* n = items.first; n; n = n->next) {
    const _dialog_item_data* item = n->data;
    DWORD one = (extended ? extended_item : classic_item) + item->window_class.size() + item->text.size() + 2 +
                static_cast<DWORD>(item->creation_data.size());
    total += hb_rc::align4(one);
  }
  return total + 3;
}

BYTE* _dialog_data::write(BYTE* dest, DWORD) {
  BYTE* const origin = dest;
  BYTE* p = dest;
  const WORD count = static_cast<WORD>(items.count);
  if (extended) {
    p = hb_rc::put16(p, version);
    p = hb_rc::put16(p, 0xFFFF);
    p = hb_rc::put32(p, help_id);
    p = hb_rc::put32(p, ex_style);
    p = hb_rc::put32(p, style);
  } else {
    p = hb_rc::put32(p, style);
    p = hb_rc::put32(p, ex_style);
  }
  p = hb_rc::put16(p, count);
  p = put_rect(p, rect);
  p = hb_rc::put_field(p, menu);
  p = hb_rc::put_field(p, window_class);
  p = hb_rc::put_field(p, caption);
  if (has_font()) {
    p = hb_rc::put16(p, point_size);
    if (extended) {
      p = hb_rc::put16(p, weight);
      *p++ = italic;
      *p++ = charset;
    }
    p = hb_rc::put_text(p, font_face);
  }
  for (auto* n = items.first; n; n = n->next) {
    const _dialog_item_data* item = n->data;
    BYTE* aligned = hb_rc::align4(p, origin);
    std::memset(p, 0, aligned - p);
    p = aligned;
    if (extended) {
      p = hb_rc::put32(p, item->help_id);
      p = hb_rc::put32(p, item->ex_style);
      p = hb_rc::put32(p, item->style);
      p = put_rect(p, item->rect);
      p = hb_rc::put32(p, item->id);
    } else {
      p = hb_rc::put32(p, item->style);
      p = hb_rc::put32(p, item->ex_style);
      p = put_rect(p, item->rect);
      p = hb_rc::put16(p, static_cast<WORD>(item->id));
    }
    p = hb_rc::put_field(p, item->window_class);
    p = hb_rc::put_field(p, item->text);
    p = hb_rc::put16(p, static_cast<WORD>(item->creation_data.size()));
    if (!item->creation_data.empty()) {
      std::memcpy(p, item->creation_data.data(), item->creation_data.size());
      p += item->creation_data.size();
    }
  }
  BYTE* end = hb_rc::align4(p, origin);
  std::memset(p, 0, end - p);
  return end;
}

_dialog_item_data* _dialog_data::find_item(DWORD control_id, int index) const {
  const bool any_static = control_id == _dialog_item_data::static_id;
  for (auto* n = items.first; n; n = n->next) {
    _dialog_item_data* item = n->data;
    if (any_static) {
      if (item->is_static_id(extended) && item->text.is_text() && index-- == 0) return item;
    } else if (item->id == control_id) {
      return item;
    }
  }
  return nullptr;
}

// Walking the items of a dialog template in memory, classic or extended.
#include "ui/dlg_template.h"

#include <cstring>

namespace {

WORD word_at(const BYTE* p) {
  WORD w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

DWORD dword_at(const BYTE* p) {
  DWORD d;
  std::memcpy(&d, p, sizeof d);
  return d;
}

// A menu, class or title field: 0xFFFF and an ordinal, or a NUL-terminated
// UTF-16 text (an empty one is a single 0).
const BYTE* skip_field(const BYTE* p) {
  if (word_at(p) == 0xFFFF) return p + 4;
  while (word_at(p) != 0) p += 2;
  return p + 2;
}

const BYTE* skip_text(const BYTE* p) {
  while (word_at(p) != 0) p += 2;
  return p + 2;
}

const BYTE* align4(const BYTE* p) {
  auto address = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<const BYTE*>((address + 3) & ~uintptr_t{3});
}

}  // namespace

bool dlgtemplate_is_extended(const void* dialog_template) {
  return word_at(static_cast<const BYTE*>(dialog_template) + 2) == 0xFFFF;
}

int dlgtemplate_item_count(const void* dialog_template, bool extended) {
  return word_at(static_cast<const BYTE*>(dialog_template) + (extended ? 16 : 8));
}

const BYTE* dlgtemplate_first_item(const void* dialog_template, bool extended) {
  auto* base = static_cast<const BYTE*>(dialog_template);
  DWORD style = extended ? dword_at(base + 12) : dword_at(base);
  const BYTE* p = base + (extended ? 26 : 18);
  p = skip_field(p);  // menu
  p = skip_field(p);  // class
  p = skip_field(p);  // title
  if (style & 0x40) {  // DS_SETFONT
    p += extended ? 6 : 2;  // point size (weight, italic, character set)
    p = skip_text(p);
  }
  return align4(p);
}

const BYTE* dlgtemplate_next_item(const BYTE* item, bool extended) {
  const BYTE* p = item + (extended ? 24 : 18);
  p = skip_field(p);  // class
  p = skip_field(p);  // title
  WORD extra = word_at(p);
  p += 2 + extra;
  return align4(p);
}

dlgtemplate_item dlgtemplate_read_item(const BYTE* item, bool extended) {
  dlgtemplate_item out;
  out.style = dword_at(item + (extended ? 8 : 0));
  out.id = extended ? static_cast<int>(dword_at(item + 20)) : word_at(item + 16);
  const BYTE* cls = item + (extended ? 24 : 18);
  if (word_at(cls) == 0xFFFF) out.class_ordinal = word_at(cls + 2);
  const BYTE* title = skip_field(cls);
  if (word_at(title) == 0xFFFF) {
    out.title_is_ordinal = true;
    out.title_ordinal = word_at(title + 2);
  }
  return out;
}

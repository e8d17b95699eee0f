// Reading dialog templates, classic and extended, as resources hold them.
#include <cstring>

#include "dialog/dialog_internal.h"

namespace hb::dlg {
namespace {

struct reader {
  const uint8_t* p;
  WORD word() {
    WORD v;
    std::memcpy(&v, p, 2);
    p += 2;
    return v;
  }
  DWORD dword() {
    DWORD v;
    std::memcpy(&v, p, 4);
    p += 4;
    return v;
  }
  short sword() { return static_cast<short>(word()); }
  uint8_t byte() { return *p++; }
  std::string text() {
    std::u16string w;
    for (WORD c; (c = word()) != 0;) w.push_back(static_cast<char16_t>(c));
    return utf8(w);
  }
  // 0xFFFF and an ordinal, or a NUL-terminated text.
  std::string name_or_ordinal(int* ordinal) {
    WORD first;
    std::memcpy(&first, p, 2);
    if (first == 0xFFFF) {
      p += 2;
      *ordinal = word();
      return {};
    }
    *ordinal = -1;
    return text();
  }
  void align4(const uint8_t* base) {
    size_t off = static_cast<size_t>(p - base);
    p = base + ((off + 3) & ~size_t{3});
  }
  static std::string utf8(const std::u16string& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(w.data()), static_cast<int>(w.size()),
                                nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(w.data()), static_cast<int>(w.size()), s.data(), n,
                        nullptr, nullptr);
    return s;
  }
};

}  // namespace

const char* class_from_ordinal(WORD ordinal) {
  switch (ordinal) {
    case 0x80: return WC_BUTTONA;
    case 0x81: return WC_EDITA;
    case 0x82: return WC_STATICA;
    case 0x83: return WC_LISTBOXA;
    case 0x84: return WC_SCROLLBARA;
    case 0x85: return WC_COMBOBOXA;
  }
  return nullptr;
}

bool parse_template(const void* bytes, dialog_template* t) {
  if (!bytes) return false;
  const auto* base = static_cast<const uint8_t*>(bytes);
  reader r{base};
  WORD ver, sig;
  std::memcpy(&ver, base, 2);
  std::memcpy(&sig, base + 2, 2);
  t->extended = ver == 1 && sig == 0xFFFF;
  int count;
  if (t->extended) {
    r.p += 4;
    t->help_id = r.dword();
    t->ex_style = r.dword();
    t->style = r.dword();
  } else {
    t->style = r.dword();
    t->ex_style = r.dword();
  }
  count = r.word();
  t->x = r.sword();
  t->y = r.sword();
  t->cx = r.sword();
  t->cy = r.sword();
  int ord;
  t->menu = r.name_or_ordinal(&ord);
  t->menu_id = ord > 0 ? ord : 0;
  t->cls = r.name_or_ordinal(&ord);
  if (ord >= 0) t->cls = ord == 0x8002 || ord == 0 ? "" : "#" + std::to_string(ord);
  t->title = r.text();
  if (t->style & DS_SETFONT) {
    t->point_size = r.word();
    if (t->extended) {
      t->weight = r.word();
      t->italic = r.byte();
      t->charset = r.byte();
    }
    t->face = r.text();
  }
  if (count > 0x4000) return false;
  for (int i = 0; i < count; ++i) {
    r.align4(base);
    item_template it;
    if (t->extended) {
      it.help_id = r.dword();
      it.ex_style = r.dword();
      it.style = r.dword();
    } else {
      it.style = r.dword();
      it.ex_style = r.dword();
    }
    it.x = r.sword();
    it.y = r.sword();
    it.cx = r.sword();
    it.cy = r.sword();
    it.id = t->extended ? r.dword() : r.word();
    it.cls = r.name_or_ordinal(&ord);
    if (ord >= 0) {
      const char* known = class_from_ordinal(static_cast<WORD>(ord));
      it.cls = known ? known : "#" + std::to_string(ord);
    }
    it.title = r.name_or_ordinal(&ord);
    if (ord >= 0) it.title = "#" + std::to_string(ord);
    WORD extra;
    std::memcpy(&extra, r.p, 2);
    if (extra) it.creation_data = r.p;
    r.p += 2 + extra;
    t->items.push_back(std::move(it));
  }
  return true;
}

}  // namespace hb::dlg

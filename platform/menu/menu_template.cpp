// LoadMenuA and LoadMenuIndirectA: menus from standard (version 0) and
// extended (version 1) templates.
#include <cstring>
#include <limits>

#include "resources/lookup.h"
#include "menu/menu_model.h"
#include "core/utf.h"
#include "win/kernel.h"

namespace {

using hb::res::MenuItem;
using hb::res::MenuTable;

// Reads a template from front to back with a single cursor, pos_. read() takes the header, creates
// the menu and passes it to the list reader for its version, which calls itself for submenus. The
// small readers return no error: they clear ok_, which is never set again, and the list readers
// stop on it.
class TemplateReader {
 public:
  TemplateReader(const uint8_t* start, size_t size) : start_(start), size_(size) {}

  HMENU read() {
    WORD version = word();
    WORD offset = word();
    if (version > 1) return fail();
    pos_ += offset;  // header beyond the two words (the extended help id)
    HMENU menu = MenuTable::get().create();
    if (!(version == 0 ? standard_list(menu) : extended_list(menu))) {
      MenuTable::get().destroy(menu);
      return fail();
    }
    return menu;
  }

 private:
  HMENU fail() {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  bool room(size_t n) {
    if (pos_ + n <= size_) return true;
    ok_ = false;
    return false;
  }
  // Past the end this yields 0. An empty template thus reads as version 0 with offset 0, and fails
  // only when standard_list sees ok_ cleared.
  WORD word() {
    if (!room(2)) return 0;
    WORD v;
    std::memcpy(&v, start_ + pos_, 2);
    pos_ += 2;
    return v;
  }
  DWORD dword() { return word() | (static_cast<DWORD>(word()) << 16); }
  std::string text() {
    std::u16string s;
    for (;;) {
      WORD c = word();
      if (!ok_ || c == 0) break;
      s += static_cast<char16_t>(c);
    }
    return hb::narrow(s);
  }
  void align4() { pos_ = (pos_ + 3) & ~size_t{3}; }

  // Takes the table's lock for a single item and finds the menu again each time, so no pointer
  // into the table is held while a nested list is read.
  void add(HMENU menu, MenuItem item) {
    MenuTable& t = MenuTable::get();
    std::lock_guard g(t.lock());
    if (auto* m = t.find(menu)) m->items.push_back(std::move(item));
  }

  bool standard_list(HMENU menu) {
    // A list ends properly only at an item flagged as the last. Running out of data, or 65536
    // items without that flag, makes the whole load fail.
    for (int guard = 0; ok_ && guard < 65536; ++guard) {
      WORD flags = word();
      MenuItem it;
      bool popup = flags & MF_POPUP;
      if (!popup) it.id = word();
      if (!(flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP))) it.text = text();
      it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
      it.type = flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY | MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP);
      // "MENUITEM SEPARATOR" is written as an empty item without a command.
      if (!popup && it.id == 0 && it.text.empty()) it.type |= MFT_SEPARATOR;
      if (popup) {
        it.submenu = MenuTable::get().create();
        // Attached before it is filled, so a failure further down leaves the submenu linked to its
        // parent. The nested items follow directly in the data, and pos_ then stands at the next
        // item of this list.
        add(menu, it);
        if (!standard_list(it.submenu)) return false;
      } else {
        add(menu, it);
      }
      // Tested after the nested list, because the flag on a pop-up item ends the list that holds
      // the item, not the submenu.
      if (flags & MF_END) return ok_;
    }
    return false;
  }

  bool extended_list(HMENU menu) {
    for (int guard = 0; ok_ && guard < 65536; ++guard) {
      align4();
      MenuItem it;
      it.type = dword();
      it.state = dword();
      it.id = dword();
      WORD res_info = word();
      it.text = text();
      // Padding counts from the start of the template. An item at 8 has 14 bytes of fixed fields,
      // and a one-letter text with its terminator takes 4 more, so pos_ goes from 26 to 28.
      align4();
      if (res_info & 0x01) {
        dword();  // help id
        it.submenu = MenuTable::get().create();
        add(menu, it);
        if (!extended_list(it.submenu)) return false;
      } else {
        add(menu, it);
      }
      if (res_info & 0x80) return ok_;
    }
    return false;
  }

  const uint8_t* start_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

HMENU WINAPI LoadMenuIndirectA(const MENUTEMPLATEA* lpMenuTemplate) {
  if (!lpMenuTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The caller gives no length, so the template's own end flags decide where reading stops. Half
  // the maximum keeps pos_ + n from wrapping in room().
  return TemplateReader(static_cast<const uint8_t*>(lpMenuTemplate), std::numeric_limits<size_t>::max() / 2).read();
}

HMENU WINAPI LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName) {
  auto f = hb::res::find_resource(hInstance, RT_MENU, lpMenuName);
  if (!f) return nullptr;
  return TemplateReader(f->data(), f->size()).read();
}

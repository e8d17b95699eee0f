// MENU, MENUEX and ACCELERATORS statements.
#include "script_parser.h"

namespace hb::rc {

// Parses menus and accelerator tables into menu_item and accelerator lists, then has them written
// in binary form and added as one resource each. menu_list() calls itself for the items of a
// pop-up and serves both menu kinds. They differ in what follows an item's text: menu_options()
// reads keywords for MENU, menuex_numbers() reads positional numbers for MENUEX. Accelerator keys
// are checked only after their options, since these decide what the key means.
void script_parser::menu(uint16_t id, bool extended, const location& where) {
  uint16_t lang = resource_options(language_);
  std::vector<menu_item> items = menu_list(extended);
  add(4, id, lang, extended ? write_menuex(items) : write_menu(items), where);
}

std::vector<menu_item> script_parser::menu_list(bool extended, int depth) {
  expect_begin();
  std::vector<menu_item> items;
  while (!at_end()) {
    const token& kw = next();
    menu_item m;
    if (kw.keyword("MENUITEM")) {
      if (peek().keyword("SEPARATOR")) {
        next();
        // In a MENU the separator keeps type 0, id 0 and an empty text, which is how the standard
        // template marks one.
        if (extended) m.type = 0x800;  // MFT_SEPARATOR
      } else {
        m.text = text();
        if (extended) {
          menuex_numbers(m, false);
        } else {
          expect(",");
          m.id = static_cast<uint32_t>(value());
          m.type = menu_options();
        }
      }
    } else if (kw.keyword("POPUP")) {
      // Bounds the recursion, so a deeply nested script ends in an error and not in an exhausted
      // stack.
      if (depth >= kMaxNesting) fail_at(kw, "POPUP nested too deeply");
      m.popup = true;
      m.text = text();
      if (extended) menuex_numbers(m, true);
      else m.type = menu_options();
      m.children = menu_list(extended, depth + 1);
    } else {
      fail_at(kw, kw.kind == token_kind::End
                      ? "END expected at the end of the script"
                      : "MENUITEM or POPUP expected before '" + kw.text + "'");
    }
    items.push_back(std::move(m));
  }
  expect_end();
  return items;
}

// Options of a MENU item: CHECKED, GRAYED, ... separated by commas or blanks.
uint32_t script_parser::menu_options() {
  static const struct { const char* name; uint32_t flag; } opts[] = {
      {"CHECKED", 0x8}, {"GRAYED", 0x1}, {"INACTIVE", 0x2}, {"HELP", 0x4000},
      {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40}};
  uint32_t flags = 0;
  for (;;) {
    // The comma is taken before it is known whether an option follows. If none does, going back to
    // save leaves it for the caller. With CHECKED, GRAYED the flags become 0x8 | 0x1 = 0x9.
    size_t save = pos_;
    accept(",");
    bool found = false;
    for (const auto& o : opts) {
      if (peek().keyword(o.name)) {
        flags |= o.flag;
        found = true;
        next();
        break;
      }
    }
    if (!found) {
      pos_ = save;
      return flags;
    }
  }
}

// Reads id, type, state and, for pop-ups, help id by position. A field may be left empty between
// commas and then keeps its 0: after the text, ", 100, , 8" sets id 100 and state 8 and leaves
// type alone.
void script_parser::menuex_numbers(menu_item& m, bool popup) {
  if (!accept(",")) return;
  if (!peek().punct(",")) m.id = static_cast<uint32_t>(value());
  if (!accept(",")) return;
  if (!peek().punct(",")) m.type = style().apply(0);
  if (!accept(",")) return;
  if (!peek().punct(",")) m.state = style().apply(0);
  if (popup && accept(",")) m.help_id = static_cast<uint32_t>(value());
}

void script_parser::accelerators(uint16_t id, const location& where) {
  uint16_t lang = resource_options(language_);
  expect_begin();
  std::vector<accelerator> table;
  while (!at_end()) {
    // ev is a reference that the error messages below still use after more tokens were read, so
    // the token must stay in place until the entry is done.
    const token& ev = peek();
    if (ev.kind == token_kind::End) fail("END expected at the end of the script");
    accelerator a;
    bool from_string = false;
    std::u16string key_text;
    if (ev.kind == token_kind::String) {
      key_text = text();
      from_string = true;
    } else {
      a.key = static_cast<uint16_t>(value());
    }
    expect(",");
    a.id = static_cast<uint16_t>(value());
    bool virtkey = false, ascii = false;
    while (accept(",")) {
      const token& o = next();
      if (o.keyword("VIRTKEY")) virtkey = true;
      else if (o.keyword("ASCII")) ascii = true;
      else if (o.keyword("NOINVERT")) a.flags |= 0x02;
      else if (o.keyword("SHIFT")) a.flags |= 0x04;
      else if (o.keyword("CONTROL")) a.flags |= 0x08;
      else if (o.keyword("ALT")) a.flags |= 0x10;
      else fail_at(o, "unknown accelerator option '" + o.text + "'");
    }
    if (virtkey && ascii) fail_at(ev, "an accelerator is VIRTKEY or ASCII, not both");
    // ASCII sets no flag of its own: in the table it is the absence of this bit.
    if (virtkey) a.flags |= 0x01;
    if (from_string) {
      if (key_text.size() == 2 && key_text[0] == u'^') {
        char16_t c = key_text[1];
        if (c >= u'a' && c <= u'z') c = c - u'a' + u'A';
        // The characters from @ to _ map to the control codes 0 to 31; ^C, or ^c after the
        // upper-casing above, gives 67 - 64 = 3.
        if (c < u'@' || c > u'_') fail_at(ev, "bad control key in accelerator");
        if (virtkey) fail_at(ev, "a ^ key cannot be VIRTKEY");
        a.key = static_cast<uint16_t>(c - u'@');
      } else if (key_text.size() == 1) {
        char16_t c = key_text[0];
        // Virtual-key codes of letters equal their capitals, so "a" with VIRTKEY becomes 0x41.
        // Without VIRTKEY the case is kept, and "a" stays 0x61.
        if (virtkey && c >= u'a' && c <= u'z') c = c - u'a' + u'A';
        a.key = c;
      } else {
        fail_at(ev, "an accelerator key is one character or ^ and a letter");
      }
    } else if (!virtkey && !ascii) {
      // A bare number could be a character or a virtual-key code, so the script has to say which;
      // a string without either option counts as a character.
      fail_at(ev, "a numeric accelerator key needs VIRTKEY or ASCII");
    }
    table.push_back(a);
  }
  expect_end();
  add(9, id, lang, write_accelerators(table), where);
}

}  // namespace hb::rc

#include "parser.h"

#include <array>
#include <map>
#include <set>

#include <strings.h>

#include "builtins.h"
#include "bytes.h"
#include "expr.h"
#include "forms.h"

namespace hb::rc {

namespace {

constexpr uint16_t kDefaultLanguage = 0x0409;  // English (United States)

constexpr uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000,
                   WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_SYSMENU = 0x00080000,
                   WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000, DS_SETFONT = 0x40;

struct Style {
  uint32_t set = 0;
  uint32_t clear = 0;
  uint32_t apply(uint32_t defaults) const { return (defaults & ~clear) | set; }
};

// The short control statements: their class and default style.
struct ControlForm {
  const char* keyword;
  uint16_t atom;
  uint32_t style;
  bool has_text;
};

const ControlForm kControlForms[] = {
    {"LTEXT", 0x82, 0x0 | WS_GROUP, true},
    {"RTEXT", 0x82, 0x2 | WS_GROUP, true},
    {"CTEXT", 0x82, 0x1 | WS_GROUP, true},
    {"PUSHBUTTON", 0x80, 0x0 | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", 0x80, 0x1 | WS_TABSTOP, true},
    {"CHECKBOX", 0x80, 0x2 | WS_TABSTOP, true},
    {"AUTOCHECKBOX", 0x80, 0x3 | WS_TABSTOP, true},
    {"RADIOBUTTON", 0x80, 0x4 | WS_TABSTOP, true},
    {"AUTORADIOBUTTON", 0x80, 0x9 | WS_TABSTOP, true},
    {"GROUPBOX", 0x80, 0x7, true},
    {"EDITTEXT", 0x81, 0x0 | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", 0x83, 0x1 | WS_BORDER, false},
    {"COMBOBOX", 0x85, 0x1 | WS_TABSTOP, false},
    {"SCROLLBAR", 0x84, 0x0, false},
};

// Window classes that templates name by number.
const struct { const char* name; uint16_t atom; } kClassAtoms[] = {
    {"BUTTON", 0x80}, {"EDIT", 0x81}, {"STATIC", 0x82}, {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};

const char* const kMemoryOptions[] = {"MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD",
                                      "LOADONCALL", "DISCARDABLE", "SHARED", "NONSHARED"};

class ScriptParser {
 public:
  ScriptParser(const TokenList& toks, const FileLoader& load) : t_(toks), load_(load) {}

  std::vector<Resource> run() {
    while (peek().kind != TokenKind::End) statement();
    flush_string_blocks();
    return std::move(out_);
  }

 private:
  // ---- token helpers
  const Token& peek(size_t ahead = 0) const {
    size_t i = std::min(pos_ + ahead, t_.size() - 1);
    return t_[i];
  }
  const Token& next() {
    const Token& t = peek();
    if (pos_ < t_.size() - 1) ++pos_;
    return t;
  }
  [[noreturn]] void fail(const std::string& msg) const { throw CompileError(peek().where, msg); }
  [[noreturn]] void fail_at(const Token& t, const std::string& msg) const { throw CompileError(t.where, msg); }
  bool accept(const char* punct) {
    if (peek().punct(punct)) {
      next();
      return true;
    }
    return false;
  }
  void expect(const char* punct) {
    if (!accept(punct)) fail(std::string("'") + punct + "' expected" + near());
  }
  std::string near() const {
    const Token& t = peek();
    if (t.kind == TokenKind::End) return " at the end of the script";
    if (t.kind == TokenKind::String) return " before \"" + t.text + "\"";
    return " before '" + t.text + "'";
  }
  bool at_begin() const { return peek().keyword("BEGIN") || peek().punct("{"); }
  bool at_end() const { return peek().keyword("END") || peek().punct("}"); }
  void expect_begin() {
    if (!at_begin()) fail("BEGIN expected" + near());
    next();
  }
  void expect_end() {
    if (!at_end()) fail("END expected" + near());
    next();
  }

  static std::optional<int64_t> resolve(const Token& t) { return builtin_constant(t.text); }

  Number number() {
    if (!starts_expression(peek()) || (peek().kind == TokenKind::Ident && !resolve(peek())))
      fail(peek().kind == TokenKind::Ident ? "undefined symbol '" + peek().text + "'" : "number expected" + near());
    return parse_expression(t_, pos_, resolve);
  }
  int64_t value() { return number().value; }
  int16_t coord() { return static_cast<int16_t>(value()); }

  Style style() {
    Style s;
    for (;;) {
      bool negate = false;
      if (peek().keyword("NOT")) {
        next();
        negate = true;
      }
      if (!starts_expression(peek())) fail("style expected" + near());
      uint32_t v = static_cast<uint32_t>(parse_expression(t_, pos_, resolve, 4).value);
      if (negate) {
        s.clear |= v;
        s.set &= ~v;
      } else {
        s.set |= v;
      }
      if (!accept("|")) return s;
    }
  }

  // Adjacent strings join, as in C.
  std::u16string text() {
    if (peek().kind != TokenKind::String) fail("string expected" + near());
    std::u16string s;
    while (peek().kind == TokenKind::String) s += decode_wide(next());
    return s;
  }
  std::string file_name() {
    if (peek().kind != TokenKind::String) fail("file name expected" + near());
    return decode_narrow(next());
  }

  NameOrNumber name_or_number() {
    NameOrNumber n;
    if (peek().kind == TokenKind::String) {
      n.text = text();
    } else if (peek().kind == TokenKind::Ident && !resolve(peek())) {
      n.text = utf8_to_utf16(next().text);
    } else {
      n.is_number = true;
      n.number = static_cast<uint16_t>(value());
    }
    return n;
  }

  // A resource number; names are refused (the platform's loader drops them).
  uint16_t resource_id(const char* what) {
    const Token& t = peek();
    if (t.kind == TokenKind::String || (t.kind == TokenKind::Ident && !resolve(t) && !is_statement_keyword(t)))
      fail_at(t, std::string("named ") + what + " '" + t.text + "' is not supported: give it a number (#define it)");
    if (!starts_expression(t)) fail(std::string(what) + " number expected" + near());
    int64_t v = value();
    if (v < 0 || v > 0xFFFF) fail_at(t, std::string(what) + " number out of range: " + std::to_string(v));
    return static_cast<uint16_t>(v);
  }

  static bool is_statement_keyword(const Token& t) {
    static const char* const kw[] = {"LANGUAGE", "STRINGTABLE"};
    for (const char* k : kw)
      if (t.keyword(k)) return true;
    return false;
  }

  void add(uint16_t type, uint16_t name, uint16_t lang, std::vector<uint8_t> data, const Location& where) {
    out_.push_back({type, name, lang, std::move(data), where});
  }

  // Options between a resource's type and its body.
  uint16_t resource_options(uint16_t lang, bool* saw_style = nullptr) {
    for (;;) {
      const Token& t = peek();
      bool memory = false;
      for (const char* o : kMemoryOptions)
        if (t.keyword(o)) memory = true;
      if (memory) {
        next();
      } else if (t.keyword("LANGUAGE")) {
        next();
        lang = language_value();
      } else if (t.keyword("CHARACTERISTICS") || t.keyword("VERSION")) {
        next();
        value();
      } else {
        return lang;
      }
    }
  }

  uint16_t language_value() {
    int64_t primary = value();
    expect(",");
    int64_t sub = value();
    return static_cast<uint16_t>((sub << 10) | (primary & 0x3FF));
  }

  // ---- statements
  void statement() {
    const Token& t = peek();
    if (t.keyword("LANGUAGE")) {
      next();
      language_ = language_value();
      return;
    }
    if (t.keyword("STRINGTABLE")) {
      next();
      string_table();
      return;
    }
    Location where = t.where;
    uint16_t id = resource_id("resource");
    const Token& type = peek();
    if (type.keyword("DIALOG") || type.keyword("DIALOGEX")) {
      next();
      dialog(id, type.keyword("DIALOGEX"), where);
    } else if (type.keyword("MENU") || type.keyword("MENUEX")) {
      next();
      menu(id, type.keyword("MENUEX"), where);
    } else if (type.keyword("ACCELERATORS")) {
      next();
      accelerators(id, where);
    } else if (type.keyword("ICON") || type.keyword("CURSOR")) {
      next();
      icon(id, type.keyword("CURSOR"), where);
    } else if (type.keyword("BITMAP")) {
      next();
      bitmap(id, where);
    } else if (type.keyword("VERSIONINFO")) {
      next();
      version(id, where);
    } else if (type.keyword("DLGINIT")) {
      next();
      raw_data(240, id, where, false);
    } else if (type.keyword("RCDATA")) {
      next();
      raw_data(10, id, where, true);
    } else if (type.kind == TokenKind::Number || type.punct("(") ||
               (type.kind == TokenKind::Ident && resolve(type))) {
      uint16_t custom = resource_id("resource type");
      raw_data(custom, id, where, true);
    } else if (type.kind == TokenKind::String || type.kind == TokenKind::Ident) {
      fail_at(type, "named resource type '" + type.text + "' is not supported: give it a number");
    } else {
      fail("resource type expected" + near());
    }
  }

  // ---- STRINGTABLE
  void string_table() {
    uint16_t lang = resource_options(language_);
    expect_begin();
    while (!at_end()) {
      const Token& at = peek();
      if (at.kind == TokenKind::End) fail("END expected at the end of the script");
      int64_t id = value();
      if (id < 0 || id > 0xFFFF) fail_at(at, "string id out of range: " + std::to_string(id));
      accept(",");
      std::u16string s = text();
      if (s.size() > 0xFFFF) fail_at(at, "string too long");
      auto key = std::make_pair(lang, static_cast<uint16_t>(id / 16 + 1));
      auto& block = blocks_[key];
      if (!block.used.insert(static_cast<uint16_t>(id % 16)).second)
        fail_at(at, "string " + std::to_string(id) + " is defined twice");
      if (block.strings.empty()) block.where = at.where;
      block.strings.resize(16);
      block.strings[id % 16] = s;
    }
    expect_end();
  }

  void flush_string_blocks() {
    for (auto& [key, block] : blocks_) {
      std::array<std::u16string, 16> a;
      for (size_t i = 0; i < 16; ++i) a[i] = block.strings[i];
      add(6, key.second, key.first, write_string_block(a), block.where);
    }
  }

  // ---- DIALOG / DIALOGEX
  void dialog(uint16_t id, bool extended, const Location& where) {
    Dialog d;
    d.extended = extended;
    uint16_t lang = resource_options(language_);
    d.x = coord(); expect(",");
    d.y = coord(); expect(",");
    d.cx = coord(); expect(",");
    d.cy = coord();
    if (extended && accept(",")) d.help_id = static_cast<uint32_t>(value());
    bool has_style = false, has_caption = false, has_font = false;
    Style given;
    for (;;) {
      const Token& t = peek();
      if (t.keyword("STYLE")) {
        next();
        given = style();
        has_style = true;
      } else if (t.keyword("EXSTYLE")) {
        next();
        d.ex_style = style().apply(0);
      } else if (t.keyword("CAPTION")) {
        next();
        d.caption = text();
        has_caption = true;
      } else if (t.keyword("FONT")) {
        next();
        d.point_size = static_cast<uint16_t>(value());
        expect(",");
        d.face = text();
        if (accept(",")) {
          d.weight = static_cast<uint16_t>(value());
          if (accept(",")) {
            d.italic = static_cast<uint8_t>(value());
            if (accept(",")) d.charset = static_cast<uint8_t>(value());
          }
        }
        if (!extended && d.weight) fail_at(t, "FONT weight, italic and charset need DIALOGEX");
        has_font = true;
      } else if (t.keyword("MENU")) {
        next();
        d.menu = name_or_number();
      } else if (t.keyword("CLASS")) {
        next();
        d.window_class = name_or_number();
      } else if (t.keyword("LANGUAGE")) {
        next();
        lang = language_value();
      } else if (t.keyword("CHARACTERISTICS") || t.keyword("VERSION")) {
        next();
        value();
      } else {
        break;
      }
    }
    // Without STYLE a dialog is a bordered pop-up with a system menu, and a
    // caption adds a caption bar; STYLE states the style exactly.
    d.style = has_style ? given.apply(0) : (WS_POPUP | WS_BORDER | WS_SYSMENU | (has_caption ? WS_CAPTION : 0));
    if (has_font) d.style |= DS_SETFONT;
    expect_begin();
    while (!at_end()) {
      if (peek().kind == TokenKind::End) fail("END expected at the end of the script");
      d.controls.push_back(control(extended));
    }
    expect_end();
    add(5, id, lang, write_dialog(d), where);
  }

  DialogControl control(bool extended) {
    const Token& kw = next();
    DialogControl c;
    uint32_t defaults = WS_CHILD | WS_VISIBLE;
    auto optional_tail = [&](bool with_style) {
      if (with_style && accept(",")) {
        Style s = style();
        c.style = s.apply(c.style);
      }
      if (accept(",")) c.ex_style = style().apply(0);
      if (extended && accept(",")) c.help_id = static_cast<uint32_t>(value());
    };
    auto rect = [&] {
      c.x = coord(); expect(",");
      c.y = coord(); expect(",");
      c.cx = coord(); expect(",");
      c.cy = coord();
    };
    if (kw.keyword("CONTROL")) {
      c.text = control_text();
      expect(",");
      c.id = control_id();
      expect(",");
      c.window_class = control_class();
      expect(",");
      c.style = style().apply(defaults);
      expect(",");
      rect();
      optional_tail(false);
    } else if (kw.keyword("ICON")) {
      c.window_class = {true, 0x82, {}};
      c.text = control_text();
      expect(",");
      c.id = control_id();
      expect(",");
      c.x = coord(); expect(",");
      c.y = coord();
      c.style = defaults | 0x3;  // SS_ICON
      if (accept(",")) {
        c.cx = coord(); expect(",");
        c.cy = coord();
        optional_tail(true);
      }
    } else {
      const ControlForm* form = nullptr;
      for (const auto& f : kControlForms)
        if (kw.keyword(f.keyword)) form = &f;
      if (!form) fail_at(kw, "unknown control statement '" + kw.text + "'");
      c.window_class = {true, form->atom, {}};
      if (form->has_text) {
        c.text = control_text();
        expect(",");
      }
      c.id = control_id();
      expect(",");
      rect();
      c.style = defaults | form->style;
      optional_tail(true);
    }
    if (!extended) c.id &= 0xFFFF;
    if (extended && at_begin()) {  // creation data
      next();
      c.creation_data = data_items(false);
      expect_end();
    }
    return c;
  }

  NameOrNumber control_text() {
    if (peek().kind == TokenKind::String) return {false, 0, text()};
    return {true, static_cast<uint16_t>(value()), {}};
  }
  uint32_t control_id() { return static_cast<uint32_t>(value()); }
  NameOrNumber control_class() {
    if (peek().kind == TokenKind::String) {
      std::u16string name = text();
      std::string ascii(name.begin(), name.end());
      for (const auto& a : kClassAtoms)
        if (::strcasecmp(ascii.c_str(), a.name) == 0) return {true, a.atom, {}};
      return {false, 0, name};
    }
    return {true, static_cast<uint16_t>(value()), {}};
  }

  // ---- MENU / MENUEX
  void menu(uint16_t id, bool extended, const Location& where) {
    uint16_t lang = resource_options(language_);
    std::vector<MenuItem> items = menu_list(extended);
    add(4, id, lang, extended ? write_menuex(items) : write_menu(items), where);
  }

  std::vector<MenuItem> menu_list(bool extended) {
    expect_begin();
    std::vector<MenuItem> items;
    while (!at_end()) {
      const Token& kw = next();
      MenuItem m;
      if (kw.keyword("MENUITEM")) {
        if (peek().keyword("SEPARATOR")) {
          next();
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
        m.popup = true;
        m.text = text();
        if (extended) menuex_numbers(m, true);
        else m.type = menu_options();
        m.children = menu_list(extended);
      } else {
        fail_at(kw, kw.kind == TokenKind::End ? "END expected at the end of the script"
                                              : "MENUITEM or POPUP expected before '" + kw.text + "'");
      }
      items.push_back(std::move(m));
    }
    expect_end();
    return items;
  }

  // Options of a MENU item: CHECKED, GRAYED, ... separated by commas or blanks.
  uint32_t menu_options() {
    static const struct { const char* name; uint32_t flag; } opts[] = {
        {"CHECKED", 0x8}, {"GRAYED", 0x1}, {"INACTIVE", 0x2}, {"HELP", 0x4000},
        {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40}};
    uint32_t flags = 0;
    for (;;) {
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

  void menuex_numbers(MenuItem& m, bool popup) {
    if (!accept(",")) return;
    if (!peek().punct(",")) m.id = static_cast<uint32_t>(value());
    if (!accept(",")) return;
    if (!peek().punct(",")) m.type = style().apply(0);
    if (!accept(",")) return;
    if (!peek().punct(",")) m.state = style().apply(0);
    if (popup && accept(",")) m.help_id = static_cast<uint32_t>(value());
  }

  // ---- ACCELERATORS
  void accelerators(uint16_t id, const Location& where) {
    uint16_t lang = resource_options(language_);
    expect_begin();
    std::vector<Accelerator> table;
    while (!at_end()) {
      const Token& ev = peek();
      if (ev.kind == TokenKind::End) fail("END expected at the end of the script");
      Accelerator a;
      bool from_string = false;
      std::u16string key_text;
      if (ev.kind == TokenKind::String) {
        key_text = text();
        from_string = true;
      } else {
        a.key = static_cast<uint16_t>(value());
      }
      expect(",");
      a.id = static_cast<uint16_t>(value());
      bool virtkey = false, ascii = false;
      while (accept(",")) {
        const Token& o = next();
        if (o.keyword("VIRTKEY")) virtkey = true;
        else if (o.keyword("ASCII")) ascii = true;
        else if (o.keyword("NOINVERT")) a.flags |= 0x02;
        else if (o.keyword("SHIFT")) a.flags |= 0x04;
        else if (o.keyword("CONTROL")) a.flags |= 0x08;
        else if (o.keyword("ALT")) a.flags |= 0x10;
        else fail_at(o, "unknown accelerator option '" + o.text + "'");
      }
      if (virtkey && ascii) fail_at(ev, "an accelerator is VIRTKEY or ASCII, not both");
      if (virtkey) a.flags |= 0x01;
      if (from_string) {
        if (key_text.size() == 2 && key_text[0] == u'^') {
          char16_t c = key_text[1];
          if (c >= u'a' && c <= u'z') c = c - u'a' + u'A';
          if (c < u'@' || c > u'_') fail_at(ev, "bad control key in accelerator");
          if (virtkey) fail_at(ev, "a ^ key cannot be VIRTKEY");
          a.key = static_cast<uint16_t>(c - u'@');
        } else if (key_text.size() == 1) {
          char16_t c = key_text[0];
          if (virtkey && c >= u'a' && c <= u'z') c = c - u'a' + u'A';
          a.key = c;
        } else {
          fail_at(ev, "an accelerator key is one character or ^ and a letter");
        }
      } else if (!virtkey && !ascii) {
        fail_at(ev, "a numeric accelerator key needs VIRTKEY or ASCII");
      }
      table.push_back(a);
    }
    expect_end();
    add(9, id, lang, write_accelerators(table), where);
  }

  // ---- ICON / CURSOR / BITMAP
  void icon(uint16_t id, bool cursor, const Location& where) {
    uint16_t lang = resource_options(language_);
    Location file_at = peek().where;
    std::vector<IconImage> images = read_icon_file(load_(file_name(), file_at), cursor, file_at);
    std::vector<uint16_t> ids;
    for (const IconImage& img : images) {
      uint16_t image_id = cursor ? next_cursor_id_++ : next_icon_id_++;
      ids.push_back(image_id);
      add(cursor ? 1 : 3, image_id, lang, write_icon_image(img, cursor), where);
    }
    add(cursor ? 12 : 14, id, lang, write_icon_group(images, ids, cursor), where);
  }

  void bitmap(uint16_t id, const Location& where) {
    uint16_t lang = resource_options(language_);
    Location file_at = peek().where;
    std::vector<uint8_t> file = load_(file_name(), file_at);
    if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') throw CompileError(file_at, "not a bitmap file");
    file.erase(file.begin(), file.begin() + 14);  // the file header stays behind
    add(2, id, lang, std::move(file), where);
  }

  // ---- VERSIONINFO
  void version(uint16_t id, const Location& where) {
    uint16_t lang = resource_options(language_);
    uint32_t fixed[13] = {0xFEEF04BD, 0x00010000};
    for (;;) {
      const Token& t = peek();
      auto four = [&](int at) {
        next();
        int64_t p[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
          p[i] = value();
          if (i < 3 && !accept(",")) break;
        }
        fixed[at] = static_cast<uint32_t>(((p[0] & 0xFFFF) << 16) | (p[1] & 0xFFFF));
        fixed[at + 1] = static_cast<uint32_t>(((p[2] & 0xFFFF) << 16) | (p[3] & 0xFFFF));
      };
      auto one = [&](int at) {
        next();
        fixed[at] = static_cast<uint32_t>(value());
      };
      if (t.keyword("FILEVERSION")) four(2);
      else if (t.keyword("PRODUCTVERSION")) four(4);
      else if (t.keyword("FILEFLAGSMASK")) one(6);
      else if (t.keyword("FILEFLAGS")) one(7);
      else if (t.keyword("FILEOS")) one(8);
      else if (t.keyword("FILETYPE")) one(9);
      else if (t.keyword("FILESUBTYPE")) one(10);
      else break;
    }
    VersionNode root;
    root.key = u"VS_VERSION_INFO";
    Bytes fb;
    for (uint32_t v : fixed) fb.u32(v);
    root.value = fb.take();
    root.value_length = static_cast<uint16_t>(root.value.size());
    root.children = version_block_body();
    add(16, id, lang, write_version_node(root), where);
  }

  std::vector<VersionNode> version_block_body() {
    expect_begin();
    std::vector<VersionNode> nodes;
    while (!at_end()) {
      const Token& kw = next();
      VersionNode n;
      if (kw.keyword("BLOCK")) {
        n.key = text();
        n.text = true;
        n.children = version_block_body();
      } else if (kw.keyword("VALUE")) {
        n.key = text();
        if (accept(",")) {
          if (peek().kind == TokenKind::String) {
            std::u16string v = text();
            while (accept(",")) v += text();
            n.text = true;
            Bytes b;
            b.wstr(v);
            n.value = b.take();
            n.value_length = static_cast<uint16_t>(v.size() + 1);
          } else {
            Bytes b;
            do {
              Number num = number();
              if (num.is_long) b.u32(static_cast<uint32_t>(num.value));
              else b.u16(static_cast<uint32_t>(num.value));
            } while (accept(","));
            n.value = b.take();
            n.value_length = static_cast<uint16_t>(n.value.size());
          }
        }
      } else {
        fail_at(kw, kw.kind == TokenKind::End ? "END expected at the end of the script"
                                              : "BLOCK or VALUE expected before '" + kw.text + "'");
      }
      nodes.push_back(std::move(n));
    }
    expect_end();
    return nodes;
  }

  // ---- RCDATA, DLGINIT and numbered types
  void raw_data(uint16_t type, uint16_t id, const Location& where, bool file_allowed) {
    uint16_t lang = resource_options(language_);
    if (peek().kind == TokenKind::String && file_allowed) {
      Location file_at = peek().where;
      add(type, id, lang, load_(file_name(), file_at), where);
      return;
    }
    expect_begin();
    std::vector<uint8_t> data = data_items(true);
    expect_end();
    add(type, id, lang, std::move(data), where);
  }

  // Numbers are 16-bit words (32-bit with L); strings are their bytes (UTF-16
  // for L"..."), without a terminator unless written.
  std::vector<uint8_t> data_items(bool) {
    Bytes b;
    while (!at_end()) {
      const Token& t = peek();
      if (t.kind == TokenKind::End) fail("END expected at the end of the script");
      if (t.kind == TokenKind::String) {
        next();
        if (t.is_long) b.wstr(decode_wide(t), false);
        else b.raw(decode_narrow(t));
      } else {
        Number n = number();
        if (n.is_long) b.u32(static_cast<uint32_t>(n.value));
        else b.u16(static_cast<uint32_t>(n.value));
      }
      accept(",");
    }
    return b.take();
  }

  struct Block {
    std::vector<std::u16string> strings;
    std::set<uint16_t> used;
    Location where;
  };

  const TokenList& t_;
  const FileLoader& load_;
  size_t pos_ = 0;
  uint16_t language_ = kDefaultLanguage;
  uint16_t next_icon_id_ = 1, next_cursor_id_ = 1;
  std::map<std::pair<uint16_t, uint16_t>, Block> blocks_;
  std::vector<Resource> out_;
};

}  // namespace

std::vector<Resource> parse_script(const TokenList& tokens, const FileLoader& load_file) {
  ScriptParser p(tokens, load_file);
  return p.run();
}

}  // namespace hb::rc

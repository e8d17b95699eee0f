// The parser of resource statements, one object per script; its parts
// live in parser.cpp (values and statements), parse_dialog.cpp,
// parse_menu.cpp and parse_data.cpp (strings, images, version, raw data).
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "builtins.h"
#include "expr.h"
#include "forms.h"
#include "parser.h"

namespace hb::rc {

constexpr uint16_t kDefaultLanguage = 0x0409;  // English (United States)
// BLOCKs of a VERSIONINFO and POPUPs of a menu nested deeper are refused.
constexpr int kMaxNesting = 32;

// Style bits the compiler adds by itself.
constexpr uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000,
                   WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_SYSMENU = 0x00080000,
                   WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000, DS_SETFONT = 0x40;

// A style expression: bits named, and bits named after NOT.
struct style_value {
  uint32_t set = 0;
  uint32_t clear = 0;
  uint32_t apply(uint32_t defaults) const { return (defaults & ~clear) | set; }
};

class script_parser {
 public:
  script_parser(const token_list& toks, const file_loader& load) : t_(toks), load_(load) {}

  std::vector<resource> run();

 private:
  // ---- tokens
  const token& peek(size_t ahead = 0) const {
    size_t i = std::min(pos_ + ahead, t_.size() - 1);
    return t_[i];
  }
  const token& next() {
    const token& t = peek();
    if (pos_ < t_.size() - 1) ++pos_;
    return t;
  }
  [[noreturn]] void fail(const std::string& msg) const { throw compile_error(peek().where, msg); }
  [[noreturn]] void fail_at(const token& t, const std::string& msg) const {
    throw compile_error(t.where, msg);
  }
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
    const token& t = peek();
    if (t.kind == token_kind::End) return " at the end of the script";
    if (t.kind == token_kind::String) return " before \"" + t.text + "\"";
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

  static std::optional<int64_t> resolve(const token& t) { return builtin_constant(t.text); }
  int64_t value() { return number().value; }
  int16_t coord() { return static_cast<int16_t>(value()); }

  static bool is_statement_keyword(const token& t) {
    static const char* const kw[] = {"LANGUAGE", "STRINGTABLE"};
    for (const char* k : kw)
      if (t.keyword(k)) return true;
    return false;
  }

  // ---- values and statements (parser.cpp)
  parsed_number number();
  style_value style();
  // Adjacent strings join, as in C.
  std::u16string text();
  std::string file_name();
  name_or_id name_or_number();
  // A resource number; names are refused (the platform's loader drops them).
  uint16_t resource_id(const char* what);
  void add(uint16_t type, uint16_t name, uint16_t lang, std::vector<uint8_t> data,
           const location& where);
  // Options between a resource's type and its body.
  uint16_t resource_options(uint16_t lang);
  uint16_t language_value();
  void statement();

  // ---- DIALOG / DIALOGEX (parse_dialog.cpp)
  void dialog(uint16_t id, bool extended, const location& where);
  dialog_control control(bool extended);
  name_or_id control_text();
  uint32_t control_id() { return static_cast<uint32_t>(value()); }
  name_or_id control_class();

  // ---- MENU / MENUEX / ACCELERATORS (parse_menu.cpp)
  void menu(uint16_t id, bool extended, const location& where);
  // depth: the POPUPs around the list.
  std::vector<menu_item> menu_list(bool extended, int depth = 0);
  // Options of a MENU item: CHECKED, GRAYED, ... separated by commas or blanks.
  uint32_t menu_options();
  void menuex_numbers(menu_item& m, bool popup);
  void accelerators(uint16_t id, const location& where);

  // ---- MESSAGETABLE (parse_messages.cpp)
  void message_table(uint16_t id, const location& where);
  uint32_t message_severity();

  // ---- STRINGTABLE, ICON, CURSOR, BITMAP, VERSIONINFO, raw data (parse_data.cpp)
  void string_table();
  void flush_string_blocks();
  void icon(uint16_t id, bool cursor, const location& where);
  void bitmap(uint16_t id, const location& where);
  void version(uint16_t id, const location& where);
  // depth: the BLOCKs around the body.
  std::vector<version_entry> version_block_body(int depth = 0);
  void raw_data(uint16_t type, uint16_t id, const location& where, bool file_allowed);
  // Numbers are 16-bit words (32-bit with L); strings are their bytes (UTF-16
  // for L"..."), without a terminator unless written.
  std::vector<uint8_t> data_items();

  struct block {
    std::vector<std::u16string> strings;
    std::set<uint16_t> used;
    location where;
  };

  const token_list& t_;
  const file_loader& load_;
  size_t pos_ = 0;
  uint16_t language_ = kDefaultLanguage;
  uint16_t next_icon_id_ = 1, next_cursor_id_ = 1;
  std::map<std::pair<uint16_t, uint16_t>, block> blocks_;
  std::vector<resource> out_;
};

}  // namespace hb::rc

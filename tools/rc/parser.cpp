// Statements of the resource script: values, options and the dispatch to
// each kind of resource.
#include "script_parser.h"

#include "core/utf.h"

namespace hb::rc {

namespace {

const char* const kMemoryOptions[] = {"MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD",
                                      "LOADONCALL", "DISCARDABLE", "SHARED", "NONSHARED"};

}  // namespace

std::vector<resource> script_parser::run() {
  while (peek().kind != token_kind::End) statement();
  flush_string_blocks();
  return std::move(out_);
}

parsed_number script_parser::number() {
  if (!starts_expression(peek()) || (peek().kind == token_kind::Ident && !resolve(peek())))
    fail(peek().kind == token_kind::Ident ? "undefined symbol '" + peek().text + "'"
                                          : "number expected" + near());
  return parse_expression(t_, pos_, resolve);
}

style_value script_parser::style() {
  style_value s;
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
std::u16string script_parser::text() {
  if (peek().kind != token_kind::String) fail("string expected" + near());
  std::u16string s;
  while (peek().kind == token_kind::String) s += decode_wide(next());
  return s;
}

std::string script_parser::file_name() {
  if (peek().kind != token_kind::String) fail("file name expected" + near());
  return decode_narrow(next());
}

name_or_id script_parser::name_or_number() {
  name_or_id n;
  if (peek().kind == token_kind::String) {
    n.text = text();
  } else if (peek().kind == token_kind::Ident && !resolve(peek())) {
    n.text = widen(next().text);
  } else {
    n.is_number = true;
    n.number = static_cast<uint16_t>(value());
  }
  return n;
}

// A resource number; names are refused (the platform's loader drops them).
uint16_t script_parser::resource_id(const char* what) {
  const token& t = peek();
  if (t.kind == token_kind::String ||
      (t.kind == token_kind::Ident && !resolve(t) && !is_statement_keyword(t)))
    fail_at(t, std::string("named ") + what + " '" + t.text + "' is not supported: give it a number (#define it)");
  if (!starts_expression(t)) fail(std::string(what) + " number expected" + near());
  int64_t v = value();
  if (v < 0 || v > 0xFFFF) fail_at(t, std::string(what) + " number out of range: " + std::to_string(v));
  return static_cast<uint16_t>(v);
}

void script_parser::add(uint16_t type, uint16_t name, uint16_t lang, std::vector<uint8_t> data,
                        const location& where) {
  out_.push_back({type, name, lang, std::move(data), where, {}});
}

// Options between a resource's type and its body.
uint16_t script_parser::resource_options(uint16_t lang) {
  for (;;) {
    const token& t = peek();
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

uint16_t script_parser::language_value() {
  int64_t primary = value();
  expect(",");
  int64_t sub = value();
  return static_cast<uint16_t>((sub << 10) | (primary & 0x3FF));
}

void script_parser::statement() {
  const token& t = peek();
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
  location where = t.where;
  uint16_t id = resource_id("resource");
  const token& type = peek();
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
  } else if (type.keyword("MESSAGETABLE")) {
    next();
    message_table(id, where);
  } else if (type.keyword("RCDATA")) {
    next();
    raw_data(10, id, where, true);
  } else if (type.kind == token_kind::Number || type.punct("(") ||
             (type.kind == token_kind::Ident && resolve(type))) {
    uint16_t custom = resource_id("resource type");
    raw_data(custom, id, where, true);
  } else if (type.kind == token_kind::String || type.kind == token_kind::Ident) {
    // A named type, such as a style sheet's "UIFILE": kept upper-cased, as
    // the platform's loader compares names.
    std::u16string name = type.kind == token_kind::String ? decode_wide(type) : widen(type.text);
    if (name.empty()) fail_at(type, "empty resource type name");
    for (char16_t& c : name)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    next();
    raw_data(0, id, where, true);
    out_.back().type_name = std::move(name);
  } else {
    fail("resource type expected" + near());
  }
}

std::vector<resource> parse_script(const token_list& tokens, const file_loader& load_file) {
  script_parser p(tokens, load_file);
  return p.run();
}

}  // namespace hb::rc

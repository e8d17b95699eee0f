// The script's preprocessor: includes, macros and conditionals.
#include "preprocess.h"

#include <cctype>
#include <filesystem>

#include <strings.h>

#include "builtins.h"
#include "core/utf.h"
#include "expr.h"
#include "input_file.h"

namespace hb::rc {

namespace fs = std::filesystem;

namespace {

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits text into tokens; reports where each line begins so the caller can
// see directives.
class lexer {
 public:
  lexer(const std::string& src, const location& start) : s_(src), where_(start) {}

  // Next token; at_line_start tells whether only blanks preceded it on its line.
  token next(bool& at_line_start) {
    at_line_start = skip_blanks();
    token t;
    t.where = where_;
    if (pos_ >= s_.size()) return t;
    char c = s_[pos_];
    if ((c == 'L' || c == 'l') && pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
      ++pos_;
      t = string_token();
      t.is_long = true;
      return t;
    }
    if (c == '"') return string_token();
    if (ident_start(c)) {
      size_t b = pos_;
      while (pos_ < s_.size() && ident_char(s_[pos_])) ++pos_;
      t.kind = token_kind::Ident;
      t.text = s_.substr(b, pos_ - b);
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) return number_token();
    if (c == '\'') {  // a character constant: its code
      size_t b = pos_;
      ++pos_;
      while (pos_ < s_.size() && s_[pos_] != '\'' && s_[pos_] != '\n') {
        if (s_[pos_] == '\\') ++pos_;
        ++pos_;
      }
      token raw;
      raw.text = s_.substr(b + 1, pos_ - b - 1);
      raw.where = where_;
      if (pos_ < s_.size() && s_[pos_] == '\'') ++pos_;
      std::u16string v = decode_wide(raw);
      t.kind = token_kind::Number;
      t.value = v.empty() ? 0 : v[0];
      return t;
    }
    static const char* const two[] = {"<<", ">>", "==", "!=", "<=", ">=", "&&", "||"};
    for (const char* op : two) {
      if (s_.compare(pos_, 2, op) == 0) {
        pos_ += 2;
        t.kind = token_kind::Punct;
        t.text = op;
        return t;
      }
    }
    ++pos_;
    t.kind = token_kind::Punct;
    t.text = std::string(1, c);
    return t;
  }

  // The rest of the current line (a directive's text), continuation lines
  // joined and comments dropped.
  std::string rest_of_line() {
    std::string out;
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\\' && pos_ + 1 < s_.size() && (s_[pos_ + 1] == '\n' || s_[pos_ + 1] == '\r')) {
        pos_ += 1;
        if (s_[pos_] == '\r') ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
        ++where_.line;
        out += ' ';
        continue;
      }
      if (c == '\n') break;
      if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
        break;
      }
      if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        pos_ += 2;
        while (pos_ + 1 < s_.size() && !(s_[pos_] == '*' && s_[pos_ + 1] == '/')) {
          if (s_[pos_] == '\n') ++where_.line;
          ++pos_;
        }
        pos_ += 2;
        out += ' ';
        continue;
      }
      if (c == '"') {  // keep quoted text whole
        size_t b = pos_++;
        while (pos_ < s_.size() && s_[pos_] != '"' && s_[pos_] != '\n') {
          if (s_[pos_] == '\\') ++pos_;
          ++pos_;
        }
        if (pos_ < s_.size() && s_[pos_] == '"') ++pos_;
        out += s_.substr(b, pos_ - b);
        continue;
      }
      if (c != '\r') out += c;
      ++pos_;
    }
    return out;
  }

  const location& where() const { return where_; }

 private:
  // Skips blanks and comments; true when a line break was passed or the
  // text starts here.
  bool skip_blanks() {
    bool line_start = pos_ == 0 || fresh_line_;
    fresh_line_ = false;
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++where_.line;
        ++pos_;
        line_start = true;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '\\' && pos_ + 1 < s_.size() && (s_[pos_ + 1] == '\n' || s_[pos_ + 1] == '\r')) {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        location open = where_;
        pos_ += 2;
        while (pos_ + 1 < s_.size() && !(s_[pos_] == '*' && s_[pos_ + 1] == '/')) {
          if (s_[pos_] == '\n') ++where_.line;
          ++pos_;
        }
        if (pos_ + 1 >= s_.size()) throw compile_error(open, "unterminated comment");
        pos_ += 2;
      } else if (static_cast<unsigned char>(c) == 0xEF && s_.compare(pos_, 3, "\xEF\xBB\xBF") == 0) {
        pos_ += 3;  // a UTF-8 byte-order mark
      } else {
        break;
      }
    }
    return line_start;
  }

  token string_token() {
    token t;
    t.kind = token_kind::String;
    t.where = where_;
    size_t b = ++pos_;
    for (;;) {
      if (pos_ >= s_.size() || s_[pos_] == '\n')
        throw compile_error(t.where, "unterminated string");
      if (s_[pos_] == '\\') {
        pos_ += 2;
        continue;
      }
      if (s_[pos_] == '"') {
        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {  // "" stands for one quote
          pos_ += 2;
          continue;
        }
        break;
      }
      ++pos_;
    }
    t.text = s_.substr(b, pos_ - b);
    ++pos_;
    return t;
  }

  token number_token() {
    token t;
    t.kind = token_kind::Number;
    t.where = where_;
    size_t b = pos_;
    while (pos_ < s_.size() && ident_char(s_[pos_])) ++pos_;
    std::string lit = s_.substr(b, pos_ - b);
    std::string digits = lit;
    while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' || digits.back() == 'U' ||
                               digits.back() == 'u')) {
      if (digits.back() == 'L' || digits.back() == 'l') t.is_long = true;
      digits.pop_back();
    }
    bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    uint64_t v = 0;
    for (size_t i = hex ? 2 : 0; i < digits.size(); ++i) {
      int d;
      char c = digits[i];
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else
        throw compile_error(t.where, "bad number '" + lit + "'");
      v = v * (hex ? 16 : 10) + d;
    }
    if (digits.empty() || (hex && digits.size() == 2))
      throw compile_error(t.where, "bad number '" + lit + "'");
    t.value = static_cast<int64_t>(v);
    t.text = lit;
    return t;
  }

  const std::string& s_;
  size_t pos_ = 0;
  location where_;
  bool fresh_line_ = false;
};

// Scripts are UTF-8; one saved as UTF-16 (with its byte-order mark) is
// read as the same text.
std::string read_whole(const std::string& path, const std::string& name, const location& where) {
  std::vector<uint8_t> file = read_input_file(path, name, where);
  std::string bytes(file.begin(), file.end());
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE)
    return bytes;
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return narrow(text);
}

// Headers of the platform's SDK: their constants are built in.
bool is_platform_header(const std::string& name) {
  static const char* const known[] = {"windows.h", "winres.h", "winresrc.h", "afxres.h", "winuser.h",
                                      "winver.h", "commctrl.h", "richedit.h", "winnt.h", "dlgs.h",
                                      "windef.h", "ntdef.h", "winuser.rh", "commctrl.rh"};
  for (const char* k : known)
    if (::strcasecmp(name.c_str(), k) == 0) return true;
  return false;
}

}  // namespace

token_list lex_text(const std::string& text, const location& where) {
  lexer lx(text, where);
  token_list out;
  for (;;) {
    bool ls;
    token t = lx.next(ls);
    if (t.kind == token_kind::End) break;
    out.push_back(t);
  }
  return out;
}

preprocessor::preprocessor(std::vector<std::string> include_dirs)
    : dirs_(std::move(include_dirs)) {}

void preprocessor::run_file(const std::string& path) {
  if (!fs::exists(path)) throw compile_error({path, 0}, "cannot open the script");
  std::string abs = fs::absolute(path).lexically_normal().string();
  if (script_dir_.empty()) script_dir_ = fs::path(abs).parent_path().string();
  files_.insert(abs);
  run(read_whole(abs, path, {path, 0}), abs, 0);
}

void preprocessor::run_text(const std::string& text, const std::string& name) {
  run(text, name, 0);
}

token_list preprocessor::take_tokens() {
  if (!conds_.empty()) throw compile_error({"", 0}, "#if without #endif");
  token end;
  if (!out_.empty()) end.where = out_.back().where;
  out_.push_back(end);
  return std::move(out_);
}

void preprocessor::run(const std::string& text, const std::string& file, int depth) {
  if (depth > 32) throw compile_error({file, 1}, "#include nested too deeply");
  lexer lx(text, {file, 1});
  size_t conds_at_start = conds_.size();
  for (;;) {
    bool line_start;
    token t = lx.next(line_start);
    if (t.kind == token_kind::End) break;
    if (line_start && t.punct("#")) {
      location where = t.where;
      directive(lx.rest_of_line(), where, file, depth);
      continue;
    }
    if (!active()) continue;
    std::set<std::string> hidden;
    emit(t, hidden, t.where);
  }
  if (conds_.size() != conds_at_start)
    throw compile_error({file, 0}, "#if without #endif at the end of the file");
}

void preprocessor::emit(const token& t, std::set<std::string>& hidden, const location& use) {
  if (t.kind == token_kind::Ident && !hidden.count(t.text)) {
    auto it = macros_.find(t.text);
    if (it != macros_.end() && !it->second.function_like) {
      hidden.insert(t.text);
      for (const token& b : it->second.body) emit(b, hidden, use);
      hidden.erase(t.text);
      return;
    }
  }
  token copy = t;
  copy.where = use;
  out_.push_back(copy);
}

std::string preprocessor::find_include(const std::string& name, bool angle,
                                       const std::string& from_file) const {
  std::vector<std::string> tries;
  if (!angle && !from_file.empty()) tries.push_back(fs::path(from_file).parent_path().string());
  for (const auto& d : dirs_) tries.push_back(d);
  for (const auto& d : tries) {
    fs::path p = fs::path(d) / name;
    if (fs::exists(p)) return fs::absolute(p).lexically_normal().string();
  }
  return {};
}

int64_t preprocessor::eval_condition(const std::string& text, const location& where) {
  token_list raw = lex_text(text, where);
  // defined X / defined(X) first, then macros, unknown names count as 0.
  token_list resolved;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i].kind == token_kind::Ident && raw[i].text == "defined") {
      bool paren = i + 1 < raw.size() && raw[i + 1].punct("(");
      size_t n = i + (paren ? 2 : 1);
      if (n >= raw.size() || raw[n].kind != token_kind::Ident)
        throw compile_error(where, "bad 'defined'");
      token v;
      v.kind = token_kind::Number;
      v.value = macros_.count(raw[n].text) || builtin_constant(raw[n].text) ? 1 : 0;
      v.where = where;
      resolved.push_back(v);
      i = n + (paren ? 1 : 0);
      continue;
    }
    resolved.push_back(raw[i]);
  }
  token_list saved = std::move(out_);
  out_.clear();
  for (const token& t : resolved) {
    std::set<std::string> hidden;
    emit(t, hidden, where);
  }
  token_list expanded = std::move(out_);
  out_ = std::move(saved);
  token end;
  end.where = where;
  expanded.push_back(end);
  size_t pos = 0;
  resolver zero = [](const token& t) -> std::optional<int64_t> {
    if (auto v = builtin_constant(t.text)) return *v;
    return 0;
  };
  parsed_number n = parse_expression(expanded, pos, zero);
  if (expanded[pos].kind != token_kind::End)
    throw compile_error(where, "junk after #if expression");
  return n.value;
}

void preprocessor::directive(const std::string& line, const location& where,
                             const std::string& file, int depth) {
  size_t p = 0;
  while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p]))) ++p;
  size_t b = p;
  while (p < line.size() && ident_char(line[p])) ++p;
  std::string name = line.substr(b, p - b);
  std::string rest = line.substr(p);

  if (name == "if" || name == "ifdef" || name == "ifndef") {
    bool outer = active();
    bool value = false;
    if (outer) {
      if (name == "if") {
        value = eval_condition(rest, where) != 0;
      } else {
        token_list t = lex_text(rest, where);
        if (t.empty() || t[0].kind != token_kind::Ident)
          throw compile_error(where, "#" + name + " needs a name");
        bool defined = macros_.count(t[0].text) || builtin_constant(t[0].text);
        value = name == "ifdef" ? defined : !defined;
      }
    }
    conds_.push_back({outer && value, value, outer});
    return;
  }
  if (name == "elif" || name == "else") {
    if (conds_.empty()) throw compile_error(where, "#" + name + " without #if");
    condition& c = conds_.back();
    bool value = !c.taken && c.outer_active && (name == "else" || eval_condition(rest, where) != 0);
    c.active = value;
    c.taken = c.taken || value;
    return;
  }
  if (name == "endif") {
    if (conds_.empty()) throw compile_error(where, "#endif without #if");
    conds_.pop_back();
    return;
  }
  if (!active()) return;

  if (name == "define") {
    size_t q = 0;
    while (q < rest.size() && std::isspace(static_cast<unsigned char>(rest[q]))) ++q;
    size_t nb = q;
    while (q < rest.size() && ident_char(rest[q])) ++q;
    std::string macro = rest.substr(nb, q - nb);
    if (macro.empty() || !ident_start(macro[0])) throw compile_error(where, "#define needs a name");
    macro_def m;
    if (q < rest.size() && rest[q] == '(') {
      m.function_like = true;  // kept only so #ifdef sees it
    } else {
      m.body = lex_text(rest.substr(q), where);
    }
    macros_[macro] = std::move(m);
    return;
  }
  if (name == "undef") {
    token_list t = lex_text(rest, where);
    if (!t.empty()) macros_.erase(t[0].text);
    return;
  }
  if (name == "include") {
    size_t q = rest.find_first_of("\"<");
    if (q == std::string::npos) throw compile_error(where, "#include needs a file name");
    bool angle = rest[q] == '<';
    size_t e = rest.find(angle ? '>' : '"', q + 1);
    if (e == std::string::npos) throw compile_error(where, "bad #include");
    std::string inc = rest.substr(q + 1, e - q - 1);
    std::string found = find_include(inc, angle, file);
    if (found.empty()) {
      if (is_platform_header(fs::path(inc).filename().string())) return;
      throw compile_error(where, "cannot find include file '" + inc + "'");
    }
    files_.insert(found);
    run(read_whole(found, inc, where), found, depth + 1);
    return;
  }
  if (name == "error") throw compile_error(where, "#error" + rest);
  if (name == "pragma" || name == "line" || name.empty()) return;
  throw compile_error(where, "unknown directive #" + name);
}

}  // namespace hb::rc

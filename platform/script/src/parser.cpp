// The parser's token handling and the text as a whole.
#include "parser.h"

#include <unordered_set>

#include "builtins.h"
#include "errors.h"

namespace hb::script {

namespace {

// Deepest nesting of parentheses, unary operators and blocks the parser
// takes: beyond it the evaluator's stack could not be bounded.
constexpr int kMaxNesting = 100;

}  // namespace

// names is kept by reference, so the caller's function must outlive the parser. The token list
// must not be empty, as cur() indexes it without a check.
parser::parser(std::vector<token> tokens, std::shared_ptr<const source_text> source, const known_names& names)
    : toks_(std::move(tokens)), source_(std::move(source)), names_(names), prog_(std::make_shared<program>()) {
  prog_->source = source_;
}

// An error token throws when the parser reaches it, so a syntax error earlier in the text is
// reported first. The token list does not change during the parse, which is why callers may go on
// using a returned reference after moving at_.
const token& parser::cur() {
  const token& t = toks_[at_];
  if (t.kind == tok::error) throw compile_fault{t.number.i, t.line, t.column, t.text};
  return t;
}

// Stops at the last token and returns an error token without throwing.
const token& parser::peek(size_t ahead) {
  size_t i = at_ + ahead < toks_.size() ? at_ + ahead : toks_.size() - 1;
  return toks_[i];
}

bool parser::is_key(std::u16string_view key) { return cur().kind == tok::name && cur().key == key; }
bool parser::is_symbol(std::u16string_view s) { return cur().kind == tok::symbol && cur().key == s; }

// Inside a one-line If, Else also ends a statement, as in `If a Then b Else c`. The end token is
// not consumed.
bool parser::at_statement_end() {
  tok k = cur().kind;
  if (k == tok::colon || k == tok::line_end || k == tok::end) return true;
  return single_line_if_ > 0 && is_key(u"else");
}

void parser::fail(int number) { fail_at(number, cur()); }

void parser::fail_at(int number, const token& t) { throw compile_fault{number, t.line, t.column, {}}; }

void parser::expect_key(std::u16string_view key, int number) {
  if (!is_key(key)) fail(number);
  ++at_;
}

void parser::expect_symbol(std::u16string_view s, int number) {
  if (!is_symbol(s)) fail(number);
  ++at_;
}

void parser::expect_statement_end(int number) {
  if (!at_statement_end()) fail(number);
}

bool parser::reserved(std::u16string_view key) {
  static const std::unordered_set<std::u16string_view> words = {
      u"and", u"byref", u"byval", u"call", u"case", u"const", u"dim", u"do", u"else", u"elseif", u"empty",
      u"end", u"exit", u"false", u"for", u"function", u"if", u"in", u"loop", u"mod", u"next", u"not",
      u"option", u"or", u"rem", u"select", u"step", u"sub", u"then", u"to", u"true", u"until", u"wend",
      u"while", u"xor",
  };
  return words.count(key) != 0;
}

const token& parser::take_name(int number) {
  const token& t = cur();
  if (t.kind != tok::name) fail(number);
  // Comes before the reserved-word test, so that an unsupported construct is reported by its name.
  if (const char16_t* construct = refused_name(t.key)) refuse(t.line, t.column, construct);
  if (reserved(t.key)) fail(number);
  ++at_;
  return t;
}

// Each enter() needs a leave() on the normal way out. Level 100 is accepted and level 101 refused.
// A thrown fault ends the whole parse, so the count need not be restored then.
void parser::enter(const token& t) {
  if (++nesting_ > kMaxNesting) refuse(t.line, t.column, u"nesting deeper than 100 levels");
}

std::shared_ptr<program> parser::run() {
  while (cur().kind == tok::line_end || cur().kind == tok::colon) ++at_;
  if (is_key(u"option")) {
    ++at_;
    expect_key(u"explicit", kSyntaxError);
    expect_statement_end();
    explicit_ = true;
  }
  parse_statements(prog_->code, true);
  if (cur().kind != tok::end) fail(kExpectedStatement);
  // Runs after the last statement, so a call may come before the procedure it names.
  finish_global();
  return prog_;
}

std::u16string source_text::line(int n) const {
  int index = n - start_line;
  if (index < 0 || size_t(index) >= line_starts.size()) return {};
  size_t b = line_starts[size_t(index)];
  size_t e = b;
  while (e < text.size() && text[e] != u'\r' && text[e] != u'\n') ++e;
  return text.substr(b, e - b);
}

std::shared_ptr<source_text> make_source(std::u16string_view text, int start_line) {
  auto source = std::make_shared<source_text>();
  source->text = std::u16string(text);
  source->start_line = start_line;
  source->line_starts.push_back(0);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // CR LF counts as one break: "a\r\nb" has line starts 0 and 3.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    if (c == u'\r' || c == u'\n') source->line_starts.push_back(i + 1);
  }
  return source;
}

std::shared_ptr<program> parse(std::u16string_view text, int start_line, const known_names& namespace_names) {
  std::shared_ptr<source_text> source = make_source(text, start_line);
  // Lexes the copy held by source, with the same start_line, so token lines match those of
  // source_text::line().
  std::vector<token> tokens = lex(source->text, start_line);
  parser p(std::move(tokens), source, namespace_names);
  return p.run();
}

}  // namespace hb::script

// The dialect's like patterns: read into elements, then matched with one
// step back to the last * at a mismatch, which keeps every match linear in
// the pattern times the text.
#include "access_like.h"

#include "unicode_case.h"

namespace hb::odbc {
namespace {

std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (size_t i = 0; i < s.size();) {
    size_t length = 1;
    out.push_back(next_code_point(p + i, s.size() - i, length));
    i += length;
  }
  return out;
}

bool within(const std::pair<char32_t, char32_t>& r, char32_t c) {
  return r.first <= c && c <= r.second;
}

}  // namespace

bool like_pattern::char_list::holds(char32_t c) const {
  // A list names characters as written: a letter matches in either case.
  const char32_t forms[] = {c, fold_case(c), lower_case(c), upper_case(c)};
  for (const auto& r : ranges)
    for (char32_t f : forms)
      if (within(r, f)) return true;
  return false;
}

// [list] at p[i] ("[" there); i ends on its "]". A hyphen first (after the
// "!") or last stands for itself; anywhere else it joins a range.
bool like_pattern::read_list(const std::vector<char32_t>& p, size_t& i, char_list& out) {
  size_t j = i + 1;
  if (j < p.size() && p[j] == U'!') {
    out.negated = true;
    ++j;
  }
  std::vector<char32_t> v;
  for (; j < p.size() && p[j] != U']'; ++j) v.push_back(p[j]);
  if (j >= p.size()) return false;
  i = j;
  for (size_t k = 0; k < v.size();) {
    if (k + 2 < v.size() && v[k + 1] == U'-') {
      if (v[k + 2] == U'-' || v[k] > v[k + 2]) return false;
      out.ranges.push_back({v[k], v[k + 2]});
      k += 3;
    } else {
      out.ranges.push_back({v[k], v[k]});
      ++k;
    }
  }
  return true;
}

std::optional<like_pattern> like_pattern::compile(std::string_view pattern) {
  like_pattern out;
  const std::vector<char32_t> p = code_points(pattern);
  for (size_t i = 0; i < p.size(); ++i) {
    switch (p[i]) {
      case U'*':
        if (out.elements_.empty() || out.elements_.back().what != kind::any_run)
          out.elements_.push_back({kind::any_run});
        break;
      case U'?': out.elements_.push_back({kind::any_one}); break;
      case U'#': out.elements_.push_back({kind::digit}); break;
      case U'[': {
        char_list list;
        if (!read_list(p, i, list)) return std::nullopt;
        // "[]" is an empty text: it matches nothing and takes no character.
        if (list.ranges.empty() && !list.negated) break;
        out.elements_.push_back({kind::list, static_cast<char32_t>(out.lists_.size())});
        out.lists_.push_back(std::move(list));
        break;
      }
      default: out.elements_.push_back({kind::character, fold_case(p[i])});
    }
  }
  for (const element& e : out.elements_) {
    if (e.what != kind::character || e.folded >= 0x80) break;
    out.prefix_ += static_cast<char>(e.folded);
  }
  return out;
}

bool like_pattern::element_matches(const element& e, char32_t c) const {
  switch (e.what) {
    case kind::character:
      // Most texts are ASCII, whose fold is its lower case.
      if (c < 0x80) return (c >= U'A' && c <= U'Z' ? c + 32 : c) == e.folded;
      return fold_case(c) == e.folded;
    case kind::any_one: return true;
    case kind::digit: return c >= U'0' && c <= U'9';
    case kind::list: return lists_[e.folded].holds(c) != lists_[e.folded].negated;
    case kind::any_run: return false;
  }
  return false;
}

bool like_pattern::matches(std::string_view text) const {
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  if (text.size() < prefix_.size()) return false;
  for (size_t k = 0; k < prefix_.size(); ++k) {
    const unsigned char b = t[k];
    // A byte beyond ASCII may fold to an ASCII letter (the Kelvin sign): the
    // whole match decides it.
    if (b >= 0x80) break;
    if ((b >= 'A' && b <= 'Z' ? b + 32 : b) != static_cast<unsigned char>(prefix_[k])) return false;
  }
  const size_t n = elements_.size();
  size_t e = 0, at = 0;
  // The element after the last * met, and where in the text that * stopped.
  size_t star_element = SIZE_MAX, star_at = 0;
  for (;;) {
    if (e < n && elements_[e].what == kind::any_run) {
      star_element = ++e;
      star_at = at;
      continue;
    }
    if (at == text.size()) return e == n;
    size_t length = 1;
    const char32_t c = t[at] < 0x80 ? t[at] : next_code_point(t + at, text.size() - at, length);
    if (e < n && element_matches(elements_[e], c)) {
      ++e;
      at += length;
      continue;
    }
    if (star_element == SIZE_MAX) return false;
    // The last * takes one character more.
    length = 1;
    if (t[star_at] >= 0x80) next_code_point(t + star_at, text.size() - star_at, length);
    star_at += length;
    at = star_at;
    e = star_element;
  }
}

}  // namespace hb::odbc

// The dialect's like patterns: read into elements, then matched with one
// step back to the last * at a mismatch, which keeps every match linear in
// the pattern times the text; a long pattern by its runs between stars,
// each found by a bit-parallel scan.
#include "access_like.h"

#include <cstdint>
#include <unordered_map>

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

namespace {
// Patterns of more elements than this are matched by their runs.
constexpr size_t kBacktrackElements = 64;
}  // namespace

bool like_pattern::run_at(size_t first, size_t last, const std::vector<char32_t>& t, size_t at) const {
  for (size_t k = first; k < last; ++k)
    if (!element_matches(elements_[k], t[at + k - first])) return false;
  return true;
}

// The first place at or after from where elements [first, last) match, ending
// by to; npos when none. Shift-And: bit j of the state says elements first..
// first+j match the text ending here.
size_t like_pattern::find_run(size_t first, size_t last, const std::vector<char32_t>& t, size_t from,
                              size_t to) const {
  const size_t m = last - first;
  if (m == 0) return from;
  const size_t words = (m + 63) / 64;
  std::unordered_map<char32_t, std::vector<uint64_t>> masks;
  std::vector<uint64_t> state(words, 0);
  for (size_t i = from; i < to; ++i) {
    auto found = masks.find(t[i]);
    if (found == masks.end()) {
      std::vector<uint64_t> mask(words, 0);
      for (size_t j = 0; j < m; ++j)
        if (element_matches(elements_[first + j], t[i])) mask[j / 64] |= uint64_t{1} << (j % 64);
      found = masks.emplace(t[i], std::move(mask)).first;
    }
    uint64_t carry = 1;
    for (size_t w = 0; w < words; ++w) {
      const uint64_t next = state[w] >> 63;
      state[w] = ((state[w] << 1) | carry) & found->second[w];
      carry = next;
    }
    if ((state[(m - 1) / 64] >> ((m - 1) % 64)) & 1) return i + 1 - m;
  }
  return std::string_view::npos;
}

bool like_pattern::matches_by_runs(std::string_view text) const {
  const std::vector<char32_t> t = code_points(text);
  // The runs of elements between stars.
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t k = 0; k <= elements_.size();) {
    size_t end = k;
    while (end < elements_.size() && elements_[end].what != kind::any_run) ++end;
    runs.push_back({k, end});
    k = end + 1;
  }
  // The first run holds at the start, the last at the end (the runs before
  // a leading star and after a trailing one are empty); each other is taken
  // where it first holds, which leaves the most room for those after it.
  const auto [head_first, head_last] = runs.front();
  if (t.size() < head_last - head_first || !run_at(head_first, head_last, t, 0)) return false;
  if (runs.size() == 1) return t.size() == head_last - head_first;
  size_t at = head_last - head_first;
  const auto [tail_first, tail_last] = runs.back();
  const size_t tail = tail_last - tail_first;
  if (t.size() < at + tail || !run_at(tail_first, tail_last, t, t.size() - tail)) return false;
  const size_t end = t.size() - tail;
  for (size_t r = 1; r + 1 < runs.size(); ++r) {
    const size_t found = find_run(runs[r].first, runs[r].second, t, at, end);
    if (found == std::string_view::npos) return false;
    at = found + (runs[r].second - runs[r].first);
  }
  return true;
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
  if (n > kBacktrackElements) return matches_by_runs(text);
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

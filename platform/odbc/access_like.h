// The dialect's like patterns, read once and matched against texts: * any
// run of characters, ? one character, # one digit, [list] one character of
// the list ([a-z] a range, [!list] one that is not listed; a bracketed *, ?,
// # or [ stands for itself), every letter matched without its case; % and _
// are ordinary characters. Used by the driver's like() (text_functions.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hb::odbc {

class like_pattern {
 public:
  // The pattern read; nullopt for one that is not a pattern (a list left
  // open, a range whose ends are the wrong way round, two hyphens in a row).
  static std::optional<like_pattern> compile(std::string_view pattern);
  bool matches(std::string_view text) const;

 private:
  enum class kind { character, any_one, digit, any_run, list };
  struct element {
    kind what;
    char32_t folded = 0;  // a character's fold; a list's index
  };
  struct char_list {
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // single characters are ranges of one
    bool holds(char32_t c) const;
  };
  bool element_matches(const element& e, char32_t c) const;
  // A long pattern: its runs between stars found in turn, each leftmost,
  // by a bit-parallel scan, so a match costs the text's length times the
  // pattern's over 64 at most.
  bool matches_by_runs(std::string_view text) const;
  size_t find_run(size_t first, size_t last, const std::vector<char32_t>& t, size_t from, size_t to) const;
  bool run_at(size_t first, size_t last, const std::vector<char32_t>& t, size_t at) const;
  static bool read_list(const std::vector<char32_t>& p, size_t& i, char_list& out);

  std::vector<element> elements_;
  std::vector<char_list> lists_;
  // The ASCII characters the pattern starts with, folded: most patterns
  // begin so, and most texts fail there.
  std::string prefix_;
};

}  // namespace hb::odbc

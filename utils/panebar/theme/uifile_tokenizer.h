// The style sheet cut into words: the text prepared (five argument wrappers
// blanked), split at the delimiter set, read one word at a time by the
// style-sheet reader and its value readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class uifile_tokenizer {
 public:
  explicit uifile_tokenizer(std::string text);

  bool has_more() const { return position_ < words_.size(); }
  // The word at the position, then advance; an empty word at the end.
  const std::string& next();
  // The word at the position (empty at the end).
  const std::string& peek() const;
  // Advance by one when not at the end.
  void skip();

  const std::vector<std::string>& words() const { return words_; }

  // Every occurrence of "rp", "rcstr", "rcint", "pt" and "rect", in that
  // order, replaced by as many spaces, inside words too.
  static void blank_wrappers(std::string& text);
  static bool is_delimiter(char c);

 private:
  std::vector<std::string> words_;
  size_t position_ = 0;
};

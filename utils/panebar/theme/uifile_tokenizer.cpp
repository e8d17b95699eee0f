// Preparing the style sheet's text and cutting it into words.
#include "theme/uifile_tokenizer.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<bool, 256> delimiter_table() {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view(" \t\n\r\f<>=()[]{}:;,\\")) t[c] = true;
  return t;
}
constexpr std::array<bool, 256> kDelimiters = delimiter_table();

const std::string kEmpty;

}  // namespace

bool uifile_tokenizer::is_delimiter(char c) {
  return kDelimiters[static_cast<unsigned char>(c)];
}

void uifile_tokenizer::blank_wrappers(std::string& text) {
  for (std::string_view wrapper : {"rp", "rcstr", "rcint", "pt", "rect"}) {
    for (size_t at = text.find(wrapper); at != std::string::npos;
         at = text.find(wrapper, at + wrapper.size()))
      std::memset(text.data() + at, ' ', wrapper.size());
  }
}

uifile_tokenizer::uifile_tokenizer(std::string text) {
  blank_wrappers(text);
  // Words longer than 259 characters are kept whole.
  words_.reserve(text.size() / 8);
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!is_delimiter(text[i])) continue;
    if (i > start) words_.emplace_back(text, start, i - start);
    start = i + 1;
  }
  // A word still open at the end of the text is dropped, as the sheet's
  // reader always has.
}

const std::string& uifile_tokenizer::next() {
  if (!has_more()) return kEmpty;
  return words_[position_++];
}

const std::string& uifile_tokenizer::peek() const {
  return has_more() ? words_[position_] : kEmpty;
}

void uifile_tokenizer::skip() {
  if (has_more()) ++position_;
}

// The launcher's arguments as the launcher and the update engine both read
// them: the words (blanks part them, double quotes group them), which of
// them may hold switches, the program "/update" names, and the paths that
// are nobody's operand. Used by qupdrun and qupdate.dll, so that both find
// the same switches in one line.
#pragma once

#include <string>
#include <vector>

enum class update_word_kind {
  switches,  // may hold switches, found in it as case-sensitive substrings
  program,   // the operand of "/update" ("/update name" or "/update:name")
  path,      // a path that no switch takes: an unknown argument
};

struct update_word {
  update_word_kind kind;
  std::string text;  // for a program, the operand alone (empty when none follows)
};

// A word holding a slash after its first character is a path: on this
// system most paths hold "/h" or another switch's text, and none of them
// may be read as one.
inline bool update_word_is_path(const std::string& word) {
  return word.find('/', 1) != std::string::npos;
}

// The words of line as a command line quotes them: blanks outside double
// quotes part words, the quotes themselves are dropped, a backslash run
// before a quote halves and an odd one makes the quote a plain character,
// and "" inside quotes is one quote.
inline std::vector<std::string> update_argument_words(const std::string& line) {
  std::vector<std::string> words;
  const size_t n = line.size();
  size_t i = 0;
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) return words;
    std::string word;
    bool quoted = false;
    while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        size_t slashes = 0;
        while (i < n && line[i] == '\\') ++slashes, ++i;
        if (i < n && line[i] == '"') {
          word.append(slashes / 2, '\\');
          if (slashes % 2 == 0) continue;  // the quote groups
          word += '"';
          ++i;
        } else {
          word.append(slashes, '\\');
        }
      } else if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          word += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        word += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
}

// Each word of line with what it is. "/update" takes the next word whole
// as its operand, "/update:" the rest of its own word, whatever they hold.
inline std::vector<update_word> read_update_arguments(const std::string& line) {
  static constexpr char kUpdate[] = "/update";
  const std::vector<std::string> words = update_argument_words(line);
  std::vector<update_word> read;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == kUpdate) {
      read.push_back(
          {update_word_kind::program, i + 1 < words.size() ? words[++i] : std::string()});
    } else if (word.compare(0, sizeof kUpdate, std::string(kUpdate) + ":") == 0) {
      read.push_back({update_word_kind::program, word.substr(sizeof kUpdate)});
    } else {
      read.push_back(
          {update_word_is_path(word) ? update_word_kind::path : update_word_kind::switches, word});
    }
  }
  return read;
}

// Whether a word of line that may hold switches holds name.
inline bool update_switch_given(const std::vector<update_word>& words, const char* name) {
  for (const update_word& w : words)
    if (w.kind == update_word_kind::switches && w.text.find(name) != std::string::npos) return true;
  return false;
}

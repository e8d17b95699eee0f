// The launcher's switches: the engine run mode they ask for, and the words
// of a command line that hold none.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/shown_text.h"
#include "interfaces/update_command_line.h"
#include "interfaces/update_interface.h"
#include "update_launcher.h"

bool switch_given(const char* arguments, const char* name) {
  return update_switch_given(read_update_arguments(arguments ? arguments : ""), name);
}

int mode_from_switches(const char* arguments) {
  const std::vector<update_word> words = read_update_arguments(arguments ? arguments : "");
  const auto has = [&words](const char* name) { return update_switch_given(words, name); };
  if (has("/restore")) return update_mode_restore;
  if (has("/?") || has("/h")) return help_requested;
  if (has("/check")) return update_mode_check;
  if (has("/install")) return update_mode_install;
  if (has("/download")) return update_mode_download;
  if (has("/makeinfo")) return update_mode_makeinfo;
  return update_mode_interactive;
}

namespace {

// Every switch the launcher and the engine look for in a word ("/update"
// and its operand are read apart).
constexpr const char* kSwitches[] = {"/restore",    "/?",         "/h",        "/check",
                                     "/install",    "/download",  "/makeinfo", "/nodial",
                                     "/nonetcheck", "/invisible", "/nobackup", "/corporate"};

bool holds_switch(const std::string& word) {
  for (const char* known : kSwitches)
    if (word.find(known) != std::string::npos) return true;
  return false;
}

}  // namespace

std::string refused_word(const char* arguments) {
  for (const update_word& w : read_update_arguments(arguments ? arguments : "")) {
    if (w.kind == update_word_kind::path) return w.text;
    if (w.kind == update_word_kind::switches && !w.text.empty() &&
        (w.text[0] == '-' || w.text[0] == '/') && !holds_switch(w.text))
      return w.text;
  }
  return {};
}

std::string echoed_word(const std::string& word) {
  // Enough to recognise the word; a longer one would fill the terminal.
  constexpr size_t kShown = 60;
  size_t shown = std::min(word.size(), kShown);
  // Cut at a character's start, not inside its UTF-8 bytes.
  if (shown < word.size())
    while (shown > 0 && (static_cast<unsigned char>(word[shown]) & 0xC0) == 0x80) --shown;
  // Control bytes and bytes of no character would act on the terminal:
  // they are shown as escapes.
  std::string out = "'" + shown_text(std::string_view(word).substr(0, shown), std::string::npos);
  if (shown == word.size()) return out + "'";
  return out + "...' (" + std::to_string(word.size()) + " bytes, cut)";
}

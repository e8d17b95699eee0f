// Fuzz target: any text as qupdrun's command line, turned into the engine's
// run mode. The answer is one of the modes (or the help), a switch given is
// never passed over for a weaker one, and a path never counts as a switch.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "interfaces/update_command_line.h"
#include "interfaces/update_interface.h"
#include "update_launcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const char* text = line.c_str();
  const int mode = mode_from_switches(text);
  HB_FUZZ_CHECK(mode == help_requested || mode == update_mode_interactive || mode == update_mode_download ||
                mode == update_mode_install || mode == update_mode_makeinfo || mode == update_mode_restore ||
                mode == update_mode_check);
  const auto words = read_update_arguments(text);
  if (update_switch_given(words, "/restore")) HB_FUZZ_CHECK(mode == update_mode_restore);
  if (mode == update_mode_interactive)
    for (const char* s : {"/restore", "/?", "/h", "/check", "/install", "/download", "/makeinfo"})
      HB_FUZZ_CHECK(!update_switch_given(words, s));
  bool any_switch_word = false;
  for (const update_word& w : words) {
    if (w.kind == update_word_kind::switches) any_switch_word = true;
    // A path is refused, or an earlier word is.
    if (w.kind == update_word_kind::path) HB_FUZZ_CHECK(!refused_word(text).empty());
  }
  if (!any_switch_word) HB_FUZZ_CHECK(mode == update_mode_interactive);
  return 0;
}

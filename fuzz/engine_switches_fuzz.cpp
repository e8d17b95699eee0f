// Fuzz target: any text as the engine's command line, with the program's
// path before it or not: the arguments taken from it and the switches and
// the "Debug" flag words they give. An application named by "/update" is
// within the path limit, a line of paths sets no switch, and a flag word
// written back reads as the flag it stands for.
#include <windows.h>

#include <string>

#include "fuzz_support.h"
#include "interfaces/update_command_line.h"
#include "update/settings/run_options.h"
#include "update/settings/run_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::input in(data, size);
  const uint8_t form = in.byte();
  const std::string program(in.part());
  const std::string rest(in.rest());
  // The line as the platform hands it over: quoted path, plain path, or none.
  std::string line = form % 3 == 0 ? "\"" + program + "\" " + rest : form % 3 == 1 ? program + " " + rest : rest;
  const std::string arguments = run_arguments(line.c_str(), form & 4 ? nullptr : program.c_str());
  HB_FUZZ_CHECK(arguments.size() <= line.size());
  run_state run;
  apply_switches(arguments, run);
  HB_FUZZ_CHECK(run.app_to_update.size() < MAX_PATH);
  bool any_switch_word = false;
  for (const update_word& w : read_update_arguments(arguments))
    if (w.kind == update_word_kind::switches) any_switch_word = true;
  if (!any_switch_word) HB_FUZZ_CHECK(!run.invisible && !run.no_dial && !run.no_net_check);
  const std::string word(rest.substr(0, rest.find('\0')));
  const int value = flag_word_value(word.c_str());
  HB_FUZZ_CHECK(value >= -1 && value <= 1);
  for (bool on : {false, true}) HB_FUZZ_CHECK(flag_word_value(flag_word_for(word.c_str(), on)) == (on ? 1 : 0));
  return 0;
}

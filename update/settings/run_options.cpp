// The run's switches from the launcher's arguments and its "Debug" flags.
#include "update/settings/run_options.h"

#include <afxwin.h>

#include <cstring>
#include <strings.h>
#include <vector>

#include "interfaces/update_command_line.h"

// Turns the launcher's command line into switches, and the "Debug" section into flags, for the
// shared run state. The program path is stripped first, then the remaining text is split into
// words that set switches or name the application. The flags go through a read and write-back that
// keeps the user's wording, and two of them also change the mode or the network switches.
std::string run_arguments(const char* command_line, const char* program_path) {
  std::string line = command_line ? command_line : "";
  const std::string program = program_path ? program_path : "";
  if (program.empty()) return line;
  size_t end = std::string::npos;
  if (line.compare(0, program.size() + 2, "\"" + program + "\"") == 0)
    end = program.size() + 2;
  else if (line.compare(0, program.size(), program) == 0 &&
           (line.size() == program.size() || line[program.size()] == ' '))
    end = program.size();
  if (end == std::string::npos) return line;
  const size_t start = line.find_first_not_of(' ', end);
  return start == std::string::npos ? std::string() : line.substr(start);
}

bool switch_given(const std::string& arguments, const char* name) {
  return update_switch_given(read_update_arguments(arguments), name);
}

// Switches are only ever turned on here; one that is not given leaves the field of run as it was.
void apply_switches(const std::string& arguments, run_state& run) {
  const std::vector<update_word> words = read_update_arguments(arguments);
  if (update_switch_given(words, "/nodial")) run.no_dial = true;
  if (update_switch_given(words, "/nonetcheck")) run.no_net_check = true;
  if (update_switch_given(words, "/invisible")) run.invisible = true;
  for (const update_word& w : words) {
    // The first operand decides, even an empty one, and is cut to 259 characters.
    if (w.kind != update_word_kind::program) continue;
    // Nothing after the switch names no application: all are updated.
    run.app_to_update = w.text.substr(0, MAX_PATH - 1);
    break;
  }
  // "/nobackup" is accepted and changes nothing.
}

// The digits must match exactly and the words in any case; null, empty and unknown words give -1.
int flag_word_value(const char* word) {
  if (!word) return -1;
  if (std::strcmp(word, "1") == 0) return 1;
  if (std::strcmp(word, "0") == 0) return 0;
  for (const char* on : {"yes", "true", "y"})
    if (strcasecmp(word, on) == 0) return 1;
  for (const char* off : {"no", "false", "n"})
    if (strcasecmp(word, off) == 0) return 0;
  return -1;
}

// The answer is in lower case whatever was read: "TRUE" turned off becomes "false". An empty or
// unknown word gets "yes" or "no".
const char* flag_word_for(const char* word_read, bool on) {
  const char* w = word_read ? word_read : "";
  if (std::strcmp(w, "1") == 0 || std::strcmp(w, "0") == 0) return on ? "1" : "0";
  if (strcasecmp(w, "true") == 0 || strcasecmp(w, "false") == 0) return on ? "true" : "false";
  if (strcasecmp(w, "y") == 0 || strcasecmp(w, "n") == 0) return on ? "y" : "n";
  return on ? "yes" : "no";
}

namespace {

// A missing key reads as "", takes the fallback and is then written out, so the file ends up
// listing the flag.
bool read_flag(CWinApp& application, const char* key, bool fallback) {
  const CString word = application.GetProfileString("Debug", key, "");
  const int value = flag_word_value(word);
  const bool on = value < 0 ? fallback : value == 1;
  application.WriteProfileString("Debug", key, flag_word_for(word, on));
  return on;
}

}  // namespace

// The flags' current values serve as the fallbacks.
void load_debug_flags(CWinApp& application, run_state& run) {
  debug_flags& d = run.debug;
  d.disable_file_copy = read_flag(application, "DisableFileCopy", d.disable_file_copy);
  d.disable_file_download = read_flag(application, "DisableFileDownload", d.disable_file_download);
  d.disable_reboot = read_flag(application, "DisableReboot", d.disable_reboot);
  d.disable_time_check = read_flag(application, "DisableTimeCheck", d.disable_time_check);
  d.popup_debug_message = read_flag(application, "PopupDebugMessage", d.popup_debug_message);
  d.force_resume = read_flag(application, "ForceResume", d.force_resume);
  // Only a set flag acts: otherwise the mode and both switches keep what the caller and
  // apply_switches gave them.
  if (d.force_resume) run.mode = 8;
  if (d.disable_file_download) run.no_dial = run.no_net_check = true;
}

// The launcher's side of the engine library for the engine's tests: the
// registry values the engine reads, the lines of its trace files, and one
// load of the library with its run.
#pragma once

#include <string>
#include <vector>

namespace enginetest {

// The built engine in the output folder.
std::string engine_path();

// A REG_SZ value under HKLM (the key made when missing); a null name is the
// key's default value.
void set_text(const char* key, const char* name, const std::string& value);
// The REG_SZ value, "<none>" without it, "<no key>" without the key.
std::string get_text(const char* key, const char* name);

// A trace file's lines without their time stamps.
std::vector<std::string> log_lines(const char* name);
bool has_line(const std::vector<std::string>& lines, const std::string& line);

// The launcher's side of one engine run.
struct engine_run {
  int build = 0;
  int host_answer = 0;
  int result = -1;
  bool mapped = false;
  // Whether a modal window of the run was ever seen on the screen (only
  // watched by unattended runs).
  bool seen = false;
};

// Loads the library, calls get_build, set_host and run, and unloads it.
engine_run run_engine(int mode, const char* arguments, const std::string& library = engine_path());
// The same for a run that nobody drives: it must end by itself within a
// minute, else the test fails and its dialog is ended.
engine_run run_unattended(int mode, const char* arguments,
                          const std::string& library = engine_path());

}  // namespace enginetest

// Scripts of the browser stand-in: steps a person or a test gives on the
// command line or in a file, run on a session in order.
#pragma once

#include <string>
#include <vector>

#include "band_session.h"

namespace hb::host {

struct script_step {
  std::string name;
  std::vector<std::string> args;
};

// What each step does, for the program's help.
extern const char kScriptSteps[];

// Words of the command line: each step takes the words after it up to the
// next step's name. False (with a message on stderr) for a word that
// starts no step.
bool parse_steps(const std::vector<std::string>& words, std::vector<script_step>& steps);
// A script file: one step a line, words split by blanks; "#" starts a
// comment line.
bool read_script(const std::string& text, std::vector<script_step>& steps);
// Runs the steps; false (with a message on stderr) at the first that
// fails. `quit` is set by a quit step, or when the frame was closed.
bool run_steps(band_session& session, const std::vector<script_step>& steps, bool& quit);

}  // namespace hb::host

// Where the viewer keeps its files: the program's folder, its settings file
// "hb_viewer.ini" beside it; used by the start-up, the loader and the frame.
#pragma once

#include <string>

// The program's folder with its trailing separator (empty when unknown).
const std::string& program_folder();
// The program file's full path.
const std::string& program_path();
// "hb_viewer.ini" beside the program; empty without a folder.
const std::string& get_settings_ini_path();

namespace viewer_testing {
// In-process tests keep the viewer's files in a folder of their own; the
// program file goes back to the running program.
void set_program_folder(const std::string& folder);
// The program file whose version resource the viewer reads.
void set_program_file(const std::string& path);
}  // namespace viewer_testing

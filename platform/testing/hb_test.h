// Helpers shared by the tests of every folder.
#pragma once

#include <string>

namespace hbtest {

// The output folder that stands for the installation folder.
std::string out_dir();
// The folder of the test programs and their helper programs.
std::string test_dir();
// This process's machine root (made fresh by the test main).
std::string root_dir();
// A fresh, empty folder inside the root for one test's files.
std::string make_temp_dir(const std::string& hint = "t");

// Writes a whole file; returns false on failure.
bool write_file(const std::string& path, const std::string& bytes);
// Reads a whole file; empty when it is missing.
std::string read_file(const std::string& path);

}  // namespace hbtest

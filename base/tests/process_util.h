// Runs a second process of the tests and gives back its output.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "hb_test.h"

namespace base_test {

struct run_result {
  int exit_code = -1;
  std::string output;
};

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline run_result run(const std::string& program, const std::vector<std::string>& args) {
  std::string cmd = quote(program);
  for (const auto& a : args) cmd += " " + quote(a);
  const hbtest::program_result ran = hbtest::run_shell(cmd);
  return run_result{ran.code, ran.output};
}

// Copies a program of the test folder into folder (its logs land beside
// the copy) and returns the copy's path.
inline std::string copy_program(const std::string& name, const std::string& folder,
                                const std::string& as = "") {
  namespace fs = std::filesystem;
  fs::path to = fs::path(folder) / (as.empty() ? name : as);
  fs::copy_file(fs::path(hbtest::test_dir()) / name, to, fs::copy_options::overwrite_existing);
  return to.string();
}

}  // namespace base_test

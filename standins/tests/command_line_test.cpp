// Every program of the installation answers a request of help with its
// usage and refuses an option it does not know with one line and exit 2,
// before it starts its work: nothing runs on until killed, nothing writes
// its log in the machine root.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "hb_test.h"

namespace {

namespace fs = std::filesystem;

struct use_case {
  std::string program;
  std::vector<std::string> args;
  int code;
  std::string says;  // a part of what it prints
  bool one_line;     // the whole answer is one line
};

void PrintTo(const use_case& c, std::ostream* out) {
  *out << c.program;
  for (const auto& a : c.args) *out << " " << a;
}

class ProgramAnswersWrongUse : public ::testing::TestWithParam<use_case> {};

std::vector<std::string> environment_with_root(const std::string& root) {
  std::vector<std::string> environment;
  for (const std::string& e : hbtest::this_environment())
    if (e.rfind("HARBELT_ROOT=", 0) != 0 && e.rfind("HB_PRESENT=", 0) != 0) environment.push_back(e);
  environment.push_back("HARBELT_ROOT=" + root);
  return environment;
}

// Files in the root named after the program: the log a started run writes.
std::vector<std::string> logs_of(const std::string& root, std::string program) {
  std::vector<std::string> found;
  std::transform(program.begin(), program.end(), program.begin(), ::tolower);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    if (name.rfind(program, 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

TEST_P(ProgramAnswersWrongUse, BeforeItStartsAnything) {
  const use_case& c = GetParam();
  const std::string root = hbtest::make_temp_dir("wrong_use");
  std::vector<std::string> args = {"/usr/bin/timeout", "-k", "5", "60", hbtest::out_dir() + "/" + c.program};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const hbtest::program_result run = hbtest::run_program(args, environment_with_root(root));
  EXPECT_EQ(run.code, c.code) << run.output;
  EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  if (c.one_line) {
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
  EXPECT_EQ(logs_of(root, c.program), std::vector<std::string>{}) << run.output;
}

const char* const kPrograms[] = {"UNWISE",  "bandhost", "docopen", "feedback", "harbelt", "hb_viewer",
                                 "hbconsole", "hbdrop",  "hbinfo",  "hbmachine", "hbreg",  "qupdrun",
                                 "remover", "updserver", "vbsrun",  "winlogon"};

std::vector<use_case> cases() {
  std::vector<use_case> all;
  for (const char* program : kPrograms) {
    // qupdrun's help is its own text of switches.
    const std::string program_name = program;
    all.push_back({program, {"--help"}, 0, program_name == "qupdrun" ? "/install - do not download" : "usage", false});
    all.push_back({program, {"--no-such-option"}, 2, "'--no-such-option'", true});
  }
  all.push_back({"qupdrun", {"/bogus"}, 2, "unknown switch '/bogus'", true});
  all.push_back({"remover", {"/uninstall"}, 2, "takes no arguments", true});
  all.push_back({"hb_viewer", {"/?"}, 0, "/entry:", false});
  all.push_back({"updserver", {"--folder", "/nonexistent"}, 2, "/nonexistent: no such folder", true});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Installation, ProgramAnswersWrongUse, ::testing::ValuesIn(cases()));

// Every program of the installation is in the table: a new one gets its
// answers too.
TEST(InstallationPrograms, EachIsInTheTable) {
  std::vector<std::string> missing;
  for (const auto& entry : fs::directory_iterator(hbtest::out_dir())) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.find('.') != std::string::npos ||
        (fs::status(entry).permissions() & fs::perms::owner_exec) == fs::perms::none)
      continue;
    if (std::find(std::begin(kPrograms), std::end(kPrograms), name) == std::end(kPrograms)) missing.push_back(name);
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
}

}  // namespace

// Dialogs nobody drives in programs people start: what they print, the
// machine's setting that answers them, and signals that end their loops.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "hb_test.h"

namespace {

const char kShown[] = "[dialog] Database Error: The log database cannot be opened.\n";

std::vector<std::string> helper() { return {hbtest::test_dir() + "/dialog_headless_helper"}; }

std::vector<std::string> environment(const std::string& setting) {
  std::vector<std::string> env = {"HARBELT_ROOT=" + hbtest::root_dir(), "HB_PRESENT=none"};
  if (!setting.empty()) env.push_back("HB_HEADLESS_DIALOGS=" + setting);
  return env;
}

TEST(HeadlessDialogs, TheSettingAnswersAndTheDialogSaysWhatItShows) {
  struct row {
    std::string setting, output;
  } rows[] = {
      {"", std::string(kShown) + "answer 1\n"},
      {"default", std::string(kShown) + "answer 1\n"},
      {"cancel", std::string(kShown) + "answer 2\n"},
      {"sometimes",
       "[dialog] HB_HEADLESS_DIALOGS: 'sometimes' is not wait, default or cancel; answering with the default button\n" +
           std::string(kShown) + "answer 1\n"},
  };
  for (const row& r : rows) {
    hbtest::program_result run = hbtest::run_program(helper(), environment(r.setting));
    EXPECT_EQ(run.code, 0) << r.setting;
    EXPECT_EQ(run.output, r.output) << r.setting;
  }
}

// A dialog that keeps itself hidden drives itself: no setting answers it
// and it says nothing, since nobody could see it.
TEST(HeadlessDialogs, AHiddenDialogIsLeftToItself) {
  for (const char* setting : {"", "default", "cancel"}) {
    std::vector<std::string> args = helper();
    args.push_back("hidden");
    hbtest::program_result run = hbtest::run_program(args, environment(setting));
    EXPECT_EQ(run.code, 0) << setting;
    EXPECT_EQ(run.output, "answer 7\n") << setting;
  }
}

TEST(HeadlessDialogs, ASignalEndsAProgramThatWaitsInADialog) {
  for (int sig : {SIGTERM, SIGINT}) {
    hbtest::running_program program;
    ASSERT_TRUE(program.start(helper(), environment("wait")));
    ASSERT_TRUE(program.read_until("[dialog] Database Error")) << program.output();
    program.send_signal(sig);
    EXPECT_EQ(program.wait(), 128 + sig);
    EXPECT_EQ(program.output(), kShown + std::string("ended by signal ") + std::to_string(sig) + "\n");
  }
}

}  // namespace

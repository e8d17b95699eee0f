// A program that shows windows with nothing to show them on says so once on
// stderr, with the reason and how to show them; HB_PRESENT=none keeps quiet.
#include <gtest/gtest.h>
#include <hb_testing.h>

#include <string>
#include <vector>

#include "hb_test.h"

namespace hbtest {
namespace {

// The probe treats only "hidden" and "two" specially, so "one" just means a single visible window.
struct notice_case {
  const char* name;
  std::vector<std::string> settings;  // HB_PRESENT and DISPLAY as given
  const char* probe_argument;
  const char* reason;  // the reason the line gives; null: no line
};

// Counts matches that don't overlap, resuming after the end of each; part must not be empty, or
// the search would never advance.
size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class headless_notice : public ::testing::TestWithParam<notice_case> {};

TEST_P(headless_notice, is_said_once_by_a_program_that_shows_windows) {
  const notice_case& c = GetParam();
  std::vector<std::string> env{"HARBELT_ROOT=" + make_temp_dir("notice"), "PATH=/usr/bin:/bin"};
  // A case with empty settings adds neither HB_PRESENT nor DISPLAY to the list.
  env.insert(env.end(), c.settings.begin(), c.settings.end());
  program_result r = run_program({test_dir() + "/present_probe", c.probe_argument}, env);
  // The probe exits with 1 when its first window could not be made, so having no display must not
  // make window creation fail.
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("window made, presenting no\n"), std::string::npos) << r.output;
  const std::string line = "present_probe: its windows are not shown on a screen (";
  if (!c.reason) {
    // Comparing the whole output rejects a notice in any wording, not just the one in line.
    EXPECT_EQ(r.output, "window made, presenting no\n");
    return;
  }
  // With "two", a notice given per window would count 2 here.
  EXPECT_EQ(occurrences(r.output, line), 1u) << r.output;
  // The closing parenthesis right after the reason makes the match cover the reason to its end.
  EXPECT_NE(r.output.find(line + c.reason + "); to show them, set HB_PRESENT=x11 and DISPLAY to an X display"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("Xvfb"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("HB_PRESENT=none to keep them headless without this line\n"), std::string::npos) << r.output;
}

// The last argument turns each name into part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    present, headless_notice,
    ::testing::Values(notice_case{"nothing_asked", {}, "one", "HB_PRESENT is not set"},
                      notice_case{"a_display_but_nothing_asked", {"DISPLAY=:0"}, "one", "HB_PRESENT is not set"},
                      notice_case{"two_windows_one_line", {}, "two", "HB_PRESENT is not set"},
                      notice_case{"x11_without_a_display", {"HB_PRESENT=x11"}, "one", "HB_PRESENT=x11: DISPLAY is not set"},
                      notice_case{"another_presenter", {"HB_PRESENT=wayland"}, "one",
                                  "HB_PRESENT=wayland: the one presenter is x11"},
                      notice_case{"quiet_on_request", {"HB_PRESENT=none"}, "two", nullptr},
                      notice_case{"no_window_shown", {}, "hidden", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hbtest

// The named command table: lookups by name, texts and hints from the string table, the executor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/command_site_impl.h"
#include "module/resource_ids.h"

namespace logtest {
namespace {

// An id without an entry in the string table, which makes `get_text` fall back to the command's
// name.
constexpr int kMissingString = 9999;

// A table whose executor records what it was asked.
class recording_site : public command_site_impl {
 public:
  // The answer 2 for id 7 differs from the usual 0, so a test can see that the executor's result
  // is handed back unchanged.
  int on_command(int id, int execute) override {
    calls.emplace_back(id, execute);
    return id == 7 ? 2 : 0;
  }
  std::vector<std::pair<int, int>> calls;
};

class CommandSite : public ::testing::Test {
 protected:
  // With -1 for both string ids a command's own id names its string, which is split into menu text
  // and hint; command 3 names a separate string for each. Command 4 repeats the name of command 1
  // in capitals, and command 5 has no name.
  void SetUp() override {
    site.set_owner(GetModuleHandleA(nullptr));
    site.add_command(1, "log_export", -1, -1);
    site.add_command(IDS_RELATIONS, "log_relations", -1, -1);
    site.add_command(IDS_PROCESS_NA, "log_na", -1, -1);
    site.add_command(kMissingString, "log_missing", -1, -1);
    site.add_command(3, "log_fixed", IDS_REASON, IDS_RELATIONS);
    site.add_command(4, "LOG_EXPORT", -1, -1);
    site.add_command(5, nullptr, -1, -1);
  }
  recording_site site;
};

// Id 4 can't be reached by name, because id 1 was added first under the same name in another case.
// A command added with a null name is found by the empty string, yet looking up null itself finds
// nothing.
TEST_F(CommandSite, NamesAreFoundWithoutCaseFirstAddedFirst) {
  struct {
    const char* name;
    int id;
  } cases[] = {{"log_export", 1}, {"LOG_Export", 1}, {"log_fixed", 3}, {"", 5}, {"log_none", -1}};
  for (const auto& c : cases) EXPECT_EQ(site.find_id(c.name), c.id) << c.name;
  EXPECT_EQ(site.find_id(nullptr), -1);
}

TEST_F(CommandSite, Texts) {
  // `which` is 0 for the menu text and 1 for the hint; any other value, like an unknown id, gives
  // 0 and leaves the buffer empty.
  struct {
    int id;
    int which;
    int result;
    const char* text;
  } cases[] = {
      // Split at the first line feed only.
      {IDS_RELATIONS, 0, 1, "equals (approx.)"},
      {IDS_RELATIONS, 1, 1, "greater than\nless than\nbetween"},
      // No line feed: all menu text, and the name stands in for the hint.
      {IDS_PROCESS_NA, 0, 1, "n/a"},
      {IDS_PROCESS_NA, 1, 1, "log_na"},
      {kMissingString, 0, 1, "log_missing"},
      {kMissingString, 1, 1, "log_missing"},
      // Own string ids are taken whole.
      {3, 0, 1, "Reason"},
      {3, 1, 1, "equals (approx.)\ngreater than\nless than\nbetween"},
      {IDS_RELATIONS, 2, 0, ""},
      {-1, 0, 0, ""},
      {6, 0, 0, ""},
  };
  for (const auto& c : cases) {
    char buffer[256] = {};
    EXPECT_EQ(site.get_text(c.id, buffer, sizeof buffer, c.which), c.result) << c.id << "/" << c.which;
    EXPECT_STREQ(buffer, c.text) << c.id << "/" << c.which;
  }
}

TEST_F(CommandSite, CopiesOnlyWhenTheTextFits) {
  struct {
    unsigned size;
    int result;
    const char* text;
  } cases[] = {{4, 1, "n/a"}, {3, 0, "####"}, {0, 0, "####"}};
  // "n/a" needs four bytes with its terminating NUL. At size 3 the text is not shortened: the call
  // fails and the buffer keeps its "####".
  for (const auto& c : cases) {
    char buffer[8] = "####";
    EXPECT_EQ(site.get_text(IDS_PROCESS_NA, buffer, c.size, 0), c.result) << c.size;
    EXPECT_STREQ(buffer, c.text) << c.size;
  }
}

TEST_F(CommandSite, WithoutTextModuleNothingIsCopied) {
  // The name stands in for a missing string, but not for a missing module: even the registered
  // command 1 gives no text.
  site.set_owner(nullptr);
  char buffer[16] = "";
  EXPECT_EQ(site.get_text(1, buffer, sizeof buffer, 0), 0);
}

TEST_F(CommandSite, ExecuteAndStateGoToTheOwner) {
  EXPECT_EQ(site.query_state(7), 2);
  EXPECT_EQ(site.execute(8), 0);
  // Both calls end in `on_command` and differ only in the second argument: 0 asks for the state, 1
  // executes.
  EXPECT_EQ(site.calls, (std::vector<std::pair<int, int>>{{7, 0}, {8, 1}}));
}

TEST(CommandText, SplitRule) {
  struct {
    std::string text;
    const char* menu;
    const char* hint;
  } cases[] = {
      {"Copy &Selected Records\nCopy Selected Records", "Copy &Selected Records", "Copy Selected Records"},
      {"Auto Refresh\nAuto Refresh", "Auto Refresh", "Auto Refresh"},
      {"Only menu", "Only menu", ""},
      {"\nOnly hint", "", "Only hint"},
      {std::string(1023, 'a'), "", ""},
      {std::string(1024, 'a') + "\nb", "", ""},
  };
  // The expected text is the case's own long string, so it can be set only once the array exists.
  // At 1023 characters a text is still taken whole; at 1024 both parts come out empty, even with a
  // line feed present.
  cases[4].menu = cases[4].text.c_str();
  for (const auto& c : cases) {
    _string menu, hint;
    split_command_text(c.text.c_str(), menu, hint);
    EXPECT_STREQ(menu.c_str(), c.menu) << c.text.size();
    EXPECT_STREQ(hint.c_str(), c.hint) << c.text.size();
  }
}

}  // namespace
}  // namespace logtest

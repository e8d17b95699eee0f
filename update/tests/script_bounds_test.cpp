// The bounds of an install script run: its wall time, its Delays and the
// memory of its values, each ending the script as its failure; and the
// script error box that an unseen run turns into a line of the error list.
#include <chrono>
#include <string>

#include <hb_testing.h>

#include "script_fixture.h"
#include "update/core/error_list.h"
#include "update/script/script_texts.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace updtest {
namespace {

// The engine's waits (the watchdog's, a Delay's) are the kernel objects'
// waits, in real time: the bounds here are fractions of a second, and only
// that a bound ends the run within a second of it is timed, generously.
class ScriptBounds : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    saved_ = settings();
  }
  void TearDown() override {
    settings() = saved_;
    ScriptTest::TearDown();
  }
  // Runs the script; the real time it took in elapsed_ms.
  bool timed_run(const std::string& script) {
    const auto start = std::chrono::steady_clock::now();
    const bool ran = run(script);
    elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
    return ran;
  }
  static std::string errors_text() {
    std::string all;
    for (const error_entry& e : error_entries()) all += (e.critical ? "!" : " ") + e.text + "\n";
    return all;
  }
  bool has_critical(const std::string& text) const {
    for (const std::string& c : criticals())
      if (c.find(text) != std::string::npos) return true;
    return false;
  }

  engine_settings saved_;
  long long elapsed_ms = 0;
};

TEST_F(ScriptBounds, ALoopPastTheWallTimeBoundIsStoppedAsTheScriptsFailure) {
  settings().script_time_limit_ms = 300;
  EXPECT_FALSE(timed_run("DebugMessage \"in\"\nDo\n  x = x + 1\nLoop\nDebugMessage \"out\""));
  EXPECT_LT(elapsed_ms, 300 + 1000);
  EXPECT_EQ(said(), std::vector<std::string>{"in"});
  EXPECT_TRUE(
      has_critical("Quellor Update\nScript test_script stopped: it ran longer than 300 ms\nLine: "))
      << errors_text();
  // The host runs the next script as ever.
  clear_errors();
  EXPECT_TRUE(run("DebugMessage \"next\""));
  EXPECT_EQ(said(), std::vector<std::string>{"next"});
  EXPECT_TRUE(criticals().empty()) << errors_text();
}

TEST_F(ScriptBounds, DelaysWithinTheirBoundEndWithTheRunsBound) {
  settings().script_time_limit_ms = 300;
  settings().script_delay_limit_ms = 250;
  EXPECT_FALSE(timed_run("Do\n  Delay 250\nLoop"));
  EXPECT_LT(elapsed_ms, 300 + 1000);
  EXPECT_TRUE(has_critical("it ran longer than 300 ms")) << errors_text();
}

TEST_F(ScriptBounds, ADelayPastItsBoundEndsTheScriptAtOnce) {
  settings().script_delay_limit_ms = 200;
  EXPECT_FALSE(timed_run("DebugMessage \"in\"\nDelay 201\nDebugMessage \"out\""));
  EXPECT_LT(elapsed_ms, 200 + 1000);
  EXPECT_EQ(said(), std::vector<std::string>{"in"});
  EXPECT_TRUE(
      has_critical("Quellor Update\nDelay(201) stopped the script: longer than 200 ms\nLine: 1"))
      << errors_text();
  // At the bound itself it sleeps, and the script goes on.
  clear_errors();
  EXPECT_TRUE(run("Delay 200\nDebugMessage \"woke\""));
  EXPECT_EQ(said(), std::vector<std::string>{"woke"});
  EXPECT_TRUE(criticals().empty()) << errors_text();
}

TEST_F(ScriptBounds, ValuesPastTheMemoryBoundEndTheScriptAsItsFailure) {
  settings().script_memory_limit = 4u << 20;
  EXPECT_FALSE(
      timed_run("s = \"x\"\nDo\n  s = s & s\nLoop While Len(s) < 100000000\nDebugMessage \"out\""));
  EXPECT_TRUE(said().empty());
  EXPECT_TRUE(has_critical(
      "Out of memory (the script's values would pass their bound of 4194304 bytes)\nLine: 2"))
      << errors_text();
  clear_errors();
  EXPECT_TRUE(run("s = Empty\nDebugMessage Len(Space(1000000))"));
  EXPECT_EQ(said(), std::vector<std::string>{"1000000"});
}

TEST_F(ScriptBounds, AnUnseenRunListsTheScriptErrorInsteadOfItsBox) {
  const struct {
    bool invisible, corporate, box;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.invisible) + std::to_string(c.corporate));
    HbTestReset(HB_RESET_MESSAGE_BOXES);
    clear_errors();
    current_run().invisible = c.invisible;
    current_run().corporate = c.corporate;
    CInstHost fresh;
    ASSERT_TRUE(fresh.init_script_engine());
    fresh.execute(widen("x = 1 / 0"), "unseen");
    const std::string text =
        "Microsoft VBScript runtime error\nDivision by zero\nLine: 0 Position: 0 Text: x = 1 / 0";
    EXPECT_EQ(boxes(), c.box ? std::vector<std::string>{text} : std::vector<std::string>{});
    EXPECT_EQ(has_critical(text), !c.box) << errors_text();
  }
}

}  // namespace
}  // namespace updtest

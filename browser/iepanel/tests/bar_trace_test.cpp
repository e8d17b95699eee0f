// The bar's log while the browser shows a page beside a running host and
// nobody does anything: the items' updates read the page's host that the
// browser's events keep, so the idle ticks add nothing to the log.
#include <filesystem>

#include "bar_fixture.h"

namespace {

using bartest::BarFixture;

constexpr int ads = 0;

TEST_F(BarFixture, IdleTicksBesideARunningHostWriteNothing) {
  hbtest::transfer_double server;
  ASSERT_TRUE(server.start());
  open(&server);
  // Ads and active-content blocking on: the items that want a page with a
  // host look at the page at every tick.
  for (WPARAM entry : {0, 1}) {
    ASSERT_TRUE(server.post(WM_APP + 1, entry, 1));
    ASSERT_TRUE(server.wait_for("pushed"));
  }
  session_.navigate("http://www.example.com/");
  ASSERT_TRUE(server.wait_for("host www.example.com"));
  update();
  EXPECT_EQ(enabled(ads), "1111111");

  const std::string log = folder_ + "/iepanel.log";
  const auto before = std::filesystem::file_size(log);
  for (int tick = 0; tick < 200; ++tick) update();  // ten seconds of the idle thread
  EXPECT_EQ(std::filesystem::file_size(log), before);

  // The kept host follows the pages: one without a host, then one with.
  session_.navigate("about:blank");
  update();
  EXPECT_EQ(enabled(ads), "1111101");
  session_.navigate("http://second.example.org/");
  update();
  EXPECT_EQ(enabled(ads), "1111111");
  EXPECT_EQ(session_.close(), S_OK);
}

}  // namespace

// The manager's states with the transfer server and bars of this thread,
// against an active-content service and a banner blocker that keep their
// settings in memory: global and site changes, what each bar is told on
// the next tick, and the states that a change of another item leaves alone.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "plugin_states.h"
#include "test_bars.h"

namespace {

using hdlrtest::heard;
using states13 = std::array<int, 13>;

// Items: 0 cookies, 3 referrers, 6 animated GIF, 8 JavaScript.
constexpr int cookies = 0, referrers = 3, gif = 6, javascript = 8;

class memory_ac : public active_content_int2 {
 public:
  void reset_to_defaults() override {}
  bool set_flag(int on) override { return flag = on != 0; }
  void set_legacy_states(const char*, const int[6]) override {}
  bool get_flag() override { return flag; }
  void* get_first_host() override { return nullptr; }
  void* get_next_host(void*) override { return nullptr; }
  bool get_host_name(void*, char*, int) override { return false; }
  void* find_or_create_host_config(const char* host, bool create) override {
    auto it = sites.find(host);
    if (it == sites.end()) {
      if (!create) return nullptr;
      it = sites.emplace(host, states13{}).first;
    }
    return &it->second;
  }
  bool remove_host(void*) override { return false; }
  int get_item_state(void* position, int item) override { return at(position)[item]; }
  bool set_item_state(void* position, int item, int state) override {
    at(position)[item] = state;
    return true;
  }
  bool open_properties(HWND) override { return true; }
  bool open_site_dialog(HWND parent, void*) override {
    dialogs.push_back(parent);
    return true;
  }
  bool open_host_list(HWND) override { return true; }
  int commit() override { return ++commits; }
  void set_storage_load(int) override {}

  states13& at(void* position) { return position ? *static_cast<states13*>(position) : defaults; }

  bool flag = true;
  states13 defaults{2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
  std::map<std::string, states13> sites;
  std::vector<HWND> dialogs;
  int commits = 0;
};

class PluginStates : public ::testing::Test {
 protected:
  void SetUp() override {
    states_.set_active_content(&ac_, true);
    server_ = std::make_unique<transfer_wnd>(&states_, hdlrtest::kSection);
    states_.set_server(server_.get());
    ASSERT_TRUE(server_->create_window("test_transferwndclass", "test_transferwnd"));
    ASSERT_TRUE(bars_.open(server_->window));
  }
  void TearDown() override {
    server_.reset();
    set_changed_index(-1);
  }
  // A bar connected and showing a page of host.
  HWND bar_on(const std::string& host) {
    HWND bar = bars_.make_bar();
    bars_.send_u32(bar, tm_connect, 0);
    bars_.send_text(bar, tm_active_host, host);
    return bar;
  }
  void tick() { SendMessageA(server_->window, WM_TIMER, update_timer_id, 0); }
  // What the bar was last told of an entry's message, or "" when nothing.
  static std::string told(HWND bar, UINT message) {
    const std::string prefix = std::to_string(message - WM_USER) + "=";
    for (auto it = heard[bar].rbegin(); it != heard[bar].rend(); ++it)
      if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
    return "";
  }

  memory_ac ac_;
  plugin_states states_;
  std::unique_ptr<transfer_wnd> server_;
  hdlrtest::bars bars_;
};

TEST_F(PluginStates, AChangeOnASiteWithoutEntryReachesEveryBarOnTheNextTick) {
  HWND a = bar_on("www.one.com"), b = bar_on("www.two.com");
  heard.clear();
  bars_.send_u32(a, tm_cookies, 1);
  EXPECT_EQ(ac_.defaults[cookies], 3);
  EXPECT_TRUE(ac_.sites.empty());
  tick();
  EXPECT_EQ(told(a, tm_cookies), "1");
  EXPECT_EQ(told(b, tm_cookies), "1");
  EXPECT_EQ(heard[b].back(), "17 w0") << "pages reloaded after the push";
}

TEST_F(PluginStates, ASiteChangeReachesTheBarsOfThatSiteOnly) {
  ac_.find_or_create_host_config("www.site.com", true);
  HWND a = bar_on("www.site.com"), b = bar_on("www.site.com"), c = bar_on("www.other.com");
  heard.clear();
  bars_.send_u32(a, tm_cookies, 1);
  EXPECT_EQ(ac_.sites["www.site.com"][cookies], 3);
  EXPECT_EQ(ac_.sites["www.site.com"][referrers], 0) << "use default kept";
  EXPECT_EQ(ac_.defaults[cookies], 2);
  tick();
  EXPECT_EQ(told(b, tm_cookies), "1");
  EXPECT_EQ(told(c, tm_cookies), "");
  EXPECT_EQ(told(a, tm_cookies), "");
}

TEST_F(PluginStates, TwoBarsChangingOneSiteInTurnKeepBothChanges) {
  ac_.find_or_create_host_config("www.site.com", true);
  HWND a = bar_on("www.site.com"), b = bar_on("www.site.com");
  bars_.send_u32(a, tm_cookies, 1);
  tick();
  bars_.send_u32(b, tm_cookies + 3, 0);  // referrers off
  tick();
  EXPECT_EQ(ac_.sites["www.site.com"][cookies], 3);
  EXPECT_EQ(ac_.sites["www.site.com"][referrers], 2);
  tick();
  EXPECT_EQ(ac_.sites["www.site.com"][cookies], 3) << "a stale record wrote nothing over it";
}

TEST_F(PluginStates, PromptAndFirstFrameSurviveAChangeOfAnotherItem) {
  ac_.defaults[javascript] = 1;
  ac_.defaults[gif] = 4;
  ac_.find_or_create_host_config("www.site.com", true);
  ac_.sites["www.site.com"][gif] = 4;
  HWND global = bar_on("www.plain.com"), site = bar_on("www.site.com");
  bars_.send_u32(global, tm_cookies, 1);
  EXPECT_EQ(ac_.defaults[javascript], 1);
  EXPECT_EQ(ac_.defaults[gif], 4);
  bars_.send_u32(site, tm_cookies, 0);
  tick();
  EXPECT_EQ(ac_.sites["www.site.com"][gif], 4);
  EXPECT_EQ(ac_.sites["www.site.com"][cookies], 2);
  EXPECT_EQ(ac_.sites["www.site.com"][javascript], 0);
}

TEST_F(PluginStates, SitePropertiesMakeTheEntryAndOpenOverTheBar) {
  HWND a = bar_on("www.new.com");
  bars_.send_text(a, tm_site_props, "www.new.com");
  ASSERT_EQ(ac_.sites.count("www.new.com"), 1u);
  EXPECT_EQ(ac_.sites["www.new.com"], states13{});
  EXPECT_EQ(ac_.dialogs, std::vector<HWND>{a});
}

TEST_F(PluginStates, ADisconnectForgetsTheBarsRecord) {
  HWND a = bar_on("www.one.com");
  ASSERT_EQ(states_.records().size(), 1u);
  bars_.send_u32(a, tm_disconnect, 0);
  EXPECT_TRUE(states_.records().empty());
}

}  // namespace

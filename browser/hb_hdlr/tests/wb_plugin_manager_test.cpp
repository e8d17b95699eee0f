// The plug-in object in a host of this process: its information, start and
// stop with the transfer window, and the plug-ins it follows as they load
// and unload, with what the bars hear of it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/trace_log.h"
#include "test_bars.h"
#include "wb_plugin_manager.h"

namespace {

using hdlrtest::heard;

// A plug-in that only names itself and gives no service.
class named_plugin : public harbelt_plugin {
 public:
  explicit named_plugin(const GUID& id) : id_(id) {}
  ULONG add_ref() override { return ++references; }
  ULONG release() override { return --references; }
  int command(const GUID&, int code, void* data, int) override {
    // The one command with an answer in data; every other code is taken and answered 1.
    if (code == plugin_command::get_plugin_id) std::memcpy(data, &id_, sizeof id_);
    return 1;
  }
  void* query_interface(const GUID&) override { return nullptr; }
  // The count starts at 1 for the host's own reference, so 2 means the manager holds the plug-in.
  // release deletes nothing, as the objects are members of plugin_host.
  ULONG references = 1;

 private:
  GUID id_;
};

// The banner blocker's service, counting the switch reads.
class counting_ads : public ads_int2 {
 public:
  int reset_to_defaults() override { return 0; }
  int add_keyword(const char*) override { return 0; }
  int add_size(uint32_t, uint32_t) override { return 0; }
  int add_trusted_server(const char*) override { return 0; }
  bool is_trusted_server(const char*) override { return false; }
  int set_string_block(int on) override { return on; }
  int set_size_block(int on) override { return on; }
  int set_ad_block(int on) override { return on; }
  // The comma counts the read and then gives the switch's value.
  int get_string_block() override { return ++reads, on; }
  int get_size_block() override { return ++reads, 0; }
  int get_ad_block() override { return ++reads, on; }
  int open_dialog(HWND) override { return 0; }
  int open_sizes_dialog(HWND) override { return 0; }
  int open_trusted_sites_dialog(HWND) override { return 0; }
  int commit() override { return 0; }
  void set_storage_load(int) override {}
  int reads = 0;
  int on = 1;  // the ad and keyword switches
};

// A banner blocker that gives its service.
class ads_plugin : public named_plugin {
 public:
  ads_plugin() : named_plugin(bannerguard_plugin_id) {}
  void* query_interface(const GUID& id) override {
    // Cast to the interface before it becomes void*, because the caller casts the void* straight
    // back and a pointer to another base would have the wrong address.
    return id == IID_ads_int2 ? static_cast<ads_int2*>(&service) : nullptr;
  }
  counting_ads service;
};

class plugin_host : public harbelt_core {
 public:
  void notify(const GUID&, int, const void*, uint32_t) override {}
  // The flags play the host's list of loaded plug-ins: with one false, a lookup gives null though
  // the object itself lives on.
  harbelt_plugin* get_loaded_plugin(const GUID& id) override {
    if (id == bannerguard_plugin_id && ads_loaded) return &ads;
    if (id == contentguard_plugin_id && ac_loaded) return &ac;
    return nullptr;
  }
  void* get_plugin(const GUID&, const GUID&) override { return nullptr; }
  int32_t query(int, const void*, uint32_t, void*, uint32_t) override { return 0; }

  ads_plugin ads;
  named_plugin ac{contentguard_plugin_id};
  bool ads_loaded = true, ac_loaded = true;
};

class WbPluginManager : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = new wb_plugin_manager({hdlrtest::kSection, "test_transferwndclass", "test_transferwnd"});
    // The attach command carries the host, through which the manager looks up its plug-ins.
    ASSERT_EQ(manager_->command(plugin_command_set, plugin_command::attach, &host_, 0), 1);
  }
  void TearDown() override {
    // Released, not deleted, as the manager is counted; host_ is still alive here, so the manager
    // can give back plug-ins it holds.
    if (manager_) manager_->release();
  }
  int run(int code, void* data = nullptr) { return manager_->command(plugin_command_set, code, data, 0); }

  plugin_host host_;
  wb_plugin_manager* manager_ = nullptr;
};

TEST_F(WbPluginManager, TellsWhoItIs) {
  char short_name[16], title[32];
  plugin_info_record info(short_name, sizeof short_name, title, sizeof title);
  // The mask asks for the flags field, and 7 is put there so that the 0 expected below must come
  // from the manager.
  info.mask |= plugin_info_mask::flags;
  info.flags = 7;
  ASSERT_EQ(run(plugin_command::get_plugin_info, &info), 1);
  EXPECT_STREQ(short_name, "wbpm");
  EXPECT_STREQ(title, "WB plugin manager");
  EXPECT_EQ(info.id, hb_hdlr_plugin_id);
  EXPECT_EQ(info.flags, 0u);
  EXPECT_EQ(info.value, 25u);
  EXPECT_EQ(manager_->query_interface(IID_active_content_int2), nullptr);
}

TEST_F(WbPluginManager, StartsWithItsWindowAndHoldsThePlugins) {
  EXPECT_EQ(run(plugin_command::start), 1);
  EXPECT_NE(FindWindowA("test_transferwndclass", "test_transferwnd"), nullptr);
  // 1 for the host and 1 for the manager, from start until stop.
  EXPECT_EQ(host_.ads.references, 2u);
  EXPECT_EQ(host_.ac.references, 2u);
  run(plugin_command::stop);
  EXPECT_EQ(FindWindowA("test_transferwndclass", "test_transferwnd"), nullptr);
  EXPECT_EQ(host_.ads.references, 1u);
  EXPECT_EQ(host_.ac.references, 1u);
}

TEST_F(WbPluginManager, ReadsTheBannerBlockersSwitchesThroughItsService) {
  ASSERT_EQ(run(plugin_command::start), 1);
  hdlrtest::bars bars;
  // The bars need the server's window, so they open after start; stop comes before bars goes out
  // of scope, so the window closes with its clients still there.
  ASSERT_TRUE(bars.open(manager_->server()->window));
  HWND bar = bars.make_bar();
  bars.send_u32(bar, tm_connect, 0);
  SendMessageA(manager_->server()->window, WM_TIMER, update_timer_id, 0);
  // At least one read for each of the three switches; the connect refreshes too, so there may be
  // more.
  EXPECT_GE(host_.ads.service.reads, 3);
  run(plugin_command::stop);
}

TEST_F(WbPluginManager, AStartWithoutTheBannerBlockerAnswersFalse) {
  host_.ads_loaded = false;
  // The answer reports the blocker's absence, but the other plug-in is still taken and held.
  EXPECT_EQ(run(plugin_command::start), 0);
  EXPECT_FALSE(manager_->holds_ads());
  EXPECT_TRUE(manager_->holds_ac());
}

// What "hb_hdlr.log" beside the program gained since it was offset bytes long.
std::string log_since(std::streamoff offset) {
  char path[MAX_PATH];
  make_log_file_path("hb_hdlr.log", path, sizeof path);
  // Binary, so that the offset counts bytes and the CR LF the tests look for is not turned into a
  // bare LF.
  std::ifstream log(path, std::ios::binary);
  log.seekg(offset);
  std::ostringstream text;
  text << log.rdbuf();
  return text.str();
}

std::streamoff log_size() {
  char path[MAX_PATH];
  make_log_file_path("hb_hdlr.log", path, sizeof path);
  std::ifstream log(path, std::ios::binary | std::ios::ate);
  // 0 when there is no log yet, which makes log_since read from the start.
  return log ? static_cast<std::streamoff>(log.tellg()) : 0;
}

TEST_F(WbPluginManager, FollowsTheBannerBlockerUnloadingAndLoading) {
  // Taken before start, so that what the log already held is not searched.
  const std::streamoff logged = log_size();
  host_.ads.service.on = 0;  // its going changes nothing but its presence
  ASSERT_EQ(run(plugin_command::start), 1);
  hdlrtest::bars bars;
  ASSERT_TRUE(bars.open(manager_->server()->window));
  HWND bar = bars.make_bar();
  bars.send_u32(bar, tm_connect, 0);
  heard.clear();

  // Set before the notice, so that a lookup while it is handled no longer finds the plug-in.
  host_.ads_loaded = false;
  run(plugin_command::plugin_unloading, &host_.ads);
  EXPECT_FALSE(manager_->holds_ads());
  EXPECT_EQ(host_.ads.references, 1u);
  SendMessageA(manager_->server()->window, WM_TIMER, update_timer_id, 0);
  // The exact list also shows that no 35 came, as active content did not change.
  EXPECT_EQ(heard[bar], std::vector<std::string>{"34 w0"});

  host_.ads_loaded = true;
  run(plugin_command::plugin_loaded, &host_.ads);
  EXPECT_TRUE(manager_->holds_ads());
  SendMessageA(manager_->server()->window, WM_TIMER, update_timer_id, 0);
  EXPECT_EQ(heard[bar].back(), "34 w1");
  run(plugin_command::stop);
  const std::string log = log_since(logged);
  const size_t unloading = log.find("[~]ads plugin unloading\r\n");
  EXPECT_NE(unloading, std::string::npos) << log;
  // Searching from the unloading line proves the order; if that line was not found, this search
  // starts at npos and fails too.
  EXPECT_NE(log.find("[~]ads plugin loaded notify\r\n", unloading), std::string::npos) << log;
}

TEST_F(WbPluginManager, FollowsTheActiveContentPluginUnloadingAndLoading) {
  const std::streamoff logged = log_size();
  ASSERT_EQ(run(plugin_command::start), 1);
  host_.ac_loaded = false;
  run(plugin_command::plugin_unloading, &host_.ac);
  EXPECT_FALSE(manager_->holds_ac());
  EXPECT_EQ(host_.ac.references, 1u);
  host_.ac_loaded = true;
  run(plugin_command::plugin_loaded, &host_.ac);
  EXPECT_TRUE(manager_->holds_ac());
  // Held anew after the loading notice: 2 at start, 1 after the unloading, 2 again.
  EXPECT_EQ(host_.ac.references, 2u);
  run(plugin_command::stop);
  const std::string log = log_since(logged);
  const size_t unloading = log.find("[~]ac plugin unloading\r\n");
  EXPECT_NE(unloading, std::string::npos) << log;
  EXPECT_NE(log.find("[~]ac plugin loaded\r\n", unloading), std::string::npos) << log;
}

}  // namespace

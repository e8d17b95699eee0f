// The transfer server's window with bars of this thread: connects, state
// changes and their pushes, the presence messages, dialog requests,
// disconnects and the update loop, against a manager that records its calls.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "test_bars.h"

namespace {

using hdlrtest::heard;
using hdlrtest::kSection;

// Records what the server passes on to the manager's side. Of the block it notes data[0] and
// data[4], one entry from the first four and one of those derived from item states, and each host
// is copied into its line.
struct recording_sink : plugin_data_transfer {
  bool on_data_change() override {
    calls.push_back("data " + std::to_string(data[0]) + " " + std::to_string(data[4]));
    return true;
  }
  void show_ad_string_props() override { calls.push_back("ad string props"); }
  void add_to_except(const char* host) override { calls.push_back(std::string("except ") + host); }
  void show_site_props(const char* host) override { calls.push_back(std::string("site ") + host); }
  std::vector<std::string> calls;
};

// Answers from plain fields a test can flip. client_block gives false, so a push sends each bar
// the shared entries 4-15 and none of a bar's own.
struct fake_manager : transfer_manager {
  void refresh_states() override { calls.push_back(refresh ? "refresh on" : "refresh off"); }
  bool block_changed(HWND, uint32_t, int) override { return changes; }
  bool store_block_value(HWND, uint32_t, int) override { return true; }
  void set_active_host(HWND, const char* host) override {
    calls.push_back(std::string("host ") + (host ? host : "none"));
  }
  bool client_block(HWND, uint32_t (&)[transfer_state_count]) override { return false; }
  bool ads_present() const override { return ads; }
  bool ac_present() const override { return ac; }
  plugin_data_transfer& sink() override { return sink_; }

  bool changes = true;
  bool ads = true, ac = false;
  recording_sink sink_;
  std::vector<std::string> calls;
};

class TransferWnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The constructor creates the named section, and bars_.open below needs both that section and
    // the window to send to.
    server_ = std::make_unique<transfer_wnd>(&manager_, kSection);
    ASSERT_TRUE(server_->create_window("test_transferwndclass", "test_transferwnd"));
    ASSERT_TRUE(bars_.open(server_->window));
  }
  // Ends the server while the bars and manager_ still exist, because its on_destroy broadcasts to
  // the bars and may call the manager; members would otherwise go in reverse order, bars_ first.
  void TearDown() override { server_.reset(); }
  HWND make_bar(bool with_side_bar = true) { return bars_.make_bar(with_side_bar); }
  void send(HWND bar, UINT message, const void* payload, DWORD length) {
    bars_.send(bar, message, payload, length);
  }
  void send_u32(HWND bar, UINT message, uint32_t value) { bars_.send_u32(bar, message, value); }
  void send_text(HWND bar, UINT message, const std::string& text) { bars_.send_text(bar, message, text); }

  fake_manager manager_;
  std::unique_ptr<transfer_wnd> server_;
  hdlrtest::bars bars_;
};

// The second connect adds no entry and refreshes nothing, but tells the presence again, hence four
// lines for two requests. "refresh off" followed by a true flag shows that the first connect
// raises the flag after its refresh.
TEST_F(TransferWnd, AConnectAddsTheBarOnceRefreshesAndTellsThePresence) {
  HWND bar = make_bar();
  send_u32(bar, tm_connect, 0);
  send_u32(bar, tm_connect, 0);
  EXPECT_EQ(server_->clients().entries(), std::vector<HWND>{bar});
  EXPECT_TRUE(server_->loop_running());
  EXPECT_EQ(manager_.calls, std::vector<std::string>{"refresh off"});
  EXPECT_TRUE(manager_.refresh);
  EXPECT_EQ(manager_.clients_to_update, std::vector<HWND>{bar});
  // Presence forced at each connect: ads present, active content absent.
  EXPECT_EQ(heard[bar], (std::vector<std::string>{"34 w1", "35 w0", "34 w1", "35 w0"}));
}

// make_bar(false) leaves out the side bar child, so is_bar_dialog refuses the window; its later
// requests are then those of a non-client and must not reach the sink.
TEST_F(TransferWnd, OnlyBarsConnectAndOnlyClientsAreHeard) {
  HWND stranger = make_bar(false);
  send_u32(stranger, tm_connect, 0);
  EXPECT_FALSE(server_->clients().has_clients());
  EXPECT_FALSE(server_->loop_running());
  send_u32(stranger, tm_ad_block, 1);
  send(stranger, tm_ad_string_props, nullptr, 0);
  EXPECT_TRUE(manager_.sink_.calls.empty());

  HWND bar = make_bar();
  send_u32(bar, tm_connect, 0);
  send_text(bar, tm_add_to_except, "bad host/with slash");
  send_text(bar, tm_active_host, "no spaces allowed");
  send_text(bar, tm_add_to_except, "ads.example.net");
  send_text(bar, tm_site_props, "www.example.com");
  send(bar, tm_ad_string_props, nullptr, 0);
  EXPECT_EQ(manager_.sink_.calls,
            (std::vector<std::string>{"except ads.example.net", "site www.example.com", "ad string props"}));
  EXPECT_EQ(dialog_parent(), bar) << "the requesting bar owns the dialogs";
  EXPECT_EQ(manager_.calls, std::vector<std::string>{"refresh off"}) << "the bad host was not taken";
}

// A bar writes its record again while the server answers 0, so the server
// answers 1 for every record it took, heeded or not, and 0 only for one it
// could not take; otherwise every request, a dialog's too, came three times.
TEST_F(TransferWnd, ARecordTakenIsAnsweredSoTheBarSendsItOnce) {
  HWND bar = make_bar(), stranger = make_bar(false);
  // The stale request sends a newer tag than the one in the record, so the server finds no match
  // and answers 0.
  EXPECT_EQ(bars_.send_u32(bar, tm_connect, 0, true), 0) << "a replaced record is not taken";
  EXPECT_FALSE(server_->clients().has_clients());
  EXPECT_EQ(bars_.send_u32(bar, tm_connect, 0), 1);
  EXPECT_EQ(bars_.send_u32(stranger, tm_connect, 0), 1) << "taken, though not heeded";
  EXPECT_EQ(bars_.send_u32(bar, tm_ad_block, 1, true), 0);
  EXPECT_EQ(bars_.send_u32(bar, tm_ad_block, 1), 1);
  EXPECT_EQ(bars_.send_u32(stranger, tm_ad_block, 1), 1);
  EXPECT_EQ(bars_.send_text(bar, tm_active_host, "www.example.com"), 1);
  EXPECT_EQ(bars_.send_text(bar, tm_add_to_except, "bad host/with slash"), 1);
  EXPECT_EQ(bars_.send_u32(bar, tm_update_other_clients, 0), 1);
  manager_.sink_.calls.clear();
  // The bar's own sending: again while the answer is 0.
  for (bool stale : {true, false}) {
    LRESULT answer = 0;
    // The first round needs two attempts, 0 for the stale record and then 1; the second needs one.
    // The sink must still see just two calls.
    for (int attempt = 0; attempt < transfer_send_attempts && !answer; ++attempt)
      answer = bars_.send(bar, tm_ad_string_props, nullptr, 0, stale && attempt == 0);
    EXPECT_EQ(answer, 1);
  }
  EXPECT_EQ(manager_.sink_.calls, (std::vector<std::string>{"ad string props", "ad string props"}))
      << "one dialog for each request, also for one whose first record was replaced";
  EXPECT_EQ(bars_.send_u32(bar, tm_disconnect, 0), 1);
  EXPECT_FALSE(server_->clients().has_clients());
}

TEST_F(TransferWnd, AChangeReachesTheManagerAndItsPushEveryBar) {
  HWND a = make_bar(), b = make_bar();
  send_u32(a, tm_connect, 0);
  send_u32(b, tm_connect, 0);
  heard.clear();
  send_u32(a, tm_ad_block, 1);
  EXPECT_EQ(manager_.sink_.calls, std::vector<std::string>{"data 1 0"});
  EXPECT_TRUE(manager_.update_all);
  // The manager pushes: every bar, last first, the states then 1041.
  server_->block().on_data_change();
  // Four entries in the order 0, 3, 2, 1 (messages 2, 3, 4, 9), then the twelve from 4 on, then 17
  // for tm_refresh_browser, which is WM_USER + 17 = 1041 and is sent since a connect raised
  // refresh.
  const std::vector<std::string> pushed = {"2=1", "3=0",  "4=0",  "9=0",  "10=0", "11=0", "12=0",
                                           "13=0", "24=0", "25=0", "26=0", "27=0", "28=0", "29=0",
                                           "30=0", "31=0", "17 w0"};
  EXPECT_EQ(heard[a], pushed);
  EXPECT_EQ(heard[b], pushed);
  EXPECT_FALSE(manager_.update_all);
  EXPECT_TRUE(manager_.clients_to_update.empty());

  // No change as the manager sees it: nothing reaches it.
  manager_.changes = false;
  send_u32(a, tm_size_block, 1);
  EXPECT_EQ(manager_.sink_.calls.size(), 1u);
  EXPECT_EQ(changed_index(), 2) << "set once the record was taken";
}

// A bar's change handled while a push waits on another bar is not in that
// push: it stays marked for the next, which goes to every bar.
TEST_F(TransferWnd, AChangeMadeDuringAPushIsKeptForTheNext) {
  HWND a = make_bar(), b = make_bar();
  send_u32(a, tm_connect, 0);
  send_u32(b, tm_connect, 0);
  bool sent = false;
  // The bars are served last first, so b hears its first line while a still waits. sent is set
  // before the request, since b's further lines call the hook again.
  hdlrtest::on_heard = [&](HWND bar, const std::string&) {
    if (bar != b || sent) return;
    sent = true;
    send_u32(a, tm_ac_blocking, 1);
  };
  manager_.update_all = true;
  server_->block().on_data_change();
  // The hook holds references to this test's locals and on_heard outlives them; the closing
  // message at TearDown would call it.
  hdlrtest::on_heard = nullptr;
  ASSERT_TRUE(sent);
  EXPECT_TRUE(manager_.update_all) << "the change is still to be pushed";

  // A push with nothing arriving meanwhile clears the flag as before.
  server_->block().on_data_change();
  EXPECT_FALSE(manager_.update_all);
}

// An entry is nulled, not erased, and a returning bar is appended behind it. The disconnect of the
// last bar stops the loop, and the next connect refreshes and starts it again.
TEST_F(TransferWnd, DisconnectsLeaveNullEntriesAndStopTheLoop) {
  HWND bar = make_bar();
  send_u32(bar, tm_connect, 0);
  send_text(bar, tm_active_host, "www.example.com");
  send_u32(bar, tm_disconnect, 0);
  EXPECT_EQ(server_->clients().entries(), std::vector<HWND>{nullptr});
  EXPECT_FALSE(server_->loop_running());
  send_u32(bar, tm_connect, 0);
  EXPECT_EQ(server_->clients().entries(), (std::vector<HWND>{nullptr, bar}));
  EXPECT_TRUE(server_->loop_running());
  EXPECT_EQ(manager_.calls, (std::vector<std::string>{"refresh off", "host www.example.com", "host none",
                                                      "refresh off"}));
}

// The told values are process-wide and outlive a test; the connect's forced presence sets them to
// ads 1 and active content 0, so that the first tick has nothing to tell.
TEST_F(TransferWnd, ATickRefreshesAndTellsAPresenceThatChanged) {
  HWND bar = make_bar();
  send_u32(bar, tm_connect, 0);
  heard.clear();
  manager_.calls.clear();
  // Calls the timer handler at once; the test pumps no messages, so the real timer's WM_TIMER
  // would not be dispatched.
  SendMessageA(server_->window, WM_TIMER, update_timer_id, 0);
  EXPECT_EQ(manager_.calls, std::vector<std::string>{"refresh on"});
  EXPECT_TRUE(heard[bar].empty()) << "presence unchanged";
  manager_.ads = false;
  SendMessageA(server_->window, WM_TIMER, update_timer_id, 0);
  EXPECT_EQ(heard[bar], std::vector<std::string>{"34 w0"});
}

TEST_F(TransferWnd, ABarThatIsGoneIsDroppedAtThePush) {
  HWND a = make_bar(), b = make_bar();
  send_u32(a, tm_connect, 0);
  send_u32(b, tm_connect, 0);
  // The server hears nothing of this and finds out at its next send, where IsWindow fails.
  DestroyWindow(a);
  manager_.calls.clear();
  manager_.update_all = true;
  server_->block().on_data_change();
  EXPECT_EQ(server_->clients().entries(), (std::vector<HWND>{nullptr, b}));
  // One line, though states and refresh are two rounds: the second takes its targets from the
  // entries, where a is already null.
  EXPECT_EQ(manager_.calls, std::vector<std::string>{"host none"});
}

TEST_F(TransferWnd, DestroyingTheWindowTellsEveryBar) {
  HWND bar = make_bar();
  send_u32(bar, tm_connect, 0);
  heard.clear();
  // on_destroy stops the loop and sends tm_host_closing while the clients are still listed.
  DestroyWindow(server_->window);
  EXPECT_EQ(heard[bar], std::vector<std::string>{"23 w0"});
}

}  // namespace

// The window-information channel: a requester's record and 1056, the
// browser asked over DDE, and what comes back in the record with 1057.
#include <gtest/gtest.h>

#include <ddeml.h>

#include <string>
#include <thread>
#include <vector>

#include <hb_testing.h>

#include "hb_test.h"

#include "band_session.h"
#include "browser_info_client.h"
#include "transfer_channel.h"
#include "transfer_section.h"

namespace {

constexpr const char* kInfoSection = "hb_hdlr_test_nsp_shared_mem";

// Browsers' DDE servers whose answers the test sets.
struct browser_double {
  DWORD instance = 0;
  std::string answer;
};
browser_double g_browsers[2];
std::string& g_answer = g_browsers[0].answer;
DWORD& g_server = g_browsers[0].instance;

template <int N>
HDDEDATA CALLBACK browser_proc(UINT type, UINT, HCONV, HSZ, HSZ second, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  if (type == XTYP_CONNECT) return reinterpret_cast<HDDEDATA>(1);
  if (type != XTYP_REQUEST) return nullptr;
  browser_double& b = g_browsers[N];
  return DdeCreateDataHandle(b.instance, reinterpret_cast<LPBYTE>(b.answer.data()),
                             static_cast<DWORD>(b.answer.size() + 1), 0, second, CF_TEXT, 0);
}

// Starts browser N under the service name.
template <int N>
bool start_browser(const char* service) {
  if (DdeInitializeA(&g_browsers[N].instance, browser_proc<N>, APPCLASS_STANDARD, 0) != DMLERR_NO_ERROR)
    return false;
  HSZ name = DdeCreateStringHandleA(g_browsers[N].instance, service, CP_WINANSI);
  const bool registered = DdeNameService(g_browsers[N].instance, name, nullptr, DNS_REGISTER) != nullptr;
  DdeFreeStringHandle(g_browsers[N].instance, name);
  return registered;
}

void stop_browser(browser_double& b) {
  DdeUninitialize(b.instance);
  b.instance = 0;  // a nonzero instance would ask the next DdeInitializeA to reinitialise
}

// The requester: records each answer it is told of.
std::vector<std::string> g_answers;
shared_section* g_requester_section = nullptr;

LRESULT CALLBACK requester_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == window_info_answer) {
    transfer_snapshot record;
    const char* text = nullptr;
    if (!take_transfer_record(*g_requester_section, lparam, &record)) return 0;
    if (snapshot_text(record, &text) && record.sender == 0) g_answers.push_back(text);
    return 1;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

class BrowserInfoClient : public ::testing::Test {
 protected:
  void SetUp() override {
    g_answers.clear();
    client_ = std::make_unique<browser_info_client>(kInfoSection);
    ASSERT_TRUE(open_transfer_section(section_, kInfoSection));
    g_requester_section = &section_;
    WNDCLASSA wc{};
    wc.lpfnWndProc = requester_proc;
    wc.lpszClassName = "info_requester";
    RegisterClassA(&wc);
    requester_ = CreateWindowExA(0, "info_requester", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(start_browser<0>("TESTBROWSER"));
  }
  void TearDown() override {
    client_.reset();
    stop_browser(g_browsers[0]);
    DestroyWindow(requester_);
    section_.close();
  }
  // The requester names the service and asks.
  void ask(const char* service) {
    ASSERT_TRUE(put_transfer_record(section_, 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(requester_)),
                                    service, static_cast<DWORD>(strlen(service) + 1)));
    client_->on_request(0);
  }
  // Browser, client and requester share this thread: DDE's messages are
  // all handled once its queue is empty.
  void settle() {
    while (HbPumpMessages() > 0) {
    }
  }

  std::unique_ptr<browser_info_client> client_;
  shared_section section_;
  HWND requester_ = nullptr;
};

TEST_F(BrowserInfoClient, HandsBackTheAddressAsTheBrowserGaveIt) {
  struct row {
    std::string answer;
    std::vector<std::string> handed;
  };
  const row rows[] = {
      {"\"http://www.example.com/\",\"Example\",\"\"", {"http://www.example.com/"}},
      {"http://plain.example/", {"http://plain.example/"}},
      {"\"quoted without comma\"", {"\"quoted without comma\""}},
      {std::string(259, 'a'), {std::string(259, 'a')}},
      {std::string(260, 'a'), {}},  // does not fit the record: dropped
  };
  for (const row& r : rows) {
    g_answers.clear();
    g_answer = r.answer;
    ask("TESTBROWSER");
    settle();
    EXPECT_EQ(g_answers, r.handed) << r.answer.substr(0, 40);
  }
}

TEST_F(BrowserInfoClient, ASecondRequestBeforeTheAnswerIsTheOnlyOneAnswered) {
  g_answer = "\"http://second/\",\"\"";
  ask("TESTBROWSER");
  ask("TESTBROWSER");
  settle();
  EXPECT_EQ(g_answers, std::vector<std::string>{"http://second/"});
}

TEST_F(BrowserInfoClient, NoBrowserNoAnswer) {
  ask("NOSUCHBROWSER");
  settle();
  EXPECT_TRUE(g_answers.empty());
  EXPECT_EQ(client_->conversation(), nullptr);
}

TEST_F(BrowserInfoClient, TheBrowserStandInsAddress) {
  hb::host::band_session session;
  session.navigate("http://www.example.com/page.html");
  session.set_title("Example Page");
  ask("BANDHOST");
  settle();
  EXPECT_EQ(g_answers, std::vector<std::string>{"http://www.example.com/page.html"});
}

// The transfer window's part of the channel on a thread of its own, with
// two browsers, for requesters in other processes.
class info_server_thread {
 public:
  static constexpr const char* section = "hb_hdlr_test_nsp_two";

  info_server_thread() {
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] { run(); });
    EXPECT_TRUE(hbtest::wait_signalled(ready_, hbtest::kWaitMs, "the info server's window"));
  }
  ~info_server_thread() {
    PostThreadMessageA(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
    CloseHandle(ready_);
  }
  HWND window() const { return window_; }

 private:
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == window_info_request) return client_->on_request(lparam) ? 1 : 0;
    return DefWindowProcA(window, message, wparam, lparam);
  }
  void run() {
    thread_id_ = GetCurrentThreadId();
    g_browsers[0].answer = "\"http://a.example/\",\"A\"";
    g_browsers[1].answer = "\"http://b.example/\",\"B\"";
    const bool browsers = start_browser<0>("BROWSERA") && start_browser<1>("BROWSERB");
    browser_info_client client(section);
    client_ = &client;
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "info_server_thread";
    RegisterClassA(&wc);
    window_ = browsers ? CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                         nullptr, nullptr)
                       : nullptr;
    SetEvent(ready_);
    EXPECT_TRUE(hbtest::pump_until_quit(hbtest::kWaitMs, "the end of the info server's test"));
    if (window_) DestroyWindow(window_);
    client_ = nullptr;
    for (browser_double& b : g_browsers) stop_browser(b);
  }

  static inline browser_info_client* client_ = nullptr;
  std::thread thread_;
  HANDLE ready_ = nullptr;
  DWORD thread_id_ = 0;
  HWND window_ = nullptr;
};

// The second requester writes its request while the first one's answer is
// on its way, and sends it once the first has read: each reads its own.
TEST(BrowserInfoRequesters, TwoProcessesAskingBackToBackEachReadTheirOwnAnswer) {
  info_server_thread server;
  ASSERT_NE(server.window(), nullptr);
  HANDLE events[3];
  const char* names[3] = {"info_answer_arrived", "info_request_written", "info_request_go"};
  for (int i = 0; i < 3; ++i) events[i] = CreateEventA(nullptr, TRUE, FALSE, names[i]);
  const std::string helper = hbtest::test_dir() + "/info_requester";
  const std::string window = std::to_string(reinterpret_cast<uintptr_t>(server.window()));
  hbtest::running_program first, second;
  ASSERT_TRUE(second.start({helper, window, info_server_thread::section, "BROWSERB", "--early"}));
  ASSERT_TRUE(first.start({helper, window, info_server_thread::section, "BROWSERA", "--hold"}));
  EXPECT_EQ(first.wait(), 0);
  SetEvent(events[2]);
  EXPECT_EQ(second.wait(), 0);
  EXPECT_EQ(first.output(), "answer http://a.example/\n");
  EXPECT_EQ(second.output(), "answer http://b.example/\n");
  for (HANDLE e : events) CloseHandle(e);
}

TEST(BareFirstField, CutsAQuotedFieldBeforeAComma) {
  struct row {
    const char* in;
    const char* out;
  };
  const row rows[] = {{"\"a\",\"b\"", "a"}, {"\"\",x", ""}, {"a,b", "a,b"}, {"\"a", "\"a"}, {"", ""}};
  for (const row& r : rows) {
    char text[32];
    strcpy(text, r.in);
    bare_first_field(text);
    EXPECT_STREQ(text, r.out) << r.in;
  }
}

}  // namespace

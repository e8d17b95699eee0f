// The window-information channel: a requester's record and 1056, the
// browser asked over DDE, and what comes back in the record with 1057.
#include <gtest/gtest.h>

#include <ddeml.h>

#include <string>
#include <vector>

#include <hb_testing.h>

#include "band_session.h"
#include "browser_info_client.h"
#include "transfer_channel.h"
#include "transfer_section.h"

namespace {

constexpr const char* kInfoSection = "hb_hdlr_test_nsp_shared_mem";

// A browser's DDE server whose answer the test sets.
std::string g_answer;
DWORD g_server = 0;

HDDEDATA CALLBACK browser_proc(UINT type, UINT, HCONV, HSZ first, HSZ second, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  if (type == XTYP_CONNECT) return reinterpret_cast<HDDEDATA>(1);
  if (type != XTYP_REQUEST) return nullptr;
  return DdeCreateDataHandle(g_server, reinterpret_cast<LPBYTE>(g_answer.data()),
                             static_cast<DWORD>(g_answer.size() + 1), 0, second, CF_TEXT, 0);
}

// The requester: records each answer it is told of.
std::vector<std::string> g_answers;
shared_section* g_requester_section = nullptr;

LRESULT CALLBACK requester_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == window_info_answer) {
    transfer_snapshot record;
    const char* text = nullptr;
    if (take_transfer_record(*g_requester_section, 0, &record) && snapshot_text(record, &text) &&
        record.sender == 0)
      g_answers.push_back(text);
    return 0;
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
    ASSERT_EQ(DdeInitializeA(&g_server, browser_proc, APPCLASS_STANDARD, 0), UINT(DMLERR_NO_ERROR));
    HSZ name = DdeCreateStringHandleA(g_server, "TESTBROWSER", CP_WINANSI);
    ASSERT_NE(DdeNameService(g_server, name, nullptr, DNS_REGISTER), nullptr);
    DdeFreeStringHandle(g_server, name);
  }
  void TearDown() override {
    client_.reset();
    DdeUninitialize(g_server);
    g_server = 0;  // a nonzero instance would ask the next DdeInitializeA to reinitialise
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

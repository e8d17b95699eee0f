// DDE between two processes: a server helper and this process as client.
// Connects with and without a context, asynchronous requests answered from
// the client's loop, refused topics, disconnects from either side and a
// server that ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include <ddeml.h>
#include <hb_testing.h>
#include "hb_input.h"
#include "hb_test.h"

namespace {

constexpr DWORD kWaitMs = 20000;  // a deadline for a broken test, not a pace

struct seen {
  UINT type, format;
  HCONV conv;
  std::string hsz1, hsz2, data;
  ULONG_PTR data1;
};

DWORD g_inst = 0;
std::vector<seen> g_seen;

std::string text(HSZ hsz) {
  if (!hsz) return "";
  char buf[256] = {};
  DdeQueryStringA(g_inst, hsz, buf, sizeof buf, CP_WINANSI);
  return buf;
}

HDDEDATA CALLBACK client(UINT type, UINT fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR data1,
                         ULONG_PTR) {
  seen s{type, fmt, conv, text(hsz1), text(hsz2), "", data1};
  if (data) {
    DWORD n = DdeGetData(data, nullptr, 0, 0);
    s.data.resize(n);
    DdeGetData(data, reinterpret_cast<LPBYTE>(s.data.data()), n, 0);
    if (!s.data.empty() && s.data.back() == '\0') s.data.pop_back();
  }
  g_seen.push_back(s);
  return nullptr;
}

class Dde : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    g_inst = 0;
    ASSERT_EQ(DdeInitializeA(&g_inst, client, APPCMD_CLIENTONLY, 0), UINT(DMLERR_NO_ERROR));
    service = DdeCreateStringHandleA(g_inst, "TESTSERVICE", CP_WINANSI);
    topic = DdeCreateStringHandleA(g_inst, "Topic", CP_WINANSI);
    item = DdeCreateStringHandleA(g_inst, "0xFFFFFFFF", CP_WINANSI);
  }
  void TearDown() override { DdeUninitialize(g_inst); }

  void start_server() {
    ASSERT_TRUE(server.start({hbtest::test_dir() + "/dde_server_helper", "TestService", "Topic", "Other"}));
    ASSERT_TRUE(server.read_until("ready"));
    unsigned w = 0;
    ASSERT_EQ(std::sscanf(server.output().c_str() + server.output().find("ready"), "ready %u", &w), 1);
    control = HbU32ToHwnd(w);
  }
  DWORD request(HCONV conv) {
    DWORD id = 0;
    EXPECT_TRUE(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, TIMEOUT_ASYNC, &id));
    return id;
  }
  testing::AssertionResult wait_for(size_t count) {
    const std::string what = std::to_string(count) + " transactions seen";
    return hbtest::pump_until([count] { return g_seen.size() >= count; }, kWaitMs, what.c_str());
  }

  hbtest::running_program server;
  HWND control = nullptr;
  HSZ service = nullptr, topic = nullptr, item = nullptr;
};

TEST_F(Dde, AsynchronousRequestsAreAnsweredFromTheClientsLoop) {
  start_server();
  HCONV conv = DdeConnect(g_inst, service, topic, nullptr);
  ASSERT_NE(conv, nullptr) << "the service name is matched without regard to case";
  EXPECT_TRUE(server.read_until("connect Topic service=TestService"));
  DWORD first = request(conv);
  DWORD second = request(conv);  // before the first answer
  EXPECT_NE(first, second);
  EXPECT_TRUE(g_seen.empty()) << "nothing is answered inside the call";
  ASSERT_TRUE(wait_for(2));
  ASSERT_EQ(g_seen.size(), 2u);
  const ULONG_PTR ids[] = {first, second};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(g_seen[i].type, UINT(XTYP_XACT_COMPLETE));
    EXPECT_EQ(g_seen[i].format, UINT(CF_TEXT));
    EXPECT_EQ(g_seen[i].conv, conv);
    EXPECT_EQ(g_seen[i].hsz1, "Topic");
    EXPECT_EQ(g_seen[i].hsz2, "0xFFFFFFFF");
    EXPECT_EQ(g_seen[i].data1, ids[i]);
    EXPECT_EQ(g_seen[i].data, "Topic/0xFFFFFFFF/" + std::to_string(i + 1));
  }
  EXPECT_TRUE(server.read_until("confirm Topic"));
  EXPECT_TRUE(DdeDisconnect(conv));
  EXPECT_TRUE(server.read_until("disconnect")) << "the server hears the client leave";
  EXPECT_FALSE(DdeDisconnect(conv));
}

struct refusal {
  const char* name;
  const char* topic;
  UINT context_size;  // 0: no context
  UINT error;
};

class DdeRefused : public Dde, public ::testing::WithParamInterface<refusal> {};

TEST_P(DdeRefused, ConnectFailsWithTheError) {
  start_server();
  HSZ t = DdeCreateStringHandleA(g_inst, GetParam().topic, CP_WINANSI);
  CONVCONTEXT cc{};
  cc.cb = GetParam().context_size;
  HCONV conv = DdeConnect(g_inst, service, t, GetParam().context_size ? &cc : nullptr);
  EXPECT_EQ(conv, nullptr);
  EXPECT_EQ(DdeGetLastError(g_inst), GetParam().error);
  DdeFreeStringHandle(g_inst, t);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DdeRefused,
    ::testing::Values(refusal{"unknown_topic", "Nowhere", 0, DMLERR_NO_CONV_ESTABLISHED},
                      refusal{"context_size_34", "Topic", 34, DMLERR_INVALIDPARAMETER},
                      refusal{"context_size_too_large", "Topic", sizeof(CONVCONTEXT) + 4, DMLERR_INVALIDPARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dde, ContextOfTheRightSizeReachesTheServer) {
  start_server();
  CONVCONTEXT cc{};
  cc.cb = sizeof cc;
  HCONV conv = DdeConnect(g_inst, service, topic, &cc);
  ASSERT_NE(conv, nullptr);
  EXPECT_TRUE(server.read_until("connect Topic service=TestService context=" + std::to_string(sizeof cc)));
  HSZ nobody = DdeCreateStringHandleA(g_inst, "NoSuchService", CP_WINANSI);
  EXPECT_EQ(DdeConnect(g_inst, nobody, topic, nullptr), nullptr);
  EXPECT_EQ(DdeGetLastError(g_inst), UINT(DMLERR_NO_CONV_ESTABLISHED));
}

TEST_F(Dde, ServerDisconnectingIsSeenByTheClient) {
  start_server();
  HCONV conv = DdeConnect(g_inst, service, topic, nullptr);
  ASSERT_NE(conv, nullptr);
  ASSERT_TRUE(server.read_until("confirm"));
  SendMessageA(control, WM_USER + 1, 0, 0);
  ASSERT_TRUE(wait_for(1));
  EXPECT_EQ(g_seen[0].type, UINT(XTYP_DISCONNECT));
  EXPECT_EQ(g_seen[0].conv, conv);
  EXPECT_EQ(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, TIMEOUT_ASYNC, nullptr), nullptr);
}

TEST_F(Dde, ServerThatUninitialisesAndEnds) {
  start_server();
  HCONV conv = DdeConnect(g_inst, service, topic, nullptr);
  ASSERT_NE(conv, nullptr);
  ASSERT_TRUE(server.read_until("confirm"));
  PostMessageA(control, WM_USER + 2, 0, 0);
  ASSERT_TRUE(wait_for(1));
  EXPECT_EQ(g_seen[0].type, UINT(XTYP_DISCONNECT));
  EXPECT_EQ(server.wait(), 0);
}

TEST_F(Dde, ServerKilledEndsTheConversationAtTheNextRequest) {
  start_server();
  HCONV conv = DdeConnect(g_inst, service, topic, nullptr);
  ASSERT_NE(conv, nullptr);
  server.send_signal(SIGKILL);
  server.wait();
  DWORD id = 0;
  EXPECT_EQ(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, TIMEOUT_ASYNC, &id), nullptr);
  EXPECT_EQ(DdeGetLastError(g_inst), UINT(DMLERR_NO_CONV_ESTABLISHED));
  ASSERT_TRUE(wait_for(1));
  EXPECT_EQ(g_seen[0].type, UINT(XTYP_DISCONNECT));
  EXPECT_EQ(g_seen[0].conv, conv);
}

TEST_F(Dde, StringAndDataHandles) {
  HSZ again = DdeCreateStringHandleA(g_inst, "topic", CP_WINANSI);
  EXPECT_EQ(again, topic) << "one handle per text, whatever its case";
  char buf[4];
  EXPECT_EQ(DdeQueryStringA(g_inst, topic, nullptr, 0, CP_WINANSI), 5u);
  EXPECT_EQ(DdeQueryStringA(g_inst, topic, buf, sizeof buf, CP_WINANSI), 3u);
  EXPECT_STREQ(buf, "Top");
  EXPECT_TRUE(DdeFreeStringHandle(g_inst, again));
  EXPECT_EQ(DdeQueryStringA(g_inst, topic, nullptr, 0, CP_WINANSI), 5u) << "one reference is left";

  BYTE bytes[] = "abcdef";
  HDDEDATA h = DdeCreateDataHandle(g_inst, bytes, 4, 1, item, CF_TEXT, 0);
  ASSERT_NE(h, nullptr);
  BYTE out[8] = {};
  EXPECT_EQ(DdeGetData(h, nullptr, 0, 0), 4u);
  EXPECT_EQ(DdeGetData(h, out, 2, 1), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "cd");
  EXPECT_EQ(DdeGetData(h, out, 8, 9), 0u);
  EXPECT_TRUE(DdeFreeDataHandle(h));
  EXPECT_FALSE(DdeFreeDataHandle(h));
}

}  // namespace

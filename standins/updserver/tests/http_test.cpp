// HTTP requests against the loopback update server: what is sent, the
// global HTTP version, resuming, credentials, proxies (given and the
// system's), the status callback, closing a blocked read, and the receive
// time-out: a minute without data, a head that trickles, a body below the
// floor rate, a body gone silent after a good start.
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "hb_waits.h"
#include "internet_fixture.h"

namespace inettest {
namespace {

TEST_F(internet_test, fetches_a_file_with_the_request_line_and_headers_as_logged) {
  start({});
  open_session();
  open_request("/update/file.bin?tmp={0A1B}", INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_RELOAD |
                                                  INTERNET_FLAG_NO_CACHE_WRITE |
                                                  INTERNET_FLAG_PRAGMA_NOCACHE);
  ASSERT_TRUE(HttpAddRequestHeadersA(request_, "Cache-Control: no-store\r\n", DWORD(-1),
                                     HTTP_ADDREQ_FLAG_ADD));
  ASSERT_TRUE(HttpAddRequestHeadersA(request_, "Pragma: no-cache\r\n", DWORD(-1),
                                     HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE));
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  EXPECT_EQ(status(), 200u);
  DWORD length = 0, size = sizeof length;
  ASSERT_TRUE(HttpQueryInfoA(request_, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length,
                             &size, nullptr));
  EXPECT_EQ(length, body_.size());
  EXPECT_TRUE(read_all(request_) == body_);
  char text[64];
  size = sizeof text;
  EXPECT_FALSE(HttpQueryInfoA(request_, HTTP_QUERY_CONTENT_RANGE, text, &size, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_HTTP_HEADER_NOT_FOUND));

  auto log = server_.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, log[0].find("\r\n")), "GET /update/file.bin?tmp={0A1B} HTTP/1.1");
  for (const char* line :
       {"\r\nHost: updates.test\r\n", "\r\nUser-Agent: Quellor Update 2.7.5421.0807\r\n",
        "\r\nCache-Control: no-store\r\n", "\r\nPragma: no-cache\r\n"})
    EXPECT_NE(log[0].find(line), std::string::npos) << line;
  EXPECT_EQ(log[0].find("Pragma"), log[0].rfind("Pragma"));
}

TEST_F(internet_test, http_1_0_set_for_the_process_holds_for_later_requests) {
  start({});
  open_session();
  HTTP_VERSION_INFO v10{1, 0}, v11{1, 1};
  ASSERT_TRUE(InternetSetOptionA(nullptr, INTERNET_OPTION_HTTP_VERSION, &v10, sizeof v10));
  open_request("/update/file.bin");
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  EXPECT_TRUE(read_all(request_) == body_);
  ASSERT_TRUE(InternetSetOptionA(nullptr, INTERNET_OPTION_HTTP_VERSION, &v11, sizeof v11));
  auto log = server_.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, log[0].find("\r\n")), "GET /update/file.bin HTTP/1.0");
}

struct resume_case {
  const char* name;
  bool server_ranges;
  DWORD status;
};

class resume_test : public internet_test, public ::testing::WithParamInterface<resume_case> {};

TEST_P(resume_test, a_set_file_pointer_reads_the_rest) {
  updserver::options o;
  if (!GetParam().server_ranges) o.faults["/update/file.bin"] = {updserver::fault::no_range, 0, {}};
  start(o);
  open_session();
  open_request("/update/file.bin");
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  ASSERT_EQ(InternetSetFilePointer(request_, 40000, nullptr, FILE_BEGIN, 0), 40000u);
  EXPECT_EQ(status(), GetParam().status);
  EXPECT_TRUE(read_all(request_) == body_.substr(40000));
  EXPECT_EQ(InternetSetFilePointer(request_, 0, nullptr, FILE_BEGIN, 0), INVALID_SET_FILE_POINTER);
  auto log = server_.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].find("\r\nRange: bytes=40000-\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(servers, resume_test,
                         ::testing::Values(resume_case{"ranges", true, 206},
                                           resume_case{"answers_whole", false, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(internet_test, a_401_comes_back_and_credentials_are_then_accepted) {
  updserver::options o;
  o.faults["/update/file.bin"] = {updserver::fault::auth, 0, "fred:secret"};
  start(o);
  open_session();
  open_request("/update/file.bin");
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  EXPECT_EQ(status(), 401u);
  ASSERT_TRUE(InternetSetOptionA(request_, INTERNET_OPTION_USERNAME, (void*)"fred", 4));
  ASSERT_TRUE(InternetSetOptionA(request_, INTERNET_OPTION_PASSWORD, (void*)"secret", 6));
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  EXPECT_EQ(status(), 200u);
  EXPECT_TRUE(read_all(request_) == body_);
  EXPECT_EQ(server_.requests().size(), 2u);  // nothing resent by the layer
}

TEST_F(internet_test, a_407_comes_back_and_proxy_credentials_are_then_accepted) {
  updserver::options o;
  o.http_port = -1;
  o.proxy_port = 0;
  o.proxy_credentials = "pat:word";
  start(o);
  std::string proxy = "127.0.0.1:" + std::to_string(ports_.proxy);
  open_session(INTERNET_OPEN_TYPE_PROXY, proxy.c_str());
  open_request("/update/file.bin");
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  EXPECT_EQ(status(), 407u);
  ASSERT_TRUE(InternetSetOptionA(request_, INTERNET_OPTION_PROXY_USERNAME, (void*)"pat", 3));
  ASSERT_TRUE(InternetSetOptionA(request_, INTERNET_OPTION_PROXY_PASSWORD, (void*)"word", 4));
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  EXPECT_EQ(status(), 200u);
  EXPECT_TRUE(read_all(request_) == body_);
  auto log = server_.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].substr(0, log[1].find("\r\n")),
            "GET http://updates.test/update/file.bin HTTP/1.1");
}

void set_system_proxy(const std::string& server) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD one = 1;
  RegSetValueExA(key, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegSetValueExA(key, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                 DWORD(server.size() + 1));
  RegCloseKey(key);
}

TEST_F(internet_test, the_system_proxy_comes_from_the_registry) {
  updserver::options o;
  o.http_port = -1;
  o.proxy_port = 0;
  start(o);
  std::string list = "ftp=127.0.0.1:1;http=127.0.0.1:" + std::to_string(ports_.proxy);
  set_system_proxy(list);

  DWORD size = 8;
  char small[8];
  ASSERT_FALSE(InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, small, &size));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  std::vector<char> buffer(size);
  ASSERT_TRUE(InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, buffer.data(), &size));
  auto* info = reinterpret_cast<INTERNET_PROXY_INFO*>(buffer.data());
  EXPECT_EQ(info->dwAccessType, DWORD(INTERNET_OPEN_TYPE_PROXY));
  EXPECT_EQ(std::string(info->lpszProxy), list);

  setenv("http_proxy", "http://127.0.0.1:9", 1);  // never used
  open_session(INTERNET_OPEN_TYPE_PRECONFIG);
  open_request("/update/file.bin");
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  unsetenv("http_proxy");
  EXPECT_TRUE(read_all(request_) == body_);
  auto log = server_.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, log[0].find("\r\n")),
            "GET http://updates.test/update/file.bin HTTP/1.1");
}

TEST_F(internet_test, hosts_in_the_proxy_override_are_reached_directly) {
  start({});
  set_system_proxy("127.0.0.1:9");  // nothing listens there
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                          KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  const char bypass[] = "intranet.test;updates.test;<local>";
  RegSetValueExA(key, "ProxyOverride", 0, REG_SZ, reinterpret_cast<const BYTE*>(bypass), sizeof bypass);
  RegCloseKey(key);
  open_session(INTERNET_OPEN_TYPE_PRECONFIG);
  open_request("/update/file.bin");
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_TRUE(read_all(request_) == body_);
  auto log = server_.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, log[0].find("\r\n")), "GET /update/file.bin HTTP/1.1");
}

std::vector<std::pair<DWORD_PTR, DWORD>> g_statuses;
void CALLBACK record_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  g_statuses.emplace_back(context, status);
}

TEST_F(internet_test, the_status_callback_sees_the_connection_on_the_calling_thread) {
  start({});
  open_session();
  g_statuses.clear();
  EXPECT_EQ(InternetSetStatusCallback(session_, record_status), nullptr);
  open_request("/update/file.bin", INTERNET_FLAG_RELOAD, 80, 77);
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  read_all(request_);
  ASSERT_TRUE(InternetCloseHandle(request_));
  request_ = nullptr;
  std::vector<std::pair<DWORD_PTR, DWORD>> expected = {
      {77, INTERNET_STATUS_RESOLVING_NAME},       {77, INTERNET_STATUS_NAME_RESOLVED},
      {77, INTERNET_STATUS_CONNECTING_TO_SERVER}, {77, INTERNET_STATUS_CONNECTED_TO_SERVER},
      {77, INTERNET_STATUS_CLOSING_CONNECTION},   {77, INTERNET_STATUS_CONNECTION_CLOSED}};
  EXPECT_EQ(g_statuses, expected);
}

// Starts a read of a stalled answer on another thread, once the call waits.
std::future<std::pair<BOOL, DWORD>> blocked_read(HINTERNET request) {
  auto done = std::async(std::launch::async, [request] {
    char buf[1024];
    DWORD n = 0;
    BOOL ok = InternetReadFile(request, buf, sizeof buf, &n);
    return std::make_pair(ok, GetLastError());
  });
  EXPECT_TRUE(hbtest::spin_until([] { return HbInternetWaitingCalls() != 0; }, hbtest::kWaitMs,
                                 "the read waiting for data"));
  return done;
}

TEST_F(internet_test, a_close_from_another_thread_cancels_a_blocked_read) {
  updserver::options o;
  o.faults["/update/file.bin"] = {updserver::fault::stall, 0, {}};
  start(o);
  open_session();
  open_request("/update/file.bin");
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  // A read that nothing ends would hold the future's end.
  hbtest::wait_guard guard(hbtest::kWaitMs, "a blocked read's end");
  auto read = blocked_read(request_);
  ASSERT_TRUE(InternetCloseHandle(connection_));  // closes its request too
  connection_ = nullptr;
  ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto [ok, error] = read.get();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, DWORD(ERROR_INTERNET_OPERATION_CANCELLED));
  EXPECT_FALSE(InternetCloseHandle(request_));  // already gone with its connection
  request_ = nullptr;
}

TEST_F(internet_test, a_minute_without_data_ends_a_read_on_the_layers_clock) {
  updserver::options o;
  o.faults["/update/file.bin"] = {updserver::fault::stall, 0, {}};
  start(o);
  HbClockSetVirtual(TRUE);
  open_session();
  open_request("/update/file.bin");
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  hbtest::wait_guard guard(hbtest::kWaitMs, "a read's end at its time-out");
  auto read = blocked_read(request_);
  HbClockAdvance(59999);
  HbClockAdvance(1);
  ASSERT_TRUE(hbtest::ready_within(read, hbtest::kWaitMs, "the read's end at its time-out"));
  auto [ok, error] = read.get();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, DWORD(ERROR_INTERNET_TIMEOUT));
  HbClockSetVirtual(FALSE);
}

// A call of the layer on another thread, and the steps a test takes while
// it waits there: the layer's clock moved only while the call waits, so
// that every move counts.
struct waiting_call {
  // A call still waiting at the end (a failed test) is cancelled by closing
  // its connection, so that the test ends.
  explicit waiting_call(HINTERNET connection) : connection(connection) {}
  ~waiting_call() {
    if (done.valid() && !ended()) InternetCloseHandle(connection);
  }
  HINTERNET connection;
  std::future<std::pair<BOOL, DWORD>> done;
  std::atomic<size_t> got{0};
  bool ended() const { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  // Waits until the call has what was released and waits for more (or ended).
  ::testing::AssertionResult waits_having(size_t bytes) {
    return hbtest::pump_until(
        [&] { return ended() || (got == bytes && HbInternetWaitingCalls() > 0); }, hbtest::kWaitMs,
        "the call waiting in the layer", 1);
  }
  // Reads the whole answer.
  void read(HINTERNET request) {
    done = std::async(std::launch::async, [this, request] {
      char buf[1024];
      for (;;) {
        DWORD n = 0;
        if (!InternetReadFile(request, buf, sizeof buf, &n)) return std::make_pair(FALSE, GetLastError());
        if (!n) return std::make_pair(TRUE, DWORD(0));
        got += n;
      }
    });
  }
};

// A request for the file with the fault, whose session gives up after two
// seconds of the layer's clock, which the test holds.
class time_out_test : public internet_test {
 protected:
  void open_timed(updserver::fault::kind_t kind) {
    updserver::options o;
    o.faults["/update/file.bin"] = {kind, 0, {}};
    start(o);
    HbClockSetVirtual(TRUE);
    open_session();
    DWORD timeout = 2000;
    ASSERT_TRUE(
        InternetSetOptionA(session_, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout));
    open_request("/update/file.bin");
  }
  void TearDown() override {
    HbClockSetVirtual(FALSE);
    internet_test::TearDown();
  }
};

// An answer whose head trickles in, 20 bytes each half second, so that a
// header line comes whole in every second, fails when the receive
// time-out has passed since the request, however often its lines come; a
// silent one would only after the time-out without data.
TEST_F(time_out_test, a_head_that_trickles_fails_at_the_receive_time_out) {
  open_timed(updserver::fault::paced_answer);
  waiting_call send(connection_);
  send.done = std::async(std::launch::async, [this] {
    BOOL ok = HttpSendRequestA(request_, nullptr, 0, nullptr, 0);
    return std::make_pair(ok, GetLastError());
  });
  for (int step = 0; step < 4 && !send.ended(); ++step) {
    ASSERT_TRUE(send.waits_having(0));
    server_.release(20);
    HbClockAdvance(500);
  }
  ASSERT_EQ(send.done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  auto [ok, error] = send.done.get();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, DWORD(ERROR_INTERNET_TIMEOUT));
}

// A body that stays below the floor rate over a whole receive time-out
// fails, though bytes come before each half second; one above it goes on
// as long as it lasts.
struct trickle_case {
  const char* name;
  size_t per_step;  // bytes released each half second
  bool fails;
};

class trickle_test : public time_out_test, public ::testing::WithParamInterface<trickle_case> {};

TEST_P(trickle_test, a_body_below_the_floor_rate_fails) {
  body_ = pattern(2000);
  hbtest::write_file(folder_ + "/update/file.bin", body_);
  open_timed(updserver::fault::paced);
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  waiting_call read(connection_);
  read.read(request_);
  size_t released = 0;
  // Eight seconds of the layer's clock, half a second a step: four whole
  // time-outs.
  for (int step = 0; step < 16 && !read.ended(); ++step) {
    ASSERT_TRUE(read.waits_having(released));
    HbClockAdvance(500);
    server_.release(GetParam().per_step);
    released += GetParam().per_step;
  }
  if (!GetParam().fails) {
    ASSERT_TRUE(read.waits_having(released));
    server_.release(body_.size());
  }
  ASSERT_EQ(read.done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  auto [ok, error] = read.done.get();
  EXPECT_EQ(ok, GetParam().fails ? FALSE : TRUE);
  EXPECT_EQ(error, GetParam().fails ? DWORD(ERROR_INTERNET_TIMEOUT) : DWORD(0));
  if (!GetParam().fails) EXPECT_EQ(read.got, body_.size());
}

INSTANTIATE_TEST_SUITE_P(servers, trickle_test,
                         ::testing::Values(trickle_case{"a_byte_now_and_then", 1, true},
                                           trickle_case{"slow_but_steady", 100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A body that goes silent after a good start fails once it has been silent
// for the receive time-out, however many bytes came earlier in the same
// time-out's span: not up to a whole span later.
TEST_F(time_out_test, a_body_gone_silent_fails_a_time_out_after_its_last_byte) {
  body_ = pattern(4000);
  hbtest::write_file(folder_ + "/update/file.bin", body_);
  open_timed(updserver::fault::paced);
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  waiting_call read(connection_);
  read.read(request_);
  ASSERT_TRUE(read.waits_having(0));
  HbClockAdvance(500);
  server_.release(1000);  // far above the floor rate
  // Silent from here: three half seconds are waited through...
  for (int step = 0; step < 3; ++step) {
    ASSERT_TRUE(read.waits_having(1000));
    ASSERT_FALSE(read.ended()) << "after " << step * 500 << " ms of silence";
    HbClockAdvance(500);
  }
  ASSERT_TRUE(read.waits_having(1000));
  ASSERT_FALSE(read.ended()) << "after 1500 ms of silence";
  // ... and the fourth ends the time-out's two seconds of silence.
  HbClockAdvance(500);
  ASSERT_EQ(read.done.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "still waiting after the time-out's silence";
  auto [ok, error] = read.done.get();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, DWORD(ERROR_INTERNET_TIMEOUT));
  EXPECT_EQ(read.got, 1000u);
}

TEST_F(internet_test, certificate_checks_cannot_be_switched_off) {
  open_session();
  connection_ = InternetConnectA(session_, "updates.test", 443, nullptr, nullptr,
                                 INTERNET_SERVICE_HTTP, 0, 0);
  ASSERT_NE(connection_, nullptr);
  for (DWORD flag : {DWORD(INTERNET_FLAG_IGNORE_CERT_CN_INVALID),
                     DWORD(INTERNET_FLAG_IGNORE_CERT_DATE_INVALID)}) {
    EXPECT_EQ(HttpOpenRequestA(connection_, "GET", "/", nullptr, nullptr, nullptr,
                               INTERNET_FLAG_SECURE | flag, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
  request_ =
      HttpOpenRequestA(connection_, "GET", "/", nullptr, nullptr, nullptr, INTERNET_FLAG_SECURE, 0);
  ASSERT_NE(request_, nullptr);
  DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
  EXPECT_FALSE(InternetSetOptionA(request_, INTERNET_OPTION_SECURITY_FLAGS, &flags, sizeof flags));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(internet_state, connected_state_and_dialling_come_from_the_test_hooks) {
  DWORD flags = 0;
  EXPECT_TRUE(InternetGetConnectedState(&flags, 0));
  EXPECT_EQ(flags, DWORD(INTERNET_CONNECTION_LAN));
  HbInternetSetConnectedState(INTERNET_RAS_INSTALLED, FALSE);
  EXPECT_FALSE(InternetGetConnectedState(&flags, 0));
  EXPECT_TRUE(flags & INTERNET_RAS_INSTALLED);
  HbInternetSetAutodialResult(FALSE);
  EXPECT_FALSE(InternetAutodial(INTERNET_AUTODIAL_FORCE_ONLINE, nullptr));
  HbInternetSetAutodialResult(TRUE);
  EXPECT_TRUE(InternetAutodial(INTERNET_AUTODIAL_FORCE_ONLINE, nullptr));
  EXPECT_TRUE(InternetGetConnectedState(&flags, 0));
}

}  // namespace
}  // namespace inettest

namespace inettest {
namespace {

// However soon the cut comes, the send succeeds and the reads give the bytes
// that came before they fail.
TEST_F(internet_test, a_body_cut_short_is_read_up_to_the_cut_then_fails) {
  updserver::options o;
  o.faults["/update/file.bin"] = {updserver::fault::cut, 3000, ""};
  start(o);
  open_session();
  open_request("/update/file.bin");
  ASSERT_TRUE(HttpSendRequestA(request_, nullptr, 0, nullptr, 0));
  EXPECT_EQ(status(), 200u);
  std::string got;
  char buf[1024];
  DWORD n = 0;
  while (InternetReadFile(request_, buf, sizeof buf, &n) && n) got.append(buf, n);
  EXPECT_TRUE(got == body_.substr(0, 3000)) << got.size();
  EXPECT_FALSE(InternetReadFile(request_, buf, sizeof buf, &n));
}

}  // namespace
}  // namespace inettest

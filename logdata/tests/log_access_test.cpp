// Cross-process log access: a second process registers for changes of a
// table, gets the change of a record the engine writes, and sends good and
// malformed requests; every request gets a reply with a status and its own
// payload, and only a single select is ever run.
#include <hb_testing.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "fake_host.h"
#include "hb_test.h"
#include "interfaces/log_access_protocol.h"
#include "log_access/channel_section.h"
#include "log_access/log_access.h"
#include "log_access/request_turns.h"
#include "module/engine_locks.h"

// The protocol is what log viewers of other builds read and write: its
// numbers are pinned here, apart from the header that names them.
static_assert(registration_layout::size == 1038 && registration_layout::registering == 8 &&
              registration_layout::name == 13);
static_assert(request_layout::size == 1549 && request_layout::statement == 8 && request_layout::payload_length == 520 &&
              request_layout::payload == 524);
static_assert(change_layout::size == 1037 && change_layout::kind == 4 && change_layout::name == 12);
static_assert(reply_layout::size == 10240 && reply_layout::payload == 12 && reply_entry_layout::label == 8 &&
              reply_entry_layout::value_length == 72 && reply_entry_layout::value == 76);
static_assert(reply_status::record == 2 && reply_status::record_too_large == 3 && reply_status::busy == 4);
static_assert(msg_reply_ready == 1800 && msg_record_changed == 1801);

namespace enginetest {
namespace {

class LogAccessTest : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    open();
    table_spec t;
    t.name = "conn";
    t.columns.list = {{"Key", 1, 1, 0}, {"Time", 11, 11, 1}, {"Port", 6, 6, 0}};
    ASSERT_EQ(db->create_table(t.build(), nullptr), 0);
    uint32_t client[6] = {1, 0, 0, 0, 0, 1};
    db->register_client(client);
    db->set_host(&host);
    window = std::make_unique<fake_host_window>(host);
    ASSERT_TRUE(db->log_access()->start());
  }
  void TearDown() override {
    db->log_access()->stop();
    window.reset();
    Engine::TearDown();
  }
  // Enough records that a join of the table with itself three times runs
  // to the time limit.
  void fill_for_heavy_joins() {
    ASSERT_EQ(db->execute_sql("insert into conn (fld_6_6) select x from (with recursive c(x) as (select 1 union all "
                              "select x + 1 from c where x < 3000) select x from c)"),
              0);
  }

  fake_host host;
  std::unique_ptr<fake_host_window> window;
};

// Messages the engine sent to windows of this process, as they arrived.
std::vector<UINT>& arrived() {
  static std::vector<UINT> list;
  return list;
}
// Reads the reply area while the engine waits on its message, as a viewer
// does: the next request's reply may overwrite the area once it returns.
std::function<void()>& on_reply() {
  static std::function<void()> read;
  return read;
}
LRESULT CALLBACK viewer_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == msg_reply_ready || msg == msg_record_changed) {
    arrived().push_back(msg);
    if (msg == msg_reply_ready && on_reply()) on_reply()();
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}
HWND viewer_window() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = viewer_proc;
  wc.lpszClassName = "log_access_test_viewer";
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "viewer", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// Pumps this thread's messages until done() holds, asking it again every
// 50 ms too (it may look at another thread's work); fails after deadline_ms.
testing::AssertionResult pump_until(const std::function<bool()>& done, DWORD deadline_ms = 20000) {
  return hbtest::pump_until(done, deadline_ms, "the engine's work", 50);
}

uint32_t u32_at(const uint8_t* at) {
  uint32_t v = 0;
  std::memcpy(&v, at, sizeof v);
  return v;
}
void put_u32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, sizeof v); }

// A listener window on a thread of its own, which may hang (leave its
// queue alone) until released. It keeps the keys of the change notices it
// handles and whether the engine's listener lock was free while each was
// sent.
class listener_thread {
 public:
  explicit listener_thread(bool hung) {
    change_.open(channel_names::change, change_layout::size, false);
    release_ = CreateEventA(nullptr, TRUE, hung ? FALSE : TRUE, nullptr);
    HANDLE made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, made] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = proc;
      wc.lpszClassName = "log_access_test_listener";
      RegisterClassA(&wc);
      window_ = CreateWindowExA(0, wc.lpszClassName, "listener", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, this);
      SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      SetEvent(made);
      EXPECT_TRUE(hbtest::wait_signalled(release_, hbtest::kWaitMs, "the hung listener's release"));
      EXPECT_TRUE(hbtest::pump_until_quit(hbtest::kWaitMs, "the end of the listener's test"));
      DestroyWindow(window_);
    });
    EXPECT_TRUE(hbtest::wait_signalled(made, hbtest::kWaitMs, "the listener's window"));
    CloseHandle(made);
  }
  ~listener_thread() {
    SetEvent(release_);
    PostMessageA(window_, WM_QUIT, 0, 0);
    PostThreadMessageA(thread_id(), WM_QUIT, 0, 0);
    thread_.join();
    CloseHandle(release_);
  }
  void release() { SetEvent(release_); }
  HWND window() const { return window_; }
  int notices() const { return notices_; }
  std::vector<uint32_t> keys() const {
    std::lock_guard<std::mutex> hold(keys_lock_);
    return keys_;
  }
  bool lock_was_free() const { return lock_free_; }

 private:
  DWORD thread_id() const { return GetWindowThreadProcessId(window_, nullptr); }
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<listener_thread*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && msg == msg_record_changed) {
      if (TryEnterCriticalSection(listener_lock())) LeaveCriticalSection(listener_lock());
      else self->lock_free_ = false;
      if (self->change_.lock(100)) {
        std::lock_guard<std::mutex> hold(self->keys_lock_);
        self->keys_.push_back(u32_at(self->change_.data() + change_layout::key));
        self->change_.unlock();
      }
      ++self->notices_;
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  HANDLE release_ = nullptr;
  std::thread thread_;
  HWND window_ = nullptr;
  std::atomic<int> notices_{0};
  std::atomic<bool> lock_free_{true};
  channel_section change_;
  mutable std::mutex keys_lock_;
  std::vector<uint32_t> keys_;
};

// A window of a class of its own on a thread of its own, which runs the
// thread's message loop until the window goes; its user data is its owner.
class window_on_thread {
 public:
  window_on_thread(const char* class_name, WNDPROC proc, void* owner, const char* what) {
    HANDLE made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, made, class_name, proc, owner, what] {
      thread_id_ = GetCurrentThreadId();
      WNDCLASSA wc{};
      wc.lpfnWndProc = proc;
      wc.lpszClassName = class_name;
      RegisterClassA(&wc);
      window_ = CreateWindowExA(0, class_name, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
      SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
      SetEvent(made);
      EXPECT_TRUE(hbtest::pump_until_quit(hbtest::kWaitMs, what));
      DestroyWindow(window_);
    });
    EXPECT_TRUE(hbtest::wait_signalled(made, hbtest::kWaitMs, what));
    CloseHandle(made);
  }
  ~window_on_thread() {
    PostThreadMessageA(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  window_on_thread(const window_on_thread&) = delete;
  window_on_thread& operator=(const window_on_thread&) = delete;
  HWND window() const { return window_; }

 private:
  std::thread thread_;
  std::atomic<DWORD> thread_id_{0};
  HWND window_ = nullptr;
};

// A viewer window on a thread of its own that takes its time over a reply:
// it holds the engine's send of msg_reply_ready until let go.
class slow_reader {
 public:
  slow_reader() { thread_.emplace("log_access_test_slow_reader", proc, this, "the slow reader's window"); }
  ~slow_reader() {
    let_go();
    thread_.reset();
    CloseHandle(reading_);
    CloseHandle(let_go_);
  }
  HWND window() const { return thread_->window(); }
  // Set once a reply came and is being read.
  HANDLE reading() const { return reading_; }
  void let_go() { SetEvent(let_go_); }
  bool done() const { return done_; }

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<slow_reader*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && msg == msg_reply_ready) {
      SetEvent(self->reading_);
      WaitForSingleObject(self->let_go_, hbtest::kWaitMs);
      self->done_ = true;
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  HANDLE reading_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE let_go_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> done_{false};
  std::optional<window_on_thread> thread_;
};

// Runs to the time limit once the table is filled for it.
constexpr char heavy_join[] = "select count(*) from conn a, conn b, conn c";

// The test process as a viewer of its own engine: it writes the sections
// and calls the engine's host callbacks itself.
class LocalChannel : public LogAccessTest {
 protected:
  void SetUp() override {
    LogAccessTest::SetUp();
    arrived().clear();
    ASSERT_TRUE(registration.open(channel_names::registration, registration_layout::size, false));
    ASSERT_TRUE(request.open(channel_names::request, request_layout::size, false));
    ASSERT_TRUE(reply.open(channel_names::reply, reply_layout::size, true));
    on_reply() = [this] { received.push_back(read_reply()); };
  }
  void TearDown() override {
    on_reply() = nullptr;
    HbClockSetVirtual(FALSE);
    for (HWND w : windows) DestroyWindow(w);
    LogAccessTest::TearDown();
  }
  log_access* access() { return static_cast<log_access*>(db->log_access()); }
  HWND window() {
    windows.push_back(viewer_window());
    return windows.back();
  }
  void enter(HWND w, const std::string& table, uint32_t flags, bool registering) {
    ASSERT_TRUE(registration.lock(100));
    uint8_t* at = registration.data();
    std::memset(at, 0, registration_layout::size);
    put_u32(at + registration_layout::window, HbHwndToU32(w));
    put_u32(at + registration_layout::flags, flags);
    at[registration_layout::registering] = registering ? 1 : 0;
    put_u32(at + registration_layout::name_length, static_cast<uint32_t>(table.size()));
    std::memcpy(at + registration_layout::name, table.c_str(), table.size() + 1);
    registration.unlock();
    access()->on_registration();
  }
  void ask(HWND reply_to, const std::string& statement, const std::string& payload) {
    ASSERT_TRUE(request.lock(100));
    uint8_t* at = request.data();
    std::memset(at, 0, request_layout::size);
    put_u32(at + request_layout::window, HbHwndToU32(reply_to));
    put_u32(at + request_layout::statement_length, static_cast<uint32_t>(statement.size()));
    std::memcpy(at + request_layout::statement, statement.c_str(), statement.size() + 1);
    put_u32(at + request_layout::payload_length, static_cast<uint32_t>(payload.size()));
    std::memcpy(at + request_layout::payload, payload.data(), payload.size());
    request.unlock();
    access()->on_request();
  }
  struct answer {
    uint32_t status, fields;
    std::string payload;
  };
  // Waits for the next reply; it was read when it arrived.
  answer next_reply() {
    EXPECT_TRUE(pump_until([&] { return taken < received.size(); }));
    return taken < received.size() ? received[taken++] : answer{};
  }
  answer read_reply() {
    answer a{};
    if (!reply.lock(200)) return a;
    const uint8_t* at = reply.data();
    a.status = u32_at(at + reply_layout::status);
    a.fields = u32_at(at + reply_layout::field_count);
    const uint32_t length = std::min<uint32_t>(u32_at(at + reply_layout::payload_length), channel_capacity::payload);
    a.payload.assign(reinterpret_cast<const char*>(at + reply_layout::payload), length);
    reply.unlock();
    return a;
  }
  static size_t replies() {
    size_t n = 0;
    for (UINT m : arrived()) n += m == msg_reply_ready ? 1 : 0;
    return n;
  }

  channel_section registration, request, reply;
  std::vector<HWND> windows;
  std::vector<answer> received;
  size_t taken = 0;
};

TEST_F(LocalChannel, ARegistrationReplacesTheWindowsEntryAndAnUnregistrationRemovesIt) {
  HWND w = window(), other = window();
  enter(w, "conn", listener_flag::log_grid, true);
  EXPECT_TRUE(access()->watches_table("CONN"));
  enter(w, "other", listener_flag::log_grid, true);  // the same window: its table and flags are replaced
  EXPECT_FALSE(access()->watches_table("conn"));
  EXPECT_TRUE(access()->watches_table("other"));
  enter(w, "other", 2, true);  // without the changes flag
  EXPECT_FALSE(access()->watches_table("other"));
  enter(other, "other", listener_flag::log_grid, false);  // a window without an entry: nothing
  enter(w, "other", listener_flag::log_grid, true);
  EXPECT_TRUE(access()->watches_table("other"));
  enter(w, "", 0, false);
  EXPECT_FALSE(access()->watches_table("other"));
}

// A viewer writes only into a section whose entry the engine took: taking
// one marks it so, and the message of an entry taken already (one that
// came late, after a later writer's) takes nothing a second time.
TEST_F(LocalChannel, AnEntryTakenIsMarkedSoAndALateMessageTakesNothingMore) {
  HWND w = window();
  enter(w, "conn", listener_flag::log_grid, true);
  EXPECT_TRUE(access()->watches_table("conn"));
  EXPECT_EQ(u32_at(registration.data() + registration_layout::window), entry_taken);
  ask(w, "select * from conn", "one");
  EXPECT_EQ(u32_at(request.data() + request_layout::window), entry_taken);
  EXPECT_EQ(next_reply().payload, "one");
  access()->on_request();
  ask(w, "select * from conn", "two");
  EXPECT_EQ(next_reply().payload, "two");
  EXPECT_EQ(replies(), 2u);
}

TEST_F(LocalChannel, AListenerWhoseWindowIsGoneIsDroppedAtTheNextChangeOfAnyTable) {
  HWND w = viewer_window();
  enter(w, "conn", listener_flag::log_grid, true);
  DestroyWindow(w);
  EXPECT_TRUE(access()->watches_table("conn"));  // nothing looked yet
  access()->notify_table_change("another_table", 1, change_kind::added);
  EXPECT_FALSE(access()->watches_table("conn"));
}

TEST_F(LocalChannel, TheListenerLockIsFreeWhileTheNoticeIsSent) {
  listener_thread listener(false);
  enter(listener.window(), "conn", listener_flag::log_grid, true);
  access()->notify_table_change("conn", 7, change_kind::changed);
  EXPECT_EQ(listener.notices(), 1);
  EXPECT_TRUE(listener.lock_was_free());
}

TEST_F(LocalChannel, EachRecordAddedIsToldWithItsOwnKey) {
  listener_thread listener(false);
  enter(listener.window(), "conn", listener_flag::log_grid, true);
  harbelt_log2* q = nullptr;
  ASSERT_EQ(db->open_query("select * from conn", 0, &q), 0);
  q->set_notify(1);
  for (uint32_t port : {80u, 443u, 8080u}) {
    ASSERT_EQ(q->add_new(), 0);
    q->set_field(6, &port, 4);
    ASSERT_EQ(q->update(nullptr), 0);
  }
  // The cursor stays on the record it stood on (the first, once the empty
  // set got one).
  uint32_t port = 0, size = sizeof port;
  EXPECT_EQ(q->get_field(6, &port, &size), 0);
  EXPECT_EQ(port, 80u);
  q->Release();
  EXPECT_EQ(listener.keys(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(LocalChannel, AWriterLearnsOfListenersThatCameOrWentAfterItsFirstRecord) {
  listener_thread listener(false);
  harbelt_log2* q = nullptr;
  ASSERT_EQ(db->open_query("select * from conn", 0, &q), 0);
  q->set_notify(1);
  auto add = [&] {
    uint32_t port = 80;
    ASSERT_EQ(q->add_new(), 0);
    q->set_field(6, &port, 4);
    ASSERT_EQ(q->update(nullptr), 0);
  };
  add();  // nobody watches yet
  enter(listener.window(), "conn", listener_flag::log_grid, true);
  add();
  enter(listener.window(), "", 0, false);
  add();
  q->Release();
  EXPECT_EQ(listener.keys(), (std::vector<uint32_t>{2}));
}

TEST_F(LocalChannel, AListenerThatDoesNotAnswerRestsAndIsToldWhatItMissedOnceItAnswers) {
  HbClockSetVirtual(TRUE);
  listener_thread listener(true);
  const HWND w = listener.window();
  enter(w, "conn", listener_flag::log_grid, true);
  access()->notify_table_change("conn", 1, change_kind::added);  // times out: the listener rests
  EXPECT_TRUE(access()->listener_rests(w));
  access()->notify_table_change("conn", 2, change_kind::added);  // kept for it
  EXPECT_TRUE(access()->watches_table("conn"));                  // writers read keys for it meanwhile
  HbClockAdvance(4999);
  access()->notify_table_change("conn", 3, change_kind::added);  // still resting
  // The rest ends: the server, not a writer, tries 1 again; it times out again.
  HbClockAdvance(1);
  EXPECT_TRUE(pump_until([&] { return access()->listener_rests(w); }));
  access()->notify_table_change("conn", 4, change_kind::added);  // resting
  listener.release();
  access()->notify_table_change("conn", 5, change_kind::added);  // resting
  // No record follows: the rest's end alone brings what it missed, in order.
  HbClockAdvance(5000);
  EXPECT_TRUE(pump_until([&] { return listener.notices() >= 7; }));
  access()->notify_table_change("conn", 6, change_kind::added);  // after the ones it missed
  access()->notify_table_change("conn", 7, change_kind::added);
  EXPECT_TRUE(pump_until([&] { return listener.notices() >= 9; }));
  // The two sends that timed out were handled late and read what the
  // section held then.
  EXPECT_EQ(listener.keys(), (std::vector<uint32_t>{1, 1, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(MissedNotices, OneNoticePerRecordWithTheKindTheViewerNeedsAndTheOldestGoBeyondTheBound) {
  struct step {
    int first, then, kept;
  };
  for (const step& c : {step{change_kind::added, change_kind::changed, change_kind::added},
                        step{change_kind::changed, change_kind::added, change_kind::added},
                        step{change_kind::changed, change_kind::deleted, change_kind::deleted},
                        step{change_kind::added, change_kind::deleted, change_kind::deleted}}) {
    missed_notices missed;
    missed.add(9, c.first);
    missed.add(9, c.then);
    EXPECT_EQ(missed.size(), 1u);
    EXPECT_EQ(missed.first().kind, c.kept) << c.first << " then " << c.then;
  }
  missed_notices missed;
  missed.add(5, change_kind::changed);
  const missed_notices::notice sent = missed.first();
  missed.add(5, change_kind::deleted);  // changed again while the notice was on its way
  missed.told(sent);
  EXPECT_EQ(missed.first().kind, change_kind::deleted);
  for (uint32_t key = 1; key <= max_missed_notices + 1; ++key) missed.add(key, change_kind::added);
  EXPECT_EQ(missed.size(), max_missed_notices);
  EXPECT_EQ(missed.first().key, 2u);
}

TEST_F(LocalChannel, RequestsFromNoWindowAreDroppedAndARecordTooLargeIsReportedAsSuch) {
  ASSERT_EQ(db->execute_sql("create table wide (a memo, b memo, c memo)"), 0);
  const std::string big(4000, 'x');
  ASSERT_EQ(db->execute_sql(("insert into wide (a, b, c) values ('" + big + "', '" + big + "', '" + big + "')").c_str()),
            0);
  ASSERT_EQ(db->execute_sql("create table names (k counter, n memo)"), 0);
  ASSERT_EQ(db->execute_sql("insert into names (n) values ('a;b')"), 0);
  HWND w = window();
  ask(nullptr, "select * from conn", "none");
  ask(w, "select a, b, c from wide", "wide");
  answer wide = next_reply();
  EXPECT_EQ(wide.payload, "wide");  // the request of no window got no reply
  EXPECT_EQ(wide.status, reply_status::record_too_large);
  EXPECT_EQ(wide.fields, 0u);
  // A filter for a text holding a separator gets its rows.
  ask(w, "select n from names where n = 'a;b'", "semi");
  answer semi = next_reply();
  EXPECT_EQ(semi.payload, "semi");
  EXPECT_EQ(semi.status, reply_status::record);
  EXPECT_EQ(semi.fields, 1u);
  EXPECT_EQ(replies(), 2u);
}

TEST_F(LocalChannel, StatementsThatWouldNeverEndAreAnsweredWithStatusZeroAndTheNextOneRuns) {
  fill_for_heavy_joins();
  const std::string endless =
      "select (with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c)";
  clear_log();
  ask(window(), endless, "endless");
  ask(window(), heavy_join, "join");
  ask(window(), "select fld_6_6 from conn", "next");
  for (const char* payload : {"endless", "join"}) {
    answer stopped = next_reply();
    EXPECT_EQ(stopped.payload, payload);
    EXPECT_EQ(stopped.status, reply_status::not_opened);
  }
  EXPECT_TRUE(logged("Log access request stopped at its time limit of 2 s: " + std::string(heavy_join)));
  answer next = next_reply();
  EXPECT_EQ(next.payload, "next");
  EXPECT_EQ(next.status, reply_status::record);
}

// The highest resident size of this process since the last reset, in KiB.
long peak_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

TEST_F(LocalChannel, AStringDoublingRequestIsRefusedAtItsBoundAndTheHostKeepsItsMemory) {
  const std::string doubling =
      "select (with recursive c(x,n) as (select 'ab',0 union all select x||x,n+1 from c where n<40) "
      "select max(length(x)) from c)";
  clear_log();
  reset_peak();
  const long before = peak_kb();
  ASSERT_GT(before, 0);
  ask(window(), doubling, "double");
  ask(window(), "select fld_6_6 from conn", "next");
  answer refused = next_reply();
  EXPECT_EQ(refused.payload, "double");
  EXPECT_EQ(refused.status, reply_status::not_opened);
  EXPECT_LT(peak_kb() - before, 64 * 1024) << "KiB more at the peak";
  // Ended by the value bound, long before the time limit.
  EXPECT_FALSE(logged("Log access request stopped at its time limit"));
  answer next = next_reply();
  EXPECT_EQ(next.payload, "next");
  EXPECT_EQ(next.status, reply_status::no_record);
}

TEST_F(LocalChannel, AFloodFromOneWindowIsAnsweredBusyOnceAfterItsOwnReplyAndAnotherWindowIsServedNext) {
  fill_for_heavy_joins();
  HWND flooding = window(), other = window();
  ask(flooding, heavy_join, "slow");
  for (int i = 0; i < 20; ++i) ask(flooding, "select fld_6_6 from conn", "flood" + std::to_string(i));
  ask(other, "select fld_6_6 from conn", "other");
  answer slow = next_reply();
  EXPECT_EQ(slow.payload, "slow");
  EXPECT_EQ(slow.status, reply_status::not_opened);
  // Told busy once, for the last it asked, and not before its own reply.
  answer busy = next_reply();
  EXPECT_EQ(busy.payload, "flood19");
  EXPECT_EQ(busy.status, reply_status::busy);
  EXPECT_EQ(busy.fields, 0u);
  answer served = next_reply();
  EXPECT_EQ(served.payload, "other");
  EXPECT_EQ(served.status, reply_status::record);
  // Answered: the window may ask again.
  ask(flooding, "select fld_6_6 from conn", "again");
  EXPECT_EQ(next_reply().status, reply_status::record);
  EXPECT_EQ(replies(), 4u);
}

TEST_F(LocalChannel, TheShareOfOneProcessIsBoundedAndAnsweredBusyBeyondIt) {
  const std::string endless =
      "select (with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c)";
  ask(window(), endless, "slow");
  // While the slow one runs (or waits to), a window more than the process's
  // share of the queue holds is answered busy.
  std::vector<HWND> many;
  for (size_t i = 0; i <= max_queued_per_process; ++i) many.push_back(window());
  for (HWND w : many) ask(w, "select fld_6_6 from conn", "many");
  size_t busy = 0, served = 0, stopped = 0;
  for (size_t i = 0; i < many.size() + 1; ++i) {
    const answer a = next_reply();
    busy += a.status == reply_status::busy ? 1 : 0;
    served += a.status == reply_status::no_record ? 1 : 0;
    stopped += a.payload == "slow" ? 1 : 0;
  }
  EXPECT_EQ(stopped, 1u);
  EXPECT_EQ(busy + served, many.size());
  // The slow one holds a place of the share while it is still queued.
  EXPECT_LE(served, max_queued_per_process);
  EXPECT_GE(served, max_queued_per_process - 1);
}

TEST_F(LocalChannel, ABusyAnswerDueWhileTheServerWaitsOnASlowReaderLeavesTheHostsThreadFree) {
  fill_for_heavy_joins();
  slow_reader slow;
  ask(slow.window(), "select fld_6_6 from conn", "read slowly");
  ASSERT_TRUE(hbtest::pump_until_signalled(slow.reading(), hbtest::kWaitMs, "the slow reader's reply"));
  // The server waits on the slow reader. Meanwhile the host's thread takes
  // a request, a second of the same window (refused: the first waits) and
  // one of another window, and answers none of them itself.
  const HWND asking = window(), other = window();
  ask(asking, heavy_join, "first");
  ask(asking, "select fld_6_6 from conn", "second");
  ask(other, "select fld_6_6 from conn", "other");
  EXPECT_TRUE(received.empty()) << "answered on the host's thread";
  EXPECT_FALSE(slow.done());
  slow.let_go();
  // The refused one is told busy after its window's own reply.
  std::vector<std::string> order;
  for (int i = 0; i < 3; ++i) {
    const answer a = next_reply();
    order.push_back(a.payload + " " + std::to_string(a.status));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"first 0", "second 4", "other 2"}));
}

TEST(RequestTurns, ProcessesTakeTurnsEachWithinItsShare) {
  // Each step: a request of a process ("A1" pushes A's first, "-A" is one
  // refused) or a take ("t", what it gives is listed in order).
  struct row {
    const char* steps;
    const char* taken;
  } rows[] = {
      {"A1 A2 A3 B1 t t t t", "A1 B1 A2 A3"},
      // One that comes while another process is served goes before that
      // process's next.
      {"A1 A2 t B1 t t", "A1 B1 A2"},
      {"A1 t A2 B1 t t", "A1 B1 A2"},
      {"A1 A2 t B1 C1 t A3 t t t", "A1 B1 C1 A2 A3"},
      // A process beyond its share; the shares shrink as processes come.
      {"A1 A2 A3 -A B1 B2 B3 -B C1 C2 -C t t t t t t t t", "A1 B1 C1 A2 B2 C2 A3 B3"},
      // A process with nothing queued gets a place in a full queue, and
      // its turn; one with a request queued has its share.
      {"A1 A2 A3 B1 B2 B3 C1 D1 -D -C -A t t t t t t t t", "A1 B1 C1 D1 A2 B2 A3 B3"},
      // The shares grow again as processes leave.
      {"A1 A2 A3 B1 B2 B3 C1 D1 t t t t C2 C3 -C t t t t t t", "A1 B1 C1 D1 A2 B2 C2 A3 B3 C3"},
      {"t A1 t t", "A1"},
  };
  for (const row& r : rows) {
    request_turns<std::string> turns(3, 7);
    std::string taken;
    std::istringstream steps(r.steps);
    for (std::string step; steps >> step;) {
      if (step == "t") {
        std::string task;
        if (turns.take(task)) taken += (taken.empty() ? "" : " ") + task;
      } else if (step[0] == '-') {
        EXPECT_FALSE(turns.push(static_cast<uint32_t>(step[1]), "refused")) << r.steps << ": " << step;
      } else {
        EXPECT_TRUE(turns.push(static_cast<uint32_t>(step[0]), std::string(step))) << r.steps << ": " << step;
      }
    }
    EXPECT_EQ(taken, r.taken) << r.steps;
    EXPECT_TRUE(turns.empty()) << r.steps;
  }
}

TEST(RequestTurns, AProcessAskingOnceBesideFiveFloodsIsTakenAfterOneRequestOfEach) {
  request_turns<uint32_t> turns(max_queued_per_process, max_queued_requests);
  // Each flood asks from 20 windows, and again whenever one of its requests
  // is taken.
  constexpr uint32_t floods = 5, once = floods + 1;
  for (uint32_t process = 1; process <= floods; ++process)
    for (int window = 0; window < 20; ++window) turns.push(process, uint32_t(process));
  EXPECT_GE(turns.size(), max_queued_requests) << "the floods between them fill the queue";
  uint32_t taken = 0;
  const auto take = [&] {
    if (!turns.take(taken)) return false;
    if (taken != once) turns.push(taken, uint32_t(taken));
    return true;
  };
  ASSERT_TRUE(take());  // being served when the other asks
  ASSERT_TRUE(turns.push(once, uint32_t(once)));
  size_t before = 1;
  while (take() && taken != once && before <= 2 * floods) ++before;
  EXPECT_EQ(taken, once);
  EXPECT_LE(before, floods) << "requests taken between its asking and its turn";
}

// How many requests the server stopped at their time limit so far, as its
// log says.
size_t stopped_requests(const std::string& log_path) {
  const std::string log = hbtest::read_file(log_path);
  size_t n = 0;
  for (size_t at = log.find("stopped at its time limit"); at != std::string::npos;
       at = log.find("stopped at its time limit", at + 1))
    ++n;
  return n;
}

// What a viewer of another process than the flooding ones saw of the one
// request it asked.
struct other_viewer {
  std::string log_path;
  size_t stopped_when_asked = 0, stopped_when_answered = 0;
  uint32_t status = 0;
  std::atomic<bool> answered{false};
  // The first reply message it got found another reply in the section: its
  // own was written over before it was read.
  bool missed = false;
  std::string read_instead;
  // Busy answers to copies of the request: floods' messages that the host's
  // thread takes after this request was written find it in the section,
  // and the engine refuses it again while the first waits (and says so
  // once the first is answered).
  int told_busy = 0;
};
constexpr char other_payload[] = "once";

// The viewer's window on a thread that does nothing but read its replies,
// as a viewer's own thread would: the engine waits 200 ms for each reader
// before it serves the next request, and a thread that also served the
// host's window (every flood's requests) could miss that turn and then
// read another request's reply. The reply to the request itself comes
// first; busy answers to its copies come after it.
class reply_reader {
 public:
  explicit reply_reader(other_viewer& seen) : seen_(seen) {
    thread_.emplace("log_access_test_other_process", proc, this, "the reply reader's window");
  }
  HWND window() const { return thread_->window(); }

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<reply_reader*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (msg != msg_reply_ready || !self) return DefWindowProcA(hwnd, msg, wp, lp);
    // Read while the server waits for this message: the reply first, then
    // what was stopped meanwhile, before anything else is served.
    uint32_t status = 0;
    std::string payload;
    bool read = false;
    channel_section reply;
    if (reply.open(channel_names::reply, reply_layout::size, false) && reply.lock(200)) {
      status = u32_at(reply.data() + reply_layout::status);
      const uint32_t length =
          std::min<uint32_t>(u32_at(reply.data() + reply_layout::payload_length), channel_capacity::payload);
      payload.assign(reinterpret_cast<const char*>(reply.data() + reply_layout::payload), length);
      reply.unlock();
      read = true;
    }
    const size_t stopped = stopped_requests(self->seen_.log_path);
    other_viewer& seen = self->seen_;
    if (self->replies_++ > 0) {
      if (status == reply_status::busy) ++seen.told_busy;
    } else if (!read || payload != other_payload || status == reply_status::busy) {
      seen.missed = true;
      seen.read_instead = read ? "status " + std::to_string(status) + " for \"" + payload + "\"" : "nothing";
      seen.answered = true;
    } else {
      seen.status = status;
      seen.stopped_when_answered = stopped;
      seen.answered = true;
    }
    return 0;
  }

  other_viewer& seen_;
  int replies_ = 0;
  std::optional<window_on_thread> thread_;  // last: it goes first
};

// Processes that flood the engine, each from 20 windows with a statement
// that runs to the time limit, every window asking again once it is served.
class flooding_processes {
 public:
  flooding_processes(int count, const std::string& statement) {
    for (int i = 0; i < count; ++i) {
      const std::string event = "log_access_test_flooding_" + std::to_string(i);
      HANDLE asked = CreateEventA(nullptr, FALSE, FALSE, event.c_str());
      std::string line = hbtest::test_dir() + "/log_access_client --flood 20 " + event + " \"" + statement + "\"";
      STARTUPINFOA si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        processes.push_back(pi);
        asked_from_all_windows.push_back(asked);
      } else {
        CloseHandle(asked);
      }
    }
  }
  ~flooding_processes() {
    for (const PROCESS_INFORMATION& pi : processes) {
      TerminateProcess(pi.hProcess, 0);
      WaitForSingleObject(pi.hProcess, 10000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
    for (HANDLE event : asked_from_all_windows) CloseHandle(event);
  }
  // Serves the host's window until each has asked from all its windows;
  // fails when one did not start, ended first (with its exit code), or not
  // all asked within a minute.
  testing::AssertionResult started(size_t count) {
    if (processes.size() != count) return testing::AssertionFailure() << "a flooding process did not start";
    std::vector<size_t> waiting;
    for (size_t i = 0; i < count; ++i) waiting.push_back(i);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(60000);
    while (!waiting.empty()) {
      // Each flood's word that it asked, and its end.
      std::vector<HANDLE> handles;
      for (size_t i : waiting) handles.push_back(asked_from_all_windows[i]);
      for (size_t i : waiting) handles.push_back(processes[i].hProcess);
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return testing::AssertionFailure() << waiting.size() << " flooding processes did not ask in time";
      const DWORD r = MsgWaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                                static_cast<DWORD>(left), QS_ALLINPUT);
      const size_t signalled = r - WAIT_OBJECT_0;
      if (signalled < waiting.size()) {
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(signalled));
      } else if (signalled < handles.size()) {
        DWORD code = 0;
        GetExitCodeProcess(handles[signalled], &code);
        return testing::AssertionFailure() << "a flooding process ended before it asked, with exit code " << code;
      }
      HbPumpMessages();
    }
    return testing::AssertionSuccess();
  }

 private:
  std::vector<PROCESS_INFORMATION> processes;
  std::vector<HANDLE> asked_from_all_windows;
};

// Beside the flooding processes, this process asks once for a count of the
// records from the host's thread, for its reader's window, and waits for
// the answer; what the server
// stopped at the time limit is counted when the request was queued and when
// its answer came. The request section stays held from writing the request
// until the engine read it, so that no flood's request takes its place.
void ask_beside_floods(int floods, HWND host_window, other_viewer& seen) {
  const std::string heavy = "select count(*) from conn a, conn b, conn c, conn d";
  flooding_processes flooding(floods, heavy);
  if (const testing::AssertionResult started = flooding.started(static_cast<size_t>(floods)); !started) {
    ADD_FAILURE() << started.message();
    return;
  }
  reply_reader reader(seen);
  const HWND own = reader.window();
  channel_section request;
  if (request.open(channel_names::request, request_layout::size, false) && request.lock(100)) {
    const std::string count = "select count(*) from conn";
    std::memset(request.data(), 0, request_layout::size);
    put_u32(request.data() + request_layout::window, HbHwndToU32(own));
    std::memcpy(request.data() + request_layout::statement, count.c_str(), count.size() + 1);
    put_u32(request.data() + request_layout::payload_length, sizeof other_payload - 1);
    std::memcpy(request.data() + request_layout::payload, other_payload, sizeof other_payload - 1);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(host_window, static_cast<UINT>(read_message_number(channel_names::request_number)), 0, 0,
                        SMTO_NORMAL, 200, &result);
    request.unlock();
    seen.stopped_when_asked = stopped_requests(seen.log_path);
    // This thread serves the host's window meanwhile. One request of the
    // time limit for each process, twice over.
    pump_until([&] { return seen.answered.load(); }, 2 * (floods + 1) * request_time_limit_seconds * 1000);
  } else {
    ADD_FAILURE() << "the request section was not there to write";
  }
}

TEST_F(LogAccessTest, AProcessFloodingFromManyWindowsHoldsUpAnotherProcessForOneRequestAtMost) {
  fill_for_heavy_joins();
  other_viewer seen;
  seen.log_path = log_path();
  ask_beside_floods(1, window->handle(), seen);
  ASSERT_TRUE(seen.answered) << "told busy " << seen.told_busy << " times";
  ASSERT_FALSE(seen.missed) << "its reply was written over before it was read: " << seen.read_instead;
  // Served: the flood holds no more than its share of the queue. Its
  // request being served when this one came was the only one before it.
  EXPECT_EQ(seen.status, reply_status::record);
  EXPECT_LE(seen.stopped_when_answered - seen.stopped_when_asked, 1u);
  EXPECT_GE(stopped_requests(log_path()), 1u);
}

TEST_F(LogAccessTest, AProcessAskingBesideFiveFloodingProcessesWaitsForOneRequestOfEachAtMost) {
  fill_for_heavy_joins();
  // Five floods fill the whole queue between them: a process with nothing
  // queued still gets a place, and its turn after one request of each.
  other_viewer seen;
  seen.log_path = log_path();
  ask_beside_floods(5, window->handle(), seen);
  ASSERT_TRUE(seen.answered) << "told busy " << seen.told_busy << " times";
  ASSERT_FALSE(seen.missed) << "its reply was written over before it was read: " << seen.read_instead;
  EXPECT_EQ(seen.status, reply_status::record);
  EXPECT_LE(seen.stopped_when_answered - seen.stopped_when_asked, 5u);
  EXPECT_GE(stopped_requests(log_path()), 1u);
}

TEST_F(LogAccessTest, AClientProcessGetsChangesAndReplies) {
  const std::string results = folder + "client.txt";
  HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, "log_access_test_ready");
  std::string line = hbtest::test_dir() + "/log_access_client conn log_access_test_ready " + results;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));

  harbelt_log2* q = nullptr;
  ASSERT_EQ(db->open_query("select * from conn", 0, &q), 0);
  q->set_notify(1);
  bool running = true;
  const DWORD started = GetTickCount();
  while (running) {
    HANDLE handles[2] = {pi.hProcess, ready};
    DWORD rc = MsgWaitForMultipleObjects(2, handles, FALSE, 40000, QS_ALLINPUT);
    ASSERT_NE(rc, static_cast<DWORD>(WAIT_TIMEOUT)) << hbtest::read_file(results);
    if (rc == WAIT_OBJECT_0) running = false;
    if (rc == WAIT_OBJECT_0 + 1) {
      // The client listens: a record written now reaches it.
      EXPECT_TRUE(db->log_access()->watches_table("CONN"));
      ASSERT_EQ(q->add_new(), 0);
      uint32_t port = 443;
      double time = 38700.5;
      q->set_field(6, &port, 4);
      q->set_field(11, &time, 8);
      ASSERT_EQ(q->update(nullptr), 0);
    }
    HbPumpMessages();
    ASSERT_LT(GetTickCount() - started, 60000u);
  }
  q->Release();
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(ready);
  EXPECT_EQ(code, 0u);

  std::vector<std::string> lines;
  std::istringstream in(hbtest::read_file(results));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 9u) << hbtest::read_file(results);
  EXPECT_EQ(lines[0], "change 1 1 4 conn");
  // status, fields, payload length, the echoed payload.
  EXPECT_EQ(lines[1].rfind("reply 2 4 5 tok00 ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "reply 0 0 5 tok01 ");  // a delete is refused
  EXPECT_EQ(lines[3], "reply 0 0 5 tok02 ");  // a second statement is refused
  EXPECT_EQ(lines[4], "reply 0 0 5 tok03 ");  // a statement without its terminator
  EXPECT_EQ(lines[5].rfind("reply 2 4 1025 tok04 ", 0), 0u) << lines[5];  // the length is bounded
  EXPECT_EQ(lines[6], "reply 0 0 5 tok05 ");  // a table that does not exist
  EXPECT_EQ(lines[7], "reply 0 0 5 tok06 ");  // the database's own tables are not the engine's
  EXPECT_EQ(lines[8], "reply 0 0 5 tok07 ");  // a statement that would never end
  EXPECT_EQ(count_records_of(db.get(), "conn"), 1u);
}

TEST_F(LogAccessTest, OnlyOneEngineServes) {
  database second;
  second.set_host(&host);
  uint32_t client[6] = {1, 0, 0, 0, 0, 1};
  second.register_client(client);
  EXPECT_FALSE(second.log_access()->start());
}

TEST(LogAccessRules, SingleSelectOnly) {
  struct row {
    const char* statement;
    bool accepted;
  } rows[] = {
      {"select * from conn", true},
      {"  SELECT fld_1_1 from conn where fld_6_6 = 443", true},
      {"select * from conn; delete from conn", false},
      {"delete from conn", false},
      {"update conn set fld_6_6 = 0", false},
      {"select * from conn -- ", false},
      {"select * from conn /* ; */", false},
      {"selectx from conn", false},
      {"", false},
      // Inside string literals the same characters are text.
      {"select * from conn where fld_9_9 = 'a;b'", true},
      {"select * from conn where fld_9_9 = \"x -- y /* z\"", true},
      {"select * from conn where fld_9_9 = 'it''s; fine'", true},
      {"select * from conn where fld_9_9 = 'a'; delete from conn", false},
      {"select * from conn where fld_9_9 = 'open", false},
  };
  for (const row& r : rows) EXPECT_EQ(is_single_select(r.statement), r.accepted) << r.statement;
  EXPECT_FALSE(is_single_select(nullptr));
}

}  // namespace
}  // namespace enginetest

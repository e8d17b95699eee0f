// Cross-process log access: a second process registers for changes of a
// table, gets the change of a record the engine writes, and sends good and
// malformed requests; every request gets a reply with a status and its own
// payload, and only a single select is ever run.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "fake_host.h"
#include "hb_test.h"
#include "interfaces/log_access_protocol.h"
#include "log_access/log_access.h"

// The protocol is what log viewers of other builds read and write: its
// numbers are pinned here, apart from the header that names them.
static_assert(registration_layout::size == 1038 && registration_layout::registering == 8 &&
              registration_layout::name == 13);
static_assert(request_layout::size == 1549 && request_layout::statement == 8 && request_layout::payload_length == 520 &&
              request_layout::payload == 524);
static_assert(change_layout::size == 1037 && change_layout::kind == 4 && change_layout::name == 12);
static_assert(reply_layout::size == 10240 && reply_layout::payload == 12 && reply_entry_layout::label == 8 &&
              reply_entry_layout::value_length == 72 && reply_entry_layout::value == 76);
static_assert(reply_status::record == 2 && reply_status::record_too_large == 3);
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

  fake_host host;
  std::unique_ptr<fake_host_window> window;
};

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
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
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
  ASSERT_EQ(lines.size(), 7u) << hbtest::read_file(results);
  EXPECT_EQ(lines[0], "change 1 1 4 conn");
  // status, fields, payload length, the echoed payload.
  EXPECT_EQ(lines[1].rfind("reply 2 4 5 tok00 ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "reply 0 0 5 tok01 ");  // a delete is refused
  EXPECT_EQ(lines[3], "reply 0 0 5 tok02 ");  // a second statement is refused
  EXPECT_EQ(lines[4], "reply 0 0 5 tok03 ");  // a statement without its terminator
  EXPECT_EQ(lines[5].rfind("reply 2 4 1025 tok04 ", 0), 0u) << lines[5];  // the length is bounded
  EXPECT_EQ(lines[6], "reply 0 0 5 tok05 ");  // a table that does not exist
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
      {"selectx from conn", false},
      {"", false},
  };
  for (const row& r : rows) EXPECT_EQ(is_single_select(r.statement), r.accepted) << r.statement;
  EXPECT_FALSE(is_single_select(nullptr));
}

}  // namespace
}  // namespace enginetest

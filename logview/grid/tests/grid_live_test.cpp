// The grid's host link and live rows against a host of the test's own:
// registration and request sections as written, record-change notices
// turned into requests on the shared send clock, results turned into live
// and changed rows, malformed results dropped whole, the engine's close-
// and open-logs messages and the host check.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "fake_host.h"
#include "grid/host_link.h"
#include "grid/live_rows.h"
#include "grid_fixture.h"
#include "hb_input.h"
#include "hb_waits.h"
#include "interfaces/log_access_protocol.h"

namespace gridtest {
namespace {

// Plays the host's side of the live update exchange and checks what the grid writes, accepts and
// shows. A change notice becomes a request with a 12-byte echo of kind, record id and query
// generation; the reply brings the echo back, and the grid matches it against its open query
// before it stores a new or changed row. The first tests call the request builder and the parsers
// directly, while the rest use a view, a fake host and a virtual clock moved in 100 ms steps.
// Views must be destroyed before the host, since a grid unregisters as it goes.
uint32_t u32_at(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// Copies bytes because offsets need not be aligned: a two-byte value shifts each block after it.
// There is no bounds check, so at + 4 must lie within the vector.
void put_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// The key condition joins an existing where with "and" or starts a new one, and the order clause
// goes, since one record needs none. Joins, grouping and subqueries are refused.
TEST(LiveRequest, NarrowsTheStatementToOneRecordAndDropsTheOrder) {
  const struct {
    const char* sql;
    bool ok;
    const char* want;
  } cases[] = {
      {"select * from conns order by fld_2_11 desc", true, "select * from conns where  (fld_1_1=42) "},
      {"select * from conns where (fld_3_4 = 2) order by fld_2_11 desc", true,
       "select * from conns where (fld_3_4 = 2) and  (fld_1_1=42) "},
      {"select * from conns", true, "select * from conns where  (fld_1_1=42) "},
      {"select * from conns a join b on a.x = b.x", false, ""},
      {"select fld_3_4 from conns group by fld_3_4", false, ""},
      {"select * from conns where a = 1 and b in (select c from d where e = 2)", false, ""},
      // Filter values holding the words split nothing.
      {"select * from conns where (fld_5_8 = ' where x order by y') order by fld_2_11 desc", true,
       "select * from conns where (fld_5_8 = ' where x order by y') and  (fld_1_1=42) "},
      {"select * from conns where (fld_5_8 like \"* join * group *\")", true,
       "select * from conns where (fld_5_8 like \"* join * group *\") and  (fld_1_1=42) "},
      {"select * from conns where (fld_5_8 = 'it'' where ')", true,
       "select * from conns where (fld_5_8 = 'it'' where ') and  (fld_1_1=42) "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::string out;
    EXPECT_EQ(build_record_request(c.sql, "fld_1_1", 42, out), c.ok);
    // The output is compared for accepted statements alone; the empty want of a refused one is
    // just a filler.
    if (c.ok) {
      EXPECT_EQ(out, c.want);
    }
  }
}

// A live-records copy: header, echo, then one block per field.
struct block {
  uint32_t field_id, type_code;
  std::string label;
  std::vector<uint8_t> value;
};
// The header is 12 bytes: status, field count, echo length. Each block has the field id at 0, type
// at 4, a 64-byte label at 8, the value length at 72 and the value from 76. With a 12-byte echo
// the first block starts at 24, its label at 32 and its value length at 96; the tests below patch
// these offsets.
std::vector<uint8_t> make_result(uint32_t status, const std::vector<uint8_t>& echo, const std::vector<block>& blocks,
                                 size_t size = reply_layout::size) {
  // Built whole, then cut to size: a cut copy ends inside a block.
  size_t whole = 12 + echo.size();
  for (const block& b : blocks) whole += 76 + b.value.size();
  // Taking the larger size gives each write below room even when the caller wants a short copy.
  // The zero fill also terminates labels shorter than 64 bytes.
  std::vector<uint8_t> out(std::max(size, whole), 0);
  put_u32(out, 0, status);
  put_u32(out, 4, static_cast<uint32_t>(blocks.size()));
  put_u32(out, 8, static_cast<uint32_t>(echo.size()));
  std::memcpy(out.data() + 12, echo.data(), echo.size());
  size_t at = 12 + echo.size();
  for (const block& b : blocks) {
    put_u32(out, at, b.field_id);
    put_u32(out, at + 4, b.type_code);
    // A label of 64 bytes or more fills its area and leaves no terminator.
    std::memcpy(out.data() + at + 8, b.label.data(), std::min<size_t>(b.label.size(), 64));
    put_u32(out, at + 72, static_cast<uint32_t>(b.value.size()));
    std::memcpy(out.data() + at + 76, b.value.data(), b.value.size());
    at += 76 + b.value.size();
  }
  // Cuts or keeps the buffer at the requested size, while the counts and lengths in it still
  // describe the whole content.
  out.resize(size);
  return out;
}

// Kind is 1 for a new record and 2 for a changed one. The generation ties a reply to the query
// that was open when its request was made.
std::vector<uint8_t> echo_of(uint32_t kind, uint32_t id, uint32_t generation) {
  std::vector<uint8_t> e(12);
  put_u32(e, 0, kind);
  put_u32(e, 4, id);
  put_u32(e, 8, generation);
  return e;
}

TEST(LiveResult, ReadsOnlyWhatLiesInsideTheCopy) {
  const std::vector<uint8_t> echo = echo_of(1, 7, 9);
  const block key{1, 1, "fld_1_1", {7, 0, 0, 0}};
  const block text{5, 9, "fld_5_9", {'a', 'b'}};
  std::vector<uint8_t> unterminated = make_result(2, echo, {key});
  // Offset 32 is the first block's label; filling all 64 bytes leaves no zero inside it.
  std::memset(unterminated.data() + 12 + 12 + 8, 'x', 64);
  std::vector<uint8_t> huge = make_result(2, echo, {key});
  // The value starts at 100, and 100 + 0xFFFFFFF0 is 84 in 32 bits, so a bounds check that added
  // in that width would wrap and accept this length.
  put_u32(huge, 12 + 12 + 72, 0xFFFFFFF0u);
  std::vector<uint8_t> long_echo = make_result(2, echo, {key});
  // One more than the longest echo accepted, 1025 bytes.
  put_u32(long_echo, 8, 1026);
  std::vector<uint8_t> echo_past_end = make_result(2, echo, {}, 40);
  // The echo would end at 12 + 30 = 42, two bytes past the 40-byte copy.
  put_u32(echo_past_end, 8, 30);
  // The cut copy is 174 bytes: its first block ends at 104, so the second has just 70 of its 76
  // header bytes. The whole result must be refused even though the first field was sound.
  const struct {
    const char* name;
    std::vector<uint8_t> copy;
    size_t max_fields;
    bool ok;
  } cases[] = {
      {"two fields", make_result(2, echo, {key, text}), 6, true},
      {"no record", make_result(1, echo, {}), 6, true},
      {"more fields than columns", make_result(2, echo, {key, text}), 1, false},
      {"a label without its terminator", unterminated, 6, false},
      {"a value length past the end", huge, 6, false},
      {"an echo over 1025 bytes", long_echo, 6, false},
      {"an echo past the copy", echo_past_end, 6, false},
      {"a block past the copy", make_result(2, echo, {key, text}, 12 + 12 + 76 + 4 + 70), 6, false},
      {"shorter than a header", std::vector<uint8_t>(8, 0), 6, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    live_result r;
    EXPECT_EQ(read_live_result(c.copy.data(), c.copy.size(), c.max_fields, r), c.ok);
    if (!c.ok) {
      // A refused copy must leave no fields behind, including ones read before the fault was met.
      EXPECT_TRUE(r.fields.empty());
    }
  }
  live_result r;
  // The result points into the copy: it lives as long as the result is read.
  const std::vector<uint8_t> copy = make_result(2, echo, {key, text});
  ASSERT_TRUE(read_live_result(copy.data(), copy.size(), 6, r));
  EXPECT_TRUE(r.has_echo);
  EXPECT_EQ(r.echo.record_id, 7u);
  ASSERT_EQ(r.fields.size(), 2u);
  EXPECT_STREQ(r.fields[1].label, "fld_5_9");
  EXPECT_EQ(r.fields[1].length, 2u);

  // A section full of 'x' holds no terminator, so no name can be read. A zero placed five bytes
  // into the name area then yields "xxxxx".
  std::vector<uint8_t> change(change_layout::size, 'x');
  std::string table;
  EXPECT_FALSE(read_change_table(change.data(), change.size(), table));
  change[change_layout::name + 5] = 0;
  EXPECT_TRUE(read_change_table(change.data(), change.size(), table));
  EXPECT_EQ(table, "xxxxx");
}

class LiveGrid : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // The grids share clock state, so it is reset here to keep ticks of an earlier test from
    // shifting the timing of this one.
    reset_grid_clocks();
    // The host must exist before a view opens, because an opening grid looks for it and registers.
    host = std::make_unique<fake_host>();
    node("Conns", {{"DataTable", "conns"}, {"EnableDBNotify", "yes"}});
  }
  // The views go first: a grid being destroyed still sends its unregistration to the host window.
  void TearDown() override {
    view.reset();
    second.reset();
    host.reset();
    GridTest::TearDown();
  }
  // Moves the virtual clock in timer steps, handling each step's ticks.
  void advance(DWORD ms) {
    // Pumping after each step lets timer messages be handled at their own time; one big jump would
    // merge them. A value that is not a multiple of 100 is rounded up.
    for (DWORD done = 0; done < ms; done += 100) {
      HbClockAdvance(100);
      hbtest::pump();
    }
  }
  // What the engine answers to a request for the record with this key,
  // built as its server builds it.
  std::vector<uint8_t> reply_for(int32_t key, const std::vector<uint8_t>& echo) {
    harbelt_log2* records = nullptr;
    const std::string sql = "select * from conns where fld_1_1 = " + std::to_string(key);
    EXPECT_EQ(engine->open_query(sql.c_str(), query_flag::read_only, &records), 0);
    std::vector<block> blocks;
    // Status 1 means no record was found, and 2 that one follows. An empty query therefore gives a
    // reply with no blocks.
    uint32_t status = 1;
    if (records && records->move_first() == 0) {
      status = 2;
      int count = 0;
      records->get_field_count(&count);
      for (int i = 0; i < count; ++i) {
        field_description d;
        records->get_field_description(i, &d);
        std::vector<uint8_t> value(4096);
        // The size goes in as the buffer's capacity and comes back as the bytes written. A failed
        // read becomes an empty value, so the field keeps its place among the blocks.
        uint32_t size = 4096;
        if (records->get_field_by_index(i, value.data(), &size) != 0) size = 0;
        value.resize(size);
        blocks.push_back({d.field_id, d.type_code, d.label ? d.label : "", value});
      }
    }
    // The query object belongs to this method, so it is released once the values have been copied
    // out.
    if (records) records->Release();
    return make_result(status, echo, blocks);
  }
  // A live view of "Conns" over n rows.
  test_view& open_live(int n) {
    // The rows are added before the view opens, so they come from the query and not as live rows.
    add_rows(n);
    test_view& v = open_view();
    open_and_wait(v);
    EXPECT_TRUE(v.grid.live());
    return v;
  }
  // One new record through the whole exchange: notice, request, reply.
  void deliver(test_view& v, uint32_t key, uint32_t kind) {
    // The name is sent as "CONNS" while the node says "conns", so each delivery also shows that
    // table names match without regard to case.
    const size_t before = host->requests.size();
    host->send_change(v.list, key, kind, "CONNS");
    pump_timer_until([&] { return host->requests.size() > before; });
    const std::vector<uint8_t> request = host->requests.back();
    // The echo length lies at 520 and the echo at 524. Sending back exactly what the grid wrote is
    // what makes it accept the reply.
    std::vector<uint8_t> echo(request.begin() + 524, request.begin() + 524 + u32_at(request, 520));
    host->send_reply(v.list, reply_for(static_cast<int32_t>(key), echo));
    // A reply is queued when its message arrives and handled on a later timer tick, so the queue
    // must drain before the caller looks at the rows.
    pump_timer_until([&] { return v.grid.live_rows().pending_results.empty(); });
  }
  // Gives up after 100 steps, which is 10 seconds of virtual time. The ASSERT leaves this function
  // alone; the caller goes on after a failure.
  template <class F>
  void pump_timer_until(F done) {
    for (int i = 0; i < 100 && !done(); ++i) advance(100);
    ASSERT_TRUE(done());
  }
  int items(test_view& v) { return static_cast<int>(SendMessageA(v.list, LVM_GETITEMCOUNT, 0, 0)); }
  // Column 0 is left out, so the comparison covers the columns from 1 on.
  std::vector<std::string> row_texts(test_view& v, int row) {
    std::vector<std::string> texts;
    for (int c = 1; c < v.grid.get_header_count(); ++c) texts.push_back(cell(v, row, c));
    return texts;
  }

  std::unique_ptr<fake_host> host;
  std::unique_ptr<test_view> second;
};

TEST_F(LiveGrid, OpensLiveRegisteredForItsTableAndUnregistersWhenDestroyed) {
  test_view& v = open_live(3);
  EXPECT_EQ(v.grid.host_window(), host->window);
  EXPECT_EQ(v.grid.state(), view_state::open);
  // Three query rows, no live rows and the marker row, which sits at list row 0. Records therefore
  // start at list row 1.
  EXPECT_EQ(items(v), 3 + 0 + 1);
  EXPECT_EQ(v.grid.get_marker_row(), 0);
  EXPECT_EQ(v.grid.status_text(), "Open live");
  ASSERT_GE(host->registrations.size(), 1u);
  // A copy, because later registrations grow the vector and would invalidate a reference into it.
  const std::vector<uint8_t> r = host->registrations.back();
  const size_t registered = host->registrations.size();
  // The entry holds the list window at 0, the on/off byte at 8, the name length at 9 and the name
  // from 13. The length 5 does not count the terminator.
  EXPECT_EQ(u32_at(r, 0), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v.list)));
  EXPECT_EQ(u32_at(r, 4), 3u);
  EXPECT_EQ(r[8], 1);
  EXPECT_EQ(u32_at(r, 9), 5u);
  EXPECT_STREQ(reinterpret_cast<const char*>(r.data() + 13), "conns");

  // A name of more than 1024 characters does not fit the section.
  EXPECT_FALSE(v.grid.register_live_log(true, std::string(1025, 'a').c_str()));
  EXPECT_EQ(host->registrations.size(), registered);

  // Destroying the view must send exactly one more entry, with the on/off byte cleared.
  view.reset();
  ASSERT_EQ(host->registrations.size(), registered + 1);
  const std::vector<uint8_t>& u = host->registrations.back();
  EXPECT_EQ(r.size(), u.size());
  EXPECT_EQ(u[8], 0);
  // Unregistering writes no name: the area stays as it was.
  EXPECT_TRUE(std::equal(r.begin() + 9, r.end(), u.begin() + 9));
}

// Another viewer wrote its entry and sends its message; the grid, asked to
// write its own before the host took that entry, waits for the host (it
// handles what is sent to it meanwhile) and then writes: the host gets
// both. The registration and the request section alike.
TEST_F(LiveGrid, AnEntryOfAnotherViewerIsTakenByTheHostBeforeTheGridWritesItsOwn) {
  test_view& v = open_live(1);
  const std::vector<uint8_t> echo = echo_of(1, 5, 77);
  static constexpr uint32_t kOther = 0x00C0FFEE;
  const struct {
    const char* name;
    owned_section& section;
    UINT message;
    std::vector<std::vector<uint8_t>>& taken;
  } cases[] = {{"registration", host->registration, host->listener_message, host->registrations},
               {"request", host->request, host->request_message, host->requests}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = c.taken.size();
    const HWND notify = host->window;
    // Runs on its own thread, because the send blocks until the host window's thread handles
    // messages. The mutex is released before the send, so the grid can get it while the entry is
    // still waiting.
    auto other = std::async(std::launch::async, [&c, notify] {
      if (WaitForSingleObject(c.section.mutex, hbtest::kWaitMs) != WAIT_OBJECT_0) return false;
      std::memcpy(c.section.view, &kOther, 4);  // both sections begin with the window
      ReleaseMutex(c.section.mutex);
      DWORD_PTR result = 0;
      return SendMessageTimeoutA(notify, c.message, 0, 0, SMTO_NORMAL, hbtest::kWaitMs, &result) != 0;
    });
    // GetQueueStatus reports a waiting sent message without dispatching it. At this point the
    // other entry is written but not yet taken, which is the state the grid has to cope with.
    ASSERT_TRUE(hbtest::spin_until([] { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; },
                                   hbtest::kWaitMs, "the other viewer's message"));
    if (c.message == host->listener_message) {
      EXPECT_TRUE(v.grid.register_live_log(true, "conns"));
    } else {
      EXPECT_TRUE(v.grid.execute_sql_async("select 1", echo.data(), 12));
    }
    // Keeps handling messages until the thread is done; blocking in get() straight away could
    // leave its send without an answer.
    ASSERT_TRUE(hbtest::pump_until([&] { return other.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                   hbtest::kWaitMs, "the other viewer's send", 10));
    EXPECT_TRUE(other.get());
    // Both entries arrive, the other viewer's first. Had the grid overwritten the section, the
    // first would carry the grid's window instead.
    ASSERT_EQ(c.taken.size(), before + 2);
    EXPECT_EQ(u32_at(c.taken[before], 0), kOther);
    EXPECT_EQ(u32_at(c.taken[before + 1], 0), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v.list)));
  }
}

TEST_F(LiveGrid, ARequestCarriesItsTextWithTerminatorAndItsEcho) {
  test_view& v = open_live(1);
  const std::vector<uint8_t> echo = echo_of(1, 5, 77);
  const struct {
    // The text area runs from 8 up to the echo length at 520, so it holds 512 bytes: 511
    // characters and the terminator fit, 512 characters do not.
    size_t length;
    bool sent;
  } cases[] = {{511, true}, {512, false}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // The filler is not zero, so a terminator or length found afterwards must have been written by
    // the grid.
    std::memset(host->request.view, 0xAB, host->request.size);
    std::memset(host->request.view + request_layout::window, 0, 4);  // the last entry was taken
    const size_t before = host->requests.size();
    const std::string sql(c.length, 's');
    EXPECT_EQ(v.grid.execute_sql_async(sql.c_str(), echo.data(), 12), c.sent);
    ASSERT_EQ(host->requests.size(), before + (c.sent ? 1 : 0));
    if (!c.sent) continue;
    const std::vector<uint8_t>& q = host->requests.back();
    EXPECT_EQ(u32_at(q, 0), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v.list)));
    EXPECT_EQ(u32_at(q, 4), c.length);
    EXPECT_EQ(q[8 + c.length - 1], 's');
    EXPECT_EQ(q[8 + c.length], 0);
    EXPECT_EQ(u32_at(q, 520), 12u);
    EXPECT_TRUE(std::equal(echo.begin(), echo.end(), q.begin() + 524));
  }
  // A request without an echo is refused, since its reply could not be matched to anything.
  EXPECT_FALSE(v.grid.execute_sql_async("select 1", echo.data(), 0));
}

TEST_F(LiveGrid, NewRecordsComeNewestFirstAndTheSelectionFollowsItsRecord) {
  test_view& v = open_live(5);
  const int r = v.grid.row_count();
  // The record at list row 3 is selected.
  LVITEMA item{};
  item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(v.list, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&item));
  SendMessageA(v.list, LVM_SETSELECTIONMARK, 0, 3);
  // The id is remembered because the row number will change: two records inserted above move this
  // one from row 3 to row 5.
  const int selected = v.grid.get_record_id(3);
  add_rows(2, 5);
  // The list runs from the newest key down and row 0 is the marker, so row 1 holds the highest
  // key, and the rows just added take the next two.
  const uint32_t first = static_cast<uint32_t>(v.grid.get_record_id(1)) + 1;  // the newest key + 1
  for (uint32_t key = first; key < first + 2; ++key) {
    const size_t before = host->requests.size();
    deliver(v, key, 1);
    const std::string text(reinterpret_cast<const char*>(host->requests[before].data() + 8));
    EXPECT_NE(text.find(" (fld_1_1=" + std::to_string(key) + ") "), std::string::npos) << text;
    EXPECT_EQ(text.find(" order by "), std::string::npos) << text;
    const std::vector<uint8_t> echo(host->requests[before].begin() + 524, host->requests[before].begin() + 536);
    // The echo must carry the generation of the query now open, or the reply would be dropped as
    // belonging to an older one.
    EXPECT_EQ(echo, echo_of(1, key, v.grid.query_generation()));
  }
  EXPECT_EQ(v.grid.live_rows().rows.size(), 2u);
  EXPECT_EQ(items(v), r + 2 + 1);
  EXPECT_EQ(v.grid.get_record_id(1), static_cast<int>(first + 1));
  EXPECT_EQ(v.grid.get_record_id(2), static_cast<int>(first));
  // The selection mark has moved by the two inserted rows, and the next check confirms that it is
  // still on the same record.
  EXPECT_EQ(SendMessageA(v.list, LVM_GETSELECTIONMARK, 0, 0), 5);
  EXPECT_EQ(v.grid.get_record_id(5), selected);
  const std::vector<std::string> live_newest = row_texts(v, 1), live_older = row_texts(v, 2);
  EXPECT_NE(std::find(live_newest.begin(), live_newest.end(), "row 6"), live_newest.end());

  // A duplicate of a live record is ignored.
  EXPECT_FALSE(v.grid.on_fetch_record(reply_for(static_cast<int32_t>(first), echo_of(1, first, v.grid.query_generation())), true));

  // The same records after a requery read the same.
  v.grid.execute(grid_cmd::requery);
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  v.grid.wait_for_fetch_end();
  hbtest::pump();
  // After the requery both records come from the query itself, so none are kept as live rows.
  // Equal texts show that both routes format a record alike.
  EXPECT_TRUE(v.grid.live_rows().rows.empty());
  EXPECT_EQ(row_texts(v, 1), live_newest);
  EXPECT_EQ(row_texts(v, 2), live_older);
}

TEST_F(LiveGrid, WithoutASelectionANewRecordSelectsTheNewRecordsRow) {
  test_view& v = open_live(3);
  // A mark of -1 means no row is selected, so there is no record for the selection to follow.
  SendMessageA(v.list, LVM_SETSELECTIONMARK, 0, -1);
  add_rows(1, 3);
  deliver(v, static_cast<uint32_t>(v.grid.get_record_id(1)) + 1, 1);
  // Row 0 becomes the mark and is the one row selected and focused.
  EXPECT_EQ(SendMessageA(v.list, LVM_GETSELECTIONMARK, 0, 0), 0);
  EXPECT_EQ(SendMessageA(v.list, LVM_GETITEMSTATE, 0, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(SendMessageA(v.list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(LiveGrid, AChangedRecordGetsItsNewVersionAndOnlyAShownOneIsRepainted) {
  test_view& v = open_live(40);
  const int shown = v.grid.get_record_id(2);
  const int hidden = v.grid.get_record_id(35);
  // Fewer than 34 rows fit on a page, so with 40 records row 35 lies below the visible part while
  // row 2 is in it.
  ASSERT_LT(SendMessageA(v.list, LVM_GETCOUNTPERPAGE, 0, 0), 34);
  ASSERT_EQ(engine->execute_sql(("update conns set fld_5_9 = 'changed' where fld_1_1 in (" + std::to_string(shown) +
                                 "," + std::to_string(hidden) + ")")
                                    .c_str(),
                                0),
            0);
  // The hidden record comes first and must cause no repaint; the shown one must.
  for (const auto& [id, painted] : {std::pair{hidden, false}, std::pair{shown, true}}) {
    SCOPED_TRACE(id);
    // Clears pending painting, and the assertion below confirms it, so an update region found
    // after the fetch can only stem from the fetch.
    UpdateWindow(v.list);
    RECT dirty{};
    ASSERT_FALSE(GetUpdateRect(v.list, &dirty, FALSE));
    EXPECT_TRUE(v.grid.on_fetch_record(
        reply_for(id, echo_of(2, static_cast<uint32_t>(id), v.grid.query_generation())), true));
    EXPECT_EQ(GetUpdateRect(v.list, &dirty, FALSE) != 0, painted);
    // The new version is stored for the hidden row as well, so it shows once that row is scrolled
    // into view.
    ASSERT_EQ(v.grid.live_rows().changed.count(static_cast<uint32_t>(id)), 1u);
  }
  // A changed record replaces the texts of its existing row and adds none to the live rows.
  EXPECT_TRUE(v.grid.live_rows().rows.empty());
  for (int row : {2, 35}) {
    const std::vector<std::string> texts = row_texts(v, row);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "changed"), texts.end()) << row;
  }
  // A record the host no longer finds: its version is no longer valid.
  EXPECT_TRUE(v.grid.on_fetch_record(make_result(1, echo_of(2, static_cast<uint32_t>(shown), v.grid.query_generation()), {}), true));
  // The entry stays in the map but is marked as not valid.
  EXPECT_FALSE(v.grid.live_rows().changed.at(static_cast<uint32_t>(shown))->valid);
}

TEST_F(LiveGrid, MalformedResultsAreDroppedWhole) {
  test_view& v = open_live(3);
  add_rows(1, 3);
  const uint32_t key = static_cast<uint32_t>(v.grid.get_record_id(1)) + 1;
  const uint32_t g = v.grid.query_generation();
  // The sound reply that the cases below vary. It is accepted at the end, so each refusal comes
  // from the altered part.
  const std::vector<uint8_t> good = reply_for(static_cast<int32_t>(key), echo_of(1, key, g));
  // Patches one number in a copy: offset 0 is the status, 4 the field count and 24 + 72 the first
  // value's length.
  auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> c = good;
    put_u32(c, at, value);
    return c;
  };
  // The echo has 8 bytes instead of 12, so the generation is missing.
  std::vector<uint8_t> short_echo = make_result(2, std::vector<uint8_t>(8, 0), {});
  std::vector<uint8_t> unterminated = good;
  std::memset(unterminated.data() + 24 + 8, 'x', 64);
  // No live rows exist yet, so this is 6 and the case below claims 7 fields.
  const size_t columns = v.grid.live_rows().rows.size() + 6;
  const struct {
    const char* name;
    std::vector<uint8_t> copy;
  } cases[] = {
      {"short echo", short_echo},
      {"old generation", reply_for(static_cast<int32_t>(key), echo_of(1, key, g - 1))},
      {"status 0", with(0, 0)},
      {"kind 3", reply_for(static_cast<int32_t>(key), echo_of(3, key, g))},
      {"huge value length", with(24 + 72, 0x7FFFFFFF)},
      {"more fields than columns", with(4, static_cast<uint32_t>(columns + 1))},
      {"unterminated column name", unterminated},
      {"another key than asked for", reply_for(static_cast<int32_t>(key), echo_of(1, key + 50, g))},
      {"a cut copy", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
  };
  // Both maps must stay empty after each case, so a refused result leaves nothing half stored. The
  // case cut at 100 bytes ends right after the first block's header, before its value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(v.grid.on_fetch_record(c.copy, true));
    EXPECT_TRUE(v.grid.live_rows().rows.empty());
    EXPECT_TRUE(v.grid.live_rows().changed.empty());
  }
  // Through the section and the timer as well.
  host->send_reply(v.list, with(24 + 72, 0x7FFFFFFF));
  // The message handler merely queues the copy; it is examined and dropped on the next timer step.
  EXPECT_EQ(v.grid.live_rows().pending_results.size(), 1u);
  advance(100);
  EXPECT_TRUE(v.grid.live_rows().pending_results.empty());
  EXPECT_TRUE(v.grid.live_rows().rows.empty());
  EXPECT_EQ(items(v), v.grid.row_count() + 1);
  // The sound one is taken.
  EXPECT_TRUE(v.grid.on_fetch_record(good, true));
  EXPECT_EQ(v.grid.live_rows().rows.size(), 1u);
}

// The same through the host's sections and messages, as another process
// would send them: every copy is read within its bounds and dropped whole.
TEST_F(LiveGrid, MalformedSectionsSentWithTheirMessagesAreDroppedWhole) {
  test_view& v = open_live(3);
  add_rows(1, 3);
  const uint32_t key = static_cast<uint32_t>(v.grid.get_record_id(1)) + 1;
  const uint32_t g = v.grid.query_generation();
  const std::vector<uint8_t> good = reply_for(static_cast<int32_t>(key), echo_of(1, key, g));
  auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> c = good;
    put_u32(c, at, value);
    return c;
  };
  std::vector<uint8_t> unterminated = good;
  std::memset(unterminated.data() + 24 + 8, 'x', 64);
  std::vector<uint8_t> long_echo = good;
  // The claimed echo is as long as the whole section, but it starts at 12, so it would run past
  // the end.
  put_u32(long_echo, 8, reply_layout::size);
  const struct {
    const char* name;
    std::vector<uint8_t> copy;
  } results[] = {
      {"short echo", make_result(2, std::vector<uint8_t>(8, 0), {})},
      {"an echo longer than the section", long_echo},
      {"old generation", reply_for(static_cast<int32_t>(key), echo_of(1, key, g - 1))},
      {"status 0", with(0, 0)},
      {"huge value length", with(24 + 72, 0xFFFFFFFFu)},
      {"more fields than columns", with(4, 0x10000)},
      {"unterminated column name", unterminated},
  };
  for (const auto& c : results) {
    SCOPED_TRACE(c.name);
    // Each copy goes the full way, through the section, the message, the queue and the timer, so
    // the checks are made on what the grid copied out.
    host->send_reply(v.list, c.copy);
    advance(100);
    EXPECT_TRUE(v.grid.live_rows().pending_results.empty());
    EXPECT_TRUE(v.grid.live_rows().rows.empty());
    EXPECT_TRUE(v.grid.live_rows().changed.empty());
    EXPECT_EQ(items(v), v.grid.row_count() + 1);
  }
  // Change notices: a table name without its terminator anywhere in the
  // section, another table, an unknown kind. None leads to a request.
  const size_t sent = host->requests.size();
  // Key and kind are then set to good values, which leaves the missing terminator as the sole
  // reason to ignore this notice.
  std::memset(host->change.view, 'x', host->change.size);
  std::memcpy(host->change.view + change_layout::key, &key, 4);
  const uint32_t added = change_kind::added;
  std::memcpy(host->change.view + change_layout::kind, &added, 4);
  // Sent by hand, because send_change would write a proper name over the filler.
  SendMessageA(v.list, msg_record_changed, 0, 0);
  host->send_change(v.list, key, change_kind::added, "other");
  host->send_change(v.list, key, 3, "conns");
  // Longer than the 500 ms send period, so a request wrongly queued by any of the three notices
  // would have gone out by now.
  advance(1000);
  EXPECT_EQ(host->requests.size(), sent);
  EXPECT_TRUE(v.grid.live_rows().pending_sql.empty());
  // The sound notice and result are taken.
  host->send_change(v.list, key, change_kind::added, "conns");
  pump_timer_until([&] { return host->requests.size() > sent; });
  // The reply built at the start still fits, since no requery has changed the generation in
  // between.
  host->send_reply(v.list, good);
  advance(100);
  EXPECT_EQ(v.grid.live_rows().rows.size(), 1u);
}

TEST_F(LiveGrid, OneRequestWaitsAtATimeAndABusyAnswerShowsNothing) {
  test_view& v = open_live(2);
  add_rows(4, 2);
  const uint32_t first = static_cast<uint32_t>(v.grid.get_record_id(1)) + 1;
  const size_t sent = host->requests.size();
  host->send_change(v.list, first, change_kind::added, "conns");
  host->send_change(v.list, first + 1, change_kind::added, "conns");
  pump_timer_until([&] { return host->requests.size() > sent; });
  // More than one send period passes, so what holds the second request back is the missing answer
  // and not the clock.
  advance(1000);
  ASSERT_EQ(host->requests.size(), sent + 1);  // the second waits for the answer to the first
  // The engine was busy: no row, and the answer frees the turn at once.
  const std::vector<uint8_t> echo(host->requests[sent].begin() + 524, host->requests[sent].begin() + 536);
  host->send_reply(v.list, make_result(reply_status::busy, echo, {}));
  // No time is advanced between the busy answer and this check: the next request goes out while
  // the reply message is being handled.
  ASSERT_EQ(host->requests.size(), sent + 2);
  const std::vector<uint8_t> next(host->requests[sent + 1].begin() + 524, host->requests[sent + 1].begin() + 536);
  EXPECT_EQ(next, echo_of(1, first + 1, v.grid.query_generation()));
  host->send_reply(v.list, reply_for(static_cast<int32_t>(first + 1), next));
  advance(100);
  ASSERT_EQ(v.grid.live_rows().rows.size(), 1u);
  // Only the second record has become a row; the one answered as busy is not shown.
  EXPECT_EQ(v.grid.live_rows().rows.begin()->first, first + 1);
  // A reply that never comes frees the turn after five seconds.
  host->send_change(v.list, first + 2, change_kind::added, "conns");
  host->send_change(v.list, first + 3, change_kind::added, "conns");
  pump_timer_until([&] { return host->requests.size() > sent + 2; });
  // Four seconds is still inside the waiting time, so just the request for first + 2 has gone out.
  // The one for first + 3 follows when the wait runs out.
  advance(4000);
  EXPECT_EQ(host->requests.size(), sent + 3);
  pump_timer_until([&] { return host->requests.size() > sent + 3; });
}

TEST_F(LiveGrid, TwoGridsShareTheSendClock) {
  test_view& v = open_live(2);
  node("Conns2", {{"DataTable", "conns"}, {"EnableDBNotify", "yes"}});
  second = std::make_unique<test_view>("Conns2", header_kind::plain, RECT{0, 300, 480, 600});
  open_and_wait(*second);
  ASSERT_TRUE(second->grid.live());
  // The keys need not exist in the table, because the test counts requests and sends no reply.
  host->send_change(v.list, 900, 1, "conns");
  host->send_change(second->list, 901, 1, "conns");
  // The first tick starts the clock; more than 500 ms later one grid sends
  // and starts it again, the other waits for the next period.
  const size_t sent = host->requests.size();
  advance(100);
  // Counted from the start of this sequence, the clock starts at 100 ms. At 600 exactly 500 have
  // passed, which is not enough; at 700 one grid sends and restarts it. At 1200 it is again
  // exactly 500, and at 1300 the other grid sends.
  advance(500);
  EXPECT_EQ(host->requests.size(), sent);
  advance(100);
  EXPECT_EQ(host->requests.size(), sent + 1);
  advance(500);
  EXPECT_EQ(host->requests.size(), sent + 1);
  advance(100);
  EXPECT_EQ(host->requests.size(), sent + 2);
}

TEST_F(LiveGrid, CloseLogsSuspendsTheGridUntilOpenLogs) {
  test_view& v = open_live(2);
  EXPECT_EQ(SendMessageA(v.list, host->close_logs, 0, 0), 1);
  EXPECT_TRUE(log_suspended());
  EXPECT_EQ(v.grid.state(), view_state::closed);
  // Starts at 1, so the 0 checked below must have been written by is_open.
  int open = 1;
  engine->is_open(&open);
  EXPECT_EQ(open, 0);
  // A requery asked for during the suspension must not open the log again; both the view and the
  // engine stay closed.
  v.grid.execute(grid_cmd::requery);
  hbtest::pump();
  EXPECT_EQ(v.grid.state(), view_state::closed);
  engine->is_open(&open);
  EXPECT_EQ(open, 0);
  EXPECT_EQ(SendMessageA(v.list, host->open_logs, 0, 0), 1);
  EXPECT_FALSE(log_suspended());
  // Nothing but the open-logs message was sent, so the grid starts its query again by itself.
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  v.grid.wait_for_fetch_end();
  engine->is_open(&open);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(v.grid.row_count(), 2);
}

TEST_F(LiveGrid, TheHostCheckFollowsTheHostAwayAndBack) {
  test_view& v = open_live(2);
  advance(100);  // the host clock starts
  // The host window disappears without telling the grid, which finds out at its next timed check.
  host.reset();
  advance(2100);
  // The view reopens after the loss and carries on without live updates, so its state is awaited
  // before the host fields are read.
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  EXPECT_EQ(v.grid.host_window(), nullptr);
  EXPECT_FALSE(v.grid.live());
  host = std::make_unique<fake_host>();
  advance(2100);
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  EXPECT_EQ(v.grid.host_window(), host->window);
  EXPECT_TRUE(v.grid.live());
  // The new host starts with an empty list, so the count of 1 shows that the grid registered with
  // it once and not on every check.
  EXPECT_EQ(host->registrations.size(), 1u);
}

TEST_F(LiveGrid, ABurstOfReloadNoticesCostsOneRefresh) {
  test_view& v = open_live(5);
  // Registering the same string gives the same message number throughout the system, so this
  // matches the message the grid listens for.
  const UINT reload = RegisterWindowMessageA("Harbelt Reload Notify");
  v.grid.fill_row_cache(1, 4);
  row_cache* cached = v.grid.find_cached_row(1);
  ASSERT_NE(cached, nullptr);
  ASSERT_GT(cached->texts.size(), 1u);
  // The right text is read before the cached one is overwritten, to be compared after the refresh.
  const std::string fresh = cell(v, 1, 1);
  cached->texts[1] = "stale";  // what a lookup table said before the reload
  SendMessageA(v.list, reload, 0, 0);
  advance(1000);
  // The second notice starts the wait again. At 2000 ms after it, 3000 ms after the first, the old
  // text is still there; one step later the refresh has run.
  SendMessageA(v.list, reload, 0, 0);
  advance(2000);
  EXPECT_EQ(cell(v, 1, 1), "stale");  // 2000 ms after the last notice: not yet
  advance(100);
  EXPECT_EQ(cell(v, 1, 1), fresh);
}

TEST_F(LiveGrid, MoreThan2000LiveRowsLeadToOneRequery) {
  test_view& v = open_live(1);
  advance(100);  // the host clock starts
  const int32_t key = v.grid.get_record_id(1);
  const uint32_t g = v.grid.query_generation();
  // One record's reply, with its echo's id and its key value set for each.
  std::vector<uint8_t> reply = reply_for(key, echo_of(1, 0, g));
  // Parsed once just to locate the key value. The parsed fields point into reply, so the
  // difference from its start is an offset that holds while the buffer is patched in place.
  live_result parsed;
  ASSERT_TRUE(read_live_result(reply.data(), reply.size(), 16, parsed));
  size_t key_at = 0;
  for (const live_field& f : parsed.fields)
    if (f.field_id == 1) key_at = static_cast<size_t>(f.value - reply.data());
  // Offset 0 is the status, so a value can't lie there and 0 can stand for "not found".
  ASSERT_NE(key_at, 0u);
  for (uint32_t k = 1000; k < 1000 + 2001; ++k) {
    // Offset 16 is the record id in the echo: 12 bytes of header and 4 of kind. It must equal the
    // key value in the record, or the result is refused.
    put_u32(reply, 16, k);
    put_u32(reply, key_at, k);
    ASSERT_TRUE(v.grid.on_fetch_record(reply, true));
  }
  // One query row, 2001 live rows and the marker row. The rows go past 2000 at once; the requery
  // waits for the timer.
  EXPECT_EQ(items(v), 1 + 2001 + 1);
  advance(2100);
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  // The generation rises by one with the requery, and the live rows are dropped because the query
  // now covers the records.
  EXPECT_EQ(v.grid.query_generation(), g + 1);
  EXPECT_TRUE(v.grid.live_rows().rows.empty());
  // A further period passes without another requery, since the count of live rows is back at zero.
  advance(2100);
  EXPECT_EQ(v.grid.query_generation(), g + 1);
}

}  // namespace
}  // namespace gridtest

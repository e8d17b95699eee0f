// The record set: positions and moves, values of every column type, add,
// edit and delete by bookmark, change notification and the failure lines.
#include <cstring>
#include <string>
#include <vector>

#include "connection/odbc_text.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_ids.h"
#include "hb_test.h"
#include "query_fixture.h"

namespace enginetest {
namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int b : list) out.push_back(static_cast<uint8_t>(b));
  return out;
}

TEST_F(QueryTest, EmptyResultThenFirstAppendLandsOnTheNewRecord) {
  record_set q = open_set();
  int value = 7;
  EXPECT_EQ(q->is_open(&value), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(q->get_position(&value), 0);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(q->get_record_count(&value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(q->move_first(), 1);

  uint32_t mark = add_dword(q.get(), 41);
  EXPECT_NE(mark, 0u);
  EXPECT_EQ(dword_of(q.get()), 41u);
  uint32_t current = 0;
  EXPECT_EQ(q->get_bookmark(&current), 0);
  EXPECT_EQ(current, mark);
}

TEST_F(QueryTest, EveryColumnTypeReadsBackByteForByte) {
  struct row {
    uint32_t field;
    std::vector<uint8_t> value;
  } rows[] = {
      {fid::byte, bytes({0xFE})},
      {fid::chr, bytes({0x41})},
      {fid::word, bytes({0x34, 0x12})},
      {fid::shrt, bytes({0xFF, 0xFF})},
      {fid::dword, bytes({0x78, 0x56, 0x34, 0x12})},
      {fid::lng, bytes({0xFE, 0xFF, 0xFF, 0xFF})},
      {fid::ip, bytes({0x0A, 0x00, 0x00, 0x01})},
      {fid::text, bytes({'h', 'e', 'l', 'l', 'o'})},
      {fid::binary, bytes({0x00, 0xFF, 0x10})},
      {fid::date, bytes({0, 0, 0, 0, 0x90, 0xD2, 0xE2, 0x40})},  // 38547.5
      {fid::guid, bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})},
  };
  {
    record_set q = open_set();
    ASSERT_EQ(q->add_new(), 0);
    uint32_t key = 12345;
    EXPECT_EQ(q->set_field(fid::key, &key, 4), 0);  // the database fills the key
    for (const auto& r : rows)
      EXPECT_EQ(q->set_field(r.field, r.value.data(), uint32_t(r.value.size())), 0) << r.field;
    ASSERT_EQ(q->update(nullptr), 0);
  }
  record_set q = open_set();
  for (const auto& r : rows) {
    uint32_t size = 0;
    ASSERT_EQ(q->get_field(r.field, nullptr, &size), 0) << r.field;
    EXPECT_EQ(size, r.value.size()) << r.field;
    std::vector<uint8_t> got(64, 0xCC);
    size = uint32_t(got.size());
    ASSERT_EQ(q->get_field(r.field, got.data(), &size), 0) << r.field;
    ASSERT_EQ(size, r.value.size()) << r.field;
    got.resize(size);
    EXPECT_EQ(got, r.value) << r.field;
  }
  // The address is kept with its bytes reversed.
  EXPECT_EQ(uint32_t(select_long(db->connection(), "logs", "fld_8_8")), 0x0A000001u);
  // A fixed-size field read into a larger buffer fills only its size.
  uint8_t wide[8] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
  uint32_t size = sizeof wide;
  ASSERT_EQ(q->get_field(fid::word, wide, &size), 0);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(wide[2], 0xCC);
  // Record size: 4 plus each other field's size, a string's twice.
  uint32_t record = 0;
  size = 4;
  ASSERT_EQ(q->get_field(fid::record_size, &record, &size), 0);
  EXPECT_EQ(record, 4u + 4 + 1 + 1 + 2 + 2 + 4 + 4 + 4 + 2 * 5 + 3 + 8 + 16);
  // By column index and by label.
  uint32_t dword = 0;
  size = 4;
  ASSERT_EQ(q->get_field_by_name("FLD_6_6", &dword, &size), 0);
  EXPECT_EQ(dword, 0x12345678u);
  EXPECT_EQ(q->get_field_by_name(nullptr, &dword, &size), E_INVALIDARG);
  field_description d;
  for (int index = 0;; ++index) {
    ASSERT_EQ(q->get_field_description(index, &d), 0);
    if (d.field_id != fid::dword) continue;
    dword = 0;
    size = 4;
    ASSERT_EQ(q->get_field_by_index(index, &dword, &size), 0);
    EXPECT_EQ(dword, 0x12345678u);
    break;
  }
}

TEST_F(QueryTest, MovesPositionsAndCountsOnALargerTable) {
  {
    record_set q = open_set();
    for (uint32_t i = 0; i < 300; ++i) add_dword(q.get(), i);
  }
  record_set q = open_set();
  int value = 0;
  ASSERT_EQ(q->get_record_count(&value), 0);
  EXPECT_EQ(value, 300);

  struct step {
    const char* what;
    int32_t (*move)(harbelt_log2*);
    int32_t result;
    int position;
  } steps[] = {
      {"first", [](harbelt_log2* s) { return s->move_first(); }, 0, 0},
      {"prev before the first", [](harbelt_log2* s) { return s->move_prev(); }, 1, -1},
      {"absolute 10", [](harbelt_log2* s) { return s->set_absolute_position(10); }, 0, 10},
      {"relative +5", [](harbelt_log2* s) { return s->move_relative(5); }, 0, 15},
      {"last keeps the position", [](harbelt_log2* s) { return s->move_last(); }, 0, 15},
      {"absolute 298", [](harbelt_log2* s) { return s->set_absolute_position(298); }, 0, 298},
      // The driver's absolute rows count from 1: row 298 is the 298th record.
      {"next", [](harbelt_log2* s) { return s->move_next(); }, 0, 299},
      {"next onto the last", [](harbelt_log2* s) { return s->move_next(); }, 0, 300},
      {"next beyond the end", [](harbelt_log2* s) { return s->move_next(); }, 1, -1},
      {"absolute 3", [](harbelt_log2* s) { return s->set_absolute_position(3); }, 0, 3},
      {"relative -3 is a first", [](harbelt_log2* s) { return s->move_relative(-3); }, 0, 0},
      {"relative before the start", [](harbelt_log2* s) { return s->move_relative(-1); }, 1, -1},
      {"absolute beyond the end", [](harbelt_log2* s) { return s->set_absolute_position(5000); }, 1, -1},
      {"quiet absolute 7", [](harbelt_log2* s) { return s->set_absolute_position_quiet(7); }, 0, 7},
      {"quiet relative +2", [](harbelt_log2* s) { return s->move_relative_quiet(2); }, 0, 9},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(s.move(q.get()), s.result) << s.what;
    ASSERT_EQ(q->get_position(&value), 0);
    EXPECT_EQ(value, s.position) << s.what;
  }
  // Absolute positions count from the first record (position 9 is row 10).
  ASSERT_EQ(q->set_absolute_position(9), 0);
  EXPECT_EQ(dword_of(q.get()), 8u);
  ASSERT_EQ(q->move_last(), 0);
  EXPECT_EQ(dword_of(q.get()), 299u);
}

TEST_F(QueryTest, AddEditAndDeleteByBookmarkAreSeenByANewQuery) {
  uint32_t marks[3];
  {
    record_set q = open_set();
    for (uint32_t i = 0; i < 3; ++i) marks[i] = add_dword(q.get(), 10 + i);
    ASSERT_EQ(q->edit(marks[1]), 0);
    uint32_t changed = 99;
    ASSERT_EQ(q->set_field(fid::dword, &changed, 4), 0);
    uint32_t edited = 0;
    ASSERT_EQ(q->update(&edited), 0);
    EXPECT_EQ(edited, marks[1]);
    EXPECT_EQ(q->delete_record(marks[0]), 0);
    EXPECT_EQ(q->delete_record(marks[0]), 1);  // gone already
    // An edit abandoned leaves the record as it was.
    ASSERT_EQ(q->edit(marks[2]), 0);
    ASSERT_EQ(q->set_field(fid::dword, &changed, 4), 0);
    EXPECT_EQ(q->cancel_update(), 0);
    EXPECT_EQ(q->update(nullptr), 0);  // nothing pending
  }
  record_set q = open_set();
  int count = 0;
  ASSERT_EQ(q->get_record_count(&count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(q->move_first(), 0);
  EXPECT_EQ(dword_of(q.get()), 99u);
  ASSERT_EQ(q->move_next(), 0);
  EXPECT_EQ(dword_of(q.get()), 12u);
  ASSERT_EQ(q->go_to_bookmark(marks[1]), 0);
  EXPECT_EQ(dword_of(q.get()), 99u);
}

// Fields that an add or edit does not modify are never written from the
// buffers an earlier add bound.
TEST_F(QueryTest, UnmodifiedFieldsAreNotWrittenFromEarlierBindings) {
  record_set q = open_set();
  ASSERT_EQ(q->add_new(), 0);
  uint32_t first = 1;
  ASSERT_EQ(q->set_field(fid::dword, &first, 4), 0);
  ASSERT_EQ(q->set_field(fid::text, "first text", 10), 0);
  uint32_t first_mark = 0;
  ASSERT_EQ(q->update(&first_mark), 0);

  ASSERT_EQ(q->add_new(), 0);
  uint32_t second = 2;
  ASSERT_EQ(q->set_field(fid::lng, &second, 4), 0);
  uint32_t second_mark = 0;
  ASSERT_EQ(q->update(&second_mark), 0);

  ASSERT_EQ(q->edit(first_mark), 0);
  ASSERT_EQ(q->set_field(fid::lng, &second, 4), 0);
  ASSERT_EQ(q->update(nullptr), 0);

  record_set check = open_set("select fld_6_6, fld_9_9, fld_7_7 from logs");
  ASSERT_EQ(check->go_to_bookmark(second_mark), 0);
  uint32_t size = 0;
  ASSERT_EQ(check->get_field(fid::text, nullptr, &size), 0);
  EXPECT_EQ(size, 0u);
  ASSERT_EQ(check->get_field(fid::dword, nullptr, &size), 0);
  EXPECT_EQ(size, 0u);
  ASSERT_EQ(check->go_to_bookmark(first_mark), 0);
  char text[32] = {};
  size = sizeof text;
  ASSERT_EQ(check->get_field(fid::text, text, &size), 0);
  EXPECT_EQ(std::string(text, size), "first text");
  EXPECT_EQ(dword_of(check.get()), 1u);
}

TEST_F(QueryTest, RefusedValuesAndArgumentErrors) {
  record_set q = open_set();
  ASSERT_EQ(q->add_new(), 0);
  uint8_t three[3] = {1, 2, 3};
  EXPECT_EQ(q->set_field(fid::dword, three, 3), 1);  // wrong size for a 4-byte field
  EXPECT_EQ(q->update(nullptr), 1);                  // nothing was modified
  EXPECT_EQ(q->set_field(777, three, 3), E_INVALIDARG);
  EXPECT_EQ(q->set_field_by_index(200, three, 3), E_INVALIDARG);
  EXPECT_EQ(q->get_field(777, three, nullptr), E_INVALIDARG);
  EXPECT_EQ(q->is_open(nullptr), E_INVALIDARG);
  EXPECT_EQ(q->get_position(nullptr), E_INVALIDARG);
  EXPECT_EQ(q->get_position_quiet(nullptr), E_POINTER);
  EXPECT_EQ(q->get_field_description(0, nullptr), E_POINTER);
  EXPECT_EQ(q->get_field_description(200, nullptr), E_POINTER);
  field_description d;
  EXPECT_EQ(q->get_field_description(200, &d), E_INVALIDARG);
  EXPECT_EQ(q->get_next_field(&d, nullptr), E_INVALIDARG);
  EXPECT_EQ(q->get_column_names(fid::dword, nullptr), E_INVALIDARG);
  EXPECT_EQ(q->get_record_count(nullptr), E_INVALIDARG);
  EXPECT_EQ(q->get_notify(nullptr), E_INVALIDARG);

  // A value longer than the read buffer cannot be read.
  std::string big(5000, 'x');
  ASSERT_EQ(q->add_new(), 0);
  ASSERT_EQ(q->set_field(fid::text, big.data(), uint32_t(big.size())), 0);
  ASSERT_EQ(q->update(nullptr), 0);
  record_set again = open_set();
  std::vector<char> buffer(8000);
  uint32_t size = uint32_t(buffer.size());
  EXPECT_EQ(again->get_field(fid::text, buffer.data(), &size), 1);
}

// What a refused or empty value leaves in the record written: a value set and
// then refused is written as zeros, an empty fixed-size value is a zero, and
// a field never set stays empty.
TEST_F(QueryTest, ARefusedValueLeavesZerosAndAnEmptyFixedValueIsZero) {
  record_set q = open_set();
  ASSERT_EQ(q->add_new(), 0);
  const uint32_t seven = 7, wide = 0x11223344;
  uint8_t three[3] = {1, 2, 3};
  ASSERT_EQ(q->set_field(fid::dword, &seven, 4), 0);
  EXPECT_EQ(q->set_field(fid::dword, three, 3), 1);
  EXPECT_EQ(q->set_field(fid::ip, nullptr, 4), 1);
  ASSERT_EQ(q->set_field(fid::lng, nullptr, 0), 0);
  ASSERT_EQ(q->set_field(fid::word, &wide, 2), 0);
  uint32_t mark = 0;
  ASSERT_EQ(q->update(&mark), 0);

  record_set check = open_set();
  ASSERT_EQ(check->go_to_bookmark(mark), 0);
  const struct {
    uint32_t field;
    uint32_t size;
    uint32_t value;
  } expected[] = {{fid::dword, 4, 0}, {fid::lng, 4, 0}, {fid::word, 2, 0x3344}, {fid::ip, 0, 0}};
  for (const auto& e : expected) {
    uint32_t value = 0, size = sizeof value;
    ASSERT_EQ(check->get_field(e.field, &value, &size), 0) << e.field;
    EXPECT_EQ(size, e.size) << e.field;
    EXPECT_EQ(value, e.value) << e.field;
  }
}

// Successive adds through one record set: each record holds exactly the
// fields set for it, whether the set of fields, a value's length or the
// record set's position changed between them.
TEST_F(QueryTest, EachAddWritesOnlyItsOwnFields) {
  const std::string longer(300, 'L');
  const struct {
    uint32_t dword, lng;  // 0: not set
    const char* text;  // null: not set
    bool move_before;  // read a record back before this add
  } adds[] = {
      {1, 0, "first", false},    {2, 0, "short", false},     {3, 0, longer.c_str(), false},
      {4, 44, nullptr, false},   {5, 0, nullptr, false},     {0, 0, "only text", false},
      {7, 0, "after a move", true}, {8, 0, "same fields", false},
  };
  record_set q = open_set();
  std::vector<uint32_t> marks;
  for (const auto& a : adds) {
    if (a.move_before) {
      ASSERT_EQ(q->move_first(), 0);
      EXPECT_EQ(dword_of(q.get()), 1u);
    }
    ASSERT_EQ(q->add_new(), 0);
    if (a.dword) {
      ASSERT_EQ(q->set_field(fid::dword, &a.dword, 4), 0);
    }
    if (a.lng) {
      ASSERT_EQ(q->set_field(fid::lng, &a.lng, 4), 0);
    }
    if (a.text) {
      ASSERT_EQ(q->set_field(fid::text, a.text, uint32_t(std::strlen(a.text))), 0);
    }
    marks.push_back(0);
    ASSERT_EQ(q->update(&marks.back()), 0) << a.dword;
  }

  record_set check = open_set();
  for (size_t i = 0; i < std::size(adds); ++i) {
    ASSERT_EQ(check->go_to_bookmark(marks[i]), 0) << i;
    for (const auto& [field, expected] : {std::pair{fid::dword, adds[i].dword}, std::pair{fid::lng, adds[i].lng}}) {
      uint32_t value = 0, size = sizeof value;
      ASSERT_EQ(check->get_field(field, &value, &size), 0) << i;
      EXPECT_EQ(size, expected ? 4u : 0u) << i << " field " << field;
      EXPECT_EQ(value, expected) << i << " field " << field;
    }
    char text[400] = {};
    uint32_t size = sizeof text;
    ASSERT_EQ(check->get_field(fid::text, text, &size), 0) << i;
    EXPECT_EQ(std::string(text, size), adds[i].text ? adds[i].text : "") << i;
  }

  // A record set without the record size column: the second add sets the
  // first of the first add's fields only.
  record_set some = open_set("select fld_1_1, fld_6_6, fld_7_7 from logs");
  const uint32_t one = 1, two = 2;
  uint32_t both = 0, first_only = 0;
  ASSERT_EQ(some->add_new(), 0);
  ASSERT_EQ(some->set_field(fid::dword, &one, 4), 0);
  ASSERT_EQ(some->set_field(fid::lng, &two, 4), 0);
  ASSERT_EQ(some->update(&both), 0);
  ASSERT_EQ(some->add_new(), 0);
  ASSERT_EQ(some->set_field(fid::dword, &two, 4), 0);
  ASSERT_EQ(some->update(&first_only), 0);
  record_set again = open_set();
  ASSERT_EQ(again->go_to_bookmark(first_only), 0);
  uint32_t lng = 0, size = sizeof lng;
  ASSERT_EQ(again->get_field(fid::lng, &lng, &size), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(dword_of(again.get()), 2u);
}

// An add left its bindings, then a longer value moved a field to another
// buffer and a move abandoned the next add: the move's fetch must write into
// no buffer of the earlier add (the sanitizer build sees a freed one), and
// the record set goes on reading and adding.
TEST_F(QueryTest, AMoveAfterAnAddWritesIntoNoBufferOfTheAdd) {
  record_set q = open_set();
  for (uint32_t value : {1u, 2u}) {
    ASSERT_EQ(q->add_new(), 0);
    ASSERT_EQ(q->set_field(fid::dword, &value, 4), 0);
    ASSERT_EQ(q->set_field(fid::text, "short", 5), 0);
    ASSERT_EQ(q->update(nullptr), 0);
  }

  ASSERT_EQ(q->add_new(), 0);
  const std::string longer(300, 'L');
  ASSERT_EQ(q->set_field(fid::text, longer.data(), uint32_t(longer.size())), 0);
  ASSERT_EQ(q->move_first(), 0);
  EXPECT_EQ(dword_of(q.get()), 1u);

  const uint32_t mark = add_dword(q.get(), 3);
  record_set check = open_set();
  ASSERT_EQ(check->go_to_bookmark(mark), 0);
  EXPECT_EQ(dword_of(check.get()), 3u);
}

TEST_F(QueryTest, FieldListAndColumnNames) {
  record_set q = open_set("select fld_6_6 as amount, fld_9_9 from logs");
  int count = 0;
  ASSERT_EQ(q->get_field_count(&count), 0);
  EXPECT_EQ(count, 2);
  field_position at = nullptr;
  ASSERT_EQ(q->get_first_field(&at), 0);
  std::vector<std::string> labels;
  field_description d;
  d.caller_word = 0xABCD;
  while (at) {
    ASSERT_EQ(q->get_next_field(&d, &at), 0);
    labels.push_back(d.label);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"amount", "fld_9_9"}));
  EXPECT_EQ(d.caller_word, 0xABCDu);
  EXPECT_EQ(d.field_id, fid::text);
  EXPECT_EQ(d.type_code, 9u);
  column_names names;
  ASSERT_EQ(q->get_column_names_by_index(0, &names), 0);
  EXPECT_STREQ(names.table, "logs");
  EXPECT_EQ(names.table_length, 4u);
  EXPECT_STREQ(names.column, "fld_6_6");
  EXPECT_EQ(names.column_length, 7u);
  EXPECT_STREQ(names.type_name, "INTEGER");
}

class recording_channel : public log_access_link {
 public:
  bool watches_table(const char* table) override { return std::string(table) == "logs"; }
  void notify_table_change(const char* table, uint32_t key, int kind) override {
    changes.push_back({key, kind});
  }
  std::vector<std::pair<uint32_t, int>> changes;
};

// Each change is reported with the key of the record it touched, wherever
// the cursor stood.
TEST_F(QueryTest, ChangesAreReportedToWatchingViewers) {
  auto channel = std::make_unique<recording_channel>();
  recording_channel* seen = channel.get();
  db->set_log_access(std::move(channel));
  uint32_t marks[3];
  record_set q = open_set();
  for (uint32_t i = 0; i < 3; ++i) marks[i] = add_dword(q.get(), i);  // notification off
  EXPECT_TRUE(seen->changes.empty());

  record_set w = open_set();
  ASSERT_EQ(w->set_notify(1), 0);
  int on = 0;
  ASSERT_EQ(w->get_notify(&on), 0);
  EXPECT_EQ(on, 1);
  auto key_at = [&](uint32_t mark) {
    record_set r = open_set();
    EXPECT_EQ(r->go_to_bookmark(mark), 0);
    uint32_t key = 0, size = 4;
    EXPECT_EQ(r->get_field(fid::key, &key, &size), 0);
    return key;
  };
  ASSERT_EQ(w->move_first(), 0);
  uint32_t added = add_dword(w.get(), 7);
  ASSERT_EQ(w->edit(marks[1]), 0);
  uint32_t v = 5;
  ASSERT_EQ(w->set_field(fid::dword, &v, 4), 0);
  ASSERT_EQ(w->update(nullptr), 0);
  ASSERT_EQ(w->move_first(), 0);
  ASSERT_EQ(w->delete_record(marks[2]), 0);
  ASSERT_EQ(w->delete_record(0), 0);
  EXPECT_EQ(seen->changes, (std::vector<std::pair<uint32_t, int>>{
                               {key_at(added), 1}, {key_at(marks[1]), 2}, {3, 4}, {1, 4}}));
  EXPECT_EQ(key_at(added), 4u);
  EXPECT_EQ(key_at(marks[1]), 2u);
}

TEST_F(QueryTest, FailureLinesStopAtTheLimitUntilTheQueryCloses) {
  struct row {
    const char* setting;
    int lines;
  } rows[] = {{"2", 3}, {"0", 11}, {"abc", 11}};
  for (const auto& r : rows) {
    set_ini("Logging", "MaxQueryLogFailedRecord", r.setting);
    record_set q = open_set();
    clear_log();
    for (int i = 0; i < 15; ++i) EXPECT_EQ(q->go_to_bookmark(999999), 1);
    int lines = 0;
    for (const auto& line : log_texts())
      if (line.find("Go to operation failed. Description:") != std::string::npos) ++lines;
    EXPECT_EQ(lines, r.lines) << r.setting;
  }
}

// A record set released after its database object is gone closes quietly.
TEST_F(QueryTest, RecordSetOutlivesItsDatabase) {
  record_set q = open_set();
  add_dword(q.get(), 3);
  db.reset();
  int open_now = 1;
  ASSERT_EQ(q->is_open(&open_now), 0);
  EXPECT_EQ(open_now, 0);
  EXPECT_EQ(q->move_first(), 1);
  EXPECT_EQ(q->requery(), 1);
}

TEST_F(QueryTest, DeferredAndFailedOpens) {
  harbelt_log2* raw = nullptr;
  EXPECT_EQ(db->open_query("select * from no_such_table", 0, &raw), 1);
  EXPECT_EQ(raw, nullptr);
  record_set q = open_set("select * from logs", 1);
  ASSERT_TRUE(q);
  int open_now = 1;
  ASSERT_EQ(q->is_open(&open_now), 0);
  EXPECT_EQ(open_now, 0);
  EXPECT_EQ(q->move_first(), 1);
  EXPECT_EQ(q->set_field(fid::dword, &open_now, 4), 1);
  EXPECT_EQ(q->set_open(1), 0);
  ASSERT_EQ(q->is_open(&open_now), 0);
  EXPECT_EQ(open_now, 1);
  EXPECT_EQ(q->requery(), 0);
  EXPECT_EQ(q->set_open(0), 0);
  ASSERT_EQ(q->is_open(&open_now), 0);
  EXPECT_EQ(open_now, 0);
}

int damage_of(harbelt_log2* q) {
  void* answer = nullptr;
  if (q->QueryInterface(IID_harbelt_log_damage, &answer) != S_OK || !answer) return -1;
  auto* damage = static_cast<harbelt_log_damage*>(answer);
  int damaged = -1;
  EXPECT_EQ(damage->is_damaged(&damaged), 0);
  EXPECT_EQ(damage->is_damaged(nullptr), E_INVALIDARG);
  damage->Release();
  return damaged;
}

// A record set tells a failure on a damaged file from an empty or failed
// one: when its statement cannot run, and when a row cannot be read. The
// answer holds until the set is opened again.
// The connection closes under an open record set (a repair, the cleaner):
// its statement goes with the connection, and the set, closed, never uses
// the freed handle afterwards.
TEST_F(QueryTest, ARecordSetOpenWhenItsConnectionClosesIsClosedWithIt) {
  record_set set = open_set();
  add_dword(set.get(), 7);
  int open = 0;
  ASSERT_EQ(set->is_open(&open), 0);
  ASSERT_EQ(open, 1);
  db->close_connection();
  ASSERT_EQ(set->is_open(&open), 0);
  EXPECT_EQ(open, 0);
  EXPECT_EQ(set->cancel(), 0);
  EXPECT_EQ(set->set_open(0), 0);
  EXPECT_NE(set->move_first(), 0);
}

TEST_F(QueryTest, ARecordSetTellsWhenItMetADamagedFile) {
  constexpr size_t page = 4096;
  constexpr unsigned char table_leaf = 0x0D;
  record_set filling = open_set();
  EXPECT_EQ(damage_of(filling.get()), 0);
  for (uint32_t i = 0; i < 300; ++i) add_dword(filling.get(), i);
  filling.reset();
  harbelt_log2* failed = nullptr;
  EXPECT_EQ(db->open_query("select * from no_such_table", query_flag::deferred, &failed), 0);
  EXPECT_NE(failed->set_open(1), 0);
  EXPECT_EQ(damage_of(failed), 0);
  failed->Release();
  ASSERT_EQ(db->execute_sql("create index logs_6 on logs (fld_6_6)"), 0);
  db->close_connection();
  const std::string sound = hbtest::read_file(db_path());
  struct {
    const char* what;
    bool (*pick)(unsigned char kind);
    const char* sql;
  } cases[] = {
      {"every page", [](unsigned char) { return true; }, "select * from logs order by fld_6_6"},
      // The keys come from the index; the rows cannot be read.
      {"the rows' pages", [](unsigned char kind) { return kind == table_leaf; }, "select * from logs order by fld_6_6"},
  };
  set_ini("Repair", "ErrorDetect", "yes");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = sound;
    for (size_t at = page; at + page <= bytes.size(); at += page)
      if (c.pick(static_cast<unsigned char>(bytes[at]))) std::memset(bytes.data() + at, 0xA5, page);
    ASSERT_TRUE(hbtest::write_file(db_path(), bytes));
    open();
    record_set q = open_set(c.sql, query_flag::deferred | query_flag::read_only);
    const bool ran = q->set_open(1) == 0 && q->move_first_quiet() == 0;
    EXPECT_FALSE(ran);
    EXPECT_EQ(damage_of(q.get()), 1);
    db->close_connection();
    ASSERT_TRUE(hbtest::write_file(db_path(), sound));
    open();
    EXPECT_EQ(q->set_open(1), 0);
    EXPECT_EQ(damage_of(q.get()), 0);
    EXPECT_EQ(q->move_first_quiet(), 0);
    q.reset();
    db->close_connection();
  }
}

}  // namespace
}  // namespace enginetest

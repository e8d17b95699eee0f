// The log writer: its table opened against the real logging engine (made,
// then brought up to date), the host's live-update switch, the failure that
// holds until close, and the registration in the viewer's "hb_log.ini"
// compared line by line. The switch lives in the program's own settings
// file, so these cases run one at a time.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/string.h"
#include "fake_engine.h"
#include "hb_test.h"
#include "interfaces/field_types.h"
#include "plugin_fw/log/hb_log_impl.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

// Opens a plug-in's log table through a logging engine, writes records and registers the log in a
// viewer file, then reads back the results. The log class under test gets everything from
// overridden methods: table, fields, columns, node, engine and viewer path, all public members
// that a test can change before it calls open or register_in_viewer. Most tests use the real
// engine from the fixture; one uses a fake to control the answer for the notifying record set. The
// live-update switch is shared through the host's settings file, so it is cleared before and after
// use.
constexpr char kTable[] = "mail_test";

// The descriptor keeps the pointer it is given, not a copy, so the name has to outlive it; the
// string literals used here do.
column_descriptor field(const char* name, int32_t id, uint32_t type, uint32_t flags = 0) {
  column_descriptor d;
  d.caption = const_cast<char*>(name);
  d.field_id = id;
  d.type_code = type;
  d.flags = flags;
  return d;
}

log_column_info column(uint32_t id, uint32_t caption, uint32_t flags, uint32_t width, int32_t position,
                       const char* renderer = "", const char* rule = "") {
  log_column_info c;
  c.field_id = id;
  c.caption_id = caption;
  c.display_flags = flags;
  c.width = width;
  c.sort_position = position;
  c.renderer = renderer;
  c.rule = rule;
  return c;
}

// A plug-in's log: its table, columns and node, its engine and viewer file.
class test_log : public hb_log_impl {
 public:
  explicit test_log(harbelt_data2* service = nullptr, std::string viewer = {})
      : engine(service), viewer_ini(std::move(viewer)) {
    // The cast only fits the literal to the descriptor's non-const pointer; the name must not be
    // written through it.
    table.name = const_cast<char*>(kTable);
    fields = {field("Key", 100, field_type::key), field("Time", 101, field_type::date_time, column_flag::age_column),
              field("Sender", 102, field_type::string), field("Size", 103, field_type::dword)};
    // Field 104 appears here but not among the fields above, so no type is known for it and its
    // viewer line has no renderer name. Sort position -1 keeps column 100 out of the default
    // order, and columns 102 and 103 share position 1 and keep their order in this list.
    columns = {column(100, 0, 0x03, 60, -1), column(101, 10, 0x01, 100, 0, "", "RULE_DATETIME"),
               column(102, 11, 0x21, 180, 1, "<test.hfp>", "RULE_STRING"), column(103, 12, 0x12, 80, 1),
               column(104, 0, 0x41, 0, 2, "", "")};
    node.section = "MailTest";
    node.display_name_id = 1;
    node.icon_module = "test.hfp";
    node.icon_index = 3;
    node.open_icon_module = "test.hfp";
    node.open_icon_index = 4;
    node.can_add_filter = 1;
  }

  // Hands out pointers to the members themselves, so what open fills in can be seen in table
  // afterwards. Either argument may be null, and a cleared flag stands for a plug-in without that
  // record.
  void get_log_descriptors(table_descriptor** t, log_node_info** n) override {
    if (t) *t = with_table ? &table : nullptr;
    if (n) *n = with_node ? &node : nullptr;
  }
  // The pointers lead into the vectors, so fields or columns must not be added or removed while
  // the log may still use them. An emptied vector gives a count of 0.
  void get_log_columns(column_descriptor** f, unsigned* field_count, log_column_info** c,
                       unsigned* column_count) override {
    if (f) *f = fields.data();
    if (field_count) *field_count = static_cast<unsigned>(fields.size());
    if (c) *c = columns.data();
    if (column_count) *column_count = static_cast<unsigned>(columns.size());
  }
  harbelt_data2* get_log_service() override {
    // Counts the requests, which shows whether open asked for the engine again or relied on what
    // it remembered.
    ++service_calls;
    return engine;
  }
  // Caption and display name ids are looked up in the test program's own resources; id 10, for
  // one, gives "Time".
  HINSTANCE get_resource_instance() override { return GetModuleHandleA(nullptr); }
  bool get_viewer_ini_path(char* buffer, int size) override {
    // Without a path of its own the object uses the base class's rule, which LogWriterPaths tests.
    if (viewer_ini.empty()) return hb_log_impl::get_viewer_ini_path(buffer, size);
    snprintf_z(buffer, static_cast<size_t>(size), "%s", viewer_ini.c_str());
    return true;
  }
  void set_parent(const char* name) { snprintf_z(parent_node, sizeof parent_node, "%s", name); }
  int notifying() {
    // -1 stays when there is no record set, so it differs from both real answers, 0 for off and 1
    // for on.
    int on = -1;
    if (record_set()) record_set()->get_notify(&on);
    return on;
  }

  harbelt_data2* engine;
  std::string viewer_ini;
  table_descriptor table;
  std::vector<column_descriptor> fields;
  std::vector<log_column_info> columns;
  log_node_info node;
  bool with_table = true, with_node = true;
  int service_calls = 0;
};

// The logging engine loaded from a copy in a folder of the test's own, its
// database open.
class LogWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = hbtest::make_temp_dir("engine") + "/";
    std::filesystem::copy_file(hbtest::out_dir() + "/hb_data.dll", folder + "hb_data.dll");
    module = LoadLibraryA((folder + "hb_data.dll").c_str());
    ASSERT_NE(module, nullptr);
    auto create = reinterpret_cast<create_harbelt_data_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "create_harbelt_data")));
    ASSERT_NE(create, nullptr);
    engine = create();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->connect(connect_mode::open), 0);
    host_ini = get_host_ini_path();
    ASSERT_NE(host_ini, nullptr);
    // A null key name removes the whole section, so each test starts with no switch stored.
    WritePrivateProfileStringA("General", nullptr, nullptr, host_ini);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there may be no engine to close.
    if (engine) {
      // The database is closed before the last use of the engine. The logs in the tests are locals
      // and are already gone by now, so none of them holds a record set at this point.
      engine->connect(connect_mode::close);
      engine->Release();
    }
    WritePrivateProfileStringA("General", nullptr, nullptr, host_ini);
  }
  std::string viewer_file() { return hbtest::make_temp_dir("viewer") + "/hb_log.ini"; }

  std::string folder;
  HMODULE module = nullptr;
  harbelt_data2* engine = nullptr;
  const char* host_ini = nullptr;
};

std::vector<std::string> section_lines(const std::string& ini, const char* section) {
  std::vector<char> block(16384, '\0');
  GetPrivateProfileSectionA(section, block.data(), static_cast<DWORD>(block.size()), ini.c_str());
  std::vector<std::string> lines;
  // The section comes back as strings that each end in a zero, followed by one empty string; the
  // walk steps over each terminator and stops at the empty one.
  for (const char* line = block.data(); *line; line += std::strlen(line) + 1) lines.emplace_back(line);
  return lines;
}

std::string live_update_value(const char* ini) {
  char value[32] = {};
  // The default text makes a missing value visible, where an empty one would look the same as a
  // stored empty string.
  GetPrivateProfileStringA("General", "LogLiveUpdate", "(none)", value, sizeof value, ini);
  return value;
}

TEST_F(LogWriter, OpenMakesTheTableThenBringsItUpToDate) {
  test_log first(engine);
  // table_exists answers 1 for a missing table and 0 for one that is there, the reverse of what
  // its name suggests.
  ASSERT_EQ(engine->table_exists(kTable), 1);
  ASSERT_TRUE(first.open());
  EXPECT_EQ(engine->table_exists(kTable), 0);
  // open completes the table descriptor from get_log_columns: the count is that of fields and the
  // pointer leads to the same array.
  EXPECT_EQ(first.table.column_count, 4u);
  EXPECT_EQ(first.table.columns, first.fields.data());
  ASSERT_NE(first.record_set(), nullptr);
  EXPECT_TRUE(first.open());  // already open: the same record set
  // The second open returned without asking for the engine again, so an open log can be opened
  // repeatedly at no cost.
  EXPECT_EQ(first.service_calls, 1);
  const char sender[] = "someone";
  ASSERT_EQ(first.record_set()->add_new(), 0);
  // The size includes the terminating zero: 8 bytes for the 7 letters of the text.
  first.record_set()->set_field(102, sender, sizeof sender);
  ASSERT_EQ(first.record_set()->update(nullptr), 0);
  first.close();
  EXPECT_EQ(first.record_set(), nullptr);

  // A later version of the plug-in has one field more.
  test_log second(engine);
  // Has to happen before open, which compares the descriptor with the stored table and takes the
  // vector's address.
  second.fields.push_back(field("Size", 104, field_type::dword));
  ASSERT_TRUE(second.open());
  const uint32_t size = 7;
  ASSERT_EQ(second.record_set()->add_new(), 0);
  EXPECT_EQ(second.record_set()->set_field(104, &size, sizeof size), 0);
  EXPECT_EQ(second.record_set()->update(nullptr), 0);
  int count = 0;
  ASSERT_EQ(second.record_set()->requery(), 0);
  second.record_set()->get_record_count(&count);
  // One record from the first log and one from the second: adding the field changed the table in
  // place and did not make it anew.
  EXPECT_EQ(count, 2);
}

TEST_F(LogWriter, ANoticeSwitchIsReadOnceAndWrittenBackInItsSpelling) {
  // "yes", "1" and "true" in any case turn notices on. A spelling that is known is written back in
  // lower case, so "TRUE" becomes "true" and "n" stays "n"; a missing value or an unknown one such
  // as "on" counts as off and is written back as "no".
  const struct {
    const char* stored;  // null: no value
    int notifying;
    const char* written_back;
  } cases[] = {
      {nullptr, 0, "no"}, {"yes", 1, "yes"}, {"1", 1, "1"},   {"TRUE", 1, "true"},
      {"on", 0, "no"},    {"n", 0, "n"},     {"0", 0, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "none");
    WritePrivateProfileStringA("General", "LogLiveUpdate", c.stored, host_ini);
    test_log log(engine);
    ASSERT_TRUE(log.open());
    EXPECT_EQ(log.notifying(), c.notifying);
    EXPECT_EQ(live_update_value(host_ini), c.written_back);
    // Read once per object: a later change waits for the next object.
    WritePrivateProfileStringA("General", "LogLiveUpdate", c.notifying ? "no" : "yes", host_ini);
    log.close();
    ASSERT_TRUE(log.open());
    EXPECT_EQ(log.notifying(), c.notifying);
  }
}

TEST_F(LogWriter, AFailedOpenHoldsUntilClose) {
  // With the database closed the engine is still handed out but cannot open the table, which is
  // the failure that is remembered.
  ASSERT_EQ(engine->connect(connect_mode::close), 0);
  test_log log(engine);
  EXPECT_FALSE(log.open());
  EXPECT_FALSE(log.open());
  EXPECT_EQ(log.service_calls, 1);  // the engine is not asked again
  ASSERT_EQ(engine->connect(connect_mode::open), 0);
  // The database is open again, yet the log still refuses: only close clears the remembered
  // failure. The next open then asks for the engine a second time.
  EXPECT_FALSE(log.open());
  log.close();
  EXPECT_TRUE(log.open());
  EXPECT_EQ(log.service_calls, 2);

  // Without an engine, or without a table or fields, nothing opens.
  test_log no_engine(nullptr);
  EXPECT_FALSE(no_engine.open());
  EXPECT_FALSE(no_engine.open());
  EXPECT_EQ(no_engine.service_calls, 2);  // no engine is no failed open
  test_log no_table(engine);
  no_table.with_table = false;
  EXPECT_FALSE(no_table.open());
  test_log no_fields(engine);
  no_fields.fields.clear();
  EXPECT_FALSE(no_fields.open());
}

// Only an S_OK answer leads to notices being switched on. After any of the failing codes the log
// still opens, makes its table and simply stays silent, so a missing notice interface does not
// cost the plug-in its log.
TEST(LogWriterNotices, AFailedQueryForTheNotifyingRecordSetIsTracedNotThrown) {
  const char* ini = get_host_ini_path();
  ASSERT_NE(ini, nullptr);
  const struct {
    HRESULT answer;
    int notify;
  } cases[] = {{S_OK, 1}, {E_NOINTERFACE, 0}, {E_FAIL, 0}, {E_OUTOFMEMORY, 0}};
  for (const auto& c : cases) {
    WritePrivateProfileStringA("General", "LogLiveUpdate", "yes", ini);
    // Declared before the log, so it is still alive when the log lets go of its references.
    logtest::fake_engine engine;
    engine.records.query_answer = c.answer;
    test_log log(&engine);
    EXPECT_TRUE(log.open());
    EXPECT_EQ(engine.records.notify, c.notify);
    EXPECT_EQ(engine.tables_made, 1);
    log.close();
    EXPECT_EQ(engine.records.references, 1u);  // every reference given back
  }
  // This test has no fixture to clear the shared section, so it does so itself.
  WritePrivateProfileStringA("General", nullptr, nullptr, ini);
}

TEST_F(LogWriter, RegistrationWritesTheNodeAndTheFieldLinesOnce) {
  const std::string ini = viewer_file();
  // A longer name holding the node's own is another node.
  hbtest::write_file(ini, "[Main]\r\nChilds=Plugins2\r\n[Plugins]\r\nChilds=MailTestOld\r\n");
  WritePrivateProfileStringA("General", "LogLiveUpdate", "TRUE", host_ini);
  test_log log(engine, ini);
  ASSERT_EQ(engine->table_exists(kTable), 1);
  ASSERT_TRUE(log.register_in_viewer());
  // The viewer opens the node before the first event: its table is there, empty.
  EXPECT_EQ(engine->table_exists(kTable), 0);
  EXPECT_EQ(log.record_set(), nullptr);
  // Names are compared whole: "Plugins2" does not count as "Plugins", so the name is appended
  // after a comma.
  EXPECT_EQ(section_lines(ini, "Main"), (std::vector<std::string>{"Childs=Plugins2, Plugins"}));
  // No parent was set, so the node goes under the default one, "Plugins", which is itself listed
  // in "Main". The parent's missing icon lines are added and its existing child is kept.
  EXPECT_EQ(section_lines(ini, "Plugins"),
            (std::vector<std::string>{"Childs=MailTestOld, MailTest", "Icon=hbst_ui.dll, 32",
                                      "OpenIcon=hbst_ui.dll, 32"}));
  // Each line holds caption, display words, width, renderer and rule. An empty renderer is filled
  // in from the field's type, so the dword field 103 gets TEXT_DWORD, while field 102 keeps its
  // own "<test.hfp>". Flags 0x03 give HIDE, 0x21 VISIBLE|FORMAT_RIGHT and 0x12
  // INVISIBLE|FORMAT_CENTER.
  EXPECT_EQ(section_lines(ini, "Fields"), (std::vector<std::string>{
                                               "100=\"\", HIDE, 60, TEXT_KEY,",
                                               "101=\"Time\", VISIBLE, 100, TEXT_DATETIME, RULE_DATETIME",
                                               "102=\"Sender\", VISIBLE|FORMAT_RIGHT, 180, <test.hfp>, RULE_STRING",
                                               "103=\"Size\", INVISIBLE|FORMAT_CENTER, 80, TEXT_DWORD,",
                                               "104=\"\", VISIBLE|, 0, ,",
                                           }));
  // EnableDBNotify follows the host's switch: the stored "TRUE" turns up as "yes" here, while the
  // settings file gets "true" back. DefaultOrder lists the field ids by sort position.
  EXPECT_EQ(section_lines(ini, "MailTest"),
            (std::vector<std::string>{"DisplayName=Test Log", "DataTable=mail_test", "EnableDBNotify=yes",
                                      "Icon=test.hfp, 3", "OpenIcon=test.hfp, 4", "DefaultOrder=101, 102, 103, 104",
                                      "CanAddFilter=1", "CanClearLog=1"}));
  EXPECT_EQ(live_update_value(host_ini), "true");

  // Once per object: a second call writes nothing.
  std::filesystem::remove(ini);
  EXPECT_FALSE(log.register_in_viewer());
  EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(LogWriter, RegistrationCases) {
  // Names already listed are matched without regard to case or surrounding blanks, so " mailtest
  // ,X" gets no second entry. Without a node record only the field lines are written and the
  // answer is still true; a node that lacks a section answers false, though the parent's lines
  // have been written by then.
  const struct {
    const char* what;
    const char* parent;
    bool with_node;
    const char* section;  // of the node
    const char* existing;
    bool answer;
    std::vector<std::string> main_lines, parent_lines;
  } cases[] = {
      // The parent is the section "Main" itself (section names know no case).
      {"parent main in any case", "mAIN", true, "MailTest", "", true,
       {"Icon=hbst_ui.dll, 32", "OpenIcon=hbst_ui.dll, 32", "Childs=MailTest"},
       {"Icon=hbst_ui.dll, 32", "OpenIcon=hbst_ui.dll, 32", "Childs=MailTest"}},
      {"names listed already", "Plugins", true, "MailTest",
       "[Main]\r\nChilds=Other, plugins\r\n[Plugins]\r\nChilds= mailtest ,X\r\n", true, {"Childs=Other, plugins"},
       {"Childs=mailtest ,X", "Icon=hbst_ui.dll, 32", "OpenIcon=hbst_ui.dll, 32"}},
      {"no node record", "Plugins", false, "MailTest", "", true, {}, {}},
      {"a node without section", "Plugins", true, nullptr, "", false, {"Childs=Plugins"},
       {"Icon=hbst_ui.dll, 32", "OpenIcon=hbst_ui.dll, 32"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ini = viewer_file();
    hbtest::write_file(ini, c.existing);
    test_log log(engine, ini);
    log.set_parent(c.parent);
    log.with_node = c.with_node;
    log.node.section = c.section;
    EXPECT_EQ(log.register_in_viewer(), c.answer);
    // The field lines do not depend on the node, so all five are there even in the case that
    // answers false.
    EXPECT_EQ(section_lines(ini, "Fields").size(), 5u);
    EXPECT_EQ(section_lines(ini, "Main"), c.main_lines);
    // Where the parent is "mAIN", this reads the same section as the line above, so both lists in
    // the table are equal.
    EXPECT_EQ(section_lines(ini, c.parent), c.parent_lines);
  }

  // Nothing is registered without strings, a table or columns.
  const std::string ini = viewer_file();
  test_log no_columns(engine, ini);
  no_columns.columns.clear();
  EXPECT_FALSE(no_columns.register_in_viewer());
  test_log no_table(engine, ini);
  no_table.with_table = false;
  EXPECT_FALSE(no_table.register_in_viewer());
  // Both refused objects were given this one path, so its absence shows that neither wrote
  // anything before giving up.
  EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST(LogWriterPaths, TheViewersFileLiesBesideTheHostingProgram) {
  // Built without a viewer path, so get_viewer_ini_path takes the base class's route.
  test_log log;
  char path[MAX_PATH] = {};
  ASSERT_TRUE(log.get_viewer_ini_path(path, sizeof path));
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  const std::string folder = std::filesystem::path(program).parent_path().string();
  EXPECT_EQ(std::string(path), folder + "/hb_log.ini");
  // The terminator counts as part of the size, so this is the smallest buffer that holds the path;
  // one byte less must fail.
  const int fits = static_cast<int>(std::strlen(path)) + 1;
  EXPECT_TRUE(log.get_viewer_ini_path(path, fits));
  EXPECT_FALSE(log.get_viewer_ini_path(path, fits - 1));  // refused, not cut
  EXPECT_FALSE(log.get_viewer_ini_path(nullptr, MAX_PATH));
  // Field lines need a column, a file and the string module.
  EXPECT_FALSE(log.write_field_line(nullptr, 1, path));
  log_column_info c = column(1, 0, 1, 10, 0);
  EXPECT_FALSE(log.write_field_line(&c, 1, nullptr));
}

}  // namespace

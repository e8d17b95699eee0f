// The engine interface: status codes, argument checks, the table walk,
// descriptors handed to clients and build_select.
#include <cstring>
#include <string>

#include "interfaces/harbelt_ids.h"
#include "query_fixture.h"

namespace enginetest {
namespace {

using InterfaceTest = QueryTest;

// The checks run first on the open engine, then on the closed one, because the same calls answer
// differently: refresh_table_cache gives 0 while open and 1 once closed.
TEST_F(InterfaceTest, ConnectAndArgumentChecks) {
  harbelt_data2* face = db.get();
  // A mode that is refused leaves the connection as it was, so is_open still reports 1 below.
  EXPECT_EQ(face->connect(2), E_INVALIDARG);
  int open_now = 0;
  ASSERT_EQ(face->is_open(&open_now), 0);
  EXPECT_EQ(open_now, 1);
  EXPECT_EQ(face->is_open(nullptr), E_INVALIDARG);
  EXPECT_EQ(face->get_engine_info(nullptr), E_INVALIDARG);
  engine_info_record* info = nullptr;
  ASSERT_EQ(face->get_engine_info(&info), 0);
  EXPECT_STREQ(info->module_name, "hb_data.dll");
  EXPECT_EQ(face->get_table_info(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(face->get_table_info_by_name(nullptr), E_INVALIDARG);
  EXPECT_EQ(face->table_exists(nullptr), E_INVALIDARG);
  // Here 0 means found and 1 means not found. The table is named "logs", so finding "LOGS" shows
  // that case does not count.
  EXPECT_EQ(face->table_exists("LOGS"), 0);
  EXPECT_EQ(face->table_exists("other"), 1);
  EXPECT_EQ(face->get_client_record(nullptr), E_INVALIDARG);
  EXPECT_EQ(face->open_query(nullptr, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(face->build_select("logs", nullptr, 10), E_INVALIDARG);
  EXPECT_EQ(face->refresh_table_cache(), 0);

  ASSERT_EQ(face->connect(connect_mode::close), 0);
  ASSERT_EQ(face->is_open(&open_now), 0);
  EXPECT_EQ(open_now, 0);
  // Starts as a non-null value, so the null seen afterwards can only have been written by the
  // engine. A closed engine reports success and an empty walk.
  table_node* node = reinterpret_cast<table_node*>(1);
  ASSERT_EQ(face->get_first_table(&node), 0);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(face->refresh_table_cache(), 1);
  harbelt_log2* q = nullptr;
  // A closed engine answers 1, which sets it apart from the E_INVALIDARG given for null arguments
  // above.
  EXPECT_EQ(face->open_query("select * from logs", 0, &q), 1);
  EXPECT_EQ(face->connect(connect_mode::open), 0);
}

TEST_F(InterfaceTest, TableWalkStopsAtANullNode) {
  harbelt_data2* face = db.get();
  table_node* node = nullptr;
  ASSERT_EQ(face->get_first_table(&node), 0);
  int tables = 0;
  raw_table_info* table = nullptr;
  while (node) {
    // Hands out the table of the current node and moves node on, to null after the last one. The
    // assertion leaves the test on failure; otherwise a node that did not move would keep the loop
    // running.
    ASSERT_EQ(face->get_next_table(&table, &node), 0);
    ++tables;
  }
  EXPECT_EQ(tables, 1);
  EXPECT_STREQ(table->name, "logs");
  // The end of the walk is never followed.
  EXPECT_EQ(face->get_next_table(&table, &node), E_INVALIDARG);
  EXPECT_EQ(face->get_next_table(nullptr, &node), E_INVALIDARG);
  EXPECT_EQ(face->get_first_table(nullptr), E_INVALIDARG);
}

TEST_F(InterfaceTest, DescriptorTextsEndWithinTheClientsBuffers) {
  harbelt_data2* face = db.get();
  char name[5];
  std::memset(name, '#', sizeof name);
  std::strcpy(name, "logs");
  // Filled with marks so that a terminator found at index 1 must come from the engine.
  char small_caption[2] = {'#', '#'};
  column_descriptor columns[13];
  char captions[13][16];
  for (int i = 0; i < 13; ++i) {
    columns[i].caption = captions[i];
    columns[i].caption_size = sizeof captions[i];
  }
  // The last of the 13 columns gets a buffer with room for one character and the terminator.
  columns[12].caption = small_caption;
  columns[12].caption_size = sizeof small_caption;
  table_descriptor d;
  d.flags = table_flag::name | table_flag::columns;
  d.name = name;
  // The name is both the search key and the place for the answer. The key is read up to its
  // terminator, while the answer keeps to these 3 bytes: "lo" and a terminator.
  d.name_size = 3;
  d.columns = columns;
  // Looked up by "logs"; the name comes back cut to the buffer of 3.
  ASSERT_EQ(face->get_table_info_by_name(&d), 0);
  EXPECT_EQ(std::string(name, 3), std::string("lo\0", 3));
  EXPECT_EQ(d.column_count, 13u);
  EXPECT_EQ(small_caption[1], '\0');

  char column_name[6];
  std::memset(column_name, '#', sizeof column_name);
  // Five characters and the terminator fill the 6 bytes, so the text is cut inside the number 12
  // and the call still returns 0.
  EXPECT_EQ(face->format_column_name(12, 6, column_name, sizeof column_name), 0);
  EXPECT_STREQ(column_name, "fld_1");
  EXPECT_EQ(face->format_column_name(12, 6, nullptr, 10), 0);

  table_descriptor unknown;
  unknown.name = const_cast<char*>("nothing");
  EXPECT_EQ(face->get_table_info_by_name(&unknown), E_INVALIDARG);
}

TEST_F(InterfaceTest, BuildSelectWithShortBuffers) {
  harbelt_data2* face = db.get();
  // Built from the engine's own column list, in list order, so the test does not depend on which
  // columns the fixture creates.
  std::string expected = "select ";
  for (column_node* c = db->find_table("logs")->columns.first; c; c = c->next)
    expected += std::string(c == db->find_table("logs")->columns.first ? "" : ", ") + c->data->name;
  expected += " from logs";
  // One byte more than the text, for the terminator: the smallest buffer that is accepted.
  std::string buffer(expected.size() + 1, '#');
  ASSERT_EQ(face->build_select("logs", buffer.data(), uint32_t(buffer.size())), 0);
  EXPECT_STREQ(buffer.c_str(), expected.c_str());

  std::string short_buffer(expected.size(), '#');
  EXPECT_EQ(face->build_select("logs", short_buffer.data(), uint32_t(short_buffer.size())), result_buffer_short);
  // Nothing is written when the statement does not fit, not even its beginning.
  EXPECT_EQ(short_buffer, std::string(expected.size(), '#'));
  // A size of 0 counts as a bad argument, not as a short buffer.
  EXPECT_EQ(face->build_select("logs", buffer.data(), 0), E_INVALIDARG);
  EXPECT_EQ(face->build_select("missing", buffer.data(), uint32_t(buffer.size())), E_INVALIDARG);
}

TEST_F(InterfaceTest, FacesAnswerTheirIdentifiers) {
  void* out = nullptr;
  ASSERT_EQ(db->QueryInterface(IID_harbelt_data2, &out), S_OK);
  // The object has more than one interface base, whose addresses may differ, so it is cast to the
  // expected face before the pointers are compared.
  EXPECT_EQ(out, static_cast<void*>(static_cast<harbelt_data2*>(db.get())));
  // A successful QueryInterface hands over a reference, which the caller has to release.
  static_cast<harbelt_data2*>(out)->Release();
  ASSERT_EQ(db->QueryInterface(IID_harbelt_data, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(db->QueryInterface(IID_harbelt_log, &out), E_NOINTERFACE);
  harbelt_plugin* plugin = db.get();
  EXPECT_EQ(plugin->query_interface(IID_harbelt_data2), static_cast<void*>(static_cast<harbelt_data2*>(db.get())));
  // This lookup knows fewer identifiers than QueryInterface, which accepted IID_harbelt_data
  // above.
  EXPECT_EQ(plugin->query_interface(IID_harbelt_data), nullptr);
  EXPECT_EQ(plugin->command(plugin_command_set, 99, nullptr, 0), 0);

  record_set q = open_set();
  ASSERT_EQ(q->QueryInterface(IID_harbelt_log2, &out), S_OK);
  EXPECT_EQ(out, static_cast<void*>(q.get()));
  // Gives back the reference taken by QueryInterface two lines up.
  q->Release();
}

}  // namespace
}  // namespace enginetest

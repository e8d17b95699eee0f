// Block events in process: counted in the pane, logged to "ads_log" through the real engine and its
// ODBC driver, keyword blocks held per request; GetFieldText of the module.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <windows.h>

#include "ads_view.h"
#include "hb_test.h"
#include "host_services.h"
#include "interfaces/field_text.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"

namespace {

namespace fs = std::filesystem;

// The cast goes through void (*)() because a direct cast between unlike function types draws a
// compiler warning. A name the module does not export stays null through both casts.
template <class Fn>
Fn export_of(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// One event as the host hands it over: the 16 bytes, then the payload.
std::vector<char> event(uint8_t category, uint8_t code, uint32_t request,
                        const std::string& payload) {
  // Two zero bytes are kept after the payload, so an event built with "" still reads as two empty
  // texts, and a lone text is followed by an empty second one.
  std::vector<char> bytes(sizeof(host_event_record) + payload.size() + 2, '\0');
  host_event_record head;
  head.category = category;
  head.code = code;
  head.request_id = request;
  head.time_low = 0x2a3b4c5d;
  head.time_high = 0x01c9a0f0;
  std::memcpy(bytes.data(), &head, sizeof head);
  std::memcpy(bytes.data() + sizeof head, payload.data(), payload.size());
  return bytes;
}

// Each NUL is appended as a char of its own, since joining plain C strings would lose it. The pair
// "b", "c" becomes the four bytes b, NUL, c, NUL.
std::string texts(const char* first, const char* second) {
  return std::string(first) + '\0' + second + '\0';
}

// Width fills bytes 0 and 1, height bytes 2 and 3, both in the machine's byte order, and the
// address starts at byte 4. With 468 and 60 the log is expected to show "468 x 60".
std::string size_payload(uint16_t width, uint16_t height, const char* address) {
  std::string p(4, '\0');
  std::memcpy(p.data(), &width, 2);
  std::memcpy(p.data() + 2, &height, 2);
  return p + address + '\0';
}

// One record of "ads_log" as rows() reads it: field 20002 is the reason, 20003 the details, 20004
// the keyword. The defaulted comparison lets whole vectors of rows be compared.
struct row {
  int32_t reason;
  std::string details, keyword;
  bool operator==(const row&) const = default;
};

// gtest finds this operator when a comparison fails and prints the fields instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const row& r) {
  return out << "{" << r.reason << ", " << r.details << ", " << r.keyword << "}";
}

// Runs an ads_view built into the test against the engine from hb_data.dll, with host standing
// between them. Tests feed events through deliver() and then look at two results: the records in
// the table and the session counters in the pane.
class ads_events : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = hbtest::make_temp_dir("engine") + "/";
    // Each test loads its own copy of the engine from a new folder.
    fs::copy_file(fs::path(hbtest::out_dir()) / "hb_data.dll", folder + "hb_data.dll");
    data_module = LoadLibraryA((folder + "hb_data.dll").c_str());
    ASSERT_NE(data_module, nullptr);
    engine = export_of<get_harbelt_plugin_fn>(data_module, "HarbeltGetPlugin")();
    ASSERT_NE(engine, nullptr);
    // The argument travels as void*, so it must be converted to harbelt_core* first. The receiver
    // can only cast back to the type it expects, and a plain host_services* could point at another
    // base.
    engine->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host),
                    0);
    data = static_cast<harbelt_data2*>(engine->query_interface(IID_harbelt_data2));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->connect(connect_mode::open), 0);
    // The engine is attached, connected and made known to the host before the plug-in is attached,
    // so the plug-in can already reach it during attach and start.
    host.add_plugin(engine_plugin_id, engine);
    plugin = new ads_view;
    ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
    // Its log registration needs the module's strings: its answer is not looked at here.
    send(plugin_command::start);
  }
  // gtest calls this even when an ASSERT ended SetUp early, hence the null checks. The plug-in
  // goes first because it uses the engine, and the library is freed last because the engine's code
  // lives in it. A release() result other than 0 means somebody still holds a reference to the
  // plug-in.
  void TearDown() override {
    if (plugin) {
      send(plugin_command::stop);
      send(plugin_command::detach);
      EXPECT_EQ(plugin->release(), 0u);
    }
    if (engine) {
      engine->command(plugin_command_set, plugin_command::detach, nullptr, 0);
      engine->release();
    }
    if (data_module) FreeLibrary(data_module);
  }
  int send(int code, void* data_in = nullptr) {
    return plugin->command(plugin_command_set, code, data_in, 0);
  }
  // Takes the bytes by value, so the plug-in gets a writable buffer that lives until the command
  // returns. The command's answer is dropped.
  void deliver(std::vector<char> bytes) { send(plugin_command::host_event, bytes.data()); }
  // Opens a new query on each call, so it sees what has been logged up to then. A query that fails
  // to open gives an empty vector, just like an empty table.
  std::vector<row> rows() {
    harbelt_log2* q = nullptr;
    std::vector<row> out;
    if (data->open_query("select * from ads_log", 0, &q) != 0 || !q) return out;
    for (int rc = q->move_first(); rc == 0; rc = q->move_next()) {
      row r{};
      // size goes in as the buffer's capacity and may come back changed, so it is set again before
      // each get_field.
      uint32_t size = sizeof r.reason;
      q->get_field(20002, &r.reason, &size);
      char text[256] = {};
      size = sizeof text;
      q->get_field(20003, text, &size);
      // strnlen accepts text with or without a final NUL and never reads beyond size.
      r.details.assign(text, strnlen(text, size));
      size = sizeof text;
      // Cleared so that a keyword field left unwritten reads as "" and not as the details text
      // before it.
      std::memset(text, 0, sizeof text);
      q->get_field(20004, text, &size);
      r.keyword.assign(text, strnlen(text, size));
      out.push_back(r);
    }
    q->Release();
    return out;
  }
  // Returns -1 when the pane has no such counter, which keeps a missing counter apart from one
  // that stands at 0.
  int64_t count(unsigned id) {
    for (auto* n = plugin->pane.counters.first; n; n = n->next)
      if (n->data->id == id) return n->data->session;
    return -1;
  }

  host_services host{hbtest::make_temp_dir("config")};
  HMODULE data_module = nullptr;
  harbelt_plugin* engine = nullptr;
  harbelt_data2* data = nullptr;
  ads_view* plugin = nullptr;
};

// Code 13 only stores the block under request 7. Codes 27 and 28 then each write a record with
// reason 12, so the first picture does not use the block up. The keyword column repeats the
// address, not "banner".
TEST_F(ads_events, a_held_keyword_block_is_logged_with_each_picture_of_its_request) {
  deliver(event(6, 13, 7, texts("http://ads.example/x", "banner")));
  EXPECT_TRUE(rows().empty());
  deliver(event(6, 27, 7, ""));
  deliver(event(6, 28, 7, ""));
  const row logged{12, "http://ads.example/x", "http://ads.example/x"};
  EXPECT_EQ(rows(), (std::vector<row>{logged, logged}));
  EXPECT_EQ(count(12), 2);
}

// Category 3, code 9 for the same request discards the block, so the picture event after it finds
// nothing to log or count.
TEST_F(ads_events, a_connection_end_drops_the_held_block) {
  deliver(event(6, 13, 7, texts("http://ads.example/x", "banner")));
  deliver(event(3, 9, 7, ""));
  deliver(event(6, 27, 7, ""));
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(count(12), 0);
}

// Codes 26 and 13 both hold a block, and a request has room for one. The code 29 picture therefore
// logs "second" alone.
TEST_F(ads_events, a_second_hold_for_a_request_replaces_the_first) {
  deliver(event(6, 26, 7, texts("first", "k")));
  deliver(event(6, 13, 7, texts("second", "k")));
  deliver(event(6, 29, 7, ""));
  EXPECT_EQ(rows(), (std::vector<row>{{12, "second", "second"}}));
}

// These codes are logged at once, without a hold. Code 11 carries a single text, which lands in
// both columns. Code 31 with an empty keyword and the unknown code 99 leave neither a record nor a
// count, so five events give three rows.
TEST_F(ads_events, direct_keyword_and_size_blocks) {
  deliver(event(6, 15, 1, size_payload(468, 60, "http://img.example/b.gif")));
  deliver(event(6, 12, 2, texts("http://page.example/", "casino")));
  deliver(event(6, 11, 3, std::string("http://one.example/") + '\0'));
  deliver(event(6, 31, 4, texts("no keyword", "")));
  deliver(event(6, 99, 5, texts("unknown", "code")));
  EXPECT_EQ(rows(), (std::vector<row>{{15, "http://img.example/b.gif", "468 x 60"},
                                      {12, "http://page.example/", "casino"},
                                      {12, "http://one.example/", "http://one.example/"}}));
  EXPECT_EQ(count(15), 1);
  EXPECT_EQ(count(12), 2);
}

// Attaching again without the start command leaves the plug-in able to count but not to log. The
// engine is still connected, so rows() reads a table that is really empty.
TEST_F(ads_events, without_the_rule_service_blocks_are_counted_not_logged) {
  send(plugin_command::detach);
  ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
  deliver(event(6, 12, 2, texts("http://page.example/", "casino")));
  EXPECT_EQ(count(12), 1);
  EXPECT_TRUE(rows().empty());
}

// The first two events write reasons 15 and 12, and the loop adds 13, 14 and 99. The expected
// names below follow that order of records.
TEST_F(ads_events, field_text_of_the_module_names_the_reason) {
  deliver(event(6, 15, 1, size_payload(1, 2, "a")));
  deliver(event(6, 12, 2, texts("b", "c")));
  // Reasons the plug-in does not write itself.
  harbelt_log2* records = plugin->record_set();
  ASSERT_NE(records, nullptr);
  for (int32_t reason : {13, 14, 99}) {
    ASSERT_EQ(records->add_new(), 0);
    records->set_field(20002, &reason, sizeof reason);
    ASSERT_EQ(records->update(nullptr), 0);
  }
  // Loads the built plug-in itself, since GetFieldText is an export of that module and the
  // fixture's ads_view comes from the test program.
  HMODULE module = LoadLibraryA((hbtest::out_dir() + "/bannerguard.hfp").c_str());
  ASSERT_NE(module, nullptr);
  auto text_of = export_of<get_field_text_fn>(module, "GetFieldText");
  ASSERT_NE(text_of, nullptr);
  harbelt_log2* q = nullptr;
  ASSERT_EQ(data->open_query("select * from ads_log", 0, &q), 0);
  ASSERT_EQ(q->move_first(), 0);
  // Fields other than the reason are declined with 1, and the buffer must keep its content, which
  // this start value shows.
  char text[32] = "untouched";
  EXPECT_EQ(text_of(q, 20003, text, sizeof text, 0), 1);
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(text_of(q, 20002, nullptr, 0, 0), static_cast<int32_t>(E_POINTER));
  const struct {
    // size counts the final NUL: with 3 bytes the name of reason 12 is cut to "IM".
    int32_t size;
    const char* text;
  } expected[] = {{32, "SIZE"}, {3, "IM"}, {32, "REQUEST"}, {32, "URL"}, {32, "?"}};
  for (const auto& e : expected) {
    EXPECT_EQ(text_of(q, 20002, text, e.size, 0), 0);
    EXPECT_STREQ(text, e.text);
    q->move_next();
  }
  q->Release();
  FreeLibrary(module);
}

// Checks one rule over 400 events: whatever is counted is also logged. The fixed seed makes each
// run the same.
TEST_F(ads_events, event_records_of_any_content) {
  std::mt19937 random(7);
  int64_t counted = 0;
  for (int n = 0; n < 400; ++n) {
    std::string payload(random() % 40, '\0');
    // About one character in three is a NUL, so texts end early, are empty or are missing.
    for (char& c : payload) c = random() % 3 ? static_cast<char>('a' + random() % 26) : '\0';
    const uint8_t category = random() % 2 ? 6 : static_cast<uint8_t>(random() % 8);
    const uint8_t code = static_cast<uint8_t>(random() % 42);
    // Only five request numbers are used, so holds, pictures and connection ends often meet on the
    // same request.
    std::vector<char> bytes = event(category, code, random() % 5, payload);
    // The host ends every text: two NULs and the size fields always follow.
    bytes.resize(bytes.size() + 8, '\0');
    deliver(bytes);
  }
  counted = count(12) + count(15);
  EXPECT_EQ(static_cast<size_t>(counted), rows().size());
}

}  // namespace

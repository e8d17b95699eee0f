// The DNS cache's events in the host's process: rows of "dns_log" through
// the host's engine and its ODBC driver, with their texts, and the module's
// GetFieldText over those rows.
#include <cstring>
#include <string>
#include <vector>

#include "dns_test_module.h"
#include "engine_binding.h"
#include "interfaces/engine_runtime.h"
#include "interfaces/field_text.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

namespace fs = std::filesystem;

// Looks up an export and gives it the wanted function type. The step through void (*)() keeps
// compilers from warning about a cast between unrelated function types. A missing name comes back
// as null, so it can be tested before the call.
template <class Fn>
Fn export_of(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// One row of the table as the tests compare it, read from fields 22002, 22003 and 22004. The
// defaulted equality is what lets whole vectors of rows be compared.
struct row {
  uint32_t type;
  std::string ip, host;
  bool operator==(const row&) const = default;
};

// GoogleTest prints rows through this operator when a comparison fails; it is found because it
// lives in the same namespace as the type.
std::ostream& operator<<(std::ostream& out, const row& r) {
  return out << "{" << r.type << ", " << r.ip << ", " << r.host << "}";
}

// The size passed in is one less than the buffer, so a final NUL remains whatever the field fills.
// strnlen then cuts at the first NUL, whether or not the returned size counts it. A failed read
// gives "(none)", which keeps it apart from an empty text.
std::string text_field(harbelt_log* rows, uint32_t field) {
  char text[256] = {};
  uint32_t size = sizeof text - 1;
  if (rows->get_field(field, text, &size) != 0) return "(none)";
  return std::string(text, strnlen(text, size));
}

class DnsstoreLog : public dnstest::module_fixture {
 protected:
  // Builds the chain from the bottom up: the data module is attached and connected, then added to
  // the host, then engine.dll is bound to that host. The plug-in is started last, so that it finds
  // a working log from its first event.
  void SetUp() override {
    const std::string engine_folder = hbtest::make_temp_dir("engine") + "/";
    fs::copy_file(fs::path(hbtest::out_dir()) / "hb_data.dll", engine_folder + "hb_data.dll");
    data_module = LoadLibraryA((engine_folder + "hb_data.dll").c_str());
    ASSERT_NE(data_module, nullptr);
    engine = export_of<get_harbelt_plugin_fn>(data_module, "HarbeltGetPlugin")();
    ASSERT_NE(engine, nullptr);
    // The cast selects the harbelt_core part of the host before the address becomes a void
    // pointer. After that no base adjustment is possible, so the receiver has to get exactly the
    // type it expects.
    engine->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0);
    data = static_cast<harbelt_data2*>(engine->query_interface(IID_harbelt_data2));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->connect(connect_mode::open), 0);
    host.add_plugin(engine_plugin_id, engine);
    runtime_module = LoadLibraryA((hbtest::out_dir() + "/engine.dll").c_str());
    ASSERT_NE(runtime_module, nullptr);
    bind = export_of<engine_bind_host_fn>(runtime_module, engine_bind_host_export);
    ASSERT_NE(bind, nullptr);
    bind(&host);
    start(&host);
  }
  // GoogleTest calls this even when an ASSERT stopped SetUp halfway, hence the null checks. The
  // order is the reverse of SetUp: the plug-in goes first, and the data module is unloaded last
  // because engine and data point to objects whose code is in it.
  void TearDown() override {
    module_fixture::TearDown();
    plugin = nullptr;
    if (bind) bind(nullptr);
    if (runtime_module) FreeLibrary(runtime_module);
    host.remove_plugin(engine_plugin_id);
    if (data) data->connect(connect_mode::close);
    if (engine) {
      engine->command(plugin_command_set, plugin_command::detach, nullptr, 0);
      engine->release();
    }
    if (data_module) FreeLibrary(data_module);
    // A null key removes the whole "General" section, so nothing written there carries over into
    // later tests.
    if (const char* ini = get_host_ini_path()) WritePrivateProfileStringA("General", nullptr, nullptr, ini);
  }
  // A hit (4) or a removal (6) of a record by its id.
  int by_id(uint32_t type, uint32_t id, bool address_form) {
    dns_parsed_record parsed;
    parsed.record_id = id;
    // The spare 16 zero bytes behind the parsed record hold what follows it in a message: a name
    // pointer, or an address in the address form. Left at zero, the address form reads as 0.0.0.0.
    std::vector<unsigned char> bytes(sizeof parsed + 16, 0);
    std::memcpy(bytes.data(), &parsed, sizeof parsed);
    const char* none = "";
    // This copies the pointer, not the characters. It and the other locals that the message points
    // to are valid only until this function returns, so the message must be fully handled inside
    // send.
    if (!address_form) std::memcpy(bytes.data() + sizeof parsed, &none, sizeof none);
    dns_message_header header;
    header.counter = 4;
    dns_cache_message message;
    message.type = type;
    message.header = &header;
    message.parsed = reinterpret_cast<const dns_parsed_record*>(bytes.data());
    message.address_form = address_form ? 1 : 0;
    return send(plugin_command::dns_cache_message, &message);
  }
  int cannot_cache(uint32_t address) {
    unsigned char block[8] = {};
    // The address occupies the second four bytes of the block. 0x0403A8C0 is stored low byte first
    // as C0 A8 03 04, which the row shows as 192.168.3.4.
    std::memcpy(block + 4, &address, 4);
    dns_message_header header;
    dns_cache_message message;
    message.type = dns_message_type::cannot_cache;
    message.header = &header;
    message.data = block;
    message.length = sizeof block;
    return send(plugin_command::dns_cache_message, &message);
  }
  // Reads the table in its own order. A query that cannot be opened, or one without rows, gives an
  // empty vector.
  std::vector<row> rows() {
    std::vector<row> out;
    harbelt_log2* q = nullptr;
    if (data->open_query("select * from dns_log", 0, &q) != 0) return out;
    for (int32_t rc = q->move_first(); rc == 0; rc = q->move_next()) {
      // 99 is not among the expected types, so a field that could not be read stands out in the
      // comparison.
      uint32_t type = 99, size = sizeof type;
      q->get_field(22002, &type, &size);
      out.push_back({type, text_field(q, 22003), text_field(q, 22004)});
    }
    q->Release();
    return out;
  }

  host_services host{hbtest::make_temp_dir("config")};
  HMODULE data_module = nullptr, runtime_module = nullptr;
  harbelt_plugin* engine = nullptr;
  harbelt_data2* data = nullptr;
  engine_bind_host_fn bind = nullptr;
};

TEST_F(DnsstoreLog, EveryEventBecomesARowWithItsTexts) {
  // Addresses are given low byte first, so 0x04030201 becomes 1.2.3.4. The record with an empty
  // address list below gets "*" in its place.
  auto named = dnstest::make_record(1, "a.example", {0x04030201, 0x08070605});
  auto bare = dnstest::make_record(2, "bare.example", {});
  auto reverse = dnstest::make_record(3, "3.0.0.10.in-addr.arpa", {}, 0x0300000A, {"x.example", "y.example"});
  EXPECT_EQ(add(named), 1);
  EXPECT_EQ(add(bare), 1);
  EXPECT_EQ(add(reverse), 1);
  EXPECT_EQ(by_id(dns_message_type::cache_hit, 1, false), 1);
  EXPECT_EQ(by_id(dns_message_type::record_removed, 3, true), 1);
  EXPECT_EQ(cannot_cache(0x0403A8C0), 1);
  EXPECT_EQ(rows(), (std::vector<row>{{0, "1.2.3.4, 5.6.7.8", "a.example"},
                                      {0, "*", "bare.example"},
                                      {0, "10.0.0.3", "x.example, y.example"},
                                      {2, "*", ""},
                                      {1, "0.0.0.0", "*"},
                                      {3, "192.168.3.4", "---"}}));
}

TEST_F(DnsstoreLog, FieldTextNamesTheEventType) {
  auto named = dnstest::make_record(1, "a.example", {0x04030201});
  EXPECT_EQ(add(named), 1);  // the table exists from here on
  harbelt_log2* q = nullptr;
  ASSERT_EQ(data->open_query("select * from dns_log", 0, &q), 0);
  // Adds two rows that set nothing but the type: 7, which has no text, and 1. With the row from
  // add, the walk below meets types 0, 7 and 1.
  for (uint32_t type : {7u, 1u}) {
    ASSERT_EQ(q->add_new(), 0);
    q->set_field(22002, &type, sizeof type);
    ASSERT_EQ(q->update(nullptr), 0);
  }
  // The result is fetched again so that it includes the two new rows, and the cursor then starts
  // at the first.
  ASSERT_EQ(q->requery(), 0);
  ASSERT_EQ(q->move_first(), 0);
  auto field_text = export_of<get_field_text_fn>(module, get_field_text_name);
  ASSERT_NE(field_text, nullptr);
  char text[32] = "untouched";
  // Only the event type is turned into text here. For another field the answer is 1 and the buffer
  // keeps its contents.
  EXPECT_EQ(field_text(q, 22003, text, sizeof text, 0), 1);
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(field_text(q, 22002, nullptr, 32, 0), static_cast<int32_t>(E_POINTER));
  // "New record" is 10 characters: 10 bytes do not hold it with its NUL.
  EXPECT_EQ(field_text(q, 22002, text, 10, 0), static_cast<int32_t>(E_OUTOFMEMORY));
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(field_text(q, 22002, text, 11, 0), 0);
  EXPECT_STREQ(text, "New record");
  q->move_next();
  // An unknown type is no error: the call succeeds and overwrites the earlier text with an empty
  // one.
  EXPECT_EQ(field_text(q, 22002, text, sizeof text, 0), 0);
  EXPECT_STREQ(text, "");
  q->move_next();
  EXPECT_EQ(field_text(q, 22002, text, sizeof text, 0), 0);
  EXPECT_STREQ(text, "Record deleted");
  q->Release();
}

}  // namespace

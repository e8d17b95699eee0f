// attachguard's log in the host's process: the table "email_log" opened
// through the host runtime's engine, and let go when the plug-in stops or
// the engine closes its logs. The test reaches the writer through the
// plug-in object's own layout, as the module's other parts do.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "engine_binding.h"
#include "file_protect.h"
#include "hb_test.h"
#include "host_services.h"
#include "plugin_fw/util/framework_paths.h"
#include "interfaces/engine_commands.h"
#include "interfaces/engine_runtime.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/field_text.h"
#include "interfaces/harbelt_plugin.h"
#include "mail_event.h"

namespace {

namespace fs = std::filesystem;

// Casting through void (*)() lets the function pointer change type without a compiler warning
// about mismatched signatures. A missing export comes back as null, so a caller tests the result
// before calling it, or calls it at once where the export must exist.
template <class Fn>
Fn export_of(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A copy of the module in a folder of its own: each load starts it afresh.
HMODULE load_module_copy(const std::string& hint) {
  // The module and the library copied with it get a new folder on each call, so the loader sees a
  // file it has not loaded yet and the module's globals begin at their initial values.
  const std::string folder = hbtest::make_temp_dir(hint) + "/";
  for (const char* name : {"attachguard.hfp", "libhbmfc.so"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  return LoadLibraryA((folder + "attachguard.hfp").c_str());
}

TEST(AttachguardLog, OpensThroughTheHostsEngineAndLetsGoWhenStoppedOrTheLogsClose) {
  // The logging engine from a folder of the test's own, attached to the host.
  const std::string engine_folder = hbtest::make_temp_dir("engine") + "/";
  fs::copy_file(fs::path(hbtest::out_dir()) / "hb_data.dll", engine_folder + "hb_data.dll");
  HMODULE data_module = LoadLibraryA((engine_folder + "hb_data.dll").c_str());
  ASSERT_NE(data_module, nullptr);
  harbelt_plugin* engine = export_of<get_harbelt_plugin_fn>(data_module, "HarbeltGetPlugin")();
  ASSERT_NE(engine, nullptr);
  host_services host(hbtest::make_temp_dir("config"));
  // The command's argument carries no type, so the host is converted to harbelt_core* first; the
  // receiver can only take the pointer for the interface it expects.
  engine->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0);
  auto* data = static_cast<harbelt_data2*>(engine->query_interface(IID_harbelt_data2));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->connect(connect_mode::open), 0);
  // The engine is registered under its identifier before any plug-in opens its log, because the
  // look-up checked further down asks the host for exactly this entry.
  host.add_plugin(engine_plugin_id, engine);

  // The order of the cases matters: engine.dll, once loaded, stays in the process until the loop
  // is over, so the pass without it has to run first.
  const struct {
    const char* what;
    bool engine_library;  // the host's engine library is in the process
  } cases[] = {{"without the host runtime", false}, {"with the host runtime", true}};
  HMODULE runtime_module = nullptr;
  engine_bind_host_fn bind = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.engine_library) {
      runtime_module = LoadLibraryA((hbtest::out_dir() + "/engine.dll").c_str());
      ASSERT_NE(runtime_module, nullptr);
      bind = export_of<engine_bind_host_fn>(runtime_module, engine_bind_host_export);
      ASSERT_NE(bind, nullptr);
      bind(&host);
    }
    HMODULE module = load_module_copy(c.engine_library ? "with" : "without");
    ASSERT_NE(module, nullptr);
    harbelt_plugin* plugin = export_of<get_harbelt_plugin_fn>(module, "get_harbelt_plugin")();
    ASSERT_NE(plugin, nullptr);
    auto* log = static_cast<CFileProtect*>(plugin);
    // The host and its registered engine plug-in are the same in both passes. Only the loaded and
    // bound runtime decides whether open() succeeds.
    EXPECT_EQ(log->open(), c.engine_library);
    if (c.engine_library) {
      EXPECT_EQ(data->table_exists("email_log"), 0);
      harbelt_log2* records = log->record_set();
      ASSERT_NE(records, nullptr);
      const char sender[] = "Someone";
      const uint8_t action = 3;
      ASSERT_EQ(records->add_new(), 0);
      // The size counts the terminating NUL, so "Someone" is passed as 8 bytes; the action field
      // below takes a single byte.
      EXPECT_EQ(records->set_field(23003, sender, sizeof sender), 0);
      EXPECT_EQ(records->set_field(23007, &action, sizeof action), 0);
      // The new row is begun by add_new, filled by set_field and stored by update, in that order.
      EXPECT_EQ(records->update(nullptr), 0);
      // The engine closes its logs: the writer lets its record set go.
      EXPECT_EQ(plugin->command(engine_plugin_id, engine_notify::logs_closed, nullptr, 0), 0);
      // The records pointer taken above must not be used from here on, since the writer no longer
      // holds that record set. Opening again has to give a working log, which the stop command
      // then closes a second time.
      EXPECT_EQ(log->record_set(), nullptr);
      EXPECT_TRUE(log->open());
      EXPECT_EQ(plugin->command(plugin_command_set, plugin_command::stop, nullptr, 0), 1);
      EXPECT_EQ(log->record_set(), nullptr);
      // The runtime's call log shows that the engine was reached by way of the bound host, which a
      // successful open() alone would not prove.
      const std::string calls = hbtest::read_file(hbtest::root_dir() + "/engine.log");
      // The engine's plug-in identifier and the data interface's.
      const std::string asked =
          "get_plugin {3f9d2c10-8a4e-4b7a-b152-6e0c913d2758} {6d1c0a42-3b5e-4f0a-9c21-4e7a1052b301} -> found";
      EXPECT_NE(calls.find(asked), std::string::npos) << calls;
    }
    // The plug-in object's code lies in the module, so the object is released before the module is
    // unloaded.
    plugin->release();
    FreeLibrary(module);
  }
  // The runtime forgets the host before it is unloaded and before the engine leaves the host. The
  // engine itself is then closed, detached and released, and its module goes last because it holds
  // the code of those calls.
  bind(nullptr);
  FreeLibrary(runtime_module);
  host.remove_plugin(engine_plugin_id);
  data->connect(connect_mode::close);
  engine->command(plugin_command_set, plugin_command::detach, nullptr, 0);
  engine->release();
  FreeLibrary(data_module);
  // The open wrote the host's live-update switch beside this program.
  if (const char* ini = get_host_ini_path()) WritePrivateProfileStringA("General", nullptr, nullptr, ini);
}

// Reads one field as text. The size goes in as the capacity, 255, which keeps the last byte of the
// zeroed buffer as a terminator, and strnlen drops a NUL counted in the size that comes back. A
// failed read gives "(none)", so it can't pass for an empty text such as the type of "README".
std::string text_field(harbelt_log* rows, uint32_t field) {
  char text[256] = {};
  uint32_t size = sizeof text - 1;
  if (rows->get_field(field, text, &size) != 0) return "(none)";
  return std::string(text, strnlen(text, size));
}

// Handled attachments become rows of "email_log" through the host's engine
// and ODBC driver, and the module names their actions.
TEST(AttachguardLog, EventsBecomeRowsWithTheirTexts) {
  const std::string engine_folder = hbtest::make_temp_dir("engine") + "/";
  fs::copy_file(fs::path(hbtest::out_dir()) / "hb_data.dll", engine_folder + "hb_data.dll");
  HMODULE data_module = LoadLibraryA((engine_folder + "hb_data.dll").c_str());
  ASSERT_NE(data_module, nullptr);
  harbelt_plugin* engine = export_of<get_harbelt_plugin_fn>(data_module, "HarbeltGetPlugin")();
  ASSERT_NE(engine, nullptr);
  host_services host(hbtest::make_temp_dir("config"));
  engine->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0);
  auto* data = static_cast<harbelt_data2*>(engine->query_interface(IID_harbelt_data2));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->connect(connect_mode::open), 0);
  host.add_plugin(engine_plugin_id, engine);
  HMODULE runtime_module = LoadLibraryA((hbtest::out_dir() + "/engine.dll").c_str());
  ASSERT_NE(runtime_module, nullptr);
  auto bind = export_of<engine_bind_host_fn>(runtime_module, engine_bind_host_export);
  ASSERT_NE(bind, nullptr);
  bind(&host);
  HMODULE module = load_module_copy("events");
  ASSERT_NE(module, nullptr);
  harbelt_plugin* plugin = export_of<get_harbelt_plugin_fn>(module, "get_harbelt_plugin")();
  ASSERT_NE(plugin, nullptr);
  auto* protect = static_cast<CFileProtect*>(plugin);
  const HINSTANCE strings = protect->get_resource_instance();

  // Each row gives the event's input and then the texts expected in the table: quotes and the
  // blanks before the bracket are dropped from the name, a bare address lends its local part as
  // the name, and only the last suffix counts, so "backup.tar.gz" gives ".gz".
  const struct {
    const char* sender;
    const char* file_name;
    uint8_t actions;
    const char* name;
    const char* address;
    const char* type;
  } cases[] = {
      {"\"Ann Lee\" <ann@example.com>", "backup.tar.gz", 3, "Ann Lee", "ann@example.com", ".gz"},
      {"Bob  <bob@example.com>", "README", 1, "Bob", "bob@example.com", ""},
      {"carl@example.com", "Report.PDF.exe", 0, "carl", "carl@example.com", ".exe"},
  };
  for (const auto& c : cases) {
    CMailEventInfo event(strings);
    // The fraction .25 has an exact binary form, so the time can be compared after its trip
    // through the database without rounding getting in the way.
    event.time = 46000.25;
    event.sender = c.sender;
    event.file_name = c.file_name;
    event.actions = c.actions;
    EXPECT_TRUE(protect->log_event(event)) << c.sender;
  }
  CMailEventInfo no_sender(strings);
  no_sender.file_name = "a.exe";
  // An event whose sender was never set is refused, and log_event reports that by returning false.
  EXPECT_FALSE(protect->log_event(no_sender));

  harbelt_log2* rows = protect->record_set();
  ASSERT_NE(rows, nullptr);
  // The set is read anew to include the rows just written. The loop below pairs row and case by
  // position, so it relies on the rows coming back in the order they were logged.
  ASSERT_EQ(rows->requery(), 0);
  ASSERT_EQ(rows->move_first(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sender);
    EXPECT_EQ(text_field(rows, 23003), c.name);
    EXPECT_EQ(text_field(rows, 23004), c.address);
    EXPECT_EQ(text_field(rows, 23005), c.file_name);
    EXPECT_EQ(text_field(rows, 23006), c.type);
    double time = 0;
    uint32_t size = sizeof time;
    EXPECT_EQ(rows->get_field(23002, &time, &size), 0);
    EXPECT_DOUBLE_EQ(time, 46000.25);
    // Only the first case has both actions, so the exported text function is tried on that row
    // alone.
    if (c.actions == 3) {
      // "Attachment was renamed and reported": 35 characters and the NUL.
      auto field_text = export_of<get_field_text_fn>(module, get_field_text_name);
      ASSERT_NE(field_text, nullptr);
      char text[64] = {};
      // The size given includes room for the NUL: 36 is the smallest that fits this text.
      EXPECT_EQ(field_text(rows, 23007, text, 36, 0), 0);
      EXPECT_STREQ(text, "Attachment was renamed and reported");
      char small[35];
      std::memset(small, 'x', sizeof small);
      // One byte too few fails as a whole: the buffer keeps its 'x' and no shortened text is
      // written.
      EXPECT_EQ(field_text(rows, 23007, small, 35, 0), static_cast<int32_t>(E_OUTOFMEMORY));
      EXPECT_EQ(small[0], 'x');
      // The sender's name is no coded value, so the function answers 1, which is neither success
      // with a text nor an error code.
      EXPECT_EQ(field_text(rows, 23003, text, 64, 0), 1);
      EXPECT_EQ(field_text(rows, 23007, nullptr, 64, 0), static_cast<int32_t>(E_POINTER));
    }
    rows->move_next();
  }

  // The event list's texts of one record.
  CMailEventInfo event(strings);
  // This event is never logged; its texts come straight from the object. The sender is shown whole
  // here, not split as in the table, and an unknown identifier such as 1 gives an empty string,
  // not a null pointer.
  event.time = 46000.25;
  event.sender = "Ann <ann@example.com>";
  event.file_name = "x.vbs";
  event.actions = 2;
  EXPECT_STREQ(event.get_text(367), "Ann <ann@example.com>");
  EXPECT_STREQ(event.get_text(368), "x.vbs");
  EXPECT_STREQ(event.get_text(369), "Attachment was reported");
  EXPECT_STRNE(event.get_text(464), "");
  EXPECT_STREQ(event.get_text(1), "");

  plugin->release();
  FreeLibrary(module);
  bind(nullptr);
  FreeLibrary(runtime_module);
  host.remove_plugin(engine_plugin_id);
  data->connect(connect_mode::close);
  engine->command(plugin_command_set, plugin_command::detach, nullptr, 0);
  engine->release();
  FreeLibrary(data_module);
  // A null key name removes the whole "General" section, so later tests of this program don't find
  // the switch that opening the log wrote.
  if (const char* ini = get_host_ini_path()) WritePrivateProfileStringA("General", nullptr, nullptr, ini);
}

}  // namespace

// Random streams of the host's mail events, from fixed seeds, through
// attachguard's plug-in object without a host: nothing breaks, every
// connection's state and name goes with its end, and the objects the
// plug-in made are gone once it is released.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/trace_log.h"
#include "file_protect.h"
#include "hb_test.h"
#include "interfaces/host_event_record.h"
#include "live_allocations.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kConnections = 4;

class mail_stream {
 public:
  mail_stream(harbelt_plugin* plugin, uint32_t seed) : plugin_(plugin), random_(seed) {}

  // Events of every kind in any order, then the end of every connection.
  void play(int events) {
    static const char* const kHeaders[] = {"From", "CONTENT-TYPE", "Content-Disposition", "Subject"};
    static const char* const kValues[] = {
        "\"Ann\" <ann@example.org>", "application/x; name=\"a.exe\"", "attachment; filename=\"b.PIF\"",
        "attachment; filename=\"=?utf-8?Q?c=2Eexe?=\"", "attachment; filename=\"d.exe. .\"", "x; name=\"", ""};
    for (int n = 0; n < events; ++n) {
      const uint32_t connection = pick(kConnections);
      switch (pick(6)) {
        case 0: {
          const std::string name = kHeaders[pick(4)];
          deliver(12, 1, connection,
                  std::string(1, '\0') + static_cast<char>(name.size()) + name + '\0' + kValues[pick(7)] + '\0');
          break;
        }
        case 1: deliver(12, 2, connection, std::string(1, '\0')); break;
        case 2: deliver(12, 3, connection, pick(2) ? std::string("host") + char('0' + pick(10)) + ".bin" + '\0' : std::string(1, '\0')); break;
        case 3: end(connection, pick(3)); break;
        case 4: static_cast<CFileProtect*>(plugin_)->settings.enabled = pick(2); break;
        default: deliver(static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256)), connection, std::string(24, '\0'));
      }
    }
    for (uint32_t connection = 0; connection < kConnections; ++connection) end(connection, 0);
  }

 private:
  uint32_t pick(uint32_t below) { return std::uniform_int_distribution<uint32_t>(0, below - 1)(random_); }

  void end(uint32_t connection, uint32_t which) {
    static const uint8_t kEnds[] = {7, 9, 12};
    std::string payload(16, '\0');
    payload.append(reinterpret_cast<const char*>(&connection), sizeof connection);
    deliver(3, kEnds[which], 0, payload);
  }

  void deliver(uint8_t category, uint8_t code, uint32_t connection, const std::string& payload) {
    std::vector<uint64_t> storage((sizeof(host_event_record) + payload.size() + 7) / 8 + 1, 0);
    auto* event = new (storage.data()) host_event_record;
    event->category = category;
    event->code = code;
    event->request_id = connection;
    std::memcpy(storage.data() + 2, payload.data(), payload.size());
    plugin_->command(plugin_command_set, plugin_command::host_event, event, 0);
  }

  harbelt_plugin* plugin_;
  std::mt19937 random_;
};

// One stream through a fresh plug-in object with three rules; what the
// object still holds when the stream has ended is checked before release.
void run_stream(HMODULE module, uint32_t seed) {
  auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
  ASSERT_NE(entry, nullptr);
  const long at_start = live_allocations();
  auto* plugin = static_cast<CFileProtect*>(entry());
  ASSERT_NE(plugin, nullptr);
  ASSERT_GT(live_allocations(), at_start);  // the module's objects are counted too
  for (const char* type : {"exe", "PIF", "vbs"}) {
    auto* rule = new rule_file;
    std::strcpy(rule->file_type, type);
    rule->direction = static_cast<uint32_t>(std::strlen(type));
    plugin->settings.rules->append(rule);
  }
  mail_stream(plugin, seed).play(300);
  EXPECT_EQ(plugin->connections.count, 0u) << seed;
  EXPECT_EQ(plugin->names.count, 0u) << seed;
  EXPECT_EQ(static_cast<harbelt_plugin*>(plugin)->release(), 0) << seed;
}

// The count is the whole process's, and holds what it read of this
// program's settings file beside it (each plug-in object reads it), which
// other tests of this program write while they run beside this one. The
// streams run in this program started again from a folder of its own,
// where nothing else writes that file.
bool run_in_a_folder_of_its_own(const char* test) {
  if (std::getenv("HB_STREAMS_ALONE")) return false;
  const std::string folder = hbtest::make_temp_dir("alone") + "/";
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string program = folder + self.filename().string();
  // A second name of this program, there; a copy where no link can be.
  std::error_code linked;
  fs::create_hard_link(self, program, linked);
  if (linked) fs::copy_file(self, program);
  // The module's start-up finds its macros beside the program.
  fs::copy_file(fs::path(hbtest::test_dir()) / "rc_macro.lst", folder + "rc_macro.lst");
  std::vector<std::string> env = hbtest::this_environment();
  env.push_back("HB_STREAMS_ALONE=1");
  // Its deliverables are where this program finds them, not beside its copy.
  env.push_back("HB_OUT_DIR=" + hbtest::out_dir());
  const hbtest::program_result run = hbtest::run_program({program, std::string("--gtest_filter=") + test}, env);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos) << run.output;
  return true;
}

TEST(AttachguardMailStreams, RandomStreamsLeaveNothingBehind) {
  if (run_in_a_folder_of_its_own("AttachguardMailStreams.RandomStreamsLeaveNothingBehind")) return;
  trace_log::set_flags(0);
  const std::string folder = hbtest::make_temp_dir("streams") + "/";
  for (const char* name : {"attachguard.hfp", "libhbmfc.so"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  HMODULE module = LoadLibraryA((folder + "attachguard.hfp").c_str());
  ASSERT_NE(module, nullptr);
  // The first stream makes what the module keeps for its life.
  run_stream(module, 0);
  const long before = live_allocations();
  ASSERT_GT(before, 0);  // the count is kept
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    run_stream(module, seed);
    ASSERT_EQ(live_allocations(), before) << "seed " << seed;
  }
  FreeLibrary(module);
  trace_log::set_flags(trace_log::default_flags);
}

}  // namespace

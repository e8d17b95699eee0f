// The host as a program: a copy of the installed host and its modules in a
// folder of the test's own, run beside the test; a log viewer in another
// process following its log live, also beside a stopped viewer and a peer
// that reads nothing; the plug-in it runs and its main window driven from
// the test's process.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "hb_test.h"
#include "hb_waits.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/log_access_protocol.h"
#include "interfaces/lookup_tables.h"
#include "interfaces/window_names.h"
#include "main_window.h"

extern char** environ;

namespace {

class HarbeltRun : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    folder = hbtest::make_temp_dir("host") + "/";
    for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "hb_data.de",
                             "libplatform.so", "libhbaccess.so", "rc_macro.lst", "hbst_ui.dll"}) {
      const fs::path from = fs::path(hbtest::out_dir()) / name;
      if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
    }
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  }
  bool start(hbtest::running_program& program, std::vector<std::string> args) {
    args.insert(args.begin(), folder + "harbelt");
    return program.start(args, environment);
  }
  static size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // The keys of the watch's lines "record K <kind> in hb_connections".
  static std::vector<uint32_t> keys_of(const std::string& printed, const std::string& kind) {
    std::vector<uint32_t> keys;
    const std::string tail = " " + kind + " in hb_connections\n";
    for (size_t at = printed.find(tail); at != std::string::npos; at = printed.find(tail, at + 1)) {
      const size_t start = printed.rfind("record ", at) + 7;
      keys.push_back(static_cast<uint32_t>(std::stoul(printed.substr(start, at - start))));
    }
    return keys;
  }
  // Ends a running host with Ctrl-C; its exit code.
  static int stop(hbtest::running_program& host) {
    host.send_signal(SIGINT);
    return host.wait();
  }

  std::string folder;
  std::vector<std::string> environment;
};

TEST_F(HarbeltRun, AListenerInAnotherProcessHearsOfChangedRecords) {
  hbtest::running_program host, watch;
  ASSERT_TRUE(start(host, {"--forever", "--rate", "100", "--change-every", "4"}));
  ASSERT_TRUE(host.read_until("until Ctrl-C")) << host.output();
  ASSERT_TRUE(start(watch, {"--watch", "--count", "20"}));
  ASSERT_EQ(watch.wait(), 0) << watch.output();
  ASSERT_EQ(stop(host), 0) << host.output();
  const std::vector<uint32_t> added = keys_of(watch.output(), "added");
  const std::vector<uint32_t> changed = keys_of(watch.output(), "changed");
  ASSERT_GE(changed.size(), 3u) << watch.output();
  // Each change is of the record written three before the one that came
  // with it: every fourth record changes the first of its four.
  const std::set<uint32_t> heard(added.begin(), added.end());
  for (uint32_t key : changed) EXPECT_TRUE(heard.count(key + 3)) << key << "\n" << watch.output();
  EXPECT_NE(host.output().find(" earlier records changed\n"), std::string::npos) << host.output();
}

TEST_F(HarbeltRun, CyclingTheLogsReachesAViewInAnotherProcess) {
  hbtest::running_program host, watch;
  ASSERT_TRUE(start(host, {"--forever", "--rate", "200", "--cycle-logs"}));
  ASSERT_TRUE(host.read_until("until Ctrl-C")) << host.output();
  ASSERT_TRUE(start(watch, {"--watch", "--count", "120"}));
  ASSERT_EQ(watch.wait(), 0) << watch.output();
  ASSERT_EQ(stop(host), 0) << host.output();
  const std::string& printed = watch.output();
  // The watch may join between a close and its open: look for an open
  // after the first close it saw.
  const size_t closed = printed.find("] logs closed\n");
  ASSERT_NE(closed, std::string::npos) << printed;
  const size_t opened = printed.find("] logs opened\n", closed);
  ASSERT_NE(opened, std::string::npos) << printed;
  // The log goes on after the cycle: records keep coming.
  EXPECT_NE(printed.find(" added in hb_connections\n", opened), std::string::npos) << printed;
  EXPECT_NE(host.output().find("[harbelt] log writer reopened\n"), std::string::npos)
      << host.output();
}

// The top-level window of that process.
HWND window_of_process(int pid) {
  struct search {
    DWORD pid;
    HWND found;
  } s{static_cast<DWORD>(pid), nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s->pid) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// A message number the engine publishes in the section of that name
// (requests, registrations); 0 when none.
UINT published_message(const char* section) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, section);
  if (!mapping) return 0;
  UINT number = 0;
  if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, number_layout::size)) {
    std::memcpy(&number, static_cast<const char*>(view) + number_layout::number, sizeof number);
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return number;
}

// One viewer stopped (as a debugger or Ctrl-Z stops it) once it heard of a
// record, its inbox then filled several times over, and a process that
// sends requests to the host and reads none of its answers: the host
// writes on at its rate, a live viewer hears of every record, and one that
// comes later is taken. The records come for several seconds, so that the
// engine tries the stopped viewer again after its rest, into its full inbox.
TEST_F(HarbeltRun, AStoppedViewerAndAPeerThatReadsNothingHoldUpNeitherTheHostNorALiveViewer) {
  constexpr int kRecords = 2500, kFillSends = 768;
  hbtest::running_program host, live, stopped, rogue, newcomer;
  ASSERT_TRUE(start(host, {"--forever", "--rate", "200", "--wait-signal"}));
  ASSERT_TRUE(host.read_until("waiting for SIGUSR1")) << host.output();
  ASSERT_TRUE(start(live, {"--watch", "--count", std::to_string(kRecords)}));
  ASSERT_TRUE(live.read_until("registered for the changes")) << live.output();
  ASSERT_TRUE(start(stopped, {"--watch"}));
  ASSERT_TRUE(stopped.read_until("registered for the changes")) << stopped.output();
  const HWND stopped_window = window_of_process(stopped.pid());
  ASSERT_NE(stopped_window, nullptr);
  const HWND notify = FindWindowA(nullptr, notify_window_title);
  ASSERT_NE(notify, nullptr);
  ASSERT_TRUE(rogue.start({hbtest::test_dir() + "/window_rogue_sender", "link", std::to_string(host.pid()),
                           std::to_string(HbHwndToU32(notify)), std::to_string(published_message(channel_names::request_number)), "2000"}));
  ASSERT_TRUE(rogue.read_until("sent ")) << rogue.output();

  // The filling thread and the host are linked with the viewer before it
  // stops: what they send then goes into its inbox.
  std::promise<void> linked, filling;
  auto fill = std::async(std::launch::async, [&] {
    DWORD_PTR r = 0;
    SendMessageTimeoutA(stopped_window, WM_NULL, 0, 0, SMTO_NORMAL, hbtest::kWaitMs, &r);
    linked.set_value();
    // A test that failed before the viewer stopped sends nothing more.
    if (!hbtest::ready_within(filling.get_future(), hbtest::kWaitMs, "the viewer stopped")) return -1;
    int timed_out = 0;
    for (int i = 0; i < kFillSends; ++i)
      if (!SendMessageTimeoutA(stopped_window, WM_NULL, 0, 0, SMTO_NORMAL, 5, &r) && GetLastError() == ERROR_TIMEOUT)
        ++timed_out;
    return timed_out;
  });
  ASSERT_TRUE(hbtest::ready_within(linked.get_future(), hbtest::kWaitMs, "the filling thread linked"));
  host.send_signal(SIGUSR1);
  ASSERT_TRUE(stopped.read_until(" added in hb_connections")) << stopped.output();
  stopped.send_signal(SIGSTOP);
  int status = 0;
  ASSERT_EQ(::waitpid(stopped.pid(), &status, WUNTRACED), stopped.pid());
  ASSERT_TRUE(WIFSTOPPED(status));
  stopped.drain();  // what it heard before it stopped
  filling.set_value();
  // Each send ends at its time-out, also those that find no room.
  if (fill.wait_for(std::chrono::milliseconds(hbtest::kWaitMs)) != std::future_status::ready) {
    stopped.send_signal(SIGKILL);  // lets the send that did not end go
    FAIL() << "a send to the stopped viewer did not end at its time-out";
  }
  EXPECT_EQ(fill.get(), kFillSends);

  EXPECT_EQ(live.wait(), 0) << live.output() << host.output();
  // Every record from the first it heard of on: a notice it answered too
  // late comes again (and may read the next record's change), so a record
  // may be told twice, but none is left out.
  const std::vector<uint32_t> keys = keys_of(live.output(), "added");
  ASSERT_EQ(keys.size(), static_cast<size_t>(kRecords)) << live.output();
  const std::set<uint32_t> heard(keys.begin(), keys.end());
  EXPECT_EQ(*heard.rbegin() - *heard.begin() + 1, heard.size()) << live.output();
  EXPECT_TRUE(rogue.read_until("ended")) << rogue.output();  // it lost its link
  ASSERT_TRUE(start(newcomer, {"--watch", "--count", "1"}));
  EXPECT_EQ(newcomer.wait(), 0) << newcomer.output();
  // Going on, the stopped viewer hears again once its rest is over.
  const size_t heard_before = count_of(stopped.output(), " added in hb_connections\n");
  stopped.send_signal(SIGCONT);
  bool heard_again = false;
  while (!heard_again && stopped.read_until(" added in hb_connections"))
    heard_again = count_of(stopped.output(), " added in hb_connections\n") > heard_before;
  EXPECT_TRUE(heard_again) << stopped.output();
  EXPECT_EQ(stop(host), 0) << host.output();
}

// The names of the section files in the root's runtime folder.
std::set<std::string> section_files() {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(HbRuntimePath(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("section-", 0) == 0) names.insert(name);
  }
  return names;
}

// A viewer run in a pid namespace of its own, as a sandbox that shares the
// user's root runs it, sees no process of the host's namespace by its pid.
// It is served, and leaves the channel, its sections and the host's
// endpoint to the others: a viewer that comes after it is served too.
TEST_F(HarbeltRun, AViewerInAnotherPidNamespaceLeavesTheChannelToTheOthers) {
  const std::vector<std::string> unshare = {"/usr/bin/unshare", "-pf", "--kill-child", "--mount-proc"};
  hbtest::running_program probe;
  std::vector<std::string> args = unshare;
  args.push_back("/bin/true");
  if (!probe.start(args, environment) || probe.wait() != 0)
    GTEST_SKIP() << "this machine lets this user make no pid namespace (unshare -pf): " << probe.output();
  hbtest::running_program host, elsewhere, newcomer;
  ASSERT_TRUE(start(host, {"--forever", "--rate", "100"}));
  ASSERT_TRUE(host.read_until("until Ctrl-C")) << host.output();
  const std::set<std::string> sections = section_files();
  ASSERT_FALSE(sections.empty());
  args = unshare;
  for (const char* arg : {"harbelt", "--watch", "--count", "3"}) args.push_back(arg);
  args[unshare.size()] = folder + "harbelt";
  ASSERT_TRUE(elsewhere.start(args, environment));
  EXPECT_EQ(elsewhere.wait(), 0) << elsewhere.output();
  EXPECT_EQ(count_of(elsewhere.output(), " added in hb_connections\n"), 3u) << elsewhere.output();
  ASSERT_TRUE(start(newcomer, {"--watch", "--count", "3"}));
  EXPECT_EQ(newcomer.wait(), 0) << newcomer.output();
  EXPECT_EQ(count_of(newcomer.output(), " added in hb_connections\n"), 3u) << newcomer.output();
  const std::set<std::string> after = section_files();
  for (const std::string& name : sections) EXPECT_TRUE(after.count(name)) << name;
  EXPECT_EQ(stop(host), 0) << host.output();
}

// Two viewers register at once: the first has written its registration and
// its message is still on the way when the second comes. The second waits
// for the engine to take the first's, then writes its own: both hear of
// the records.
TEST_F(HarbeltRun, TwoViewersRegisteringAtOnceAreBothTaken) {
  hbtest::running_program host, second;
  ASSERT_TRUE(start(host, {"--forever", "--rate", "100"}));
  ASSERT_TRUE(host.read_until("until Ctrl-C")) << host.output();
  const HWND notify = FindWindowA(nullptr, notify_window_title);
  const UINT number = published_message(channel_names::listener_number);
  ASSERT_NE(notify, nullptr);
  ASSERT_NE(number, 0u);

  // The first viewer is this process: a window that counts the notices.
  static int notices = 0;
  notices = 0;
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == msg_record_changed) {
      ++notices;
      return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
  };
  window_class.lpszClassName = "harbelt_run_first_viewer";
  RegisterClassA(&window_class);
  const HWND first = CreateWindowExA(0, window_class.lpszClassName, "first viewer", 0, 0, 0, 0, 0, nullptr, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, (std::string("mutex_") + channel_names::registration).c_str());
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, channel_names::registration);
  auto* entry = mapping ? static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0,
                                                                registration_layout::size))
                        : nullptr;
  ASSERT_NE(mutex, nullptr);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(WaitForSingleObject(mutex, hbtest::kWaitMs), WAIT_OBJECT_0);
  const uint32_t words[] = {HbHwndToU32(first), listener_flag::log_grid};
  std::memcpy(entry + registration_layout::window, words, sizeof words);
  entry[registration_layout::registering] = 1;
  const char table[] = "hb_connections";
  const uint32_t length = sizeof table - 1;
  std::memcpy(entry + registration_layout::name_length, &length, sizeof length);
  std::memcpy(entry + registration_layout::name, table, sizeof table);
  ReleaseMutex(mutex);

  ASSERT_TRUE(start(second, {"--watch", "--count", "3"}));
  // It has looked at the section once it waits, or once it registered.
  std::string line;
  do line = second.read_line();
  while (!line.empty() && line.find("waiting for the host") == std::string::npos &&
         line.find("registered for the changes") == std::string::npos);
  ASSERT_FALSE(line.empty()) << second.output();
  // A waiting viewer stays stopped while the first one's message goes, so
  // that its bounded wait cannot run out first; one stopped while it held
  // the section's mutex for a look goes on a moment and is stopped again.
  const bool waiting = line.find("waiting for the host") != std::string::npos;
  for (int tries = 0; waiting; ++tries) {
    ASSERT_LT(tries, 1000) << "the waiting viewer always held the section's mutex";
    second.send_signal(SIGSTOP);
    int status = 0;
    ASSERT_EQ(::waitpid(second.pid(), &status, WUNTRACED), second.pid());
    ASSERT_TRUE(WIFSTOPPED(status));
    if (WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0) {
      ReleaseMutex(mutex);
      break;
    }
    second.send_signal(SIGCONT);
  }
  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeoutA(notify, number, 0, 0, SMTO_NORMAL, 1500, &result));
  if (waiting) second.send_signal(SIGCONT);
  // The notices to this process are answered meanwhile.
  int code = -1;
  bool ended = false;
  EXPECT_TRUE(hbtest::pump_until(
      [&] {
        ended = ended || second.exited(code);
        return ended && notices > 0;
      },
      hbtest::kWaitMs, "a notice to each viewer", 20));
  if (!ended) code = second.wait();
  EXPECT_EQ(code, 0) << second.output();
  EXPECT_EQ(count_of(second.output(), " added in hb_connections\n"), 3u) << second.output();
  DestroyWindow(first);
  UnmapViewOfFile(entry);
  CloseHandle(mapping);
  CloseHandle(mutex);
  EXPECT_EQ(stop(host), 0) << host.output();
}

TEST_F(HarbeltRun, HoldKeepsTheHostUpIdleOnceItsCountIsWritten) {
  hbtest::running_program host;
  ASSERT_TRUE(start(host, {"--count", "5", "--rate", "1000", "--hold"}));
  ASSERT_TRUE(host.read_until("holding after 5 records until Ctrl-C")) << host.output();
  EXPECT_NE(FindWindowA(nullptr, "Harbelt Notify Window"), nullptr);
  EXPECT_EQ(stop(host), 0) << host.output();
  EXPECT_NE(host.output().find("[harbelt] stopped after 5 records\n"), std::string::npos)
      << host.output();
}

// The top-level window whose title begins with the text, as another
// program looks for the host's window.
HWND window_titled(const char* prefix) {
  struct search {
    const char* prefix;
    HWND found;
  } s{prefix, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<search*>(param);
        char title[128] = {};
        GetWindowTextA(window, title, sizeof title);
        if (std::strncmp(title, s->prefix, std::strlen(s->prefix)) != 0) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

TEST_F(HarbeltRun, APluginRunsInTheHostsWindowFoundFromAnotherProcess) {
  hbtest::running_program host;
  const std::string plugin = hbtest::test_dir() + "/test_plugin.hfp";
  ASSERT_TRUE(start(host, {"--forever", "--rate", "20", "--plugin", plugin}));
  ASSERT_TRUE(host.read_until("main window \"Quellor Harbelt Firewall\" up with 1 plug-ins"))
      << host.output();
  HWND window = window_titled("Quellor Harbelt");
  ASSERT_NE(window, nullptr);
  // Shown as a host shows its main window, so a display can present it.
  EXPECT_TRUE(IsWindowVisible(window));
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  EXPECT_EQ(static_cast<int>(owner), host.pid());
  DWORD_PTR answer = 0;
  ASSERT_NE(SendMessageTimeoutA(window, WM_COMMAND, 100, 0, SMTO_BLOCK, 60000, &answer), 0);
  ASSERT_NE(SendMessageTimeoutA(window, WM_COMMAND, host_command::refresh_statistics, 0, SMTO_BLOCK,
                                60000, &answer),
            0);
  ASSERT_EQ(stop(host), 0) << host.output();

  std::string calls = hbtest::read_file(hbtest::root_dir() + "/test_plugin.log");
  // The view's place follows the window's size, which the in-process test checks.
  const size_t place = calls.find("create_window in HarbeltMainWindow at 160,0,");
  ASSERT_NE(place, std::string::npos) << calls;
  calls.erase(place + 44, calls.find(" node", place) - place - 44);
  EXPECT_EQ(calls,
            "get_harbelt_plugin with the host runtime (settings 1, data engine)\n"
            "command 0 kind 0 host -> 1\n"
            "command 36 kind 0 -> 1\n"
            "command 37 kind 0 mask 95 -> 1\n"
            "command 3 kind 0 -> 1\n"
            "command 16 kind 0 null -> 1\n"
            "command 97 kind 0 runs 0 -> 1\n"
            "command 5 kind 0 -> 1\n"
            "command 18 kind 4 value 1 -> 0\n"
            "get_item_info 1 mask 91\n"
            "get_window 1\n"
            "create_window in HarbeltMainWindow at 160,0, node 1\n"
            "command 32 kind 0 id 100 -> 0\n"
            "command 33 kind 0 -> 1\n"
            "destroy_window\n"
            "command 19 kind 0 -> 1\n"
            "command 97 kind 0 runs 0 -> 1\n"
            "command 17 kind 0 null -> 1\n"
            "command 6 kind 0 -> 1\n"
            "command 1 kind 0 -> 1\n"
            "release 0\n");
  const std::string& printed = host.output();
  for (const char* line :
       {"\"Test Plug-in\" (TESTPLUG) {51a0c0de-1234-4abc-8d9e-102030405060} enabled 1 flags 0 "
        "version 25\n",
        ": node \"Test Plug-in\" (TESTPLUG) state 1 with a menu\n", ": node view shown\n",
        ": counter 1 \"Blocked\"\n", ": counter 2 \"Allowed\"\n"})
    EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
  EXPECT_EQ(count_of(printed, ": counter 1 \"Blocked\"\n"), 2u)
      << printed;  // shown, then refreshed
}

// Two plug-ins, the second a copy of the first: the first hears of the
// second loaded at the start, unloaded and loaded again from the feed, and
// unloading at the end, as the journal tells it.
TEST_F(HarbeltRun, PluginsHearOfOthersThatLoadAndUnload) {
  const std::string first = hbtest::test_dir() + "/test_plugin.hfp";
  const std::string second = folder + "second.hfp";
  std::filesystem::copy_file(first, second);
  const std::string feed = folder + "feed.txt";
  ASSERT_TRUE(hbtest::write_file(feed, "unload second.hfp\nload second.hfp\nunload nowhere.hfp\n"));
  hbtest::running_program host;
  ASSERT_TRUE(start(host, {"--count", "1", "--rate", "100000000", "--plugin", first, "--plugin", second, "--feed",
                           feed}));
  ASSERT_EQ(host.wait(), 1) << host.output();  // the line naming no plug-in

  std::string journal;
  const std::string all = hbtest::read_file(hbtest::root_dir() + "/harbelt.log");
  for (size_t at = 0, end; at < all.size(); at = end + 1) {
    end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(at, end - at);
    if (line.find(" about ") != std::string::npos || line.rfind("feed", 0) == 0) journal += line + "\n";
  }
  EXPECT_EQ(journal, first + ": command 7 about second.hfp -> 1\n"
                     "feed unload second.hfp\n" +
                     first + ": command 8 about second.hfp -> 1\n"
                     "feed load second.hfp\n" +
                     first + ": command 7 about second.hfp -> 1\n"
                     "feed unload nowhere.hfp\n"
                     "feed: cannot run \"unload nowhere.hfp\": no plug-in is named \"nowhere.hfp\" (the "
                     "plug-ins answer to: test_plugin.hfp or TESTPLUG; second.hfp or TESTPLUG)\n" +
                     first + ": command 8 about second.hfp -> 1\n");
  // The plug-in itself was handed the other's object each time.
  const std::string calls = hbtest::read_file(hbtest::root_dir() + "/test_plugin.log");
  EXPECT_EQ(count_of(calls, "command 7 kind 0 about second.hfp -> 1\n"), 2u) << calls;
  EXPECT_EQ(count_of(calls, "command 8 kind 0 about second.hfp -> 1\n"), 2u) << calls;
  EXPECT_EQ(count_of(calls, "about test_plugin.hfp"), 0u) << "the second never outlives the first";
  EXPECT_EQ(count_of(calls, "release 0\n"), 3u) << "the second twice, the first once";
}

// The feed's lines that cannot run are named on stderr with why, the
// plug-ins' names listed when a line names none of them; the lines that
// can run do, by file name or short name in any case; a command to a
// plug-in unloaded before is refused, not sent; and the host ends with 1
// once every line ran.
TEST_F(HarbeltRun, FeedLinesThatCannotRunAreNamedOnStderrAndTheHostEndsWithOne) {
  const std::string plugin = hbtest::test_dir() + "/test_plugin.hfp";
  const std::string feed = folder + "feed.txt";
  ASSERT_TRUE(hbtest::write_file(feed,
                                 "# what a person tried\n"
                                 "\n"
                                 "click contentguard 1003\n"
                                 "menu nosuch 4000\n"
                                 "frobnicate\n"
                                 "menu TEST_PLUGIN.HFP 4000\n"
                                 "menu testplug 4001\n"
                                 "menu TESTPLUG forty\n"
                                 "deny-changes maybe\n"
                                 "report-answer TESTPLUG 1\n"
                                 "unload TESTPLUG\n"
                                 "menu TESTPLUG 4000\n"
                                 "unload test_plugin.hfp\n"));
  const std::string errors = folder + "stderr.txt";
  hbtest::program_result run =
      hbtest::run_program({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"" + errors + "\"", folder + "harbelt", "--count",
                           "1", "--rate", "100000000", "--plugin", plugin, "--feed", feed},
                          environment);
  EXPECT_EQ(run.code, 1) << run.output;
  const std::string known = "(the plug-ins answer to: test_plugin.hfp or TESTPLUG)";
  EXPECT_EQ(hbtest::read_file(errors),
            "harbelt: feed line 3: cannot run \"click contentguard 1003\": no plug-in is named \"contentguard\" " +
                known + "\n" +
                "harbelt: feed line 4: cannot run \"menu nosuch 4000\": no plug-in is named \"nosuch\" " + known +
                "\n"
                "harbelt: feed line 5: cannot run \"frobnicate\": no such line (harbelt --help lists the feed's "
                "lines)\n"
                "harbelt: feed line 8: cannot run \"menu TESTPLUG forty\": expected menu PLUGIN ID\n"
                "harbelt: feed line 9: cannot run \"deny-changes maybe\": expected deny-changes on|off\n"
                "harbelt: feed line 10: cannot run \"report-answer TESTPLUG 1\": no report waits for an answer\n"
                "harbelt: feed line 12: cannot run \"menu TESTPLUG 4000\": test_plugin.hfp is not loaded\n"
                "harbelt: feed line 13: cannot run \"unload test_plugin.hfp\": test_plugin.hfp is not loaded\n"
                "harbelt: 8 feed lines could not run\n");
  const std::string journal = hbtest::read_file(hbtest::root_dir() + "/harbelt.log");
  EXPECT_NE(journal.find(plugin + ": command 32 (id 4000) -> "), std::string::npos) << journal;
  EXPECT_NE(journal.find(plugin + ": command 32 (id 4001) -> "), std::string::npos) << journal;
  EXPECT_NE(journal.find("feed: cannot run \"frobnicate\": no such line"), std::string::npos) << journal;
}

// A refused line is echoed with its control bytes and broken UTF-8
// escaped, a NUL included, and cut when long; the reason follows whole.
TEST_F(HarbeltRun, FeedRefusalsEscapeControlBytesAndCutLongLines) {
  const std::string long_name(1048576, 'a');
  const std::string feed = folder + "feed.txt";
  using namespace std::string_literals;  // the lines hold NUL bytes
  ASSERT_TRUE(hbtest::write_file(feed, "menu no\x1b[31mred\0pe 4000\n"
                                       "frob\0nicate\a\n"
                                       "menu caf\xC3\xA9\xC2\x9B\xFF 1\n"
                                       "menu "s + long_name + " 4000\n"));
  const std::string errors = folder + "stderr.txt";
  hbtest::program_result run =
      hbtest::run_program({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"" + errors + "\"", folder + "harbelt", "--count",
                           "1", "--rate", "100000000", "--feed", feed},
                          environment);
  EXPECT_EQ(run.code, 1) << run.output;
  const std::string none = " (no plug-in is loaded)\n";
  const std::string line4 = "menu " + std::string(195, 'a') + "... (1048586 bytes)";
  const std::string name4 = std::string(200, 'a') + "... (1048576 bytes)";
  EXPECT_EQ(hbtest::read_file(errors),
            "harbelt: feed line 1: cannot run \"menu no\\x1B[31mred\\x00pe 4000\": no plug-in is named "
            "\"no\\x1B[31mred\\x00pe\"" + none +
                "harbelt: feed line 2: cannot run \"frob\\x00nicate\\x07\": no such line (harbelt --help lists the "
                "feed's lines)\n"
                "harbelt: feed line 3: cannot run \"menu caf\xC3\xA9\\xC2\\x9B\\xFF 1\": no plug-in is named "
                "\"caf\xC3\xA9\\xC2\\x9B\\xFF\"" + none +
                "harbelt: feed line 4: cannot run \"" + line4 + "\": no plug-in is named \"" + name4 + "\"" + none +
                "harbelt: 4 feed lines could not run\n");
  const std::string journal = hbtest::read_file(hbtest::root_dir() + "/harbelt.log");
  EXPECT_NE(journal.find("feed: cannot run \"frob\\x00nicate\\x07\": no such line"), std::string::npos);
  EXPECT_NE(journal.find("feed: cannot run \"" + line4 + "\": no plug-in is named \"" + name4 + "\""),
            std::string::npos);
}

// Arguments the host refuses are echoed as the feed's lines are: a
// terminal's commands and bytes of no character escaped.
TEST_F(HarbeltRun, RefusedArgumentsAreEchoedEscaped) {
  const struct {
    std::vector<std::string> args;
    std::string echoed;
  } cases[] = {
      {{"--count", "1\x1b[2J\xff"}, "harbelt: --count: '1\\x1B[2J\\xFF' is not a number"},
      {{"--fr\xc2\x9b" "2J"}, "harbelt: unknown argument '--fr\\xC2\\x9B2J'"},
  };
  for (const auto& c : cases) {
    const std::string errors = folder + "stderr.txt";
    std::vector<std::string> args{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"" + errors + "\"", folder + "harbelt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const hbtest::program_result run = hbtest::run_program(args, environment);
    EXPECT_EQ(run.code, 2) << run.output;
    const std::string shown = hbtest::read_file(errors);
    EXPECT_EQ(shown.rfind(c.echoed, 0), 0u) << shown;
    EXPECT_EQ(shown.find_first_of("\x1b\x9b\xff"), std::string::npos) << shown;
  }
}

// A plug-in named by a relative path is taken from the working folder; one
// that cannot be had ends the host, named with the reason.
TEST_F(HarbeltRun, PluginFilesComeFromTheWorkingFolderAndFailuresSayWhy) {
  namespace fs = std::filesystem;
  const fs::path tests = hbtest::test_dir();
  ASSERT_TRUE(hbtest::write_file(folder + "notes.hfp", "not a module\n"));
  const std::string no_folder = folder.substr(0, folder.size() - 1);
  struct plugin_case {
    std::string file;
    int code;
    std::string says;
  } const cases[] = {
      {(tests.filename() / "test_plugin.hfp").string(), 0,
       "[harbelt] main window \"Quellor Harbelt Firewall\" up with 1 plug-ins\n"},
      {"missing.hfp", 1, "harbelt: --plugin missing.hfp: no such file\n"},
      {"/missing/attachguard.hfp", 1, "harbelt: --plugin /missing/attachguard.hfp: no such file\n"},
      {folder + "notes.hfp", 1, "harbelt: --plugin " + folder + "notes.hfp: not a module that loads here\n"},
      {folder + "hbst_ui.dll", 1,
       "harbelt: --plugin " + folder + "hbst_ui.dll: a module, but it exports no get_harbelt_plugin\n"},
      {no_folder, 1, "harbelt: --plugin " + no_folder + ": not a file\n"},
  };
  const fs::path before = fs::current_path();
  fs::current_path(tests.parent_path());
  for (const plugin_case& c : cases) {
    hbtest::running_program host;
    ASSERT_TRUE(start(host, {"--count", "1", "--rate", "100000000", "--plugin", c.file}));
    EXPECT_EQ(host.wait(), c.code) << c.file << "\n" << host.output();
    EXPECT_NE(host.output().find(c.says), std::string::npos) << c.file << "\n" << host.output();
  }
  fs::current_path(before);
}

TEST_F(HarbeltRun, APluginsSettingsAreKeptAcrossRunsAndCanBeLocked) {
  struct run_case {
    std::vector<std::string> args;
    std::string runtime_line;  // what the plug-in heard from the host runtime
    std::string loaded;        // its settings load from the host's configuration
  } const runs[] = {
      {{},
       "get_harbelt_plugin with the host runtime (settings 1, data engine)\n",
       "command 16 kind 0 null -> 1\ncommand 97 kind 0 runs 0 -> 1\n"},
      {{"--no-settings"},
       "get_harbelt_plugin with the host runtime (settings 0, data engine)\n",
       "command 96 kind 0 runs 1 -> 1\n"},
  };
  const std::string log = hbtest::root_dir() + "/test_plugin.log";
  for (const run_case& r : runs) {
    std::filesystem::remove(log);
    hbtest::running_program host;
    std::vector<std::string> args = {"--count", "1", "--plugin",
                                     hbtest::test_dir() + "/test_plugin.hfp"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    ASSERT_TRUE(start(host, args));
    ASSERT_EQ(host.wait(), 0) << host.output();
    const std::string calls = hbtest::read_file(log);
    EXPECT_EQ(calls.rfind(r.runtime_line, 0), 0u) << calls;
    EXPECT_NE(calls.find(r.loaded), std::string::npos) << calls;
  }
  EXPECT_NE(hbtest::read_file(hbtest::root_dir() + "/engine.log")
                .find("query 5 in 0 out 4 -> 1 (answer 0)\n"),
            std::string::npos);
}

TEST_F(HarbeltRun, TheLogRefersToFilledLookupTables) {
  hbtest::running_program host;
  ASSERT_TRUE(start(host, {"--count", "40", "--rate", "100000000"}));
  ASSERT_EQ(host.wait(), 0) << host.output();

  HMODULE engine = LoadLibraryA((folder + "hb_data.dll").c_str());
  ASSERT_NE(engine, nullptr);
  auto create = reinterpret_cast<create_harbelt_data_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(engine, "create_harbelt_data")));
  ASSERT_NE(create, nullptr);
  harbelt_data2* data = create();
  ASSERT_EQ(data->connect(connect_mode::open), 0);
  auto count = [&](const std::string& statement) {
    harbelt_log2* set = nullptr;
    int records = -1;
    if (data->open_query(statement.c_str(), 0, &set) == 0 && set) {
      set->get_record_count(&records);
      set->Release();
    }
    return records;
  };
  struct join_case {
    const char* what;
    std::string statement;
    int records;
  } const cases[] = {
      {"processes", "select * from process", 4},
      {"host names", "select * from dns_entries", 250},
      {"reasons", "select * from context_reason", 4},
      {"records named by the process table",
       "select hb_connections.fld_1901_1 from hb_connections inner join process on "
       "hb_connections.fld_1911_12 = process.fld_30047_12",
       32},
      {"records under the system's identifiers",
       "select hb_connections.fld_1901_1 from hb_connections left join process on "
       "hb_connections.fld_1911_12 = "
       "process.fld_30047_12 where process.fld_30047_12 is null",
       8},
      {"records with a reason",
       "select hb_connections.fld_1901_1 from hb_connections inner join context_reason on "
       "hb_connections.fld_1912_6 = "
       "context_reason.fld_30057_6",
       40},
      {"remote hosts with a name",
       "select hb_connections.fld_1901_1 from hb_connections inner join dns_entries on "
       "hb_connections.fld_1905_8 = dns_entries.fld_30052_8",
       36},
  };
  for (const join_case& c : cases) EXPECT_EQ(count(c.statement), c.records) << c.what;
  data->connect(connect_mode::close);
  data->Release();

  // The preset view names the columns with their display and filter kinds.
  const std::string presets = folder + "presets.ini";
  char value[256] = {};
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } entries[] = {
      {"HarbeltConnections", "_parent", "Main"},
      {"HarbeltConnections", "EnableDBNotify", "yes"},
      {"HarbeltConnections", "CanAddFilter", "yes"},
      {"HarbeltConnections", "CanClearLog", "yes"},
      {"HarbeltConnections", "ExportCopyHeader", "yes"},
      {"Fields", "1911", "\"Application\", VISIBLE|FORMAT_LEFT, 140, TEXT_PROCESS, RULE_PROCESS"},
      {"Fields", "1912", "\"Reason\", VISIBLE|FORMAT_LEFT, 180, TEXT_REASON, RULE_REASON"},
      {"Fields", "1902", "\"Time\", VISIBLE|FORMAT_LEFT, 130, TEXT_DATETIME, RULE_DATETIME"},
  };
  for (const auto& e : entries) {
    GetPrivateProfileStringA(e.section, e.key, "", value, sizeof value, presets.c_str());
    EXPECT_STREQ(value, e.value) << e.section << " " << e.key;
  }
  // The engine merged the view into the viewer's settings under Main.
  GetPrivateProfileStringA("Main", "Childs", "", value, sizeof value,
                           (folder + "hb_log.ini").c_str());
  EXPECT_NE(std::string(value).find("HarbeltConnections"), std::string::npos) << value;
}

}  // namespace

// attachguard's mail processing in a host of the test's own: header lines,
// attachment starts and ends and connection ends as the host sends them,
// and what reaches the host's event list (with the name the host gives
// the file) and its report service; the answer to a report.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_binding.h"
#include "event_list.h"
#include "file_protect.h"
#include "hb_test.h"
#include "host_services.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_event_record.h"
#include "interfaces/report_record.h"

namespace {

namespace fs = std::filesystem;

// A name the module doesn't export comes back as a null pointer, and the casts keep it null, so a
// caller that isn't sure of the export has to test the result before calling it.
template <class Fn>
Fn export_of(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The event and report lines of the host's journal from the given one on.
std::vector<std::string> journal_lines(size_t& seen) {
  // The journal is opened anew on each call and read from its top. seen counts lines of the file,
  // not matches, so it also moves past lines that yield nothing, and a caller that passes the same
  // variable again gets just what was added since.
  std::ifstream log(hbtest::root_dir() + "/harbelt.log");
  std::vector<std::string> lines;
  std::string line;
  for (size_t n = 0; std::getline(log, line); ++n) {
    if (n < seen) continue;
    seen = n + 1;
    // The line is cut at the kind word, which drops whatever the host wrote before it. The blank
    // after the word matters: an event line that says "Attachment was reported" doesn't count as a
    // report, because "report" is followed by "ed" there.
    for (const char* kind : {"event ", "report "})
      if (const size_t at = line.find(kind);
          at != std::string::npos && line.find("report service") == std::string::npos)
        lines.push_back(line.substr(at));
  }
  return lines;
}

// A host event of the test's script: "h <conn> <Name>: <value>", "s <conn>",
// "e <conn> [<host's name>]", "x <conn>" (the connection ends, code 7).
std::vector<uint64_t> event_of(const std::string& step) {
  std::istringstream words(step);
  char kind = 0;
  uint32_t connection = 0;
  // "e 1 part1.bin" gives kind e, connection 1 and rest "part1.bin". For "s 1" nothing is left
  // after the number, the getline fails and rest stays empty, which later becomes a payload of a
  // single zero byte.
  words >> kind >> connection;
  std::string rest;
  std::getline(words >> std::ws, rest);
  host_event_record head;
  // The letters map to category and code: h is 12/1, s is 12/2, e is 12/3, and x is 3/7.
  head.category = kind == 'x' ? 3 : 12;
  head.code = kind == 'h' ? 1 : kind == 's' ? 2 : kind == 'e' ? 3 : 7;
  head.time_low = 0x2A3B0000;
  head.time_high = 0x01DC0000;
  // Mail events carry their connection in the head. The end of a connection has 0 here and carries
  // the number in its payload instead.
  head.request_id = kind == 'x' ? 0 : connection;
  std::string payload;
  if (kind == 'h') {
    const size_t colon = rest.find(':');
    const std::string name = rest.substr(0, colon);
    payload = std::string(1, '\0') + static_cast<char>(name.size()) + name + '\0' +
              rest.substr(colon + 2) + '\0';
  } else if (kind == 'x') {
    payload.assign(16, '\0');
    // The number follows 16 zero bytes in the machine's own byte order, so this payload is 20
    // bytes long.
    payload.append(reinterpret_cast<const char*>(&connection), sizeof connection);
  } else {
    payload = rest + '\0';
  }
  // Words of 64 bits give the record its alignment. The size is rounded up and one zero word is
  // added, so 41 bytes of head and payload take 48 / 8 + 1 = 7 words and the bytes behind the
  // payload are zero.
  std::vector<uint64_t> storage((sizeof head + payload.size() + 7) / 8 + 1, 0);
  std::memcpy(storage.data(), &head, sizeof head);
  std::memcpy(reinterpret_cast<char*>(storage.data()) + sizeof head, payload.data(),
              payload.size());
  return storage;
}

constexpr char kReport[] =
    "report {7a3e5c11-2d4b-4e61-8f07-3c951a6e42d8} \"E-mail Attachment Quarantine Report\" "
    "\"E-mail Attachment Quarantine detected attachment\" ";

// The plug-in started in a host of the test's own, whose engine library
// hands the event records to the host's event list.
class AttachguardMail : public ::testing::Test {
 protected:
  // The engine library gets its host and event list before the plug-in is loaded, attached and
  // started, and TearDown takes the same steps back in reverse. A failed assertion here skips the
  // test's body but not TearDown, which is why the members start as null.
  void SetUp() override {
    runtime_module = LoadLibraryA((hbtest::out_dir() + "/engine.dll").c_str());
    ASSERT_NE(runtime_module, nullptr);
    bind = export_of<engine_bind_host_fn>(runtime_module, engine_bind_host_export);
    ASSERT_NE(bind, nullptr);
    bind(&host);
    bind_event_list(runtime_module, &host);
    // The module is loaded from a copy in a folder of the test's own, where load_rules also writes
    // its settings file.
    folder = hbtest::make_temp_dir("mail") + "/";
    for (const char* name : {"attachguard.hfp", "libhbmfc.so"})
      fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
    module = LoadLibraryA((folder + "attachguard.hfp").c_str());
    ASSERT_NE(module, nullptr);
    plugin = export_of<get_harbelt_plugin_fn>(module, "get_harbelt_plugin")();
    ASSERT_NE(plugin, nullptr);
    // The command takes a void pointer, so the conversion to harbelt_core has to happen here,
    // while the compiler still knows the host's type and can adjust the address.
    send(plugin_command::attach, static_cast<harbelt_core*>(&host));
    send(plugin_command::start, nullptr);
    // This is the path of a program that need not exist. load_rules writes host.ini beside it and
    // hands the command the program's path, not that of the settings file.
    ini = folder + "host.exe";
  }
  void TearDown() override {
    // The object's code lives in the module, so the last release has to come before FreeLibrary.
    if (plugin) {
      send(plugin_command::stop, nullptr);
      send(plugin_command::detach, nullptr);
      plugin->release();
    }
    if (module) FreeLibrary(module);
    if (bind) {
      bind_event_list(runtime_module, nullptr);
      bind(nullptr);
    }
    if (runtime_module) FreeLibrary(runtime_module);
    // The start named the plug-in's reports beside this program.
    char program[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    // A null value with a key given deletes that one key and leaves the rest of the section alone.
    WritePrivateProfileStringA("EventReportFrom", "{7A3E5C11-2D4B-4E61-8F07-3C951A6E42D8}", nullptr,
                               (fs::path(program).parent_path() / "harbelt.ini").string().c_str());
  }
  int send(int code, void* data, int kind = 0) {
    return plugin->command(plugin_command_set, code, data, kind);
  }
  void load_rules(bool enabled, const char* rules) {
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the command below reads it.
    std::ofstream(folder + "host.ini")
        << "[AttachmentFilter]\nEnablePlugin=" << (enabled ? "yes" : "no")
        << "\n[AttachmentFilter\\Rules]\n"
        << rules;
    ASSERT_EQ(send(plugin_command::load_ini_settings, ini.data()), 1);
  }
  void run(const std::string& step) {
    // The record is owned here and ends with this call, so it lives just as long as the command
    // needs to handle it.
    std::vector<uint64_t> event = event_of(step);
    send(plugin_command::host_event, event.data());
  }

  host_services host{hbtest::make_temp_dir("config")};
  HMODULE runtime_module = nullptr;
  engine_bind_host_fn bind = nullptr;
  std::string folder, ini;
  HMODULE module = nullptr;
  harbelt_plugin* plugin = nullptr;
};

// The last number of a rule, which rule_file holds as direction, picks the action: 1 renames, 2
// reports and 3 does both. An exe is thus renamed and reported, a pif just renamed.
constexpr char kBoth[] = "\"exe\", \"Program\", 0, 3\n\"pif\", \"Shortcut\", 0, 1\n";

TEST_F(AttachguardMail, AttachmentsAreMatchedRenamedReportedAndCounted) {
  const char* const both = kBoth;
  // Each case uses a connection number of its own, so headers or starts kept for one connection
  // can't reach the next case. The object itself is shared and its counters run on through all
  // cases.
  const struct {
    const char* what;
    const char* rules;
    bool enabled;
    std::vector<std::string> steps;
    std::vector<std::string> journal;
  } cases[] = {
      {"a quoted sender and a name with two dots",
       both,
       true,
       {"h 1 From: \"Ann Lee\" <ann@example.org>",
        "h 1 content-disposition: attachment; filename=\"Report.PDF.exe\"", "s 1", "e 1 part1.bin"},
       {"event \"Ann Lee\" <ann@example.org> | Report.PDF.exe | Attachment was renamed and "
        "reported -> "
        "Report.PDF.exe_aq",
        std::string(kReport) + "\"File Name:\\tReport.PDF.exe\\nRename:\\tYes\\n\" "
                               "\"Report.PDF.exe was received and renamed\" icon yes "
                               "kind 2"}},
      // The host renames by the pushed list, which the first rule fills.
      {"the later of two rules of one type decides; report only",
       "\"exe\", \"Program\", 0, 1\n\"EXE\", \"Program\", 0, 2\n",
       true,
       {"h 2 Content-Type: application/octet-stream; name=\"a.exe\"", "s 2", "e 2"},
       {"event ?Sender | a.exe | Attachment was reported -> a.exe_aq",
        std::string(kReport) +
            "\"File Name:\\ta.exe\\nRename:\\tNo\\n\" \"a.exe was received\" icon yes kind 2"}},
      {"an end without a start, and a second end",
       both,
       true,
       {"e 3 x.exe", "s 3", "e 3 y.pif", "e 3 z.pif"},
       {"event ?Sender | y.pif | Attachment was renamed -> y.pif_aq"}},
      {"unquoted and extended names are not taken",
       both,
       true,
       {"h 4 Content-Type: text/plain; name=a.exe",
        "h 4 Content-Disposition: attachment; filename*=utf-8''b.exe", "s 4", "e 4 host.pif"},
       {"event ?Sender | host.pif | Attachment was renamed -> host.pif_aq"}},
      {"a name serves one attachment",
       both,
       true,
       {"h 5 Content-Type: x; name=\"=?utf-8?Q?first=2Epif?=\"", "s 5", "e 5 one.txt", "s 5",
        "e 5 two.txt"},
       {"event ?Sender | first.pif | Attachment was renamed -> first.pif_aq",
        "event ?Sender | two.txt | No action was taken -> two.txt"}},
      {"a reused connection starts afresh",
       both,
       true,
       {"h 6 From: bob@example.org", "h 6 Content-Type: x; name=\"old.pif\"", "x 6", "s 6",
        "e 6 new.txt"},
       {"event ?Sender | new.txt | No action was taken -> new.txt"}},
      {"disabled",
       both,
       false,
       {"s 7", "e 7 a.exe"},
       {"event ?Sender | a.exe | No action was taken -> a.exe"}},
      {"trailing dots and blanks",
       "\"exe\", \"Program\", 0, 1\n",
       true,
       {"h 8 Content-Type: x; name=\"Report.exe. \"", "s 8", "e 8"},
       {"event ?Sender | Report.exe.  | Attachment was renamed -> Report.exe. "}},
  };
  size_t seen = 0;
  for (const auto& c : cases) {
    load_rules(c.enabled, c.rules);
    send(plugin_command::apply_rules, nullptr);
    // The result is dropped on purpose: this moves seen past the lines of earlier tests, earlier
    // cases and the loading of the rules, so the next call returns just what the steps caused.
    journal_lines(seen);
    for (const std::string& step : c.steps) run(step);
    EXPECT_EQ(journal_lines(seen), c.journal) << c.what;
  }
  // This session's counts: renamed (1) and reported (2).
  std::vector<uint32_t> counts;
  // The cast reaches into the object inside the loaded module, so the test and the module must be
  // built with the same definition of the class.
  for (auto* n = static_cast<CFileProtect*>(plugin)->pane.counters.first; n; n = n->next)
    counts.push_back(n->data->session);
  // Renames come from the cases on connections 1, 3, 4, 5 and 8, the first attachment alone on 5,
  // which makes five. Reports come from connections 1 and 2, which makes two.
  EXPECT_EQ(counts, (std::vector<uint32_t>{5, 2}));
}

// The answer to the last report stores the settings while its rule is
// listed; another source, or a rule gone, is ignored.
TEST_F(AttachguardMail, AnAnswerStoresTheSettingsWhileItsRuleIsListed) {
  load_rules(true, kBoth);
  // z.exe meets the exe rule with action 3, so a report goes out and the host keeps the cookie and
  // source that the answer has to repeat.
  for (const char* step : {"s 9", "e 9 z.exe"}) run(step);
  report_answer_record answer;
  answer.cookie = host.reports.cookie;
  answer.source = host.reports.source;
  EXPECT_EQ(plugin->command(report_service_id, 0, &answer, 0), 1);
  answer.source = attachguard_plugin_id;
  EXPECT_EQ(plugin->command(report_service_id, 0, &answer, 0), 0);
  // With the right source back in place, the 0 that follows can come just from the emptied rule
  // list.
  answer.source = host.reports.source;
  load_rules(true, "");
  EXPECT_EQ(plugin->command(report_service_id, 0, &answer, 0), 0);
}

// The record of code 37: the flag byte and the options flag are 1 even
// when the plug-in is off.
TEST_F(AttachguardMail, TheInformationRecord) {
  load_rules(false, "");
  // Five bytes hold four characters of the name and the terminator, so "RIVO" is the cut form; the
  // title fits its buffer whole.
  char name[5] = {}, title[64] = {};
  plugin_info_record info(name, sizeof name, title, sizeof title);
  info.mask = plugin_info_mask::every;
  ASSERT_EQ(send(plugin_command::get_plugin_info, &info), 1);
  EXPECT_STREQ(name, "RIVO");
  EXPECT_STREQ(title, "Attachment Quarantine");
  EXPECT_EQ(info.id, attachguard_plugin_id);
  EXPECT_EQ(info.enabled, 1u);
  EXPECT_EQ(info.flags, 1u);
  EXPECT_EQ(info.value, 25u);
}

}  // namespace

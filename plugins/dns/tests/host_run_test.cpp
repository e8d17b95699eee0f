// dnsstore.hfp in the host as a user runs it: the host loads it, the
// plug-in registers its log with the viewer and names its reports, takes
// its settings from the settings file and stores them into the host's
// configuration when the host ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <hb_testing.h>

#include "hb_test.h"

namespace {

namespace fs = std::filesystem;

// Each call gets a fresh folder, so the settings, viewer and feed files written beside the program
// belong to one test. The journal and the saved configuration do not: they live under the shared
// machine root.
std::string install_host(const char* hint) {
  const std::string folder = hbtest::make_temp_dir(hint) + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so", "libhbaccess.so",
                           "libhbmfc.so", "rc_macro.lst", "hbst_ui.dll", "dnsstore.hfp"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    // A file that was not built is skipped without an error, so the absence of a needed one shows
    // up later, when the host is started or its output is checked.
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  return folder;
}

// Returns the raw lines of a section in file order, including lines without an equals sign, such
// as the names in DnsExclusion. A missing or empty section gives an empty vector, since the block
// starts out zeroed.
std::vector<std::string> section_lines(const std::string& file, const char* section) {
  std::vector<char> block(8192, '\0');
  GetPrivateProfileSectionA(section, block.data(), static_cast<DWORD>(block.size()), file.c_str());
  std::vector<std::string> lines;
  // The block holds strings that each end in a NUL, with one more NUL after the last. For
  // "a=1\0b=2\0\0" the step of strlen + 1 lands on "b=2" and then on the empty string, which stops
  // the loop.
  for (const char* line = block.data(); *line; line += std::strlen(line) + 1) lines.emplace_back(line);
  return lines;
}

// Two runs share one folder and one saved configuration. The first starts without a configuration,
// so its values come from the settings file; the second gets a file that disagrees, which shows
// which of the two sources wins.
TEST(DnsstoreInHost, RegistersItsLogAndReportsAndKeepsItsSettings) {
  const std::string folder = install_host("dnshost");
  std::ofstream(folder + "harbelt.ini") << "[DNS]\r\nEnabled=False\r\nMaxRecordsCount=250\r\n"
                                           "[DnsExclusion]\r\nads.example\r\n";
  // The saved configuration is under the machine root and may be left from another test. With it
  // still there, the first run could start from those values and not from the file written above.
  for (const char* saved : {"/harbelt_config0.dat", "/harbelt_config1.dat"}) fs::remove(hbtest::root_dir() + saved);
  hbtest::running_program host;
  ASSERT_TRUE(host.start({folder + "harbelt", "--verbose", "--count", "1", "--plugin", folder + "dnsstore.hfp"},
                         hbtest::this_environment()));
  ASSERT_EQ(host.wait(), 0) << host.output();
  const std::string& out = host.output();
  EXPECT_NE(out.find("\"DNS Cache\" (DNS) state 1"), std::string::npos) << out;
  EXPECT_NE(out.find("dnsstore.hfp: counter 5 \"New Records\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("dnsstore.hfp: counter 4 \"Cache Hits\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find(": command 16 -> 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find(": command 97 kind 0 -> 1\n"), std::string::npos) << out;

  const std::string viewer_ini = folder + "hb_log.ini";
  const std::vector<std::string> node = section_lines(viewer_ini, "Dns");
  const std::vector<std::string> expected_node = {
      "DisplayName=DNS Cache", "DataTable=dns_log", "EnableDBNotify=no", "Icon=dnsstore.hfp, 0",
      "OpenIcon=dnsstore.hfp, 0", "DefaultOrder=22005, 22004, 22002, 22003", "CanAddFilter=1", "CanClearLog=1"};
  // Each expected line is searched for separately, so neither the order of the lines nor extra
  // ones in the section matter here. The field list below is stricter and must match as a whole.
  for (const std::string& line : expected_node)
    EXPECT_NE(std::find(node.begin(), node.end(), line), node.end()) << line;
  std::vector<std::string> fields;
  // The viewer's section may hold the fields of other logs too, so the list is cut down to lines
  // that start with 220, the range this plug-in's columns use.
  for (const std::string& line : section_lines(viewer_ini, "Fields"))
    if (line.rfind("220", 0) == 0) fields.push_back(line);
  EXPECT_EQ(fields, (std::vector<std::string>{
                        "22001=\"\", HIDE, 100, TEXT_KEY,",
                        "22002=\"Event\", VISIBLE, 80, <dnsstore.hfp>, <dnsstore.hfp> RULE_NUMBER_LOOKUP",
                        "22003=\"IP\", VISIBLE, 160, TEXT_STRING, RULE_STRING",
                        "22004=\"Domain Name\", VISIBLE, 220, TEXT_STRING, RULE_STRING",
                        "22005=\"Date/Time\", VISIBLE, 100, TEXT_DATETIME, RULE_DATETIME"}));
  char report_title[64] = {};
  // The key is the id of the report source. The same id, in lower case, heads the "report" lines
  // that the next test reads from the journal.
  GetPrivateProfileStringA("EventReportFrom", "{7A3E5C41-2D4B-4E61-8F07-3C951A6E42D8}", "", report_title,
                           sizeof report_title, (folder + "harbelt.ini").c_str());
  EXPECT_STREQ(report_title, "DNS Cache Report");

  // The second run takes the settings from the host's configuration and
  // writes them to the settings file in the spellings found.
  std::ofstream(folder + "harbelt.ini") << "[DNS]\r\nEnabled=1\r\n";
  hbtest::running_program second;
  ASSERT_TRUE(second.start({folder + "harbelt", "--verbose", "--count", "1", "--plugin", folder + "dnsstore.hfp"},
                           hbtest::this_environment()));
  ASSERT_EQ(second.wait(), 0) << second.output();
  // Command 96 is expected now that a saved configuration exists; the first run was checked for
  // command 97, at its end.
  EXPECT_NE(second.output().find(": command 96 kind 0 -> 1\n"), std::string::npos) << second.output();
  char value[16] = {};
  GetPrivateProfileStringA("DNS", "Enabled", "", value, sizeof value, (folder + "harbelt.ini").c_str());
  // The file said 1, but the first run saved the cache as off, and that saved value wins. It is
  // written as 0 and not as False because the file now uses the numeric spelling.
  EXPECT_STREQ(value, "0");
  GetPrivateProfileStringA("DNS", "MaxRecordsCount", "", value, sizeof value, (folder + "harbelt.ini").c_str());
  // The second settings file never mentioned this key or the exclusion list, so 250 and
  // ads.example can only have come through the saved configuration.
  EXPECT_STREQ(value, "250");
  EXPECT_EQ(section_lines(folder + "harbelt.ini", "DnsExclusion"), std::vector<std::string>{"ads.example"});
}

// The driver's cache events through the host's feed: the host's event list
// and the rows of "dns_log" (read by an ODBC client); the malformed
// requests reported, by kind, not while byte 49 says another request, not
// while the cache is off, and no more once the user answered "no alerts".
TEST(DnsstoreInHost, EventsAreListedAndLoggedAndMalformedRequestsReported) {
  // One feed drives the whole path: five cache events, which should show in both the journal and
  // the table, and five malformed requests, of which two should be reported.
  const std::string folder = install_host("dnsfeed");
  std::ofstream(folder + "harbelt.ini") << "[DNS]\r\nEnabled=1\r\n";
  // Of the malformed requests, 1911 and the first plain 7 are reported. The one ending in 3 is
  // not, because of byte 49. The first menu line switches the cache off, which silences the next
  // request; the second switches it on again, so that the silence after the last line is due to
  // the answer 0 and not to the switch.
  std::ofstream(folder + "feed.txt") << "driver-start\n"
                                        "dns new a.example 1.2.3.4,5.6.7.8\n"
                                        "dns new-ptr 10.0.0.3 x.example,y.example\n"
                                        "dns hit a.example\n"
                                        "dns removed 10.0.0.3\n"
                                        "dns cannot 192.168.3.4\n"
                                        "dns malformed 10.0.0.5:12345 192.168.1.1:53 1911\n"
                                        "dns malformed 10.0.0.5:12345 192.168.1.1:53 7 3\n"
                                        "dns malformed 10.0.0.5:12345 192.168.1.1:53 7\n"
                                        "menu dnsstore.hfp 4200\n"
                                        "dns malformed 10.0.0.5:12345 192.168.1.1:53 7\n"
                                        "menu dnsstore.hfp 4200\n"
                                        "report-answer dnsstore.hfp 0\n"
                                        "dns malformed 10.0.0.5:12345 192.168.1.1:53 7\n";
  // Without this, a configuration saved by an earlier test would override the Enabled=1 just
  // written, and the cache might start switched off.
  for (const char* saved : {"/harbelt_config0.dat", "/harbelt_config1.dat"}) fs::remove(hbtest::root_dir() + saved);
  // The journal is the machine root's: only what this run adds counts.
  const size_t earlier = hbtest::read_file(hbtest::root_dir() + "/harbelt.log").size();
  hbtest::running_program host;
  ASSERT_TRUE(host.start({folder + "harbelt", "--verbose", "--count", "1", "--plugin", folder + "dnsstore.hfp", "--feed",
                          folder + "feed.txt"},
                         hbtest::this_environment()));
  ASSERT_EQ(host.wait(), 0) << host.output();
  std::vector<std::string> seen;
  // Cutting at the earlier size relies on the journal only growing; substr throws if the file has
  // become shorter in the meantime.
  std::istringstream journal(hbtest::read_file(hbtest::root_dir() + "/harbelt.log").substr(earlier));
  for (std::string line; std::getline(journal, line);)
    if (line.rfind("dns-event ", 0) == 0 || line.rfind("report {", 0) == 0 || line.rfind("feed menu", 0) == 0)
      seen.push_back(line);
  // Both reports share this beginning and the ends below, and differ only in the heading between
  // them, which depends on the detection code.
  const std::string report = "report {7a3e5c41-2d4b-4e61-8f07-3c951a6e42d8} \"DNS Cache Report\" ";
  const std::string ends = "\"From\\tIP:10.0.0.5, port:12345\\nTo\\tIP:192.168.1.1, port:53\" "
                           "\"Malformed DNS request detected from: IP:10.0.0.5, port:12345 to: IP:192.168.1.1, "
                           "port:53\" icon yes kind 0";
  // The comparison is of the whole list in order, so an unwanted third report would fail it just
  // as a missing one would. No report line may follow the two menu lines.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "dns-event a.example | New record | 1.2.3.4, 5.6.7.8",
                      "dns-event x.example, y.example | New record | 10.0.0.3",
                      "dns-event a.example | Cache hits | 1.2.3.4, 5.6.7.8",
                      "dns-event x.example, y.example | Record deleted | 10.0.0.3",
                      "dns-event --- | Cannot cache | 192.168.3.4",
                      report + "\"Data transfer via DNS request detected\" " + ends,
                      report + "\"Malformed DNS request detected\" " + ends,
                      "feed menu dnsstore.hfp 4200",
                      "feed menu dnsstore.hfp 4200",
                  }));
  // The answer was stored with the settings.
  char notify[16] = {};
  GetPrivateProfileStringA("DNS", "NotifyInvalidDns", "", notify, sizeof notify, (folder + "harbelt.ini").c_str());
  // The settings file written at the start has no such key, so the value shows that the run itself
  // stored the user's answer.
  EXPECT_STREQ(notify, "no");

  // The skip comes after the journal and settings checks, so those still count on a machine
  // without the Python module. It leaves the test at once, and the table is then not read.
  if (hbtest::pyodbc_missing()) GTEST_SKIP() << "python3-pyodbc is not installed (scripts/setup installs it)";
  const std::string script = folder + "dns_log.py";
  // The slice row[1:4] drops the first column and prints the event type, the addresses and the
  // name.
  ASSERT_TRUE(hbtest::write_file(script,
                                 "import pyodbc\n"
                                 "cur = pyodbc.connect('DSN=Harbelt Database', autocommit=True).cursor()\n"
                                 "for row in cur.execute('select * from dns_log'):\n"
                                 "    print(' | '.join(str(v) for v in row[1:4]))\n"));
  const hbtest::program_result run = hbtest::run_pyodbc_script(script, HbRootPath());
  ASSERT_EQ(run.code, 0) << run.output;
  // The numbers stand for the texts seen in the journal: 0 a new record, 2 a hit, 1 a removal and
  // 3 a refusal. The malformed requests leave no rows, so five events give five lines. The host
  // has already ended, so the rows must have outlived it.
  EXPECT_EQ(run.output, "0 | 1.2.3.4, 5.6.7.8 | a.example\n"
                        "0 | 10.0.0.3 | x.example, y.example\n"
                        "2 | 1.2.3.4, 5.6.7.8 | a.example\n"
                        "1 | 10.0.0.3 | x.example, y.example\n"
                        "3 | 192.168.3.4 | ---\n");
}

}  // namespace

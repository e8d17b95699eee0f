// attachguard.hfp in the host as a user runs it: the host loads it, the
// plug-in registers its log with the viewer, stores its settings into the
// host's configuration when the host ends, and the next run loads them
// back; a mail's attachment is matched, renamed by the host, reported and
// logged, and the menu's switch withdraws and pushes the rules.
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

extern char** environ;

namespace {

TEST(AttachguardInHost, StoresItsSettingsAndLoadsThemInTheNextRun) {
  namespace fs = std::filesystem;
  const std::string folder = hbtest::make_temp_dir("host") + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so",
                           "libhbaccess.so", "libhbmfc.so", "rc_macro.lst", "hbst_ui.dll", "attachguard.hfp"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  const std::string plugin = folder + "attachguard.hfp";
  // The pane's period comes from the host's settings file, and so do the
  // plug-in's first settings.
  std::ofstream(folder + "harbelt.ini") << "[Interface]\r\nTimeSpan=2\r\n[AttachmentFilter]\r\nEnablePlugin=False\r\n"
                                           "[AttachmentFilter\\Rules]\r\n\"exe\", \"Executable file\", 0, 3\r\n"
                                           "\"vbs\", \"Script\", 1f, 2\r\n";
  struct run_case {
    const char* loaded;  // how the settings came: the settings file, then the host's configuration
  } const runs[] = {{": command 16 -> 1\n"}, {": command 96 kind 0 -> 1\n"}};
  for (const run_case& r : runs) {
    hbtest::running_program host;
    ASSERT_TRUE(host.start({folder + "harbelt", "--verbose", "--count", "1", "--plugin", plugin}, environment));
    ASSERT_EQ(host.wait(), 0) << host.output();
    const std::string& out = host.output();
    EXPECT_NE(out.find("\"Attachment Quarantine\" (RIVORUZU) state 1"), std::string::npos) << out;
    EXPECT_NE(out.find("attachguard.hfp: node view shown\n"), std::string::npos) << out;
    EXPECT_NE(out.find("attachguard.hfp: counter 1 \"E-mail Attachments Renamed\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("attachguard.hfp: counter 2 \"E-mail Attachments Reported\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("attachguard.hfp: time span 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find(r.loaded), std::string::npos) << out;
    EXPECT_NE(out.find(": command 97 kind 0 -> 1\n"), std::string::npos) << out;
  }
  // Both runs registered the log beside the host (among the host's own
  // lines); the second added nothing.
  const std::string viewer_ini = folder + "hb_log.ini";
  const struct {
    const char* section;
    std::vector<std::string> lines;  // those of the section that begin with the first's key
  } sections[] = {
      {"Main", {"Childs=HarbeltConnections, Plugins"}},
      {"Plugins", {"Icon=hbst_ui.dll, 32", "OpenIcon=hbst_ui.dll, 32", "Childs=EmailAttachments"}},
      {"EmailAttachments",
       {"DisplayName=Attachment Quarantine", "DataTable=email_log", "EnableDBNotify=no", "Icon=attachguard.hfp, 0",
        "OpenIcon=attachguard.hfp, 0", "DefaultOrder=23002, 23003, 23004, 23005, 23006, 23007", "CanAddFilter=1",
        "CanClearLog=1"}},
      {"Fields",
       {"23001=\"\", HIDE, 100, TEXT_KEY,", "23002=\"Date/Time\", VISIBLE, 100, TEXT_DATETIME, RULE_DATETIME",
        "23003=\"Sender\", VISIBLE, 180, TEXT_STRING, RULE_STRING",
        "23004=\"Sender's e-mail\", VISIBLE, 180, TEXT_STRING, RULE_STRING",
        "23005=\"File Name\", VISIBLE, 150, TEXT_STRING, RULE_STRING",
        "23006=\"File Type\", VISIBLE, 150, TEXT_APP_EXT, RULE_APP_EXT",
        "23007=\"Action\", VISIBLE, 180, <attachguard.hfp>, <attachguard.hfp> RULE_NUMBER_LOOKUP"}},
  };
  for (const auto& s : sections) {
    std::vector<char> block(8192, '\0');
    GetPrivateProfileSectionA(s.section, block.data(), static_cast<DWORD>(block.size()), viewer_ini.c_str());
    std::vector<std::string> lines;
    const std::string key = s.lines[0].substr(0, s.section == std::string("Fields") ? 3 : 0);
    for (const char* line = block.data(); *line; line += std::strlen(line) + 1)
      if (std::string(line).rfind(key, 0) == 0) lines.emplace_back(line);
    EXPECT_EQ(lines, s.lines) << s.section;
  }
  // Each run wrote the settings it held back into the settings file: the
  // second had them from the host's configuration, which the first filled.
  const std::string host_ini = folder + "harbelt.ini";
  char enabled[16] = {};
  GetPrivateProfileStringA("AttachmentFilter", "EnablePlugin", "", enabled, sizeof enabled, host_ini.c_str());
  EXPECT_STREQ(enabled, "false");
  std::vector<char> rules(1024, '\0');
  GetPrivateProfileSectionA("AttachmentFilter\\Rules", rules.data(), static_cast<DWORD>(rules.size()),
                            host_ini.c_str());
  std::vector<std::string> rule_lines;
  for (const char* line = rules.data(); *line; line += std::strlen(line) + 1) rule_lines.emplace_back(line);
  EXPECT_EQ(rule_lines, (std::vector<std::string>{"\"exe\", \"Executable file\", 0, 3", "\"vbs\", \"Script\", 31, 2"}));
  // The plug-in names its reports in the host's settings file.
  char report_title[64] = {};
  GetPrivateProfileStringA("EventReportFrom", "{7A3E5C11-2D4B-4E61-8F07-3C951A6E42D8}", "", report_title,
                           sizeof report_title, host_ini.c_str());
  EXPECT_STREQ(report_title, "E-mail Attachment Quarantine Report");
  char live[16] = {};
  GetPrivateProfileStringA("General", "LogLiveUpdate", "", live, sizeof live, (folder + "harbelt.ini").c_str());
  EXPECT_STREQ(live, "no");
}

// The host's mail filter through the feed: the event row with the name the
// host gave the file, the report and its answer, the row of "email_log"
// (read by an ODBC client), the renamed type's class; then the switch
// refused, off and on again.
TEST(AttachguardInHost, AMailsAttachmentIsRenamedReportedAndLogged) {
  namespace fs = std::filesystem;
  const std::string folder = hbtest::make_temp_dir("mailhost") + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so", "libhbaccess.so",
                           "libhbmfc.so", "rc_macro.lst", "hbst_ui.dll", "attachguard.hfp"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  std::ofstream(folder + "harbelt.ini") << "[AttachmentFilter]\r\nEnablePlugin=yes\r\n[AttachmentFilter\\Rules]\r\n"
                                           "\"exe\", \"Program\", 0, 3\r\n";
  std::ofstream(folder + "feed.txt") << "mail 11 header From: \"Ann Lee\" <ann@example.org>\n"
                                        "mail 11 header Content-Disposition: attachment; filename=\"Report.PDF.exe\"\n"
                                        "mail 11 start\n"
                                        "mail 11 end part1.bin\n"
                                        "report-answer attachguard.hfp 1\n"
                                        "conn-end 11 7\n"
                                        "deny-changes on\n"
                                        "menu attachguard.hfp 4300\n"
                                        "deny-changes off\n"
                                        "menu attachguard.hfp 4300\n"
                                        "menu attachguard.hfp 4300\n"
                                        "deny-changes off\n";
  // A first run: the settings come from the settings file, not from a
  // configuration an earlier host saved in the machine root.
  for (const char* saved : {"/harbelt_config0.dat", "/harbelt_config1.dat"}) fs::remove(hbtest::root_dir() + saved);
  hbtest::running_program host;
  ASSERT_TRUE(host.start({folder + "harbelt", "--verbose", "--count", "1", "--plugin", folder + "attachguard.hfp", "--feed",
                          folder + "feed.txt"},
                         hbtest::this_environment()));
  ASSERT_EQ(host.wait(), 0) << host.output();
  std::vector<std::string> mail, menu;
  int menu_marks = 0;  // the menu's lines lie between the first two changes of deny-changes
  std::istringstream journal(hbtest::read_file(hbtest::root_dir() + "/harbelt.log"));
  for (std::string line; std::getline(journal, line);) {
    if (line.rfind("event ", 0) == 0 || (line.rfind("report", 0) == 0 && line.find("service") == std::string::npos))
      mail.push_back(line);
    if (line.rfind("feed deny-changes", 0) == 0) ++menu_marks;
    if (menu_marks > 0 && menu_marks < 3 &&
        (line.rfind("feed menu", 0) == 0 || line.rfind("engine_service send_record", 0) == 0))
      menu.push_back(line);
  }
  EXPECT_EQ(mail, (std::vector<std::string>{
                      "event \"Ann Lee\" <ann@example.org> | Report.PDF.exe | Attachment was renamed and reported -> "
                      "Report.PDF.exe_aq",
                      "report {7a3e5c11-2d4b-4e61-8f07-3c951a6e42d8} \"E-mail Attachment Quarantine Report\" \"E-mail "
                      "Attachment Quarantine detected attachment\" \"File Name:\\tReport.PDF.exe\\nRename:\\tYes\\n\" "
                      "\"Report.PDF.exe was received and renamed\" icon yes kind 2",
                      "report-answer RIVORUZU -> 1"}));
  EXPECT_EQ(menu, (std::vector<std::string>{
                      "feed menu attachguard.hfp 4300",
                      "feed menu attachguard.hfp 4300",
                      "engine_service send_record 13 2 1 00",
                      "engine_service send_record 13 4 1 00",
                      "feed menu attachguard.hfp 4300",
                      "engine_service send_record 13 2 1 00",
                      "engine_service send_record 13 4 1 00",
                      "engine_service send_record 13 1 4 5f617100",
                      "engine_service send_record 13 2 7 042e4558450000",
                      "engine_service send_record 13 4 1 01",
                  }));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".exe_aq", 0, KEY_READ, &key), ERROR_SUCCESS);
  char safe[32] = {};
  DWORD type = 0, size = sizeof safe - 1;
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(safe), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(std::string(safe, size), "SafeFiles.1");
  char report_title[64] = {};
  GetPrivateProfileStringA("EventReportFrom", "{7A3E5C11-2D4B-4E61-8F07-3C951A6E42D8}", "", report_title,
                           sizeof report_title, (folder + "harbelt.ini").c_str());
  EXPECT_STREQ(report_title, "E-mail Attachment Quarantine Report");

  if (hbtest::pyodbc_missing()) GTEST_SKIP() << "python3-pyodbc is not installed (scripts/setup installs it)";
  const std::string script = folder + "email_log.py";
  ASSERT_TRUE(hbtest::write_file(script,
                                 "import pyodbc\n"
                                 "cur = pyodbc.connect('DSN=Harbelt Database', autocommit=True).cursor()\n"
                                 "for row in cur.execute('select * from email_log'):\n"
                                 "    print(' | '.join(str(v) for v in row[2:7]))\n"));
  const hbtest::program_result run = hbtest::run_pyodbc_script(script, HbRootPath());
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output, "Ann Lee | ann@example.org | Report.PDF.exe | .exe | 3\n");
}

}  // namespace

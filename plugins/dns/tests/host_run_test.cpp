// dnsstore.hfp in the host as a user runs it: the host loads it, the
// plug-in registers its log with the viewer and names its reports, takes
// its settings from the settings file and stores them into the host's
// configuration when the host ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <hb_testing.h>

#include "hb_test.h"

namespace {

namespace fs = std::filesystem;

std::string install_host(const char* hint) {
  const std::string folder = hbtest::make_temp_dir(hint) + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so", "libhbaccess.so",
                           "libhbmfc.so", "rc_macro.lst", "hbst_ui.dll", "dnsstore.hfp"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  return folder;
}

std::vector<std::string> section_lines(const std::string& file, const char* section) {
  std::vector<char> block(8192, '\0');
  GetPrivateProfileSectionA(section, block.data(), static_cast<DWORD>(block.size()), file.c_str());
  std::vector<std::string> lines;
  for (const char* line = block.data(); *line; line += std::strlen(line) + 1) lines.emplace_back(line);
  return lines;
}

TEST(DnsstoreInHost, RegistersItsLogAndReportsAndKeepsItsSettings) {
  const std::string folder = install_host("dnshost");
  std::ofstream(folder + "harbelt.ini") << "[DNS]\r\nEnabled=False\r\nMaxRecordsCount=250\r\n"
                                           "[DnsExclusion]\r\nads.example\r\n";
  for (const char* saved : {"/harbelt_config0.dat", "/harbelt_config1.dat"}) fs::remove(hbtest::root_dir() + saved);
  hbtest::running_program host;
  ASSERT_TRUE(host.start({folder + "harbelt", "--count", "1", "--plugin", folder + "dnsstore.hfp"},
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
  for (const std::string& line : expected_node)
    EXPECT_NE(std::find(node.begin(), node.end(), line), node.end()) << line;
  std::vector<std::string> fields;
  for (const std::string& line : section_lines(viewer_ini, "Fields"))
    if (line.rfind("220", 0) == 0) fields.push_back(line);
  EXPECT_EQ(fields, (std::vector<std::string>{
                        "22001=\"\", HIDE, 100, TEXT_KEY,",
                        "22002=\"Event\", VISIBLE, 80, <dnsstore.hfp>, <dnsstore.hfp> RULE_NUMBER_LOOKUP",
                        "22003=\"IP\", VISIBLE, 160, TEXT_STRING, RULE_STRING",
                        "22004=\"Domain Name\", VISIBLE, 220, TEXT_STRING, RULE_STRING",
                        "22005=\"Date/Time\", VISIBLE, 100, TEXT_DATETIME, RULE_DATETIME"}));
  char report_title[64] = {};
  GetPrivateProfileStringA("EventReportFrom", "{7A3E5C41-2D4B-4E61-8F07-3C951A6E42D8}", "", report_title,
                           sizeof report_title, (folder + "harbelt.ini").c_str());
  EXPECT_STREQ(report_title, "DNS Cache Report");

  // The second run takes the settings from the host's configuration and
  // writes them to the settings file in the spellings found.
  std::ofstream(folder + "harbelt.ini") << "[DNS]\r\nEnabled=1\r\n";
  hbtest::running_program second;
  ASSERT_TRUE(second.start({folder + "harbelt", "--count", "1", "--plugin", folder + "dnsstore.hfp"},
                           hbtest::this_environment()));
  ASSERT_EQ(second.wait(), 0) << second.output();
  EXPECT_NE(second.output().find(": command 96 kind 0 -> 1\n"), std::string::npos) << second.output();
  char value[16] = {};
  GetPrivateProfileStringA("DNS", "Enabled", "", value, sizeof value, (folder + "harbelt.ini").c_str());
  EXPECT_STREQ(value, "0");
  GetPrivateProfileStringA("DNS", "MaxRecordsCount", "", value, sizeof value, (folder + "harbelt.ini").c_str());
  EXPECT_STREQ(value, "250");
  EXPECT_EQ(section_lines(folder + "harbelt.ini", "DnsExclusion"), std::vector<std::string>{"ads.example"});
}

}  // namespace

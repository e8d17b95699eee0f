// The event log: records kept in the root and printed with their texts from
// the source's message table; a damaged table or log refused; appends of
// two processes at once all kept.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

void register_source(const char* source, const std::string& message_file, const char* log = "Application") {
  std::string path = std::string("SYSTEM\\CurrentControlSet\\Services\\Eventlog\\") + log + "\\" + source;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "EventMessageFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(message_file.c_str()),
                 static_cast<DWORD>(message_file.size() + 1));
  RegCloseKey(key);
}

std::string described(const char* log = nullptr) {
  DWORD n = HbDescribeEventLog(log, nullptr, 0);
  std::string text(n + 1, '\0');
  HbDescribeEventLog(log, text.data(), n + 1);
  text.resize(n);
  return text;
}

// The wall clock stands still while the layer's clock is virtual.
void set_time() {
  HbClockSetVirtual(TRUE);
  SYSTEMTIME t{2026, 12, 2, 15, 9, 30, 0, 0};
  HbSetSystemTime(&t);
}

TEST(EventLog, RecordsPrintedWithTheirMessages) {
  set_time();
  register_source("qupdate", hbtest::test_dir() + "/event_messages.dll");
  HANDLE h = RegisterEventSourceA(nullptr, "qupdate");
  ASSERT_NE(h, nullptr);
  LPCSTR two[] = {"a.dll", "C:\\Harbelt"};
  LPCSTR one[] = {"timeout"};
  ASSERT_TRUE(ReportEventA(h, EVENTLOG_SUCCESS, 0, 1, nullptr, 0, 0, nullptr, nullptr));
  ASSERT_TRUE(ReportEventA(h, EVENTLOG_ERROR_TYPE, 0, 2, nullptr, 1, 0, one, nullptr));
  ASSERT_TRUE(ReportEventA(h, EVENTLOG_INFORMATION_TYPE, 3, 6, nullptr, 2, 4, two, const_cast<char*>("data")));
  ASSERT_TRUE(ReportEventA(h, EVENTLOG_WARNING_TYPE, 0, 7, nullptr, 2, 0, two, nullptr));
  ASSERT_TRUE(DeregisterEventSource(h));
  EXPECT_FALSE(ReportEventA(h, EVENTLOG_SUCCESS, 0, 1, nullptr, 0, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(described(),
            "#1 2026-12-15 09:30:00 qupdate success 1: Update started.\n"
            "#2 2026-12-15 09:30:00 qupdate error 2: Failed to download update2.qus. Error: timeout.\n"
            "#3 2026-12-15 09:30:00 qupdate information 6: Copied a.dll to C:\\Harbelt.\n"
            "#4 2026-12-15 09:30:00 qupdate warning 7: (no text for event 7 of qupdate) strings: \"a.dll\", "
            "\"C:\\Harbelt\"\n");
  EXPECT_EQ(described("System"), "") << "another log has none of them";
}

TEST(EventLog, ASourceUnderAnotherLogAndOneWithoutAMessageFile) {
  set_time();
  register_source("PKTDRV", hbtest::test_dir() + "/event_messages.dll", "System");
  HANDLE s = RegisterEventSourceA(nullptr, "PKTDRV");
  HANDLE u = RegisterEventSourceA(nullptr, "unknown");
  ASSERT_TRUE(s && u);
  ASSERT_TRUE(ReportEventA(s, EVENTLOG_SUCCESS, 0, 1, nullptr, 0, 0, nullptr, nullptr));
  ASSERT_TRUE(ReportEventA(u, EVENTLOG_SUCCESS, 0, 1, nullptr, 0, 0, nullptr, nullptr));
  EXPECT_EQ(described("System"), "#1 2026-12-15 09:30:00 PKTDRV success 1: Update started.\n");
  EXPECT_EQ(described("Application"),
            "#1 2026-12-15 09:30:00 unknown success 1: (no text for event 1 of unknown) strings: none\n");
  DeregisterEventSource(s);
  DeregisterEventSource(u);
}

TEST(EventLog, ADamagedMessageTableIsRefused) {
  set_time();
  std::string file = hbtest::test_dir() + "/damaged_messages.dll";
  register_source("broken", file);
  HANDLE h = RegisterEventSourceA(nullptr, "broken");
  LPCSTR one[] = {"x"};
  ASSERT_TRUE(ReportEventA(h, EVENTLOG_ERROR_TYPE, 0, 3, nullptr, 1, 0, one, nullptr));
  EXPECT_EQ(described(), "#1 2026-12-15 09:30:00 broken error 3: (the message file " + file +
                             " is damaged) strings: \"x\"\n");
  // Loaded, the module's table is refused by FormatMessageA too.
  HMODULE m = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(m, nullptr);
  char out[64];
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, m, 3, 0, out, sizeof out,
                           nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  FreeLibrary(m);
  DeregisterEventSource(h);
}

// A log cut short or with a count past its end is refused and left as it
// is: nothing appended, nothing lost.
TEST(EventLog, ADamagedLogIsRefusedAndKept) {
  HANDLE h = RegisterEventSourceA(nullptr, "qupdate");
  ASSERT_TRUE(ReportEventA(h, EVENTLOG_SUCCESS, 0, 1, nullptr, 0, 0, nullptr, nullptr));
  std::string path = std::string(HbWindowsPath()) + "/system32/config/Application.evt";
  std::string good = hbtest::read_file(path);
  ASSERT_GT(good.size(), 16u);
  std::string long_blob = good;
  long_blob[12] = '\x7f';
  for (const std::string& damaged : {good.substr(0, good.size() - 1), long_blob, std::string("HBEL\1\0\0\0\xff\xff\xff\xff", 12)}) {
    ASSERT_TRUE(hbtest::write_file(path, damaged));
    EXPECT_FALSE(ReportEventA(h, EVENTLOG_SUCCESS, 0, 1, nullptr, 0, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_CORRUPT));
    EXPECT_EQ(hbtest::read_file(path), damaged);
    EXPECT_EQ(described(), "(the log Application is damaged or cannot be read)\n");
  }
  DeregisterEventSource(h);
}

// Two processes report at once: every record is kept, numbered once.
TEST(EventLog, AppendsOfTwoProcessesAllKept) {
  std::vector<std::string> env = hbtest::this_environment();
  hbtest::running_program a, b;
  std::vector<std::string> args = {hbtest::test_dir() + "/eventlog_helper", "report", "busy", "40"};
  ASSERT_TRUE(a.start(args, env));
  ASSERT_TRUE(b.start(args, env));
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);
  std::string text = described();
  EXPECT_NE(text.find("#80 "), std::string::npos) << text;
  EXPECT_EQ(text.find("#81 "), std::string::npos);
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 80u);
}

}  // namespace

// The trace context: line formats, operations, rotation and the file writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include <hb_testing.h>
#include <windows.h>

#include "base/trace_log.h"
#include "hb_test.h"
#include "log_context.h"

namespace fs = std::filesystem;

namespace {

const std::string stamp = R"(\d\d:\d\d:\d\d   )";

bool matches(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

}  // namespace

TEST(LogContext, LinesCarryMarkObjectLocationSubjectAndReason) {
  const std::string dir = hbtest::make_temp_dir("lines");
  trace_log::set_flags(trace_log::flag_short_time | trace_log::flag_files);
  log_context context;
  context.open((dir + "/iepanel.log").c_str(), false, false);
  context.set_object("ie_harbelt_plugin");
  {
    log_context::operation op(context, "SetSite");
    context.trace("Open shared mem", nullptr, true);
    context.trace("Sending message", "0x402", false);
    context.trace_reason("Access shared mem", nullptr, false, 0x80004005);
    context.trace_reason("Menu append", "band", true, 1);
  }
  const std::string expected =
      stamp + R"(\[\+\]\[loc:ie_harbelt_plugin\.SetSite\] Open shared mem)" + "\r\n" + stamp +
      R"(\[-\]\[loc:ie_harbelt_plugin\.SetSite\]\[ob:0x402\] Sending message)" + "\r\n" + stamp +
      R"(\[-\]\[loc:ie_harbelt_plugin\.SetSite\] Access shared mem; reason: 0x80004005)" + "\r\n" +
      stamp +
      R"(\[\+\]\[loc:ie_harbelt_plugin\.SetSite\]\[ob:band\] Menu append; reason: 0x00000001)" +
      "\r\n";
  const std::string file = hbtest::read_file(dir + "/iepanel.log");
  EXPECT_TRUE(matches(file, expected)) << file;
}

TEST(LogContext, OperationsRestoreLocationAndDefaultObject) {
  log_context context;
  context.set_object("ie_plugin_data_transfer");
  {
    log_context::operation outer(context, "harbelt_search");
    {
      log_context::operation inner(context, "send_server_msg");
      context.set_object("other");
      EXPECT_EQ(context.location(), "send_server_msg");
    }
    EXPECT_EQ(context.location(), "harbelt_search");
    EXPECT_EQ(context.object(), "other") << "without a default object the name stays";
    context.set_default_object("ie_plugin_data_transfer");
  }
  EXPECT_EQ(context.location(), "");
  EXPECT_EQ(context.object(), "ie_plugin_data_transfer");
}

TEST(LogContext, ObjectContextsStartWithTheModuleFile) {
  log_context module;
  module.open("/tmp/somewhere/iepanel.log", false, false);
  log_context object(module);
  EXPECT_EQ(object.log_file(), "/tmp/somewhere/iepanel.log");
  EXPECT_EQ(object.object(), "");
}

TEST(LogContext, OpenInTheModuleFolderUsesTheModulesFolder) {
  log_context context;
  context.open("iepanel.log", false, true);
  EXPECT_EQ(context.log_file(), "iepanel.log") << "without a module the name stays as given";
  char exe[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, exe, sizeof exe), 0u);
  context.set_module(GetModuleHandleA(nullptr));
  context.open("iepanel.log", false, true);
  EXPECT_EQ(context.log_file(), (fs::path(exe).parent_path() / "iepanel.log").string());
}

TEST(LogContext, RotationMovesTheOldFileOnlyWhenFilesAreWritten) {
  for (DWORD flags :
       {trace_log::flag_short_time | trace_log::flag_files, trace_log::flag_short_time}) {
    SCOPED_TRACE(flags);
    trace_log::set_flags(flags);
    const std::string dir = hbtest::make_temp_dir("rotate");
    ASSERT_TRUE(hbtest::write_file(dir + "/iepanel.log", "old\r\n"));
    ASSERT_TRUE(hbtest::write_file(dir + "/iepanel.0", "older\r\n"));
    log_context context;
    context.open((dir + "/iepanel.log").c_str(), true, false);
    if (flags & trace_log::flag_files) {
      EXPECT_FALSE(fs::exists(dir + "/iepanel.log"));
      EXPECT_EQ(hbtest::read_file(dir + "/iepanel.0"), "old\r\n");
      context.trace("started", nullptr, true);
      EXPECT_TRUE(fs::exists(dir + "/iepanel.log"));
    } else {
      EXPECT_EQ(hbtest::read_file(dir + "/iepanel.log"), "old\r\n");
      EXPECT_EQ(hbtest::read_file(dir + "/iepanel.0"), "older\r\n");
    }
  }
}

TEST(LogContext, FileWriterTurnsLineFeedsIntoCrLfAndDropsCarriageReturns) {
  const std::string dir = hbtest::make_temp_dir("writer");
  const std::string file = dir + "/w.log";
  log_file_writer(file.c_str(), "a\nb\r\nc\rd");
  log_file_writer(file.c_str(), "\n");
  log_file_writer(nullptr, "ignored");
  log_file_writer((dir + "/missing/w.log").c_str(), "x");
  EXPECT_EQ(hbtest::read_file(file), "a\r\nb\r\ncd\r\n");
  EXPECT_FALSE(fs::exists(dir + "/missing"));
}

// A bounded log moves to its ".0" copy when a line finds it at the limit,
// also for the contexts made from the bounded one; the two files together
// keep the newest lines.
TEST(LogContext, ABoundedLogMovesToItsCopyAtTheLimit) {
  const std::string dir = hbtest::make_temp_dir("bound");
  const std::string log = dir + "/iepanel.log", copy = dir + "/iepanel.0";
  trace_log::set_flags(trace_log::flag_short_time | trace_log::flag_files);
  log_context module;
  module.open(log.c_str(), true, false);
  constexpr uint64_t limit = 4096;
  module.bound_size(limit);
  log_context object(module);
  object.set_object("ie_harbelt_plugin");
  log_context::operation op(object, "get_current_host");
  for (int i = 0; i < 1000; ++i) object.trace("Retreive service", std::to_string(i).c_str(), true);
  constexpr uint64_t line = 100;  // more than one of these lines
  EXPECT_LE(fs::file_size(log), limit + line);
  EXPECT_GE(fs::file_size(copy), limit);
  EXPECT_LE(fs::file_size(copy), limit + line);
  const std::string newest = hbtest::read_file(log), older = hbtest::read_file(copy);
  EXPECT_NE(newest.find("[ob:999] Retreive service\r\n"), std::string::npos);
  EXPECT_NE((older + newest).find("[ob:950] Retreive service\r\n"), std::string::npos);
}

// The viewer's rules on texts: [Plugins] values, "Position", "SingleInstance", "/entry:", the
// hand-over text, the language key.
#include <gtest/gtest.h>
#include <hb_testing.h>

#include <cstring>
#include <string>

#include "app/viewer_main.h"
#include "app/viewer_paths.h"
#include "frame/frame_state.h"
#include "frame/hand_over.h"
#include "frame/main_frame.h"
#include "hb_test.h"
#include "panes/panes.h"
#include "plugins/plugin_cache.h"

namespace viewertest {
namespace {

// The first comma parts module from entry, so "a.dll,b,c" keeps "b,c" as its entry. No comma means
// the default entry, while a comma with nothing after it means an empty one. Spaces round both
// parts are dropped.
TEST(PluginSpec, ModuleAndEntryAreTrimmedAtTheFirstComma) {
  struct row {
    const char* value;
    bool ok;
    const char* module;
    const char* entry;
  } rows[] = {
      {"hb_log.dll", true, "hb_log.dll", "HarbeltGetPlugin"},
      {"  my.hfp  ,  my_entry  ", true, "my.hfp", "my_entry"},
      {"my.hfp,", true, "my.hfp", ""},
      {"a.dll,b,c", true, "a.dll", "b,c"},
      {"\tx.dll", true, "\tx.dll", "HarbeltGetPlugin"},  // tabs stay
      {"", true, "", "HarbeltGetPlugin"},
  };
  for (const row& r : rows) {
    plugin_spec spec;
    EXPECT_EQ(parse_plugin_spec(r.value, spec), r.ok) << r.value;
    EXPECT_EQ(spec.module, r.module) << r.value;
    EXPECT_EQ(spec.entry, r.entry) << r.value;
  }
  plugin_spec spec;
  // Null is refused, and 1023 characters is the longest value taken.
  EXPECT_FALSE(parse_plugin_spec(nullptr, spec));
  EXPECT_FALSE(parse_plugin_spec(std::string(1024, 'a').c_str(), spec));
  EXPECT_TRUE(parse_plugin_spec(std::string(1023, 'a').c_str(), spec));
}

// The default place is centred: (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144. A size is cut at
// the desktop's edge: from 900, 700 there remain 1024 - 900 = 124 by 768 - 700 = 68. A negative
// edge becomes 0, and a last number of 2 does not count as maximized.
TEST(FrameState, PositionIsParsedAndClampedToTheDesktop) {
  struct row {
    const char* text;
    int left, top, width, height;
    bool maximized;
  } rows[] = {
      {"", 192, 144, 640, 480, false},  // centred on 1024 x 768
      {"10, 20, 300, 200, 1", 10, 20, 300, 200, true},
      {"50", 50, 144, 640, 480, false},  // one number: the left edge
      {"-5, -7, 100, 100, 0", 0, 0, 100, 100, false},
      {"900, 700, 300, 200, 2", 900, 700, 124, 68, false},
      // Nothing left after the clamps: the default size instead of an invisible window.
      {"1024, 10, 300, 200, 0", 1024, 10, 640, 480, false},
      {"10, 10, 0, -3, 0", 10, 10, 640, 480, false},
  };
  for (const row& r : rows) {
    frame_state s;
    s.parse_position(r.text, 1024, 768);
    EXPECT_EQ(s.left, r.left) << r.text;
    EXPECT_EQ(s.top, r.top) << r.text;
    EXPECT_EQ(s.width, r.width) << r.text;
    EXPECT_EQ(s.height, r.height) << r.text;
    EXPECT_EQ(s.maximized, r.maximized) << r.text;
  }
}

// Reading also writes the value back, lower-cased and in the word pair it was found in: yes/no,
// 1/0, true/false or y/n. A missing, empty or unknown value counts as true and is written as
// "yes".
TEST(Settings, SingleInstanceIsReadAndWrittenBackInTheFormFound) {
  struct row {
    const char* found;  // null: no key
    bool single;
    const char* written;
  } rows[] = {
      {nullptr, true, "yes"}, {"", true, "yes"}, {"Yes", true, "yes"},   {"no", false, "no"},
      {"1", true, "1"},       {"0", false, "0"}, {"TRUE", true, "true"}, {"false", false, "false"},
      {"y", true, "y"},       {"N", false, "n"}, {"maybe", true, "yes"},
  };
  const std::string folder = hbtest::make_temp_dir("single") + "/";
  // Must come before the first read, which looks for hb_viewer.ini in this folder.
  viewer_testing::set_program_folder(folder);
  for (const row& r : rows) {
    // The file is written whole for each row, so a value written back for one row can't reach the
    // next.
    std::string text = "[Options]\n";
    if (r.found) text += std::string("SingleInstance=") + r.found + "\n";
    ASSERT_TRUE(hbtest::write_file(folder + "hb_viewer.ini", text));
    EXPECT_EQ(read_single_instance(), r.single) << (r.found ? r.found : "<none>");
    char value[32] = {};
    GetPrivateProfileStringA("Options", "SingleInstance", "<none>", value, sizeof value,
                             (folder + "hb_viewer.ini").c_str());
    EXPECT_STREQ(value, r.written) << (r.found ? r.found : "<none>");
  }
}

// The key is the quoted text after "/entry:", not a quoted text before it, and spaces may stand
// between the two. The option's case matters: "/Entry:" names nothing.
TEST(CommandLine, EntryKeyIsTheFirstQuotedText) {
  struct row {
    const char* text;
    const char* key;
  } rows[] = {
      {"/entry:\"Connections\"", "Connections"},
      {"x /entry: \"A B\" /newfilter", "A B"},
      {"/entry:\"\"", ""},
      {"/entry:Connections", ""},
      {"/Entry:\"Connections\"", ""},
      {"\"x\" /entry:\"k\"", "k"},
      // An opening quote without a closing one names nothing.
      {"/entry:\"Connections /newfilter", ""},
      {"", ""},
      // A line rebuilt from a shell's argument /entry:"Dns" escapes its quotes.
      {"/x/hb_viewer \"/entry:\\\"Dns\\\"\"", "Dns"},
      {"hb_viewer \"/entry:\\\"A B\\\" /newfilter\"", "A B"},
      // Only an escaped opening quote makes the closing one escaped.
      {"/entry:\"C:\\\"", "C:\\"},
  };
  for (const row& r : rows) EXPECT_EQ(parse_entry(r.text), r.key) << r.text;
}

// The spaces after the name go with it, and a quoted name may hold spaces itself. A name alone
// leaves an empty text, not null.
TEST(CommandLine, ProgramNameIsSkipped) {
  EXPECT_STREQ(skip_program_name("/opt/hb_viewer /entry:\"a\""), "/entry:\"a\"");
  EXPECT_STREQ(skip_program_name("\"/opt/my dir/hb_viewer\"   x"), "x");
  EXPECT_STREQ(skip_program_name("hb_viewer"), "");
}

TEST(HandOver, TextEndsAtTheTerminatorOrTheLastWholeCodeUnit) {
  // Sizes are in bytes: ten characters and the terminator make 22. A size of 7 holds three whole
  // two-byte units, "/en", and the odd byte is dropped.
  const char16_t text[] = u"/entry:\"a\"";
  EXPECT_EQ(hand_over_text(text, sizeof text), u"/entry:\"a\"");
  // No terminator within the size: only the whole code units in it.
  EXPECT_EQ(hand_over_text(text, 7), u"/en");
  EXPECT_EQ(hand_over_text(text, 0), u"");
  // The number is written as a signed 32-bit value, so the largest unsigned one becomes -1.
  EXPECT_EQ(hand_over_section_name(4294967295u), std::string(hand_over_name) + "-1");
  EXPECT_EQ(std::string(hand_over_name).size(), 36u);
}

TEST(Rebar, GradientGoesFromWhiteTowardTheFace) {
  // Each channel averages a step across and a step down, in integers that round toward zero. At
  // 99, 19 with face 192 the steps are -62 and -59, their half is -60, and the result is 195, just
  // short of the face.
  EXPECT_EQ(rebar_gradient_channel(0, 0, 100, 20, 192), 255);
  EXPECT_EQ(rebar_gradient_channel(99, 19, 100, 20, 192),
            255 + (99 * -63 / 100 + 19 * -63 / 20) / 2);
  // In the top row just the step across counts: -12750 / 100 = -127, half of it is -63, which
  // gives 192.
  EXPECT_EQ(rebar_gradient_channel(50, 0, 100, 20, 0), 255 + (50 * -255 / 100) / 2);
}

// The result is true even for a missing key or a text that doesn't fit, so a caller has to look at
// the buffer, which is then empty.
TEST(Language, KeyDefaultIsReadLowerCased) {
  struct row {
    const char* stored;
    const char* read;
  } rows[] = {{"DE", "de"}, {"En", "en"}, {"abcdefghi", "abcdefghi"}, {"abcdefghij", ""}};
  const char path[] = "Software\\ViewerTest\\Language";
  // Room for nine characters and the terminator: "abcdefghi" just fits, and the ten-character row
  // must come back empty, not cut short.
  char buffer[10];
  for (const row& r : rows) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // A null value name sets the key's default value, so each row replaces the text of the one
    // before.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(r.stored),
                   static_cast<DWORD>(std::strlen(r.stored) + 1));
    RegCloseKey(key);
    EXPECT_TRUE(read_key_default_lower(HKEY_LOCAL_MACHINE, path, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, r.read) << r.stored;
  }
  EXPECT_TRUE(read_key_default_lower(HKEY_LOCAL_MACHINE, "Software\\ViewerTest\\Missing", buffer,
                                     sizeof buffer));
  EXPECT_STREQ(buffer, "");
}

}  // namespace
}  // namespace viewertest

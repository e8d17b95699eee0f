// The HTML Help stand-in, loaded by name as the system loads it: calls are
// recorded and a text pop-up appears as a small window.
#include <gtest/gtest.h>

#include <string>

#include <hb_testing.h>
#include <htmlhelp.h>

#include "hb_pictures.h"
#include "hb_test.h"

namespace {

// Drives the help library through its exports and reads back what it recorded. Each test makes its
// own help_library, whose pointers stay null when loading fails, so they are asserted before use.
// The module is not freed here and its records belong to the whole process, so the exact counts
// and index 0 hold only where no earlier call was recorded.
struct help_library {
  HMODULE module = nullptr;
  HB_HTMLHELPA html_help = nullptr;
  HB_HTMLHELPCOUNT count = nullptr;
  HB_HTMLHELPGET get = nullptr;
  help_library() {
    module = LoadLibraryA((hbtest::out_dir() + "/hhctrl.ocx").c_str());
    if (!module) return;
    html_help = reinterpret_cast<HB_HTMLHELPA>(reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpA")));
    count = reinterpret_cast<HB_HTMLHELPCOUNT>(reinterpret_cast<void*>(GetProcAddress(module, "HbHtmlHelpCount")));
    get = reinterpret_cast<HB_HTMLHELPGET>(reinterpret_cast<void*>(GetProcAddress(module, "HbHtmlHelpGet")));
  }
};

TEST(HtmlHelp, TextPopupIsRecordedAndShown) {
  help_library lib;
  ASSERT_NE(lib.html_help, nullptr);
  ASSERT_NE(lib.get, nullptr);
  HH_POPUP p{};
  p.cbStruct = sizeof p;
  p.idString = 1000;
  p.pszText = "/opt/harbelt/help/hb_log.chm::/Cshelp.txt";
  p.pt = POINT{100, 120};
  // -1 in the colours and margins asks for the defaults.
  p.clrForeground = p.clrBackground = static_cast<COLORREF>(-1);
  p.rcMargins = RECT{-1, -1, -1, -1};
  p.pszFont = "DejaVu Sans, 8, 1";
  HWND shown = lib.html_help(nullptr, p.pszText, HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&p));
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(IsWindowVisible(shown));
  RECT r;
  GetWindowRect(shown, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 120);
  ASSERT_EQ(lib.count(), 1);
  HB_HTMLHELP_CALL call;
  ASSERT_TRUE(lib.get(0, &call));
  EXPECT_EQ(call.command, static_cast<UINT>(HH_DISPLAY_TEXT_POPUP));
  EXPECT_EQ(call.string_id, 1000u);
  // The record keeps the text as given, although the window puts the topic number above it because
  // the id is not 0.
  EXPECT_STREQ(call.text, p.pszText);
  EXPECT_STREQ(call.font, "DejaVu Sans, 8, 1");
  EXPECT_EQ(call.pt.x, 100);
  EXPECT_EQ(call.window, shown);
  EXPECT_TRUE(hbtest::matches_reference(shown, "help_popup"));
  // A click closes it.
  HbInputClickWindow(shown, VK_LBUTTON);
  // The click takes effect when its message is handled, which destroys the window.
  HbPumpMessages();
  EXPECT_FALSE(IsWindow(shown));
}

TEST(HtmlHelp, TopicsAndBadRecords) {
  help_library lib;
  ASSERT_NE(lib.html_help, nullptr);
  HWND w = lib.html_help(nullptr, "guide.chm", HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>("/rules.htm"));
  EXPECT_NE(w, nullptr);
  HH_POPUP small{};
  small.cbStruct = 4;  // too short: refused, still recorded
  EXPECT_EQ(lib.html_help(nullptr, "x.chm", HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&small)), nullptr);
  lib.html_help(nullptr, nullptr, HH_CLOSE_ALL, 0);
  EXPECT_FALSE(IsWindow(w));
  // Closing all is a call too: the topic, the refused pop-up and the close make three.
  ASSERT_EQ(lib.count(), 3);
  HB_HTMLHELP_CALL call;
  ASSERT_TRUE(lib.get(0, &call));
  EXPECT_EQ(call.command, static_cast<UINT>(HH_DISPLAY_TOPIC));
  EXPECT_STREQ(call.file, "guide.chm");
  EXPECT_STREQ(call.text, "/rules.htm");
  // The last record has index 2, so 3 is just past the end.
  EXPECT_FALSE(lib.get(3, &call));
}

}  // namespace

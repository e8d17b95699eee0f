// The pane dialog in the browser stand-in with the real side bar: its
// panes and items, the items' states following the host, the commands sent,
// the pane flags and the options kept in the bar's .ini file.
#include <string>
#include <vector>

#include "bar_fixture.h"
#include "interfaces/browser_transfer.h"
#include "transfer_channel.h"
#include "transfer_record_io.h"
#include "transfer_section.h"

namespace {

using bartest::BarFixture;

constexpr int ads = 0, trash = 1, ac = 2;

TEST_F(BarFixture, ShowsThreePanesWithTheirItemsAllDisabledWithoutAHost) {
  open(nullptr);
  ASSERT_EQ(SendMessageA(bar_, PANEBAR_GET_PANE_COUNT, 0, 0), 3);
  const char* captions[] = {"Ads", "Trashcan", "Active Content"};
  const int kinds[] = {1, 3, 1};
  for (int i = 0; i < 3; ++i) {
    char caption[64] = {};
    panebar_pane_info p{PANE_INFO_TYPE | PANE_INFO_TEXT | PANE_INFO_HEIGHT, 0, caption, 64, 0, 0, 0};
    SendMessageA(bar_, PANEBAR_GET_PANE_INFO, pane(i), reinterpret_cast<LPARAM>(&p));
    EXPECT_STREQ(caption, captions[i]);
    EXPECT_EQ(p.type, kinds[i]);
    // Only the trash pane has its height checked.
    if (i == trash) {
      EXPECT_EQ(p.expanded_height, 76);
    }
  }
  // The expected properties of one item. Style 1 marks a check item, which click() toggles before
  // it sends the command; style 0 is a plain command.
  struct row {
    const char* text;
    int command, image, style, indent;
  };
  const std::vector<row> ads_rows = {
      {"Enable ads blocking", 1007, 3, 1, 0},   {"Content blocking properties", 1002, 0, 0, 0},
      {"Enable content blocking", 1031, 3, 1, 11}, {"Image blocking properties", 1003, 5, 0, 0},
      {"Enable image blocking", 1030, 3, 1, 11},   {"Add site to Trusted", 1004, 6, 0, 0},
      {"Trusted sites", 1006, 7, 0, 0}};
  const std::vector<row> ac_rows = {
      {"Enable AC blocking", 1015, 3, 1, 0},     {"Cookies", 1009, 1, 1, 22},
      {"External active content", 1010, 1, 1, 22}, {"Pop-up windows", 1011, 1, 1, 22},
      {"Referrers", 1012, 1, 1, 22},             {"This site properties", 1013, 9, 0, 0},
      {"Exclusions", 1014, 10, 0, 0}};
  for (auto [index, rows] : {std::pair{ads, ads_rows}, std::pair{ac, ac_rows}}) {
    const std::vector<LPARAM> all = items(index);
    // Stops the test on a different count, so that the loop below can't index past the end of
    // either list.
    ASSERT_EQ(all.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const panebar_button_info got = info(all[i]);
      EXPECT_EQ(text(all[i]), rows[i].text);
      EXPECT_EQ(got.command_id, rows[i].command) << rows[i].text;
      EXPECT_EQ(got.image, rows[i].image) << rows[i].text;
      EXPECT_EQ(got.style, rows[i].style) << rows[i].text;
      EXPECT_EQ(got.indent, rows[i].indent) << rows[i].text;
    }
  }
  // Runs the updaters once, so that the zeros below are what they decided and not just the items'
  // initial state.
  update();
  EXPECT_EQ(enabled(ads), "0000000");
  EXPECT_EQ(enabled(ac), "0000000");
  HWND trash_window = reinterpret_cast<HWND>(
      SendMessageA(bar_, PANEBAR_GET_PANE_WINDOW, pane(trash), 0));
  ASSERT_NE(trash_window, nullptr);
  EXPECT_FALSE(IsWindowEnabled(trash_window));
  EXPECT_EQ(session_.close(), S_OK);
}

// Follows one bar from connection to the host's closing. Each phase builds on the states left by
// the one before, so the order of the steps matters. The digit strings read from the pane's first
// item to its last.
TEST_F(BarFixture, ItemsFollowTheHostsPluginsStatesAndThePagesHost) {
  hbtest::transfer_double server;
  ASSERT_TRUE(server.start());
  open(&server);
  HWND trash_window = reinterpret_cast<HWND>(
      SendMessageA(bar_, PANEBAR_GET_PANE_WINDOW, pane(trash), 0));
  update();
  // Connected, both plug-ins present, blocking off: only the switches.
  EXPECT_EQ(enabled(ads), "1000000");
  EXPECT_EQ(enabled(ac), "1000000");
  EXPECT_TRUE(IsWindowEnabled(trash_window));

  // Ads blocking on, on a blank page: all but "Add site to Trusted".
  ASSERT_TRUE(server.post(WM_APP + 1, 0, 1));
  ASSERT_TRUE(server.wait_for("pushed"));
  update();
  EXPECT_EQ(checked(ads), "1000000");
  EXPECT_EQ(enabled(ads), "1111101");
  session_.navigate("http://www.example.com/");
  // The bar reports the new host to the server; waiting for that line ensures the page's host is
  // known before the items are updated.
  ASSERT_TRUE(server.wait_for("host www.example.com"));
  update();
  EXPECT_EQ(enabled(ads), "1111111");

  // Active content on: its items, "This site properties" with the host.
  ASSERT_TRUE(server.post(WM_APP + 1, 1, 1));
  ASSERT_TRUE(server.wait_for("pushed"));
  // Entry 1 is the pane's switch and entry 4 is Cookies, which gives the two leading ones in the
  // checked string below.
  ASSERT_TRUE(server.post(WM_APP + 1, 4, 1));
  ASSERT_TRUE(server.wait_for("pushed"));
  update();
  EXPECT_EQ(enabled(ac), "1111111");
  EXPECT_EQ(checked(ac), "1100000");

  // The ads plug-in leaves: its switch goes at once, its sub-items follow
  // entry 0 only.
  ASSERT_TRUE(server.post(WM_APP + 4, 0, 1));
  ASSERT_TRUE(server.wait_for("presence"));
  // Read without update() on purpose: the switch must change when the presence message arrives,
  // not at the next tick.
  EXPECT_EQ(enabled(ads), "0111111");

  // The host closes: everything, the trash window too.
  ASSERT_TRUE(server.close());
  update();
  EXPECT_EQ(enabled(ads), "0000000");
  EXPECT_EQ(enabled(ac), "0000000");
  EXPECT_FALSE(IsWindowEnabled(trash_window));
  EXPECT_EQ(session_.close(), S_OK);
}

// The host writes a state again while the bar answers 0, so the bar answers
// 1 for every record it took, changed or not, and 0 for one replaced before
// it could read it.
TEST_F(BarFixture, AStateRecordTakenIsAnsweredSoTheHostSendsItOnce) {
  hbtest::transfer_double server;
  ASSERT_TRUE(server.start());
  open(&server);
  // The test opens the channel's shared section itself, so that it can write records as the host
  // would and see the bar's direct answer to each.
  shared_section section;
  ASSERT_TRUE(open_transfer_section(section, transfer_section_name));
  auto push = [&](uint32_t value, bool replaced) {
    const uint32_t tag = process_tagger().next(tm_ad_block);
    EXPECT_TRUE(put_transfer_record(section, tag, 0, &value, sizeof value));
    // For a replaced record the bar is told a newer tag than the one written, so the record it
    // finds is not the one announced.
    const uint32_t announced = replaced ? process_tagger().next(tm_ad_block) : tag;
    // SendMessageA waits for the bar, so its result is the bar's answer to this record.
    return SendMessageA(session_.band_window(), tm_ad_block, 0, static_cast<LPARAM>(announced));
  };
  // The record isn't taken, so the answer is 0 and the switch below stays unchecked although the
  // value 2 was written.
  EXPECT_EQ(push(2, true), 0);
  update();
  EXPECT_EQ(checked(ads), "0000000");
  // The same value under a matching tag is taken, and the switch becomes checked.
  EXPECT_EQ(push(2, false), 1);
  update();
  EXPECT_EQ(checked(ads), "1000000");
  EXPECT_EQ(push(2, false), 1) << "taken, though nothing changes";
  section.close();
  EXPECT_EQ(session_.close(), S_OK);
}

TEST_F(BarFixture, EachItemSendsItsMessage) {
  hbtest::transfer_double server;
  ASSERT_TRUE(server.start());
  open(&server);
  // Two of the commands below send the page's host along, so the page must have one before they
  // are clicked.
  session_.navigate("http://site.example.org/page");
  ASSERT_TRUE(server.wait_for("host site.example.org"));
  struct row {
    int pane, item;
    const char* line;
  };
  // A state line gives the entry and its new value, 2 for checked and 0 for cleared. Cookies
  // appears twice: its first click sends "state 4 2" and its second "state 4 0", so the order of
  // the rows matters.
  const row rows[] = {
      {ads, 0, "state 0 2"},   {ads, 2, "state 3 2"},    {ads, 4, "state 2 2"},
      {ac, 0, "state 1 2"},    {ac, 1, "state 4 2"},     {ac, 4, "state 7 2"},
      {ac, 1, "state 4 0"},    {ads, 1, "request 1030"}, {ads, 3, "request 1031"},
      {ads, 5, "except site.example.org"}, {ads, 6, "request 1032"},
      {ac, 5, "request 1039 site.example.org"}, {ac, 6, "request 1040"},
  };
  for (const row& r : rows) {
    click(r.pane, r.item);
    // Each line is awaited before the next click, which ties a missing message to its own row.
    EXPECT_TRUE(server.wait_for(r.line)) << r.line;
  }
  // The host's echo of the change it was sent changes nothing.
  EXPECT_EQ(checked(ads).substr(0, 1), "1");
  EXPECT_EQ(session_.close(), S_OK);
  EXPECT_TRUE(server.close());
}

// The three keys take a letter, an unknown word and a digit, to show how each form is read and
// which form is written back.
TEST_F(BarFixture, PaneFlagsAreReadAndWrittenBackInTheirForm) {
  write_ini("Panes", "1", "N");
  write_ini("Panes", "2", "maybe");
  write_ini("Panes", "3", "1");
  open(nullptr);
  int states[3] = {};
  for (int i = 0; i < 3; ++i) {
    panebar_pane_info p{PANE_INFO_STATE, 0, nullptr, 0, 0, 0, 0};
    SendMessageA(bar_, PANEBAR_GET_PANE_INFO, pane(i), reinterpret_cast<LPARAM>(&p));
    // Bit 2 of a pane's state means collapsed.
    states[i] = p.state & 2;
  }
  EXPECT_EQ(states[0], 2) << "\"N\" is false: collapsed";
  EXPECT_EQ(states[1], 0) << "an unknown word is true";
  EXPECT_EQ(states[2], 0);
  // Collapses the third pane, so that its flag has changed by the time it is saved.
  panebar_pane_info collapse{PANE_INFO_STATE, 1, nullptr, 0, 0, 2, 0};
  SendMessageA(bar_, PANEBAR_SET_PANE_INFO, pane(ac), reinterpret_cast<LPARAM>(&collapse));
  EXPECT_EQ(session_.close(), S_OK);
  // A flag keeps its form: the letter N comes back as n, and the digit 1 becomes 0 for the pane
  // collapsed above. The unknown word was read as true and is replaced by yes.
  EXPECT_EQ(read_ini("Panes", "1"), "n");
  EXPECT_EQ(read_ini("Panes", "2"), "yes");
  EXPECT_EQ(read_ini("Panes", "3"), "0");
}

TEST_F(BarFixture, AMissingPaneKeyReadsAsExpanded) {
  open(nullptr);
  for (int i = 0; i < 3; ++i) {
    panebar_pane_info p{PANE_INFO_STATE, 0, nullptr, 0, 0, 0, 0};
    SendMessageA(bar_, PANEBAR_GET_PANE_INFO, pane(i), reinterpret_cast<LPARAM>(&p));
    EXPECT_EQ(p.state & 2, 0);
  }
  EXPECT_EQ(session_.close(), S_OK);
  // The key is created on closing, with the word form as the default.
  EXPECT_EQ(read_ini("Panes", "1"), "yes");
}

// Hides Cookies, shows Flash and gives all twelve options a position, then checks both the pane
// and what is stored.
TEST_F(BarFixture, OptionsComeFromTheIniFileAndAreStoredBack) {
  write_ini("Active content", "Cookies", "0");
  write_ini("Active content", "Flash", "true");
  // Flash before Referrers, the rest in their order.
  const char* order[] = {"Cookies", "External active content", "Pop-up windows", "Flash", "Referrers",
                         "ActiveX", "Java Applets", "Hidden Frames", "Animated GIF", "JavaScript",
                         "VBScript", "Scripting ActiveX"};
  for (int i = 0; i < 12; ++i) write_ini("Active content pos", order[i], std::to_string(i).c_str());
  open(nullptr);
  std::vector<std::string> texts;
  for (LPARAM item : items(ac)) texts.push_back(text(item));
  EXPECT_EQ(texts, (std::vector<std::string>{"Enable AC blocking", "External active content",
                                             "Pop-up windows", "Flash", "Referrers",
                                             "This site properties", "Exclusions"}));
  // The switch is item 0, and with Cookies hidden the two options before Flash are items 1 and 2,
  // so Flash is item 3.
  EXPECT_EQ(info(items(ac)[3]).command_id, 1024);
  EXPECT_EQ(session_.close(), S_OK);
  // Values keep the form they were read in, 0 or true; an option without a key, such as ActiveX,
  // is stored as no.
  EXPECT_EQ(read_ini("Active content", "Cookies"), "0");
  EXPECT_EQ(read_ini("Active content", "Flash"), "true");
  EXPECT_EQ(read_ini("Active content", "ActiveX"), "no");
  // Positions count hidden options too: Cookies keeps 0 although it isn't shown, which makes Flash
  // 3.
  EXPECT_EQ(read_ini("Active content pos", "Flash"), "3");
  EXPECT_EQ(read_ini("Active content pos", "Scripting ActiveX"), "11");
}

TEST_F(BarFixture, RepeatedPositionsKeepTheBuiltInOrder) {
  // Four options claim position 0, so only the built-in order can decide between them.
  for (const char* name : {"Cookies", "External active content", "Pop-up windows", "Referrers"})
    write_ini("Active content pos", name, "0");
  write_ini("Active content", "Referrers", "no");
  open(nullptr);
  std::vector<std::string> texts;
  for (LPARAM item : items(ac)) texts.push_back(text(item));
  EXPECT_EQ(texts, (std::vector<std::string>{"Enable AC blocking", "Cookies",
                                             "External active content", "Pop-up windows",
                                             "This site properties", "Exclusions"}));
  EXPECT_EQ(session_.close(), S_OK);
  // Saving numbers the options afresh: Referrers was read as 0 but is stored as 3, its place in
  // the built-in order, although it is hidden.
  EXPECT_EQ(read_ini("Active content pos", "Referrers"), "3");
}

}  // namespace

namespace {

TEST_F(BarFixture, TheFrameKeepsTheSideBarsWidthAndRefusesItsEdge) {
  open(nullptr);
  HWND frame = session_.bar_frame();
  RECT before, bar, dialog;
  GetWindowRect(frame, &before);
  GetWindowRect(bar_, &bar);
  GetWindowRect(session_.band_window(), &dialog);
  // Asks for 120 pixels more; the two flags leave the position and the stacking order alone.
  SetWindowPos(frame, nullptr, 0, 0, before.right - before.left + 120, before.bottom - before.top,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT after;
  GetWindowRect(frame, &after);
  // The frame's own margin around the dialog plus the side bar's width. If the frame were 210
  // wide, the dialog 204 and the bar 204, the result would be 210, not the 330 asked for.
  EXPECT_EQ(after.right - after.left, (before.right - before.left) + (bar.right - bar.left) -
                                          (dialog.right - dialog.left));
  // A point two pixels inside the right edge at half height, in screen coordinates as WM_NCHITTEST
  // expects.
  const LPARAM edge = MAKELPARAM(after.right - 2, (after.top + after.bottom) / 2);
  // HTBORDER marks an edge that can't be dragged; HTRIGHT, expected once the side bar is hidden,
  // is one that resizes the window.
  EXPECT_EQ(SendMessageA(frame, WM_NCHITTEST, 0, edge), HTBORDER);
  ShowWindow(bar_, SW_HIDE);
  EXPECT_EQ(SendMessageA(frame, WM_NCHITTEST, 0, edge), HTRIGHT);
  SetWindowPos(frame, nullptr, 0, 0, 300, after.bottom - after.top, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(frame, &after);
  EXPECT_EQ(after.right - after.left, 300) << "without the side bar the frame goes free";
  EXPECT_EQ(session_.close(), S_OK);
}

}  // namespace

namespace {

// Tab from the page brings the focus into the bar; there the bar's dialog
// takes its keys from the browser's queue; the page's other keys stay the
// page's.
TEST_F(BarFixture, TabEntersTheBarWhoseDialogTakesItsKeys) {
  open(nullptr);
  HWND page = session_.page_window();
  SetFocus(page);
  struct row {
    HWND target;
    WPARAM key;
    UINT expected;
  };
  // A key that the bar takes comes out of the queue as WM_NULL, so the browser does nothing more
  // with it. The rows run in order: the first Tab moves the focus into the bar, and the letter
  // sent to the page must then pass unchanged.
  const row rows[] = {{page, VK_TAB, WM_NULL}, {page, 'A', WM_KEYDOWN}, {bar_, VK_TAB, WM_NULL}};
  for (const row& r : rows) {
    ASSERT_TRUE(PostMessageA(r.target, WM_KEYDOWN, r.key, 0));
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, r.target, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, r.expected) << r.key;
    const HWND focus = GetFocus();
    // Checked after every row: neither the page's letter nor a Tab inside the bar may move the
    // focus out again.
    EXPECT_TRUE(focus == bar_ || IsChild(bar_, focus)) << "the focus is in the bar";
  }
  EXPECT_EQ(session_.close(), S_OK);
}

}  // namespace

// The browser stand-in hosting the test band: finding it, its life in a
// browser's order, its band information, the events and their arguments,
// navigations it asks for, its context menu, the width drag, activation,
// colour changes, unloading, the program as a second process, and a
// picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <shlobj.h>
#include <ddeml.h>

#include "band_session.h"
#include "bar_registry.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "test_band_ids.h"

namespace {

using hb::host::band_session;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string bandhost() { return hbtest::out_dir() + "/bandhost"; }
std::string band_module() { return hbtest::test_dir() + "/" + hbtest::kTestBandModule; }

hbtest::program_result run_bandhost(std::vector<std::string> args) {
  args.insert(args.begin(), bandhost());
  return hbtest::run_program(args, hbtest::this_environment());
}

// A switch of the test band, which must be loaded.
void band_switch(const char* name, BOOL on) {
  HMODULE module = GetModuleHandleA(hbtest::kTestBandModule);
  ASSERT_NE(module, nullptr);
  auto set = reinterpret_cast<hbtest::test_band_switch>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  ASSERT_NE(set, nullptr);
  set(on);
}

// The browser installed and the test band registered in the root, as a
// person does it with the program; the band's log starts empty.
class BandHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run_bandhost({"--install"}).code, 0);
    auto registered = run_bandhost({"--register", band_module()});
    ASSERT_EQ(registered.code, 0) << registered.output;
    clear_logs();
  }
  static std::string log_path(const char* name) { return hbtest::root_dir() + "/" + name; }
  static void clear_logs() {
    hbtest::write_file(log_path(hbtest::kTestBandLog), "");
    hbtest::write_file(log_path("bandhost.log"), "");
  }
  static std::vector<std::string> band_log() { return lines_of(hbtest::read_file(log_path(hbtest::kTestBandLog))); }
  static std::vector<std::string> host_log() { return lines_of(hbtest::read_file(log_path("bandhost.log"))); }
  static bool band_loaded() { return GetModuleHandleA(hbtest::kTestBandModule) != nullptr; }
  static RECT window_rect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
  }
};

TEST_F(BandHost, FindsTheBarByCategoryButtonAndLayoutAndLosesItWhenUnregistered) {
  auto bars = hb::host::registered_bars();
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].clsid, hbtest::CLSID_TestBand);
  EXPECT_EQ(bars[0].name, hbtest::kTestBandName);
  EXPECT_EQ(bars[0].module, band_module());
  auto buttons = hb::host::bar_buttons();
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].id, hbtest::kTestBandButton);
  EXPECT_EQ(buttons[0].band, hbtest::CLSID_TestBand);
  EXPECT_EQ(buttons[0].text, hbtest::kTestBandButtonText);
  ASSERT_TRUE(hb::host::layout_bar().has_value());
  EXPECT_EQ(*hb::host::layout_bar(), hbtest::CLSID_TestBand);
  EXPECT_EQ(hb::host::first_bar_width(hbtest::CLSID_TestBand), hbtest::kTestBandWidth);
  for (const char* spec : {hbtest::kTestBandId, hbtest::kTestBandName, hbtest::kTestBandButtonText}) {
    auto found = hb::host::find_bar(spec);
    ASSERT_TRUE(found.has_value()) << spec;
    EXPECT_EQ(found->clsid, hbtest::CLSID_TestBand) << spec;
  }
  EXPECT_FALSE(hb::host::find_bar("No Such Bar").has_value());

  ASSERT_EQ(run_bandhost({"--unregister", band_module()}).code, 0);
  EXPECT_TRUE(hb::host::registered_bars().empty());
  EXPECT_TRUE(hb::host::bar_buttons().empty());
  EXPECT_FALSE(hb::host::layout_bar().has_value()) << "the layout's bar was cleared";
  EXPECT_EQ(hb::host::first_bar_width(hbtest::CLSID_TestBand), hb::host::kDefaultBarWidth);
  band_session session;
  EXPECT_EQ(session.open_start_bar(), S_FALSE);
  EXPECT_FALSE(session.is_open());
}

TEST_F(BandHost, OpensShowsHidesAndClosesTheBandInABrowsersOrder) {
  {
    band_session session;
    ASSERT_EQ(session.open_start_bar(), S_OK) << "the layout names the test band";
    EXPECT_EQ(session.bar_width(), hbtest::kTestBandWidth) << "its BarSize";
    EXPECT_EQ(GetParent(session.band_window()), session.site_window());
    ASSERT_NE(session.side_bar_window(), nullptr);
    EXPECT_EQ(GetParent(session.side_bar_window()), session.band_window());
    RECT site{}, band{};
    GetClientRect(session.site_window(), &site);
    GetClientRect(session.band_window(), &band);
    EXPECT_EQ(band.right, site.right);
    EXPECT_EQ(band.bottom, site.bottom);
    EXPECT_TRUE(IsWindowVisible(session.band_window()));
    EXPECT_EQ(window_rect(session.page_window()).left, window_rect(session.bar_frame()).right);

    EXPECT_EQ(session.show(false), S_OK);
    EXPECT_FALSE(IsWindowVisible(session.bar_frame()));
    POINT origin{0, 0};
    ClientToScreen(session.frame(), &origin);
    EXPECT_EQ(window_rect(session.page_window()).left, origin.x) << "the page takes the whole frame";
    EXPECT_EQ(session.show(true), S_OK);
    EXPECT_EQ(session.close(), S_OK);
    EXPECT_FALSE(session.is_open());
    EXPECT_FALSE(band_loaded());
  }
  EXPECT_EQ(band_log(), (std::vector<std::string>{
                            "CreateInstance -> 0x00000000",
                            "SetSite site",
                            "QueryService -> 0x00000000",
                            "Advise -> 0x00000000 cookie 1",
                            "GetBandInfo 0 1 mask 0x7f",
                            "GetWindow",
                            "ShowDW 1",
                            "ShowDW 0",
                            "ShowDW 1",
                            "ShowDW 0",
                            "CloseDW 0",
                            "Unadvise 1 -> 0x00000000",
                            "SetSite null",
                            "band released",
                            "DllCanUnloadNow -> S_OK",
                        }));
  auto host = host_log();
  EXPECT_NE(std::find(host.begin(), host.end(), "site GetWindow -> the site window"), host.end());
  EXPECT_NE(std::find(host.begin(), host.end(), "Advise -> 1"), host.end());
  EXPECT_NE(std::find(host.begin(), host.end(), "Unadvise 1"), host.end());
}

TEST_F(BandHost, KeepsTheBandInformationItGave) {
  band_session session;
  ASSERT_EQ(session.open(hbtest::CLSID_TestBand), S_OK);
  ASSERT_EQ(session.band_infos().size(), 1u);
  const auto& call = session.band_infos()[0];
  EXPECT_EQ(call.result, S_OK);
  const DESKBANDINFO& info = call.info;
  EXPECT_EQ(info.dwMask, 0x7Fu) << "every member asked for";
  EXPECT_EQ(info.ptMinSize.x, 60);
  EXPECT_EQ(info.ptMinSize.y, 30);
  EXPECT_EQ(info.ptMaxSize.x, hbtest::kTestBandWidth);
  EXPECT_EQ(info.ptMaxSize.y, -1);
  EXPECT_EQ(info.ptIntegral.x, 1);
  EXPECT_EQ(info.ptActual.y, 300);
  EXPECT_EQ(std::u16string(info.wszTitle), u"Test Band Title");
  EXPECT_EQ(info.dwModeFlags, static_cast<DWORD>(DBIMF_VARIABLEHEIGHT));
  EXPECT_EQ(info.crBkgnd, RGB(0xE8, 0xF0, 0xFF));
  EXPECT_EQ(session.open(hbtest::CLSID_TestBand), S_FALSE) << "the bar open already stays";
  EXPECT_EQ(session.band_infos().size(), 1u);
}

// Each event with its arguments last first, as the band's Invoke reads them.
TEST_F(BandHost, FiresTheEventsWithTheirArgumentsInPlace) {
  band_session session;
  ASSERT_EQ(session.open(hbtest::CLSID_TestBand), S_OK);
  clear_logs();
  session.navigate("http://www.example.com/a.html");
  EXPECT_EQ(session.location(), "http://www.example.com/a.html");
  session.frame_complete("http://ads.example.net/frame.html");
  EXPECT_EQ(session.location(), "http://www.example.com/a.html");
  EXPECT_EQ(session.fire(DISPID_NAVIGATECOMPLETE, {"text:http://old.example.com/"}), S_OK);
  EXPECT_EQ(session.fire(300, {"disp", "ref-int:7", "int:3", "cancel"}), S_OK);
  EXPECT_EQ(session.fire(300, {"bogus"}), E_INVALIDARG);
  band_switch("TestBandCancelNavigation", TRUE);
  session.navigate("http://blocked.example.com/");
  EXPECT_EQ(session.location(), "http://www.example.com/a.html") << "a sink cancelled it";
  EXPECT_EQ(band_log(), (std::vector<std::string>{
                            "Invoke 250 [cancel ref: ref-empty ref: ref-int:0 ref:http://www.example.com/a.html disp]",
                            "Invoke 252 [ref:http://www.example.com/a.html disp]",
                            "Invoke 259 [ref:http://www.example.com/a.html disp]",
                            "Invoke 259 [ref:http://ads.example.net/frame.html disp]",
                            "Invoke 101 [text:http://old.example.com/]",
                            "Invoke 300 [cancel int:3 ref-int:7 disp]",
                            "Invoke 250 [cancel ref: ref-empty ref: ref-int:0 ref:http://blocked.example.com/ disp]",
                        }));
}

TEST_F(BandHost, ConnectionPointCountsCookiesAndRefusesUnknownOnes) {
  band_session session;
  ASSERT_EQ(session.open(hbtest::CLSID_TestBand), S_OK);
  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(session.browser().QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)),
            S_OK);
  IConnectionPoint* point = nullptr;
  EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, &point), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point), S_OK);
  IEnumConnections* connections = nullptr;
  ASSERT_EQ(point->EnumConnections(&connections), S_OK);
  CONNECTDATA data[2] = {};
  ULONG fetched = 0;
  EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(data[0].dwCookie, 1u) << "cookies count from 1";
  data[0].pUnk->Release();
  connections->Release();
  EXPECT_EQ(point->Unadvise(7), CONNECT_E_NOCONNECTION);
  IID iid{};
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, DIID_DWebBrowserEvents2);

  ASSERT_EQ(session.close(), S_OK);
  ASSERT_EQ(point->EnumConnections(&connections), S_OK);
  EXPECT_EQ(connections->Next(1, data, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u) << "the band unadvised at CloseDW";
  connections->Release();
  point->Release();
  container->Release();
}

// The browser's own calls as any band makes them: Navigate2 with its
// variants, Refresh, and a member it does not serve.
TEST_F(BandHost, RecordsNavigate2WithItsVariantsAndServesRefresh) {
  band_session session;
  IWebBrowser2& browser = session.browser();
  VARIANT url, flags, target, headers;
  VariantInit(&url);
  VariantInit(&flags);
  VariantInit(&target);
  VariantInit(&headers);
  url.vt = target.vt = headers.vt = VT_BSTR;
  url.bstrVal = SysAllocString(u"http://www.example.com/two.html");
  target.bstrVal = SysAllocString(u"_self");
  headers.bstrVal = SysAllocString(u"Referer: http://www.example.com/\r\n");
  flags.vt = VT_I4;
  flags.lVal = navNoHistory;
  EXPECT_EQ(browser.Navigate2(&url, &flags, &target, nullptr, &headers), S_OK);
  EXPECT_EQ(browser.Navigate2(nullptr, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  for (VARIANT* v : {&url, &target, &headers}) SysFreeString(v->bstrVal);
  ASSERT_EQ(session.navigations().size(), 1u);
  const auto& call = session.navigations()[0];
  EXPECT_EQ(call.method, "Navigate2");
  EXPECT_EQ(call.url, "http://www.example.com/two.html");
  EXPECT_EQ(call.flags, "2");
  EXPECT_EQ(call.target, "_self");
  EXPECT_EQ(call.post_data, "none");
  EXPECT_EQ(call.headers, "Referer: http://www.example.com/\r\n");
  EXPECT_EQ(session.location(), "http://www.example.com/two.html") << "the browser went there";

  BSTR location = nullptr;
  ASSERT_EQ(browser.get_LocationURL(&location), S_OK);
  EXPECT_EQ(std::u16string(location), u"http://www.example.com/two.html");
  SysFreeString(location);
  EXPECT_EQ(browser.Refresh(), S_OK);
  EXPECT_EQ(session.browser().refreshes(), 1);
  EXPECT_EQ(browser.GoBack(), E_NOTIMPL);
}

// The context menu at a right click in the caption strip, picked by the
// test's handler: "Reload Page" makes the band navigate with its headers,
// which the browser records and carries out.
struct menu_pick {
  std::vector<std::string> items;
  const char* choose = nullptr;
};

UINT CALLBACK pick_item(HMENU menu, UINT, int, int, HWND, LPVOID context) {
  auto* pick = static_cast<menu_pick*>(context);
  UINT chosen = 0;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    pick->items.push_back(text);
    if (pick->choose && pick->items.back() == pick->choose) chosen = GetMenuItemID(menu, i);
  }
  return chosen;
}

TEST_F(BandHost, RightClickInTheCaptionOffersTheBandsMenuAndRecordsItsNavigation) {
  band_session session;
  ASSERT_EQ(session.open(hbtest::CLSID_TestBand), S_OK);
  session.navigate("http://www.example.com/page.html");
  clear_logs();
  RECT bar{};
  GetClientRect(session.bar_frame(), &bar);
  POINT caption{bar.right / 2, hb::host::kBarCaptionHeight / 2};

  menu_pick dismissed;
  HbSetTrackPopupMenuHandler(pick_item, &dismissed);
  hbtest::click(session.bar_frame(), caption, VK_RBUTTON);
  EXPECT_EQ(dismissed.items, (std::vector<std::string>{"Band Options", "Reload Page"}));

  menu_pick reload{{}, "Reload Page"};
  HbSetTrackPopupMenuHandler(pick_item, &reload);
  hbtest::click(session.bar_frame(), caption, VK_RBUTTON);
  HbSetTrackPopupMenuHandler(nullptr, nullptr);

  ASSERT_EQ(session.navigations().size(), 1u);
  const auto& call = session.navigations()[0];
  EXPECT_EQ(call.method, "Navigate");
  EXPECT_EQ(call.url, "http://www.example.com/page.html");
  EXPECT_EQ(call.flags, "empty");
  EXPECT_EQ(call.target, "empty");
  EXPECT_EQ(call.post_data, "empty");
  EXPECT_EQ(call.headers, hbtest::kTestBandHeaders);
  EXPECT_EQ(band_log(), (std::vector<std::string>{
                            "QueryContextMenu 0 0x100 0x7fff 0",
                            "QueryContextMenu 0 0x100 0x7fff 0",
                            "InvokeCommand 1",
                            "Invoke 250 [cancel ref: ref-empty ref: ref-int:0 ref:http://www.example.com/page.html disp]",
                            "Invoke 252 [ref:http://www.example.com/page.html disp]",
                            "Invoke 259 [ref:http://www.example.com/page.html disp]",
                            "Navigate -> 0x00000000",
                        }));
  auto host = host_log();
  EXPECT_NE(std::find(host.begin(), host.end(),
                      "Navigate http://www.example.com/page.html flags empty target \"empty\" post empty headers "
                      "\"Cache-Control: no-cache\\r\\nConnection: Keep-Alive\\r\\n\""),
            host.end());
}

// The width follows a drag at the bar frame's edge while the frame answers
// HTRIGHT there; the band's answer HTBORDER stops it.
TEST_F(BandHost, WidthDragStopsAtAnyAnswerButHTRIGHT) {
  band_session session;
  ASSERT_EQ(session.open(hbtest::CLSID_TestBand), S_OK);
  RECT bar = window_rect(session.bar_frame());
  POINT edge{bar.right - 2, (bar.top + bar.bottom) / 2};
  auto width = [&] { return window_rect(session.bar_frame()).right - window_rect(session.bar_frame()).left; };
  ASSERT_EQ(width(), hbtest::kTestBandWidth);

  HbInputMouseButton(VK_LBUTTON, TRUE, edge.x, edge.y);
  hbtest::pump();
  HbInputMouseMove(edge.x + 40, edge.y);
  hbtest::pump();
  EXPECT_EQ(width(), hbtest::kTestBandWidth + 40);
  EXPECT_EQ(window_rect(session.page_window()).left, window_rect(session.bar_frame()).right);
  band_switch("TestBandPinWidth", TRUE);
  HbInputMouseMove(edge.x + 70, edge.y);
  hbtest::pump();
  EXPECT_EQ(width(), hbtest::kTestBandWidth + 40) << "the answer was HTBORDER";
  band_switch("TestBandPinWidth", FALSE);
  HbInputMouseMove(edge.x + 90, edge.y);
  hbtest::pump();
  EXPECT_EQ(width(), hbtest::kTestBandWidth + 40) << "the drag ended";
  HbInputMouseButton(VK_LBUTTON, FALSE, edge.x + 90, edge.y);
  hbtest::pump();

  band_switch("TestBandPinWidth", TRUE);
  RECT client{};
  GetClientRect(session.bar_frame(), &client);
  hbtest::drag(session.bar_frame(), POINT{client.right - 2, 100}, POINT{client.right - 60, 100});
  EXPECT_EQ(width(), hbtest::kTestBandWidth + 40) << "a press where the band answers HTBORDER drags nothing";
  EXPECT_EQ(session.bar_width(), hbtest::kTestBandWidth + 40);
}

TEST_F(BandHost, AClickOrTabIntoTheBarActivatesTheBand) {
  band_session session;
  ASSERT_EQ(session.open(hbtest::CLSID_TestBand), S_OK);
  clear_logs();
  hbtest::click(session.band_window());
  EXPECT_EQ(GetFocus(), session.band_window());
  SetFocus(session.page_window());
  hbtest::press(VK_TAB);
  EXPECT_EQ(GetFocus(), session.band_window());
  hbtest::press(VK_TAB);
  EXPECT_EQ(GetFocus(), session.page_window()) << "Tab leaves the bar";
  hbtest::click(session.page_window());
  EXPECT_EQ(band_log(), (std::vector<std::string>{
                            "UIActivateIO 1 WM_LBUTTONDOWN",
                            "UIActivateIO 1 WM_KEYDOWN",
                            "TranslateAcceleratorIO WM_KEYDOWN",
                        }));
}

TEST_F(BandHost, TheFrameForwardsColourChangesToTheBand) {
  band_session session;
  ASSERT_EQ(session.open(hbtest::CLSID_TestBand), S_OK);
  clear_logs();
  SendMessageA(session.frame(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(band_log(), (std::vector<std::string>{"band window WM_SYSCOLORCHANGE"}));
}

TEST_F(BandHost, UnloadsTheBandOnlyWhenItsModuleAgrees) {
  band_session session;
  ASSERT_EQ(session.open(hbtest::CLSID_TestBand), S_OK);
  band_switch("TestBandHoldModule", TRUE);
  ASSERT_EQ(session.close(), S_OK);
  EXPECT_TRUE(band_loaded());
  band_switch("TestBandHoldModule", FALSE);
  CoFreeUnusedLibraries();
  EXPECT_FALSE(band_loaded());
  auto log = band_log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "DllCanUnloadNow -> S_FALSE");
  EXPECT_EQ(log.back(), "DllCanUnloadNow -> S_OK");
}

// A second browser process: it opens the layout's bar at start, and runs a
// script from its command line and from a file.
TEST_F(BandHost, TheProgramRunsAScriptAsASecondBrowser) {
  std::string script = hbtest::make_temp_dir() + "/steps.txt";
  ASSERT_TRUE(hbtest::write_file(script, "# from a file\nnavigate http://www.example.com/ http://www.example.com/a\n"));
  auto run = run_bandhost({"--script", script, "open", hbtest::kTestBandName, "menu", "1", "hide", "show", "close",
                           "quit"});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(lines_of(run.output), (std::vector<std::string>{"menu: Band Options", "menu: Reload Page"}));
  EXPECT_EQ(band_log(), (std::vector<std::string>{
                            "CreateInstance -> 0x00000000",
                            "SetSite site",
                            "QueryService -> 0x00000000",
                            "Advise -> 0x00000000 cookie 1",
                            "GetBandInfo 0 1 mask 0x7f",
                            "GetWindow",
                            "ShowDW 1",
                            "Invoke 250 [cancel ref: ref-empty ref: ref-int:0 ref:http://www.example.com/ disp]",
                            "Invoke 252 [ref:http://www.example.com/ disp]",
                            "Invoke 259 [ref:http://www.example.com/ disp]",
                            "QueryContextMenu 0 0x100 0x7fff 0",
                            "InvokeCommand 1",
                            "Invoke 250 [cancel ref: ref-empty ref: ref-int:0 ref:http://www.example.com/ disp]",
                            "Invoke 252 [ref:http://www.example.com/ disp]",
                            "Invoke 259 [ref:http://www.example.com/ disp]",
                            "Navigate -> 0x00000000",
                            "ShowDW 0",
                            "ShowDW 1",
                            "ShowDW 0",
                            "CloseDW 0",
                            "Unadvise 1 -> 0x00000000",
                            "SetSite null",
                            "band released",
                            "DllCanUnloadNow -> S_OK",
                        }));

  auto wrong = run_bandhost({"jump"});
  EXPECT_EQ(wrong.code, 2);
  auto missing = run_bandhost({"open", "No Such Bar", "quit"});
  EXPECT_EQ(missing.code, 1);
}

// The steps a test in another process drives the bar with: the states
// line with the test band's side bar, which has no panes, and without a
// bar; a click on no item; an event that lets the script go on and one
// that does not exist.
TEST_F(BandHost, TheProgramReportsTheBarsStatesAndWaitsForAnEvent) {
  HANDLE go = CreateEventA(nullptr, TRUE, TRUE, "bandhost_test_go");
  auto run = run_bandhost(
      {"open", hbtest::kTestBandName, "states", "close", "states", "await", "bandhost_test_go", "quit"});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(lines_of(run.output), (std::vector<std::string>{"bar states", "bar states none"}));
  EXPECT_EQ(run_bandhost({"open", hbtest::kTestBandName, "click", "0", "0", "quit"}).code, 1);
  EXPECT_EQ(run_bandhost({"await", "bandhost_test_no_such_event", "quit"}).code, 1);
  CloseHandle(go);
}

// Waiting for the bar's items ends, said, when nothing will fill them: the
// test band's side bar has no panes, and without a bar there is none.
TEST_F(BandHost, AwaitingTheItemsOfABarThatHasNoneEndsSayingWhy) {
  struct await_case {
    std::vector<std::string> steps;
    std::string says;
  } const cases[] = {
      {{"open", hbtest::kTestBandName, "await-items", "0", "quit"},
       "bandhost: await-items: after 0 ms the side bar has no panes\n"},
      {{"open", hbtest::kTestBandName, "close", "await-items", "20", "quit"},
       "bandhost: await-items: after 20 ms no bar with a side bar is open\n"},
  };
  for (const await_case& c : cases) {
    auto run = run_bandhost(c.steps);
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

TEST_F(BandHost, PictureOfTheStandInHostingTheTestBand) {
  band_session session(520, 260);
  ASSERT_EQ(session.open(hbtest::CLSID_TestBand), S_OK);
  session.navigate("http://www.example.com/", {"http://www.example.com/news.html", "http://ads.example.net/banner"});
  EXPECT_TRUE(hbtest::matches_reference(session.frame(), "bandhost_test_band"));
}

// A drop target on the band's window that takes text as a link, and
// keeps what each drop carried.
struct text_target : IDropTarget {
  std::vector<std::string> calls;
  std::vector<std::string> dropped;  // the bytes of each CF_TEXT block
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IDropTarget ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  static FORMATETC text_format() { return {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }
  DWORD offered = 0;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    FORMATETC f = text_format();
    calls.push_back("enter ok=" + std::to_string(*effect));
    offered = data->QueryGetData(&f) == S_OK ? DROPEFFECT_LINK : DROPEFFECT_NONE;
    *effect = offered;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = offered;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    calls.push_back("leave");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    calls.push_back("drop");
    FORMATETC f = text_format();
    STGMEDIUM m{};
    if (data->GetData(&f, &m) == S_OK) {
      SIZE_T size = GlobalSize(m.hGlobal);
      const char* bytes = static_cast<const char*>(GlobalLock(m.hGlobal));
      dropped.emplace_back(bytes, bytes + size);
      GlobalUnlock(m.hGlobal);
      ReleaseStgMedium(&m);
    }
    *effect = offered;
    return S_OK;
  }
};

struct drag_case {
  const char* name;
  std::function<bool(band_session&)> drag;
  std::optional<std::string> dropped;  // absent: the drag is cancelled
};

class BandHostDrags : public BandHost, public ::testing::WithParamInterface<drag_case> {};

TEST_P(BandHostDrags, ReachTheTargetOnTheBar) {
  band_session session;
  ASSERT_EQ(session.open(hbtest::CLSID_TestBand), S_OK);
  session.navigate("http://www.example.com/", {"http://www.example.com/news.html", "http://ads.example.net/banner"});
  text_target target;
  ASSERT_EQ(RegisterDragDrop(session.band_window(), &target), S_OK);
  ASSERT_TRUE(GetParam().drag(session));
  const drag_case& c = GetParam();
  if (c.dropped) {
    EXPECT_EQ(session.last_drag().result, DRAGDROP_S_DROP);
    EXPECT_EQ(session.last_drag().effect, DWORD(DROPEFFECT_LINK));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter ok=5", "drop"})) << "offered as link or copy";
    ASSERT_EQ(target.dropped.size(), 1u);
    EXPECT_EQ(target.dropped[0], *c.dropped);
  } else {
    EXPECT_EQ(session.last_drag().result, DRAGDROP_S_CANCEL);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter ok=5", "leave"}));
  }
  RevokeDragDrop(session.band_window());
}

std::string large_block() {
  std::string block(524287, 'x');
  block.back() = '\0';
  return block;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BandHostDrags,
    ::testing::Values(
        drag_case{"link_row", [](band_session& s) { return s.drag_link(1, {20, 30}); },
                  std::string("http://ads.example.net/banner", 30)},
        drag_case{"one_byte", [](band_session& s) { return s.drag_block(std::string(1, '\0'), {20, 30}); },
                  std::string(1, '\0')},
        drag_case{"large_block", [](band_session& s) { return s.drag_block(large_block(), {5, 5}); }, large_block()},
        drag_case{"without_text", [](band_session& s) { return s.drag_block(std::nullopt, {20, 30}); },
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Dragged from the program's script onto the band's window, which has no
// target: every drag is cancelled, and said so.
TEST_F(BandHost, TheProgramsDragStepsSayHowTheyEnded) {
  std::string file = hbtest::make_temp_dir() + "/link.txt";
  ASSERT_TRUE(hbtest::write_file(file, std::string("http://x/\0", 10)));
  auto run = run_bandhost({"open", hbtest::kTestBandName, "navigate", "http://www.example.com/", "http://a/",
                           "drag-link", "0", "10", "10", "drag-file", file, "10", "10", "drag-bytes", "3", "10", "10",
                           "drag-other", "10", "10", "quit"});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(lines_of(run.output), std::vector<std::string>(4, "drag: cancelled, effect 0"));
  EXPECT_EQ(run_bandhost({"drag-link", "5", "10", "10", "quit"}).code, 1) << "no bar, no link";
}

std::string g_info_answer;

HDDEDATA CALLBACK info_client(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  if (type == XTYP_XACT_COMPLETE) {
    char text[512] = {};
    if (data) DdeGetData(data, reinterpret_cast<LPBYTE>(text), sizeof text - 1, 0);
    g_info_answer = data ? text : "(no data)";
  }
  return nullptr;
}

TEST_F(BandHost, AnswersTheWindowInformationTopicWithTheQuotedAddressAndTitle) {
  band_session session;
  session.navigate("http://www.example.com/page.html");
  session.set_title("Example Page");
  DWORD inst = 0;
  ASSERT_EQ(DdeInitializeA(&inst, info_client, APPCMD_CLIENTONLY, 0), UINT(DMLERR_NO_ERROR));
  g_info_answer.clear();
  HSZ service = DdeCreateStringHandleA(inst, "BANDHOST", CP_WINANSI);
  HSZ other = DdeCreateStringHandleA(inst, "WWW_Activate", CP_WINANSI);
  EXPECT_EQ(DdeConnect(inst, service, other, nullptr), nullptr) << "only the window-information topic";
  HSZ topic = DdeCreateStringHandleA(inst, "WWW_GetWindowInfo", CP_WINANSI);
  HSZ item = DdeCreateStringHandleA(inst, "0xFFFFFFFF", CP_WINANSI);
  HCONV conv = DdeConnect(inst, service, topic, nullptr);
  ASSERT_NE(conv, nullptr);
  DWORD id = 0;
  ASSERT_NE(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, TIMEOUT_ASYNC, &id), nullptr);
  ASSERT_TRUE(hbtest::pump_until([] { return !g_info_answer.empty(); }, 20000, "the window information's answer"));
  EXPECT_EQ(g_info_answer, "\"http://www.example.com/page.html\",\"Example Page\",\"\"");
  DdeUninitialize(inst);
}

}  // namespace

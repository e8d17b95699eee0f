// The real iepanel.dll in the browser stand-in (this test is the browser),
// created through its registration, against the transfer server's double in
// a second process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <exdisp.h>
#include <exdispid.h>
#include <hb_testing.h>
#include <shlobj.h>
#include <windows.h>

#include "band_session.h"
#include "bar_registry.h"
#include "hb_test.h"
#include "interfaces/browser_transfer.h"
#include "transfer_double_process.h"

namespace {

using hb::host::band_session;

std::string module_path() {
  return hbtest::out_dir() + "/iepanel.dll";
}

class BarSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hb::host::install_browser());
    ASSERT_EQ(hb::host::register_module(module_path(), false), S_OK);
  }
  static std::string sender_of(HWND dialog) {
    return "connect sender " + std::to_string(reinterpret_cast<uintptr_t>(dialog));
  }
  // A bar connected to the server, which then hangs until the event
  // "transfer_double_release" is set.
  static void open_against_hung_server(hbtest::transfer_double& server, band_session& session) {
    ASSERT_TRUE(server.start());
    ASSERT_EQ(session.open(browser_bar_clsid), S_OK);
    ASSERT_TRUE(server.wait_for(sender_of(session.band_window())));
    ASSERT_TRUE(server.post(WM_APP + 3, 0, 0));
    ASSERT_TRUE(server.wait_for("hanging"));
  }
  // The double's lines, for the message of a failed wait.
  static std::string lines_of(hbtest::transfer_double& server) {
    std::string all = "\nthe server's lines:\n";
    for (const std::string& line : server.lines()) all += "  " + line + "\n";
    return all;
  }
  template <class I>
  static I* part(band_session& session, REFIID iid) {
    I* p = nullptr;
    if (FAILED(session.band()->QueryInterface(iid, reinterpret_cast<void**>(&p)))) return nullptr;
    return p;
  }
};

TEST_F(BarSession, ReachesTheServerReportsEachPagesHostAndReconnectsAfterARestart) {
  hbtest::transfer_double server;
  ASSERT_TRUE(server.start());
  band_session session;
  ASSERT_EQ(session.open_start_bar(), S_OK) << "the layout names the bar";
  const HWND dialog = session.band_window();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetParent(dialog), session.site_window());
  const std::string connect = sender_of(dialog) + " site " +
                              std::to_string(reinterpret_cast<uintptr_t>(session.site_window()));
  ASSERT_TRUE(server.wait_for(connect));

  session.navigate("http://www.example.com:8080/path/page.html?q=1");
  ASSERT_TRUE(server.wait_for("host www.example.com:8080"));
  // A frame completing and the same address again report nothing new; a
  // file has no host.
  session.frame_complete("http://ads.example.net/frame.html");
  session.navigate("http://www.example.com:8080/path/page.html?q=1");
  session.navigate("file:///home/user/page.html");
  session.navigate("http://second.example.org/");
  ASSERT_TRUE(server.wait_for("host second.example.org"));
  std::vector<std::string> hosts;
  for (const std::string& line : server.lines())
    if (line.rfind("host ", 0) == 0) hosts.push_back(line);
  EXPECT_EQ(hosts,
            (std::vector<std::string>{"host www.example.com:8080", "host second.example.org"}));

  // The host closes and starts again: the idle tick finds the new server.
  ASSERT_TRUE(server.close());
  hbtest::transfer_double restarted;
  ASSERT_TRUE(restarted.start());
  ASSERT_TRUE(restarted.wait_for(connect));

  // Hidden and shown again: disconnect, connect and the page's host.
  EXPECT_EQ(session.show(false), S_OK);
  ASSERT_TRUE(
      restarted.wait_for("disconnect " + std::to_string(reinterpret_cast<uintptr_t>(dialog))));
  EXPECT_EQ(session.show(true), S_OK);
  ASSERT_TRUE(restarted.wait_for(connect));
  ASSERT_TRUE(restarted.wait_for("host second.example.org"));

  // The server asks for a reload: the page is navigated to again, past caches.
  ASSERT_TRUE(restarted.post(WM_APP + 2, 0, 0));
  ASSERT_TRUE(restarted.wait_for("refreshed 1"));
  ASSERT_FALSE(session.navigations().empty());
  EXPECT_EQ(session.navigations().back().url, "http://second.example.org/");
  EXPECT_EQ(session.navigations().back().headers,
            "Cache-Control: no-cache\r\nConnection: Keep-Alive\r\n");

  EXPECT_EQ(session.close(), S_OK);
  ASSERT_TRUE(restarted.wait_for("disconnect"));
  EXPECT_EQ(GetModuleHandleA("iepanel.dll"), nullptr) << "unloaded once the band is gone";
  EXPECT_TRUE(restarted.close());
}

// A host that stops answering holds the browser up for a while, not for
// good, and the bar goes on once it answers again.
TEST_F(BarSession, AHungServerDoesNotHangTheBrowser) {
  HANDLE release = CreateEventA(nullptr, FALSE, FALSE, "transfer_double_release");
  hbtest::transfer_double server;
  band_session session;
  ASSERT_NO_FATAL_FAILURE(open_against_hung_server(server, session));
  session.navigate("http://while-hung.example/");
  EXPECT_EQ(session.location(), "http://while-hung.example/") << "the navigation went on";
  SetEvent(release);
  ASSERT_TRUE(server.wait_for("resumed")) << lines_of(server);
  // The server says so before its thread is back at its queue; until then
  // it still looks hung, and the bar does not wait for a hung server: what
  // it sends then is dropped. A message taken from its queue shows that it
  // serves again.
  ASSERT_TRUE(server.post(WM_APP + 4, 1, 1));
  ASSERT_TRUE(server.wait_for("presence")) << lines_of(server);
  session.navigate("http://after.example/");
  ASSERT_TRUE(server.wait_for("host after.example")) << lines_of(server);
  EXPECT_EQ(session.close(), S_OK);
  EXPECT_TRUE(server.close());
  CloseHandle(release);
}

// A bar closed while its show thread waits on the host: once the thread's
// request is through, the module says it can go, yet stays mapped until the
// thread has ended; the thread's end then unloads it.
TEST_F(BarSession, AShowThreadKeepsTheModuleUntilItHasEnded) {
  HANDLE release = CreateEventA(nullptr, FALSE, FALSE, "transfer_double_release");
  hbtest::transfer_double server;
  band_session session;
  ASSERT_NO_FATAL_FAILURE(open_against_hung_server(server, session));
  SendMessageA(session.band_window(), WM_COMMAND, 1002, 0);  // the content-keyword settings
  const HMODULE module = GetModuleHandleA("iepanel.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(session.close(), S_OK);
  ASSERT_EQ(GetModuleHandleA("iepanel.dll"), module) << "the show thread still waits";

  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HbHoldThreadEnds(module, held);
  SetEvent(release);
  ASSERT_TRUE(server.wait_for("request 1030"));
  ASSERT_EQ(WaitForSingleObject(held, 20000), WAIT_OBJECT_0);
  auto can_unload = reinterpret_cast<HRESULT (*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  ASSERT_NE(can_unload, nullptr);
  EXPECT_EQ(can_unload(), S_OK);
  bool stayed = true;
  for (int i = 0; i < 20 && stayed; ++i) {
    CoFreeUnusedLibraries();
    stayed = GetModuleHandleA("iepanel.dll") == module;
  }
  HbReleaseThreadEnds();
  EXPECT_TRUE(stayed) << "unloaded under its show thread";
  EXPECT_EQ(GetModuleHandleA("iepanel.dll"), nullptr) << "the thread's end lets it go";
  CloseHandle(held);
  EXPECT_TRUE(server.close());
  CloseHandle(release);
}

TEST_F(BarSession, AnswersTheBrowsersCallsWithoutAServer) {
  band_session session;
  ASSERT_EQ(session.open(browser_bar_clsid), S_OK);
  ASSERT_EQ(session.band_infos().size(), 1u);
  const auto& call = session.band_infos()[0];
  EXPECT_EQ(call.result, S_OK);
  EXPECT_EQ(call.info.ptMinSize.x, -1);
  EXPECT_EQ(call.info.ptMinSize.y, -1);
  EXPECT_EQ(call.info.ptMaxSize.x, 200) << "no side bar told its width";
  EXPECT_EQ(call.info.ptMaxSize.y, -1);
  EXPECT_EQ(call.info.ptIntegral.x, 1);
  EXPECT_EQ(call.info.ptIntegral.y, 1);
  EXPECT_EQ(std::u16string(call.info.wszTitle), u"Browser Adjustment");
  EXPECT_EQ(call.info.dwModeFlags, static_cast<DWORD>(DBIMF_VARIABLEHEIGHT));
  EXPECT_EQ(call.info.crBkgnd, GetSysColor(COLOR_WINDOW));

  IDeskBand* band = part<IDeskBand>(session, IID_IDeskBand);
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->GetBandInfo(0, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(band->GetWindow(nullptr), E_INVALIDARG);
  EXPECT_EQ(band->ResizeBorderDW(nullptr, nullptr, FALSE), E_NOTIMPL);
  band->Release();
  IDispatch* sink = part<IDispatch>(session, IID_IDispatch);
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr,
                         nullptr, nullptr),
            E_INVALIDARG);
  // A by-reference argument without its target is passed over.
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[0].vt = VT_VARIANT | VT_BYREF;
  args[0].pvarVal = nullptr;
  DISPPARAMS params{args, nullptr, 2, 0};
  EXPECT_EQ(sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                         nullptr, nullptr),
            S_OK);
  sink->Release();

  IContextMenu* menu = part<IContextMenu>(session, IID_IContextMenu);
  ASSERT_NE(menu, nullptr);
  HMENU popup = CreatePopupMenu();
  EXPECT_EQ(menu->QueryContextMenu(nullptr, 0, 1, 10, 0), E_INVALIDARG);
  EXPECT_EQ(menu->QueryContextMenu(popup, 0, 5, 5, 0), E_INVALIDARG);
  const HRESULT added = menu->QueryContextMenu(popup, 0, 0x100, 0x7FFF, CMF_NORMAL);
  EXPECT_TRUE(SUCCEEDED(added));
  EXPECT_EQ(HRESULT_CODE(added), 1);
  ASSERT_EQ(GetMenuItemCount(popup), 2);
  char text[64] = {};
  GetMenuStringA(popup, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Adjust Controlling Parameters");
  EXPECT_EQ(GetMenuItemID(popup, 0), 0x100u);
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfoA(popup, 1, TRUE, &item));
  EXPECT_TRUE(item.fType & MFT_SEPARATOR);
  DestroyMenu(popup);
  CMINVOKECOMMANDINFO info{};
  info.cbSize = sizeof info;
  EXPECT_EQ(menu->InvokeCommand(nullptr), E_INVALIDARG);
  info.lpVerb = "properties";
  EXPECT_EQ(menu->InvokeCommand(&info), E_FAIL);
  info.lpVerb = MAKEINTRESOURCEA(1);
  EXPECT_EQ(menu->InvokeCommand(&info), E_FAIL);
  info.lpVerb = MAKEINTRESOURCEA(0);
  EXPECT_EQ(menu->InvokeCommand(&info), S_OK);
  menu->Release();

  // The module stays while the band lives.
  HMODULE module = GetModuleHandleA("iepanel.dll");
  ASSERT_NE(module, nullptr);
  auto can_unload = reinterpret_cast<HRESULT (*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  ASSERT_NE(can_unload, nullptr);
  EXPECT_EQ(can_unload(), S_FALSE);

  IObjectWithSite* with_site = part<IObjectWithSite>(session, IID_IObjectWithSite);
  ASSERT_NE(with_site, nullptr);
  IUnknown* site = nullptr;
  EXPECT_EQ(with_site->GetSite(IID_IUnknown, reinterpret_cast<void**>(&site)), S_OK);
  if (site) site->Release();
  with_site->Release();
  EXPECT_EQ(session.close(), S_OK);
  EXPECT_EQ(GetModuleHandleA("iepanel.dll"), nullptr);
}

// The browser's own end: SetSite(NULL) lets the site go and answers E_FAIL.
TEST_F(BarSession, SetSiteNullReleasesTheSite) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IObjectWithSite* band = nullptr;
  ASSERT_EQ(CoCreateInstance(browser_bar_clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IObjectWithSite,
                             reinterpret_cast<void**>(&band)),
            S_OK);
  EXPECT_EQ(band->SetSite(nullptr), E_FAIL);
  IUnknown* site = nullptr;
  EXPECT_EQ(band->GetSite(IID_IUnknown, reinterpret_cast<void**>(&site)), E_FAIL);
  IOleWindow* window = nullptr;
  ASSERT_EQ(band->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
  HWND hwnd = nullptr;
  EXPECT_EQ(window->GetWindow(&hwnd), E_FAIL) << "no site, no window";
  window->Release();
  EXPECT_EQ(band->Release(), 0u);
  CoFreeUnusedLibraries();
  EXPECT_EQ(GetModuleHandleA("iepanel.dll"), nullptr);
  CoUninitialize();
}

// A copy of the module in a folder of its own, with trace output off in the
// registry: the module still writes its log beside itself, in the browser's
// order of calls, and moves the last run's log aside at each load.
TEST_F(BarSession, WritesItsLogBesideItselfInTheBrowsersOrder) {
  HKEY software = nullptr;
  const DWORD off = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &software, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(software, "EnableQWINLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off),
                 sizeof off);
  RegCloseKey(software);
  const std::string folder = hbtest::make_temp_dir("bar");
  const std::string copy = folder + "/iepanel.dll";
  ASSERT_TRUE(hbtest::write_file(copy, hbtest::read_file(module_path())));
  ASSERT_EQ(hb::host::register_module(copy, false), S_OK);
  for (int run = 0; run < 2; ++run) {
    band_session session;
    ASSERT_EQ(session.open(browser_bar_clsid), S_OK);
    session.navigate("http://run" + std::to_string(run) + ".example/");
    EXPECT_EQ(session.close(), S_OK);
  }
  const std::string log = hbtest::read_file(folder + "/iepanel.log");
  const std::string last = hbtest::read_file(folder + "/iepanel.0");
  EXPECT_NE(last.find("run0.example"), std::string::npos) << "the first run's log moved aside";
  EXPECT_EQ(log.find("run0.example"), std::string::npos);
  size_t at = 0;
  for (const char* line :
       {"[+][loc:global.DllMain] Resource localization\r\n",
        "[+][loc:ie_harbelt_plugin.SetSite][ob:IOleWindow] Retreive interface; reason: 0x00000000",
        "[+][loc:ie_event_handler.advise] Advise to connection point",
        "[+][loc:ie_harbelt_plugin.SetSite] Creating client window",
        "[+][loc:ie_harbelt_plugin.GetBandInfo] GetBandInfo called",
        "[+][loc:ie_harbelt_plugin.GetWindow] Get plugin window",
        "[+][loc:ie_harbelt_plugin.ShowDW][ob:Client handle] IsWindow",
        "[+][loc:ie_event_handler.Invoke][ob:http://run1.example/] OnLinkChange",
        "[+][loc:ie_harbelt_plugin.CloseDW] Destroy plugin window",
        "[+][loc:ie_event_handler.unadvise] Unadvise from connection point"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found;
  }
}

}  // namespace

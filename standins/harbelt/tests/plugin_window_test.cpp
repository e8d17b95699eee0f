// Plug-ins run by the host in process: the command order of a start and an
// end, the node view in the main window, and the menu commands that go out
// to the plug-in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "hb_test.h"
#include "host_services.h"
#include "main_window.h"
#include "plugin_host.h"

namespace {

// Loads the test plug-in's module through the host's own loader and compares the lines the plug-in
// logs with exact expected text. The base fixture gives a test a fresh configuration folder and a
// reading position in the log; the derived one adds a loaded plug-in and a created frame. Reading
// the log also consumes it, so a test reads once to drop what set-up wrote and again after the
// action it examines. The expected strings follow the format that test_plugin.cpp writes,
// including the result after the arrow.
class HostedPlugin : public ::testing::Test {
 protected:
  void SetUp() override { config_folder = hbtest::make_temp_dir(); }
  // The handler's context can point at a local of the test body, which is gone by now, so the
  // handler must not outlive the test.
  void TearDown() override { HbSetTrackPopupMenuHandler(nullptr, nullptr); }

  // The test plug-in's lines written since the last look.
  std::vector<std::string> plugin_calls() {
    const std::string text = hbtest::read_file(hbtest::root_dir() + "/test_plugin.log");
    std::vector<std::string> lines;
    size_t at = seen;
    // Only lines ended by a newline are taken. An unfinished last line stays unread, because `at`
    // still points to its start when it is saved in `seen`.
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(text.substr(at, end - at));
    seen = at;
    return lines;
  }
  std::string plugin_file() const { return hbtest::test_dir() + "/test_plugin.hfp"; }

  std::string config_folder;
  size_t seen = 0;
};

// The bare first line also shows that the plug-in found no engine runtime in this process;
// otherwise the line would go on with the runtime's answer.
const std::vector<std::string> kStartOrder = {
    "get_harbelt_plugin",     "command 0 kind 0 host -> 1",
    "command 36 kind 0 -> 1", "command 37 kind 0 mask 95 -> 1",
    "command 3 kind 0 -> 1",
};

TEST_F(HostedPlugin, StartsAndEndsInTheHostsOrderKeepingItsSettings) {
  // Both runs share one configuration folder but build a new host, so the second sees only what
  // the first one saved to disk.
  for (uint32_t run = 1; run <= 2; ++run) {
    host_services host(config_folder);
    hosted_plugin hosted;
    std::string error;
    ASSERT_TRUE(load_plugin(plugin_file(), host, hosted, error)) << error;
    EXPECT_EQ(hosted.title, "Test Plug-in");
    EXPECT_EQ(hosted.short_name, "TESTPLUG");
    // The first run has no saved configuration: the settings file fills it.
    const uint32_t runs = run - 1;
    std::vector<std::string> expected = kStartOrder;
    if (run == 1) {
      expected.push_back("command 16 kind 0 null -> 1");
      expected.push_back("command 97 kind 0 runs 0 -> 1");
    } else {
      // The count rises only on loading. Run 1 stores 0 without loading; run 2 loads that 0, adds
      // one and logs "runs 1", which is run - 1.
      expected.push_back("command 96 kind 0 runs " + std::to_string(runs) + " -> 1");
    }
    expected.push_back("command 5 kind 0 -> 1");
    expected.push_back("command 18 kind 4 value 1 -> 0");
    EXPECT_EQ(plugin_calls(), expected) << "run " << run;
    // Registered under its identifier for the other plug-ins.
    EXPECT_NE(host.get_plugin(hosted.id, IID_harbelt_plugin_tree), nullptr);

    unload_plugin(hosted, host);
    // The plug-in logs each release but no add_ref, so a single "release 0" at the end shows that
    // unloading gave up the last reference and no other release happened on the way.
    EXPECT_EQ(plugin_calls(),
              (std::vector<std::string>{"command 19 kind 0 -> 1", "command 97 kind 0 runs " + std::to_string(runs) + " -> 1",
                                        "command 17 kind 0 null -> 1", "command 6 kind 0 -> 1",
                                        "command 1 kind 0 -> 1", "release 0"}));
    EXPECT_EQ(hosted.plugin, nullptr);
    EXPECT_EQ(host.get_plugin(hosted.id, IID_harbelt_plugin_tree), nullptr);
    // Without this save the second run would find no stored count and would not take the loading
    // path.
    ASSERT_TRUE(host.config.save());
  }
}

TEST_F(HostedPlugin, AModuleWithoutAPluginIsNamed) {
  host_services host(config_folder);
  hosted_plugin hosted;
  std::string error;
  // The two failures must stay distinguishable: a path that does not exist, and a real module that
  // lacks the entry point. Both leave `hosted.module` null.
  EXPECT_FALSE(load_plugin(hbtest::test_dir() + "/no_such.hfp", host, hosted, error));
  EXPECT_EQ(error, hbtest::test_dir() + "/no_such.hfp: no such file");
  EXPECT_FALSE(load_plugin(hbtest::out_dir() + "/hbst_ui.dll", host, hosted, error));
  EXPECT_EQ(error, hbtest::out_dir() + "/hbst_ui.dll: a module, but it exports no get_harbelt_plugin");
  EXPECT_EQ(hosted.module, nullptr);
}

class MainWindow : public HostedPlugin {
 protected:
  // The loading lines are dropped before the frame exists, so the lines caused by creating the
  // frame are still unread when a test body starts.
  void SetUp() override {
    HostedPlugin::SetUp();
    host = std::make_unique<host_services>(config_folder);
    plugins.resize(1);
    std::string error;
    ASSERT_TRUE(load_plugin(plugin_file(), *host, plugins[0], error)) << error;
    plugin_calls();
    frame = std::make_unique<main_window>(*host, plugins);
    ASSERT_NE(frame->create(), nullptr);
  }
  void TearDown() override {
    // Destroying the frame calls the plug-in's destroy_window, so it has to happen while the
    // plug-in is still loaded. A test that already reset the frame loses nothing, as a second
    // reset does nothing.
    frame.reset();
    if (!plugins.empty()) unload_plugin(plugins[0], *host);
    HostedPlugin::TearDown();
  }
  // What the menu bar holds: each item's text, a submenu's items after it.
  static std::vector<std::string> menu_texts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[64] = {};
      GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
      // GetMenuItemID gives -1 for an item that opens a submenu, so such an item is listed by its
      // text alone. Others get their number, as in "&Clear 101", and each level of nesting adds
      // two blanks in front.
      texts.push_back(text + (GetMenuItemID(menu, i) == static_cast<UINT>(-1)
                                  ? std::string()
                                  : " " + std::to_string(GetMenuItemID(menu, i))));
      if (HMENU sub = GetSubMenu(menu, i))
        for (const std::string& inner : menu_texts(sub)) texts.push_back("  " + inner);
    }
    return texts;
  }

  std::unique_ptr<host_services> host;
  std::vector<hosted_plugin> plugins;
  std::unique_ptr<main_window> frame;
};

TEST_F(MainWindow, ShowsTheSelectedPluginsNodeViewAndMenu) {
  HWND window = frame->handle();
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  EXPECT_STREQ(title, "Quellor Harbelt Firewall");
  EXPECT_EQ(host->main_window, window);
  RECT client{};
  GetClientRect(window, &client);
  // The view is expected to fill the client area to the right of the plug-in list, so the left
  // edge is the list's width and the other edges come from the client rectangle.
  const std::string rect = std::to_string(plugin_list_width) + ",0," +
                           std::to_string(client.right) + "," + std::to_string(client.bottom);
  EXPECT_EQ(plugin_calls(), (std::vector<std::string>{
                                "get_item_info 1 mask 91", "get_window 1",
                                "create_window in HarbeltMainWindow at " + rect + " node 1"}));
  HWND view = frame->view_window();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(GetParent(view), window);
  EXPECT_EQ(
      menu_texts(GetMenu(window)),
      (std::vector<std::string>{"&Plug-in", "  &Properties 32513", "  &Refresh statistics 32514",
                                "Test Plug-in", "  &Scan now 100", "  &Clear 101"}));

  // The handle is kept in `view` so that IsWindow can show afterwards that the window itself is
  // gone, not just that the plug-in was told.
  frame.reset();  // the view goes before the plug-in
  EXPECT_EQ(plugin_calls(), std::vector<std::string>{"destroy_window"});
  EXPECT_FALSE(IsWindow(view));
}

TEST_F(MainWindow, MenuCommandsGoToThePluginAsItsCodes) {
  HWND window = frame->handle();
  plugin_calls();
  // Items from the plug-in's own menu arrive under one code with their number as data, while the
  // host's two items are translated to codes of their own.
  struct command_case {
    UINT id;
    std::string sent;
  } const cases[] = {
      {100, "command 32 kind 0 id 100 -> 0"},
      {101, "command 32 kind 0 id 101 -> 0"},
      {host_command::properties, "command 35 kind 0 parent \"Quellor Harbelt Firewall\" -> 0"},
      {host_command::refresh_statistics, "command 33 kind 0 -> 1"},
  };
  for (const command_case& c : cases) {
    // SendMessageA returns only after the window has handled the message, so the log can be read
    // at once.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    EXPECT_EQ(plugin_calls(), std::vector<std::string>{c.sent}) << c.id;
  }
}

TEST_F(MainWindow, TheContextMenuOffersTheHostsCommands) {
  struct choice {
    std::vector<std::string> offered;
    UINT chosen;
  } seen;
  seen.chosen = host_command::refresh_statistics;
  plugin_calls();
  // The lambda captures nothing, as it has to convert to a plain function pointer; it reaches the
  // test's state through the context argument instead.
  HbSetTrackPopupMenuHandler(
      [](HMENU menu, UINT flags, int, int, HWND, LPVOID context) -> UINT {
        auto* c = static_cast<choice*>(context);
        c->offered = menu_texts(menu);
        // The choice is handed back only when the caller asked for it with TPM_RETURNCMD. Without
        // that flag the result is 0 and the expected command would not appear.
        return (flags & TPM_RETURNCMD) ? c->chosen : 0;
      },
      &seen);
  SendMessageA(frame->handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(frame->handle()),
               MAKELPARAM(20, 30));
  EXPECT_EQ(seen.offered,
            (std::vector<std::string>{"&Properties 32513", "&Refresh statistics 32514"}));
  EXPECT_EQ(plugin_calls(), std::vector<std::string>{"command 33 kind 0 -> 1"});
  seen.chosen = 0;  // dismissed: nothing is sent
  SendMessageA(frame->handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(frame->handle()),
               MAKELPARAM(20, 30));
  EXPECT_TRUE(plugin_calls().empty());
}

}  // namespace

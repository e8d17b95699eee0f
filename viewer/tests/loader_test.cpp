// The plug-in loader: [Plugins] lines, attach and the order of unloading, the console tree the
// plug-ins give.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame_fixture.h"
#include "hb_input.h"
#include "hb_test.h"

namespace viewertest {
namespace {

using Loader = FrameTest;

TEST_F(Loader, PluginsLinesLoadWhatTheyName) {
  struct row {
    const char* lines;  // "<plug-in>" stands for the recording plug-in's path
    size_t loaded;
    std::vector<std::string> calls;
  } rows[] = {
      {"Contents=<plug-in>", 1, {"entry HarbeltGetPlugin", "command 0 type 0"}},
      {"Contents=  <plug-in>  ,  recording_entry  ",
       1,
       {"entry recording_entry", "command 0 type 0"}},
      {"Contents=<plug-in>,", 0, {"unload"}},
      {"Contents=<plug-in>,no_such_export", 0, {"unload"}},
      // An entry that makes no plug-in is a failed load: nothing is sent to it.
      {"Contents=<plug-in>,recording_null", 0, {"entry recording_null", "unload"}},
      {"Contents=<plug-in>\nno equals sign\nSecond=<plug-in>,recording_entry",
       2,
       {"entry HarbeltGetPlugin", "command 0 type 0", "entry recording_entry", "command 0 type 0"}},
      {"Contents=/no/such/module.dll", 0, {}},
  };
  for (const row& r : rows) {
    std::string lines = r.lines;
    for (size_t at; (at = lines.find("<plug-in>")) != std::string::npos;)
      lines.replace(at, 9, plugin_path());
    write_ini("[Plugins]\n" + lines + "\n");
    clear_calls();
    {
      main_frame loader;
      loader.load_plugins();
      EXPECT_EQ(loader.plugins().size(), r.loaded) << r.lines;
      EXPECT_EQ(calls(), r.calls) << r.lines;
    }
  }
}

TEST_F(Loader, NoSettingsFileWritesContentsAndLoadsHbLog) {
  main_frame loader;
  loader.load_plugins();
  EXPECT_EQ(ini_value("Plugins", "Contents"), "hb_log.dll");
}

TEST_F(Loader, UnloadingDetachesThenReleasesThenFreesTheModule) {
  use_recording();
  main_frame loader;
  loader.load_plugins();
  ASSERT_EQ(loader.plugins().size(), 1u);
  clear_calls();
  loader.unload_plugins();
  EXPECT_EQ(calls(), (std::vector<std::string>{"command 1 type 0", "release", "unload"}));
  EXPECT_TRUE(loader.plugins().empty());
}

TEST_F(Loader, ClosingTheFrameClosesTheViewBeforeThePlugInsGo) {
  use_recording();
  create_frame();
  HbClockAdvance(1000);  // the restored first node opens
  hbtest::pump();
  ASSERT_NE(frame->view_window(), nullptr);
  clear_calls();
  destroy_frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"destroy_window RecMain", "command 1 type 0",
                                               "release", "unload"}));
}

TEST_F(Loader, ConsoleTreeHoldsTheNodesDepthFirstWithTheirEntries) {
  write_ini("[Plugins]\nContents=" + plugin_path() + "\nOther=" + plugin_path() +
            ",recording_no_tree\n");
  create_frame();
  ASSERT_EQ(frame->plugins().size(), 2u);  // one without a tree stays loaded
  HWND tree = frame->console_tree();
  HTREEITEM root = TreeView_GetRoot(tree);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(TreeView_GetNextSibling(tree, root), nullptr);
  EXPECT_EQ(frame->node_label(root), "Recorded Logs");
  std::vector<std::string> labels;
  for (HTREEITEM c = TreeView_GetChild(tree, root); c; c = TreeView_GetNextSibling(tree, c))
    labels.push_back(frame->node_label(c));
  EXPECT_EQ(labels, (std::vector<std::string>{
                        "Alerts", "Connections"}));  // the first root's subtree is sorted
  HTREEITEM old = item("Old alerts");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(frame->node_key(old), "RecOld");
  EXPECT_EQ(frame->node_path(old), "\\RecMain\\RecAlerts\\RecOld");
  EXPECT_EQ(frame->find_item_by_path("\\RecMain\\RecAlerts\\RecOld", root), old);
  EXPECT_EQ(frame->find_item_by_path("\\recmain\\recalerts\\recold", root), nullptr);
  EXPECT_EQ(frame->find_item_by_key("RecOld", root), old);
  node_cache* entry = frame->node_of_item(old);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->get_item(), old);
  EXPECT_EQ(frame->find_node_cache(entry->get_node()), entry);
  EXPECT_EQ(frame->find_node_cache(0), nullptr);
  EXPECT_EQ(frame->find_parent_node(entry->get_node()),
            frame->node_of_item(item("Alerts"))->get_node());
  EXPECT_EQ(frame->plugins()[0]->nodes().size(), 4u);
}

}  // namespace
}  // namespace viewertest

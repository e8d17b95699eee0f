// The log grid as its tests use it: a stand-in for the view that embeds it
// (a parent window that reflects the list view's notices, the header bar,
// the list view and a recording node), and the real engine with a log table
// filled through record sets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/grid_ctrl.h"
#include "grid/grid_header.h"
#include "grid/grid_owner.h"
#include "interfaces/log_nodes.h"
#include "log_fixture.h"
#include "ui/win_impl.h"

namespace gridtest {

// A node that writes down the status texts its view sends.
class recording_node : public INodeItem {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  int STDMETHODCALLTYPE add_child(BSTR) override { return 0; }
  int STDMETHODCALLTYPE rename(BSTR) override { return 0; }
  int STDMETHODCALLTYPE remove() override { return 0; }
  int STDMETHODCALLTYPE select_child(int) override { return 0; }
  int STDMETHODCALLTYPE set_description(BSTR texts, HICON icon) override;
  int STDMETHODCALLTYPE get_parent_section(BSTR*) override { return 1; }

  std::vector<std::string> texts;
  std::vector<HICON> icons;
  ULONG refs = 1;
};

// The view: a parent window with the bar on top and the list below.
class test_view : public win_impl, public grid_owner {
 public:
  test_view(const char* section, int kind, RECT at = RECT{0, 0, 480, 300});
  ~test_view() override;
  const char* section_name() override { return section_.c_str(); }
  IUnknown* node_unknown() override { return &node; }
  grid_header* header_bar() override { return &bar; }

  std::string section_;
  recording_node node;
  grid_header bar;
  grid_ctrl grid;
  HWND list = nullptr;
};

// The log table "conns": the key, the record time (the cleaner's column),
// a word, an address, a text and a binary column.
class GridTest : public logtest::LogDatabase {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds n rows: key from the engine, time day + i, word i % 7, text "row i".
  void add_rows(int n, int first = 0);
  // Doubles the table's rows n times with one statement each.
  void double_rows(int n);
  // A node section of "hb_log.ini" with these keys.
  void node(const char* section, std::vector<std::pair<const char*, const char*>> keys);
  // Makes the view of a node.
  test_view& open_view(const char* section = "Conns", int kind = header_kind::plain);
  // Dispatches messages until done() holds (each wait ends with a message:
  // the fetch thread posts one at every step); a failure naming what at the
  // test kit's deadline.
  testing::AssertionResult pump_until(const std::function<bool()>& done, const char* what);
  // Opens the view's query and waits for the fetch thread's end.
  void open_and_wait(test_view& v);
  // Waits until the view has left opening and fetching (what: for the
  // failure), then for the fetch thread's end.
  void wait_for_fetch(test_view& v, const char* what);
  // A cell's text as the list view would ask for it.
  std::string cell(test_view& v, int row, int column);

  std::unique_ptr<test_view> view;
};

}  // namespace gridtest

// User-filter nodes end to end over the real engine with the filter editor
// driven by script, the "Childs" lists they rewrite, renaming, Reset
// Filters with the shipped presets, and the node keys.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "filter_editor_script.h"
#include "filter_support.h"
#include "grid/grid_presets.h"
#include "grid_fixture.h"
#include "hb_input.h"
#include "hb_test.h"
#include "interfaces/hb_cmn_ids.h"
#include "module/resource_ids.h"

namespace gridtest {
namespace {

// A node that writes down what its view asks of the tree.
class tree_node : public recording_node {
 public:
  int STDMETHODCALLTYPE add_child(BSTR section) override {
    calls.push_back("add_child " + narrow(section));
    return 0;
  }
  int STDMETHODCALLTYPE rename(BSTR text) override {
    calls.push_back("rename " + narrow(text));
    return 0;
  }
  int STDMETHODCALLTYPE remove() override {
    calls.push_back("remove");
    return 0;
  }
  int STDMETHODCALLTYPE get_parent_section(BSTR* result) override {
    if (parent.empty()) return 1;
    std::vector<OLECHAR> wide(parent.begin(), parent.end());
    wide.push_back(0);
    *result = SysAllocString(wide.data());
    return 0;
  }
  static std::string narrow(BSTR text) {
    std::string out;
    for (BSTR p = text; p && *p; ++p) out += static_cast<char>(*p);
    return out;
  }
  std::vector<std::string> calls;
  std::string parent;
};

// The view with that node in place of the recording one.
class tree_view : public test_view {
 public:
  tree_view(const char* section, int kind) : test_view(section, kind) {}
  IUnknown* node_unknown() override { return &tree; }
  tree_node tree;
};

class GridPresets : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    HbTestReset(HB_RESET_MESSAGE_BOXES);
    logtest::offer_hb_cmn(true);
    std::filesystem::copy_file(hbtest::test_dir() + "/hb_test_rule_ctrl.dll", folder + "hb_ctrls.dll");
  }
  void TearDown() override {
    tree.reset();
    HbSetMessageBoxHandler(nullptr, nullptr);
    logtest::offer_hb_cmn(false);
    GridTest::TearDown();
  }
  tree_view& open_tree(const char* section, int kind) {
    tree = std::make_unique<tree_view>(section, kind);
    open_and_wait(*tree);
    return *tree;
  }
  std::string read(const char* section, const char* key) {
    char text[4096] = {};
    GetPrivateProfileStringA(section, key, "<none>", text, sizeof text, ini_path().c_str());
    return text;
  }
  void parent_node() {
    WritePrivateProfileStringA("Fields", "4", "\"Address\", VISIBLE, 100, TEXT_IPADDR, RULE_IPADDR",
                               ini_path().c_str());
    add_rows(10);
    node("conn", {{"DataTable", "conns"},
                  {"DisplayName", "Connections"},
                  {"CanAddFilter", "yes"},
                  {"Childs", "other"},
                  {"DefaultOrder", "5,3"},
                  {"SortField", "fld_1_1"},
                  {"AscSort", "y"}});
    node("conn\\FieldsState", {{"5", "VISIBLE, 1, 90"}, {"3", "HIDE, 2, 40"}});
  }
  std::unique_ptr<tree_view> tree;
};

std::string box_texts() {
  std::string texts;
  for (int i = 0; i < HbMessageBoxCount(); ++i) {
    HB_MSGBOX_RECORD r{};
    HbMessageBoxGet(i, &r);
    texts += std::string(r.caption) + ": " + r.text + "\n";
  }
  return texts;
}

TEST_F(GridPresets, AddingFiltersMakesNumberedChildSections) {
  parent_node();
  tree_view& v = open_tree("conn", header_kind::may_filter);
  for (const char* made : {"conn_filter0", "conn_filter1"}) {
    logtest::filter_editor_script script;
    EXPECT_EQ(v.grid.execute(grid_cmd::filter_add), 1) << box_texts();
    ASSERT_FALSE(v.tree.calls.empty());
    EXPECT_EQ(v.tree.calls.back(), std::string("add_child ") + made);
    EXPECT_EQ(read(made, "IsFilter"), "true");
    EXPECT_EQ(read(made, "EnableDBNotify"), "false");
    EXPECT_EQ(read(made, "DefaultOrder"), "5,3");
    EXPECT_EQ(read(made, "SortField"), "fld_1_1");
    EXPECT_EQ(read(made, "AscSort"), "y");
    EXPECT_EQ(read((std::string(made) + "\\FieldsState").c_str(), "3"), "HIDE, 2, 40");
  }
  EXPECT_EQ(read("conn", "Childs"), "other,conn_filter0,conn_filter1");
  EXPECT_EQ(read("conn_filter0", "DisplayName"), "Connections #0");
  EXPECT_EQ(read("conn_filter1", "DisplayName"), "Connections #1");
}

TEST_F(GridPresets, ACancelledEditorWritesNothingAndLeavesTheFiltersReset) {
  parent_node();
  tree_view& v = open_tree("conn", header_kind::may_filter);
  const std::string before = hbtest::read_file(ini_path());
  logtest::filter_editor_script script(nullptr, false);
  EXPECT_EQ(v.grid.execute(grid_cmd::filter_add), 0);
  EXPECT_TRUE(v.tree.calls.empty());
  EXPECT_EQ(hbtest::read_file(ini_path()), before);
  ASSERT_NE(v.grid.filter_fields().first, nullptr);
  EXPECT_EQ(v.grid.filter_fields().first->data->get_sql_condition().length(), 0);
}

// The filter node: edited (the tree hears the name), cancelled (the saved
// filters come back), renamed, then deleted with its sections; its grid
// writes nothing more, not even when it closes.
TEST_F(GridPresets, AFilterNodeIsEditedRenamedAndDeleted) {
  parent_node();
  node("conn", {{"Childs", "conn_filter0,other"}});
  node("conn_filter0", {{"DisplayName", "Mine"}, {"IsFilter", "true"}});
  node("conn_filter0\\Filter", {{"4", "{Enable:=1}{Addr0:=167772160}{Mask0:=4278190080}"}});
  node("conn_filter0\\FieldsState", {{"4", "VISIBLE, 1, 90"}});
  node("taken", {{"DisplayName", "Taken"}});
  tree_view& v = open_tree("conn_filter0", header_kind::user_filter);
  v.tree.parent = "conn";
  EXPECT_EQ(v.grid.get_parent_section(), "conn");
  EXPECT_TRUE(v.grid.can_rename());
  {
    logtest::filter_editor_script cancel(nullptr, false);
    EXPECT_EQ(v.grid.execute(grid_cmd::filter_edit), 0);
  }
  EXPECT_TRUE(v.tree.calls.empty());
  EXPECT_GT(v.grid.filter_fields().first->data->get_sql_condition().length(), 0);
  {
    // OK with a new name: written, saved, and the tree renames the node.
    hbtest::modal_script confirm([](HWND d, int) {
      SetDlgItemTextA(d, IDC_FILTER_NAME, "Edited");
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
      return false;
    });
    EXPECT_EQ(v.grid.execute(grid_cmd::filter_edit), 1) << box_texts();
  }
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  v.grid.wait_for_fetch_end();
  EXPECT_EQ(v.tree.calls, std::vector<std::string>{"rename Edited"});
  EXPECT_EQ(read("conn_filter0", "DisplayName"), "Edited");
  EXPECT_NE(read("conn_filter0\\Filter", "4"), "<none>");
  v.tree.calls.clear();
  // Renaming to a name another node has is refused with a message.
  EXPECT_FALSE(v.grid.rename("Taken"));
  EXPECT_NE(box_texts().find("Cannot Rename Filter: Cannot rename Taken"), std::string::npos) << box_texts();
  EXPECT_TRUE(v.grid.rename("Fresh"));
  EXPECT_EQ(read("conn_filter0", "DisplayName"), "Fresh");
  // Deleting asks first; No keeps everything.
  std::vector<std::string> asked;
  HbSetMessageBoxHandler(
      [](void* seen, HWND, LPCSTR text, LPCSTR caption, UINT) {
        auto* list = static_cast<std::vector<std::string>*>(seen);
        list->push_back(std::string(caption) + ": " + text);
        return list->size() == 1 ? IDNO : IDYES;
      },
      &asked);
  EXPECT_EQ(v.grid.execute(grid_cmd::filter_delete), 0);
  EXPECT_EQ(read("conn_filter0", "IsFilter"), "true");
  EXPECT_EQ(v.grid.execute(grid_cmd::filter_delete), 1);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "Confirm Filter Deletion: Are you sure you want to delete 'Fresh'?");
  EXPECT_EQ(v.tree.calls, std::vector<std::string>{"remove"});
  EXPECT_EQ(read("conn", "Childs"), "other");
  for (const char* gone : {"conn_filter0", "conn_filter0\\Filter", "conn_filter0\\FieldsState"}) {
    char keys[64] = {};
    EXPECT_EQ(GetPrivateProfileSectionA(gone, keys, sizeof keys, ini_path().c_str()), 0u) << gone;
  }
  const std::string after = hbtest::read_file(ini_path());
  tree.reset();
  EXPECT_EQ(hbtest::read_file(ini_path()), after);
}

// Lists longer than any fixed buffer keep every child.
TEST_F(GridPresets, LongChildListsAreReadWhole) {
  parent_node();
  std::string childs;
  for (int i = 0; i < 600; ++i) childs += "child_number_" + std::to_string(i) + ",";
  childs += "last";
  node("conn", {{"Childs", childs.c_str()}});
  tree_view& v = open_tree("conn", header_kind::may_filter);
  logtest::filter_editor_script script;
  ASSERT_EQ(v.grid.execute(grid_cmd::filter_add), 1) << box_texts();
  EXPECT_EQ(grid_presets::read_whole("conn", "Childs"), childs + ",conn_filter0");
  tree.reset();
  node("conn_filter0", {{"IsFilter", "true"}});
  tree_view& f = open_tree("conn_filter0", header_kind::user_filter);
  EXPECT_TRUE(f.grid.delete_filter("conn"));
  // The name before the deleted last one keeps its comma.
  EXPECT_EQ(grid_presets::read_whole("conn", "Childs"), childs + ",");
}

TEST(ChildLists, TheDeletedNameLeavesTheList) {
  const std::pair<const char*, const char*> cases[][2] = {
      {{"a,me,b", "a,b"}},  {{"me,a", "a"}},     {{"a,ME", "a,"}},
      {{"a, me ,b", "a,b"}}, {{"me", ""}},        {{"a,b", "a,b"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(grid_presets::without_child(c[0].first, "me"), c[0].second) << c[0].first;
}

TEST_F(GridPresets, TheParentIsTheFirstSectionThatListsTheNode) {
  node("one", {{"Childs", "x, y"}});
  node("two", {{"Childs", "A,MINE"}});
  node("three", {{"Childs", "mine"}});
  node("mine", {{"DataTable", "conns"}});
  test_view& v = open_view("mine", header_kind::plain);
  EXPECT_EQ(v.grid.get_parent_section(), "two");
  node("two", {{"Childs", "mine_2"}});
  EXPECT_EQ(v.grid.get_parent_section(), "three");
}

// Reset Filters empties every user filter's saved filters and copies the
// shipped presets again by their versions.
TEST_F(GridPresets, ResetFiltersAppliesThePresetsByVersion) {
  struct reset_case {
    const char* presets_version;
    const char* log_version;
    bool existing;
    const char* display;  // "Shipped" view's name afterwards
  };
  const reset_case cases[] = {{"3", "3", true, "Mine"},
                              {"4", "3", true, "Shipped"},
                              {"3", "3", false, "Shipped"}};
  for (const reset_case& c : cases) {
    std::filesystem::remove(ini_path());
    node("Conns", {{"DataTable", "conns"}});
    std::string childs;
    for (int i = 0; i < 300; ++i) childs += "child_number_" + std::to_string(i) + ",";
    childs += "Conns";
    node("Root", {{"Childs", childs.c_str()}});
    node("PresetsVer", {{"IniSectionVer", (std::string(c.log_version) + ", 00000000").c_str()}});
    node("f", {{"IsFilter", "yes"}});
    node("f\\Filter", {{"4", "{Enable:=1}"}});
    if (c.existing) node("Traffic", {{"DisplayName", "Mine"}});
    hbtest::write_file(folder + "presets.ini", std::string("[PresetsVer]\r\nIniSectionVer=") + c.presets_version +
                                                  ", 00000000\r\n[Traffic]\r\nDisplayName=$TRAFFIC$\r\n"
                                                  "_NoCopyIfExist=yes\r\n_parent=Root\r\n");
    hbtest::write_file(folder + "presets.en", "[Names]\r\n$TRAFFIC$=Shipped\r\n");
    test_view& v = open_view("Conns", header_kind::plain);
    open_and_wait(v);
    HbSetMessageBoxHandler([](void*, HWND, LPCSTR, LPCSTR, UINT) { return IDYES; }, nullptr);
    EXPECT_EQ(v.grid.execute(grid_cmd::filter_reset), 0);
    ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
    v.grid.wait_for_fetch_end();
    hbtest::pump();
    EXPECT_EQ(read("Traffic", "DisplayName"), c.display) << c.presets_version << c.existing;
    EXPECT_EQ(read("f\\Filter", "4"), "<none>");
    EXPECT_EQ(grid_presets::read_whole("Root", "Childs"),
              std::string(c.display) == "Shipped" ? childs + ",Traffic" : childs);
    // The shipped version stamp is copied with the other sections.
    EXPECT_EQ(read("PresetsVer", "IniSectionVer"), std::string(c.presets_version) + ", 00000000");
    view.reset();
  }
}

// However long the name, the question stays within its 512-byte buffer.
TEST_F(GridPresets, TheDeleteQuestionIsBounded) {
  parent_node();
  const std::string name(700, 'n');
  node("conn", {{"Childs", "conn_filter0"}});
  node("conn_filter0", {{"DisplayName", name.c_str()}, {"IsFilter", "true"}});
  node("conn_filter0\\Filter", {{"4", "{Enable:=1}{Addr0:=167772160}{Mask0:=4278190080}"}});
  tree_view& v = open_tree("conn_filter0", header_kind::user_filter);
  v.tree.parent = "conn";
  std::string asked;
  HbSetMessageBoxHandler(
      [](void* seen, HWND, LPCSTR text, LPCSTR, UINT) {
        *static_cast<std::string*>(seen) = text;
        return IDNO;
      },
      &asked);
  EXPECT_EQ(v.grid.execute(grid_cmd::filter_delete), 0);
  EXPECT_EQ(asked.size(), 511u);
  EXPECT_EQ(asked.substr(0, 37), "Are you sure you want to delete 'nnnn");
}

}  // namespace
}  // namespace gridtest

// A log whose database file has damaged pages: the grid tells the damage
// and points to the repair instead of showing an empty log, whether the
// statement cannot run, its first row cannot be read, or a row further on.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>

#include "grid_fixture.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_test.h"

namespace gridtest {
namespace {

constexpr size_t kPage = 4096;
// The file's page kinds, as the first byte of each page's header says.
constexpr unsigned char kTableLeaf = 0x0D;

// The test program's string table, whose product macro no language script
// has expanded.
constexpr char kDamaged[] =
    "Current <PRODUCT> log database is corrupted. Please repair database. Run <PRODUCT> Log Viewer and select "
    "Repair log database on the File menu.";

class GridDamagedLog : public GridTest {
 protected:
  // 400 rows, their keys also in an index of the time column (as the host's
  // log has one): a statement sorted by time reads its keys there and its
  // rows from the table's own pages.
  void SetUp() override {
    GridTest::SetUp();
    add_rows(400);
    ASSERT_EQ(engine->execute_sql("create index conns_2 on conns (fld_2_11)", 0), 0);
  }
  std::string db_path() const { return folder + "hb_data.mdb"; }
  // Closes the engine's connection, overwrites the pages the test picks
  // (never the first, which holds the schema: the file still opens) and
  // opens the connection again.
  void damage(const std::function<bool(const std::string& page)>& pick) {
    ASSERT_EQ(engine->connect(connect_mode::close), 0);
    std::string bytes = hbtest::read_file(db_path());
    sound = bytes;
    ASSERT_EQ(bytes.size() % kPage, 0u);
    int damaged = 0;
    for (size_t at = kPage; at < bytes.size(); at += kPage) {
      if (!pick(bytes.substr(at, kPage))) continue;
      std::memset(bytes.data() + at, 0xA5, kPage);
      ++damaged;
    }
    ASSERT_GT(damaged, 0);
    ASSERT_TRUE(hbtest::write_file(db_path(), bytes));
    // The engine asks for a repair once: that is not this test's matter.
    WritePrivateProfileStringA("Repair", "ErrorDetect", "yes", (folder + "hb_data.ini").c_str());
    ASSERT_EQ(engine->connect(connect_mode::open), 0);
  }
  // The file as it was before the damage, as a repair would give it back.
  void repair() {
    ASSERT_EQ(engine->connect(connect_mode::close), 0);
    ASSERT_TRUE(hbtest::write_file(db_path(), sound));
    ASSERT_EQ(engine->connect(connect_mode::open), 0);
  }
  void requery_and_wait(test_view& v) {
    EXPECT_EQ(v.grid.execute(grid_cmd::requery), 0);
    wait_for_fetch(v, "the requery to end");
  }

  std::string sound;
};

bool is_table_leaf(const std::string& page) { return static_cast<unsigned char>(page[0]) == kTableLeaf; }

TEST_F(GridDamagedLog, TheViewTellsTheDamageInsteadOfAnEmptyLog) {
  const struct {
    const char* what;
    std::function<bool(const std::string&)> pick;
  } cases[] = {
      // The statement cannot read its keys.
      {"every page", [](const std::string&) { return true; }},
      // The keys come from the time column's index; the rows cannot be read.
      {"the rows' pages", is_table_leaf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    damage(c.pick);
    node("Conns", {{"DataTable", "conns"}});
    test_view& v = open_view();
    open_and_wait(v);
    EXPECT_EQ(v.grid.state(), view_state::damaged);
    EXPECT_EQ(v.grid.row_count(), 0);
    ASSERT_FALSE(v.node.texts.empty());
    EXPECT_EQ(v.node.texts.back(), std::string("|") + kDamaged + "|");
    // A refresh after the repair finds the records again.
    repair();
    requery_and_wait(v);
    EXPECT_EQ(v.grid.state(), view_state::open);
    EXPECT_EQ(v.grid.row_count(), 400);
    EXPECT_EQ(v.node.texts.back(), "|Open successful|Record 1 of 400");
    view.reset();
  }
}

// The rows counted before a damaged page stand; the status tells the damage.
TEST_F(GridDamagedLog, RowsBeforeADamagedPageStandAndTheStatusTellsIt) {
  // Newest first: the page of the oldest rows is read last.
  damage([](const std::string& page) {
    return is_table_leaf(page) && page.find("row 0") != std::string::npos;
  });
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  open_and_wait(v);
  EXPECT_EQ(v.grid.state(), view_state::open);
  EXPECT_GT(v.grid.row_count(), 0);
  EXPECT_LT(v.grid.row_count(), 400);
  ASSERT_FALSE(v.node.texts.empty());
  EXPECT_EQ(v.node.texts.back(),
            std::string("|") + kDamaged + "|Record 1 of " + std::to_string(v.grid.row_count()));
}

TEST_F(GridDamagedLog, TheDamageIsToldInTheViewsBackground) {
  const char* fields[][2] = {{"1", "\"Id\", VISIBLE, 50, TEXT_KEY"}, {"5", "\"Text\", VISIBLE, 120, TEXT_STRING"}};
  for (const auto& f : fields) WritePrivateProfileStringA("Fields", f[0], f[1], ini_path().c_str());
  damage(is_table_leaf);
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  open_and_wait(v);
  ASSERT_EQ(v.grid.state(), view_state::damaged);
  hbtest::repaint(v.window);
  hbtest::repaint(v.list);
  EXPECT_TRUE(hbtest::matches_reference(v.window, "grid_damaged"));
}

}  // namespace
}  // namespace gridtest

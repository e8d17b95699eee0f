// Text logs: files read back as rows and captions, a missing file, the
// widths kept in "FieldsState", and an export read back as a text log.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/module_path.h"
#include "grid/text_log_reader.h"
#include "grid_fixture.h"
#include "hb_input.h"
#include "hb_pictures.h"

namespace gridtest {
namespace {

// Writes small text files, opens them through a node's TxtFile key and reads the captions, cells
// and widths back from the real list control. The helpers start at column 1, because column 0 is a
// zero-width column without text from the file. Two tests skip the view and call the row and file
// readers directly. The last one exports a database grid and opens the result as a text log, so
// writer and reader must agree on the format.
class GridTextLog : public GridTest {
 protected:
  // A text log node over a file of the module's folder with these bytes.
  test_view& open_text_log(const std::string& bytes, const char* name = "log.txt") {
    const std::string path = folder + name;
    // Binary mode keeps the CR and LF bytes just as the case gives them. The temporary stream
    // closes at the end of this statement, so the file is complete before the grid opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    node("Txt", {{"TxtFile", path.c_str()}});
    test_view& v = open_view("Txt");
    v.grid.open_query(false);
    hbtest::pump();
    return v;
  }

  static std::vector<std::string> captions(test_view& v) {
    std::vector<std::string> out;
    HWND header = reinterpret_cast<HWND>(SendMessageA(v.list, LVM_GETHEADER, 0, 0));
    const int count = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 1; i < count; ++i) {
      char text[128] = {};
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT;
      column.pszText = text;
      column.cchTextMax = sizeof text;
      SendMessageA(v.list, LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
      out.push_back(text);
    }
    return out;
  }

  // Takes the column count from the grid, so a line with fewer cells than columns yields empty
  // strings at its end.
  std::vector<std::vector<std::string>> rows(test_view& v) {
    std::vector<std::vector<std::string>> out;
    const int count = static_cast<int>(SendMessageA(v.list, LVM_GETITEMCOUNT, 0, 0));
    const int columns = v.grid.get_header_count();
    for (int r = 0; r < count; ++r) {
      out.emplace_back();
      for (int c = 1; c < columns; ++c) out.back().push_back(cell(v, r, c));
    }
    return out;
  }

  std::string fields_state(const char* key) {
    char value[256] = {};
    GetPrivateProfileStringA("Txt\\FieldsState", key, "<none>", value, sizeof value, ini_path().c_str());
    return value;
  }
};

using table = std::vector<std::vector<std::string>>;

// A run of TABs counts as one separator and leading TABs are skipped: "a", two TABs and "c" under
// three columns give "a", "c" and an empty cell. Without a "!" line the first line stays a row and
// the captions are empty. A long line is read in pieces of at most 4095 characters, so 5000 become
// two rows of 4095 and 905.
TEST_F(GridTextLog, FilesReadAsCaptionsAndRows) {
  const std::string long_line(5000, 'x');
  struct file_case {
    const char* what;
    std::string bytes;
    std::vector<std::string> captions;
    table rows;
  };
  const file_case cases[] = {
      {"a header", "!A\tB\tC\r\nx\ty\tz\r\n1\t2\t3", {"A", "B", "C"}, {{"x", "y", "z"}, {"1", "2", "3"}}},
      {"no header", "x\ty\r\n1\t2\r\n", {"", ""}, {{"x", "y"}, {"1", "2"}}},
      {"double and leading TABs", "!A\tB\tC\na\t\tc\n\t\tb\n", {"A", "B", "C"}, {{"a", "c", ""}, {"b", "", ""}}},
      {"more tokens than columns", "!A\tB\n1\t2\t3\n", {"A", "B"}, {{"1", "2"}}},
      {"a lone CR stays", "!A\tB\na\rb\tc\r\n", {"A", "B"}, {{"a\rb", "c"}}},
      {"a 5000-character line in pieces",
       "!A\n" + long_line + "\n",
       {"A"},
       {{std::string(4095, 'x')}, {std::string(905, 'x')}}},
      {"an empty file", "", {}, {}},
  };
  for (const file_case& c : cases) {
    SCOPED_TRACE(c.what);
    test_view& v = open_text_log(c.bytes);
    EXPECT_EQ(v.grid.state(), view_state::text_log);
    EXPECT_EQ(v.grid.status_text(), "Open text log");
    EXPECT_EQ(captions(v), c.captions);
    EXPECT_EQ(rows(v), c.rows);
    // The first column stays at width 0 and the ones made from the file start at 100, as no widths
    // are stored for this node.
    EXPECT_EQ(SendMessageA(v.list, LVM_GETCOLUMNWIDTH, 0, 0), 0);
    for (size_t k = 1; k <= c.captions.size(); ++k)
      EXPECT_EQ(SendMessageA(v.list, LVM_GETCOLUMNWIDTH, k, 0), 100);
    HWND toolbar = GetDlgItem(v.bar.window, grid_header::toolbar_id);
    // A text log has no query to run again, so loading it turns the refresh button off.
    EXPECT_FALSE(SendMessageA(toolbar, TB_GETSTATE, grid_cmd::requery, 0) & TBSTATE_ENABLED);
  }
}

TEST_F(GridTextLog, MakeTextRowTakesAtMostTheColumns) {
  grid_ctrl grid;
  EXPECT_EQ(grid.make_text_row(nullptr, 3), nullptr);
  EXPECT_EQ(grid.make_text_row("a\tb", 0), nullptr);
  // Leading and doubled TABs make no empty cells, and the CR before the TAB and the closing LF do
  // not end up in a cell.
  auto row = grid.make_text_row("\ta\t\tb\r\tc\n", 4);
  ASSERT_NE(row, nullptr);
  // The fourth cell, which the line does not have, reads as empty.
  EXPECT_EQ(row->texts, (std::vector<std::string>{"a", "b", "c"}));
  // Icons run parallel to the texts, one entry for each cell, and -1 marks that the cell has none.
  EXPECT_EQ(row->icons, (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_EQ(row->record_id, -1);
  // With two columns the third token is dropped.
  EXPECT_EQ(grid.make_text_row("a\tb\tc", 2)->texts, (std::vector<std::string>{"a", "b"}));
}

// A wide header over many short lines: each row holds the cells its line
// has, so memory follows the file's size rather than lines times columns.
TEST_F(GridTextLog, RowsHoldOnlyTheCellsTheirLinesHave) {
  // One caption here and 1999 from the loop make 2000. The first line end closes the header, the
  // next 20000 are empty lines, and "x", "y" is the last row: 20001 rows in all.
  std::string text = "!c";
  for (int k = 1; k < 2000; ++k) text += "\tc";
  text += "\n" + std::string(20000, '\n') + "x\ty\n";
  // The stream reads directly from text's memory, so text must stay alive and unchanged until the
  // fclose.
  FILE* file = fmemopen(text.data(), text.size(), "rb");
  ASSERT_NE(file, nullptr);
  text_log_contents contents;
  read_text_log_contents(file, contents);
  std::fclose(file);
  EXPECT_TRUE(contents.header);
  EXPECT_EQ(contents.captions.size(), 2000u);
  ASSERT_EQ(contents.rows.size(), 20001u);
  // An empty line's one cell is its line end; before, every row held 2000.
  size_t cells = 0;
  for (const auto& row : contents.rows) {
    EXPECT_EQ(row->icons.size(), row->texts.size());
    cells += row->texts.size();
  }
  // Filling every row up to the header's width would give 20001 * 2000, or 40002000 cells.
  EXPECT_EQ(cells, 20000u + 2u);
  EXPECT_EQ(contents.rows.back()->texts, (std::vector<std::string>{"x", "y"}));
}

TEST_F(GridTextLog, APathThatIsNoFileIsTakenBesideTheProgram) {
  node("Txt", {{"TxtFile", "missing.txt"}});
  test_view& v = open_view("Txt");
  // The path beside the program is returned even though no file is there either; the failure shows
  // when it is opened.
  EXPECT_EQ(v.grid.get_text_log_path(), module_folder(nullptr) + "missing.txt");
  EXPECT_FALSE(v.grid.open_query(false));
  EXPECT_EQ(v.grid.state(), view_state::text_log_missing);
  EXPECT_EQ(v.grid.status_text(), "Cannot open text log");
  EXPECT_EQ(SendMessageA(v.list, LVM_GETITEMCOUNT, 0, 0), 0);
  hbtest::repaint(v.window);
  hbtest::repaint(v.list);
  EXPECT_TRUE(hbtest::matches_reference(v.window, "text_log_missing"));
}

TEST_F(GridTextLog, WidthsAreKeptInFieldsState) {
  // Column2 and Column3 hold entries that must not change a width: a width of 0, and a text
  // without a comma. Both columns keep the default of 100.
  node("Txt\\FieldsState", {{"Column1", "VISIBLE, 1, 140"}, {"Column2", "HIDE, 2, 0"}, {"Column3", "junk"}});
  test_view& v = open_text_log("!A\tB\tC\nx\ty\tz\n");
  EXPECT_EQ(SendMessageA(v.list, LVM_GETCOLUMNWIDTH, 1, 0), 140);
  EXPECT_EQ(SendMessageA(v.list, LVM_GETCOLUMNWIDTH, 2, 0), 100);
  EXPECT_EQ(SendMessageA(v.list, LVM_GETCOLUMNWIDTH, 3, 0), 100);
  SendMessageA(v.list, LVM_SETCOLUMNWIDTH, 3, 75);
  // A reopen saves the widths first.
  v.grid.open_query(true);
  EXPECT_EQ(fields_state("Column0"), "VISIBLE, 0, 0");
  EXPECT_EQ(fields_state("Column1"), "VISIBLE, 1, 140");
  // Saving writes the width on screen and the word VISIBLE for every column, so the stored "HIDE,
  // 2, 0" is replaced.
  EXPECT_EQ(fields_state("Column2"), "VISIBLE, 2, 100");
  EXPECT_EQ(fields_state("Column3"), "VISIBLE, 3, 75");
  // The reopen deleted and rebuilt the columns, so 75 can only come from the entry just saved.
  EXPECT_EQ(SendMessageA(v.list, LVM_GETCOLUMNWIDTH, 3, 0), 75);
}

// The export run reports its progress to a server; this one shows nothing and answers 1 to each
// call.
class IProgressNone : public IProgressServer {
 public:
  int begin() override { return 1; }
  int step(int) override { return 1; }
  int end() override { return 1; }
};

TEST_F(GridTextLog, AnExportReadsBackAsATextLog) {
  const char* fields[][2] = {{"1", "\"Id\", INVISIBLE, 50, TEXT_KEY"},
                             {"2", "\"Time\", VISIBLE, 120, TEXT_DATETIME"},
                             {"3", "\"Port\", VISIBLE, 60, TEXT_WORD"},
                             {"4", "\"Address\", VISIBLE, 100, TEXT_IPADDR"},
                             {"5", "\"Text\", VISIBLE, 120, TEXT_STRING"}};
  for (const auto& f : fields) WritePrivateProfileStringA("Fields", f[0], f[1], ini_path().c_str());
  add_rows(5);
  // Without the header line in the export there would be no captions to compare after reading it
  // back.
  node("Conns", {{"DataTable", "conns"}, {"ExportCopyHeader", "true"}});
  auto logged = std::make_unique<test_view>("Conns", header_kind::plain);
  open_and_wait(*logged);
  const std::string path = folder + "export.txt";
  // The share mode of 0 keeps others from opening the file while this handle is open, so it must
  // be closed before the text log reads it.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  logged->grid.export_state().file = file;
  IProgressNone server;
  ASSERT_EQ(logged->grid.run(&server, 0), 1);
  CloseHandle(file);
  const std::vector<std::string> shown = captions(*logged);
  const table shown_rows = rows(*logged);
  // Guards the comparison at the end, which two empty tables would also pass.
  ASSERT_EQ(shown_rows.size(), 5u);

  node("Txt", {{"TxtFile", path.c_str()}});
  test_view& v = open_view("Txt");
  ASSERT_TRUE(v.grid.open_query(false));
  EXPECT_EQ(captions(v), shown);
  EXPECT_EQ(rows(v), shown_rows);
}

}  // namespace
}  // namespace gridtest

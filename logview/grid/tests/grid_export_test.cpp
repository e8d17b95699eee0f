// The grid's export: the text form to files and to the clipboard's stream,
// the CSV quoting, the selection, and an export that is cancelled, loses
// its log or cannot write.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/progress_dlg.h"
#include "grid_fixture.h"
#include "hb_input.h"

namespace gridtest {
namespace {

// The progress window as the export sees it: counts the calls and answers
// step as the test says.
class test_server : public IProgressServer {
 public:
  int begin() override { return ++begins, 1; }
  // The position is noted before on_step answers, so a step that ends the export is still in
  // steps. Without an on_step the answer is 1, which lets the export go on; a test returns -1 to
  // end it.
  int step(int position) override {
    steps.push_back(position);
    return on_step ? on_step(position) : 1;
  }
  int end() override { return ++ends, 1; }

  int begins = 0;
  int ends = 0;
  std::vector<int> steps;
  std::function<int(int)> on_step;
};

// Cell texts that the two forms must carry without breaking a row.
const char* const kTexts[] = {"plain", "a;b", "a\"b", "two words", "tab\there", "line\r\nbreak", "lf\nonly"};

// Sets up a log of seven rows, one for each text in kTexts, and offers the helpers that open a
// view on it, select rows and export them. The row made from kTexts[i] has port i, so the number
// that starts a row in the expected bytes tells which text follows.
class GridExport : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // Port and Text are the two VISIBLE columns, which is why the expected rows have two cells and
    // the header reads Port, Text.
    const char* fields[][2] = {{"1", "\"Id\", INVISIBLE, 50, TEXT_KEY"},
                               {"2", "\"Time\", INVISIBLE, 120, TEXT_DATETIME"},
                               {"3", "\"Port\", VISIBLE, 60, TEXT_WORD"},
                               {"4", "\"Address\", INVISIBLE, 100, TEXT_IPADDR"},
                               {"5", "\"Text\", VISIBLE, 120, TEXT_STRING"},
                               {"0", "\"Size\", INVISIBLE, 60, TEXT_DWORD"}};
    for (const auto& f : fields) WritePrivateProfileStringA("Fields", f[0], f[1], ini_path().c_str());
    add_texts();
    // Ascending order keeps the rows as add_texts put them in, so row i of the grid has port i.
    node("Conns", {{"DataTable", "conns"}, {"SortField", "fld_1_1"}, {"AscSort", "yes"}});
    HbSetMessageBoxHandler(nullptr, nullptr);
    HbTestReset(HB_RESET_MESSAGE_BOXES);
  }

  void add_texts() {
    harbelt_log2* records = nullptr;
    // The condition matches no row: the record set is opened just to add to it.
    ASSERT_EQ(engine->open_query("select * from conns where 1 = 0", 0, &records), 0);
    uint16_t port = 0;
    for (const char* text : kTexts) {
      ASSERT_EQ(records->add_new(), 0);
      // Gives each row a different time. The Time column is INVISIBLE, so these values don't show
      // up in the expected bytes.
      const double time = 46000.0 + port;
      records->set_field(2, &time, sizeof time);
      records->set_field(3, &port, sizeof port);
      records->set_field(5, text, static_cast<uint32_t>(std::strlen(text)));
      ASSERT_EQ(records->update(nullptr), 0);
      ++port;
    }
    records->Release();
  }

  test_view& open_grid(bool header) {
    node("Conns", {{"ExportCopyHeader", header ? "yes" : "no"}});
    test_view& v = open_view();
    open_and_wait(v);
    return v;
  }

  // Exports into a new file of the module's folder and gives its bytes.
  std::string export_file(test_view& v, const char* name, bool all_rows = true, test_server* server = nullptr) {
    const std::string path = folder + name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    test_server own;
    grid_export_state& state = v.grid.export_state();
    // A fresh state drops what an earlier export of the same grid left behind, such as a stream.
    // The reference is to the grid's own state, so these settings must be in place before run.
    state = grid_export_state{};
    state.file = file;
    state.all_rows = all_rows;
    state.csv = grid_ctrl::csv_file_name(name);
    result = v.grid.run(server ? server : &own, 0);
    // The file was opened without sharing, so read_file could not open it while this handle is
    // still held.
    CloseHandle(file);
    state.file = nullptr;
    return read_file(path);
  }

  static std::string read_file(const std::string& path) {
    // Binary mode matters: text mode would turn each CR LF into LF and the comparison with the
    // expected bytes would fail.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Selects exactly these rows (the open selects the first one).
  void select(test_view& v, std::vector<int> rows) {
    // Index -1 addresses all the items, and a zero state under the LVIS_SELECTED mask clears their
    // selection. Setting a row's state later leaves the other rows as they are, so without this
    // the first row would stay selected.
    LVITEMA none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageA(v.list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (int row : rows) {
      LVITEMA item{};
      item.state = item.stateMask = LVIS_SELECTED;
      SendMessageA(v.list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }
  }

  // What run returned in the last export_file, which itself returns the file's bytes; -1 until
  // then.
  int result = -1;
};

// A tab, CR or LF inside a cell becomes one space, so "line\r\nbreak" has two spaces. CR LF stands
// between rows and doesn't follow the last one.
const char kTabRows[] =
    "0\tplain\r\n1\ta;b\r\n2\ta\"b\r\n3\ttwo words\r\n4\ttab here\r\n5\tline  break\r\n6\tlf only";
// Cells with a semicolon, quote, space or line break are quoted, and an inner quote is doubled:
// a"b becomes "a""b". A tab alone brings no quotes and is kept as it is.
const char kCsvRows[] =
    "0;plain\r\n1;\"a;b\"\r\n2;\"a\"\"b\"\r\n3;\"two words\"\r\n4;tab\there\r\n5;\"line\r\nbreak\"\r\n6;\"lf\nonly\"";

TEST_F(GridExport, FilesInTheTabAndTheCsvForm) {
  struct file_case {
    const char* name;
    bool header;
    std::string bytes;
  };
  // The name "rows.csv.txt" gets the CSV form too: ".csv" counts even when it isn't at the end of
  // the name.
  const file_case cases[] = {
      {"rows.txt", false, kTabRows},
      {"rows.txt", true, std::string("!Port\tText\r\n") + kTabRows},
      {"rows.csv", false, kCsvRows},
      {"rows.csv", true, std::string("!Port;Text\r\n") + kCsvRows},
      // Only ".csv" in lower case chooses the CSV form.
      {"upper.CSV", false, kTabRows},
      {"rows.csv.txt", false, kCsvRows},
  };
  for (const file_case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.header ? " with header" : ""));
    test_view& v = open_grid(c.header);
    test_server server;
    EXPECT_EQ(export_file(v, c.name, true, &server), c.bytes);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(server.begins, 1);
    EXPECT_EQ(server.ends, 1);
    EXPECT_EQ(server.steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  }
}

TEST_F(GridExport, TheClipboardStreamHasNoBangAndNoQuotes) {
  test_view& v = open_grid(true);
  IStream* stream = nullptr;
  // TRUE makes the stream own its memory, so Release frees it and the bytes must be compared
  // before that.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  v.grid.export_state() = grid_export_state{};
  v.grid.export_state().stream = stream;
  test_server server;
  EXPECT_EQ(v.grid.run(&server, 0), 1);
  STATSTG stat{};
  // The length comes from Stat because the memory block may be larger than what was written to the
  // stream.
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  HGLOBAL memory = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(stream, &memory), S_OK);
  const char* bytes = static_cast<const char*>(GlobalLock(memory));
  EXPECT_EQ(std::string(bytes, static_cast<size_t>(stat.cbSize.QuadPart)), std::string("Port\tText\r\n") + kTabRows);
  GlobalUnlock(memory);
  stream->Release();
}

TEST_F(GridExport, SelectedRowsOnly) {
  struct selection_case {
    bool header;
    std::vector<int> rows;
    const char* bytes;
  };
  // With nothing selected the file is empty, or holds the header without a line break after it.
  const selection_case cases[] = {{false, {1, 3}, "1\ta;b\r\n3\ttwo words"},
                                  {true, {6}, "!Port\tText\r\n6\tlf only"},
                                  {false, {}, ""},
                                  {true, {}, "!Port\tText"}};
  for (const selection_case& c : cases) {
    test_view& v = open_grid(c.header);
    select(v, c.rows);
    EXPECT_EQ(export_file(v, "selected.txt", false), c.bytes);
  }
}

TEST_F(GridExport, EscEndsTheExportAfterTheRowsWritten) {
  test_view& v = open_grid(false);
  test_server server;
  // The step for a row comes before the row is written: -1 at step 2 leaves rows 0 and 1. The
  // export still returns 1 and calls end.
  server.on_step = [](int i) { return i == 2 ? -1 : 1; };
  EXPECT_EQ(export_file(v, "esc.txt", true, &server), "0\tplain\r\n1\ta;b");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(server.ends, 1);
}

// The progress window between the grid and the person: Esc pressed while
// row 3 is due ends the export after the rows before it.
TEST_F(GridExport, EscInTheProgressWindowEndsTheExport) {
  class esc_at_row_3 : public IProgressServer {
   public:
    explicit esc_at_row_3(progress_dlg& d) : dialog(d) {}
    int begin() override { return dialog.begin(); }
    int step(int i) override {
      // The key is pressed before the call is passed on, so the dialog's answer for row 3 already
      // ends the export and rows 0 to 2 are in the file.
      if (i == 3) {
        SetFocus(dialog.window);
        HbInputKeyPress(VK_ESCAPE);
        HbClockAdvance(101);
      }
      return dialog.step(i);
    }
    int end() override { return dialog.end(); }
    progress_dlg& dialog;
  };
  class export_worker : public IProgressClient {
   public:
    export_worker(grid_ctrl& g, esc_at_row_3& s) : grid(g), server(s) {}
    // Ignores the server handed in and gives the grid the one that presses Esc, which passes its
    // calls on to the dialog.
    int run(IProgressServer*, int parameter) override { return grid.run(&server, parameter); }
    grid_ctrl& grid;
    esc_at_row_3& server;
  };
  test_view& v = open_grid(false);
  const std::string path = folder + "esc_window.txt";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  v.grid.export_state() = grid_export_state{};
  // all_rows is left at its default, which exports every row and not just the selected first one.
  v.grid.export_state().file = file;
  progress_dlg dialog;
  esc_at_row_3 server(dialog);
  export_worker worker(v.grid, server);
  dialog.set_range(0, 7);
  dialog.set_worker(&worker, 0);
  EXPECT_EQ(dialog.run_modal(v.window), IDOK);
  CloseHandle(file);
  EXPECT_EQ(dialog.worker_result(), 1);
  EXPECT_EQ(read_file(path), "0\tplain\r\n1\ta;b\r\n2\ta\"b");
}

TEST_F(GridExport, TheLogClosedDuringAStepEndsTheExport) {
  test_view& v = open_grid(false);
  test_server server;
  server.on_step = [&](int i) {
    // What the progress window's pump dispatches meanwhile: the grid's
    // timer and requery wait, and the host's close-logs closes the log.
    EXPECT_TRUE(v.grid.exporting());
    EXPECT_EQ(v.grid.query_state(grid_cmd::requery), 0);
    // The step still answers 1, so it is the closed log that ends the export: row 3 is not written
    // and no step 4 follows.
    if (i == 3) v.grid.reset_view(false);
    return 1;
  };
  EXPECT_EQ(export_file(v, "closed.txt", true, &server), "0\tplain\r\n1\ta;b\r\n2\ta\"b");
  EXPECT_EQ(server.steps, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(server.ends, 1);
  EXPECT_FALSE(v.grid.exporting());
  EXPECT_EQ(v.grid.query_state(grid_cmd::requery), 1);
}

TEST_F(GridExport, NothingToWriteToOrNoColumns) {
  test_view& v = open_grid(false);
  test_server server;
  v.grid.export_state() = grid_export_state{};
  // The fresh state has neither a file nor a stream, so run returns 0 before it calls begin.
  EXPECT_EQ(v.grid.run(&server, 0), 0);
  EXPECT_EQ(v.grid.run(nullptr, 0), 0);
  EXPECT_EQ(server.begins, 0);
}

TEST_F(GridExport, AFileThatTakesNothingShowsTheSystemError) {
  test_view& v = open_grid(false);
  const std::string path = folder + "read_only.txt";
  std::ofstream(path) << "";
  // The handle is valid but opened for reading, so the failure comes when the export writes, not
  // earlier.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  v.grid.export_state() = grid_export_state{};
  v.grid.export_state().file = file;
  test_server server;
  EXPECT_EQ(v.grid.run(&server, 0), 1);
  CloseHandle(file);
  EXPECT_EQ(server.ends, 1);
  // One box for the whole export, though seven rows were due.
  ASSERT_EQ(HbMessageBoxCount(), 1);
  HB_MSGBOX_RECORD box{};
  ASSERT_TRUE(HbMessageBoxGet(0, &box));
  EXPECT_STREQ(box.caption, "Log write failed");
  // A header that cannot be written ends the export with 0 and no box.
  node("Conns", {{"ExportCopyHeader", "1"}});
  // The view has stayed open since the first run, so the header setting is taken up without
  // opening it again.
  file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  v.grid.export_state().file = file;
  EXPECT_EQ(v.grid.run(&server, 0), 0);
  CloseHandle(file);
  // The server is the same for both runs: the second one called end as well, though it returned 0.
  EXPECT_EQ(server.ends, 2);
  EXPECT_EQ(HbMessageBoxCount(), 1);
}

}  // namespace
}  // namespace gridtest
